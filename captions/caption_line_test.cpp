/*
 * Covers the JSON form and the equality of CaptionLine: a line survives a round trip, its required
 * keys are enforced, and its id takes part in comparison.
 */
#include "captions/caption_line.h"

#include <QJsonDocument>

#include "core/json.h"

#include <gtest/gtest.h>

using namespace vantorel::captions;
using vantorel::core::WordTiming;

TEST(CaptionLine, JsonRoundTripAndOptionalCount) {
    CaptionLine line = CaptionLine::make(
        "Hello world", 1.0, 2.0,
        {WordTiming::make("Hello", 1.0, 1.4), WordTiming::make("world", 1.5, 2.0)});
    QJsonObject json = line.toJson();
    // An unset count must leave the key out altogether.
    EXPECT_FALSE(json.contains("firstLineWordCount"));
    EXPECT_EQ(CaptionLine::fromJson(json), line);

    line.firstLineWordCount = 1;
    json = line.toJson();
    EXPECT_EQ(json.value("firstLineWordCount").toInt(), 1);
    EXPECT_EQ(CaptionLine::fromJson(json), line);
}

TEST(CaptionLine, RequiredKeys) {
    const QJsonObject json = CaptionLine::make("Hi", 0, 1).toJson();
    for (const char* key : {"id", "text", "startTime", "endTime", "wordTimings"}) {
        // A fresh copy for each key, so exactly one key is missing at a time.
        QJsonObject broken = json;
        broken.remove(key);
        EXPECT_THROW(CaptionLine::fromJson(broken), vantorel::core::json::DecodeError) << key;
    }
}

TEST(CaptionLine, IdentityCounts) {
    const CaptionLine a = CaptionLine::make("Same", 0, 1);
    CaptionLine b = a;
    EXPECT_EQ(a, b);
    // Text and times still match, so only the new id can make the lines differ.
    b.id = QUuid::createUuid();
    EXPECT_NE(a, b);
}
