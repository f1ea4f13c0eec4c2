// The one subtitle writer: time stamps, cue layout, text that would break a cue.
#include "captions/subtitle_text.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using namespace vantorel::captions;

namespace {

// Cues as an SRT reader finds them: blocks separated by blank lines.
QStringList cueBlocks(const QString& srt) {
    return srt.split(QRegularExpression(QStringLiteral("\n\n+")), Qt::SkipEmptyParts);
}

TEST(SubtitleText, TimestampsCutMilliseconds) {
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {0.0, "00:00:00,000"},       {2.5, "00:00:02,500"},   {2.9999, "00:00:02,999"},
        {3661.9999, "01:01:01,999"}, {1.001, "00:00:01,000"}, {360000, "100:00:00,000"},
        {-0.5, "00:00:00,000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(SubtitleText::srtTimestamp(c.seconds), c.text);
    }
}

TEST(SubtitleText, CuesAreSortedNumberedAndSeparatedByOneBlankLine) {
    EXPECT_EQ(SubtitleText::srtText({}), "");
    const CaptionLines lines{CaptionLine::make("second", 2.0, 3.0),
                             CaptionLine::make("first", 0.5, 1.25)};
    EXPECT_EQ(SubtitleText::srtText(lines),
              "1\n00:00:00,500 --> 00:00:01,250\nfirst\n\n"
              "2\n00:00:02,000 --> 00:00:03,000\nsecond\n");
    EXPECT_EQ(SubtitleText::plainText(lines), "second first");
}

TEST(SubtitleText, LineBreaksInsideTextNeverSplitACue) {
    const struct {
        const char* name;
        QString text;
        QString cue;
    } cases[] = {
        {"blank line", QStringLiteral("so we\n\nbegan"), QStringLiteral("so we began")},
        {"windows break", QStringLiteral("so we\r\nbegan"), QStringLiteral("so we began")},
        {"paragraph separator", QStringLiteral("so we\u2029began"), QStringLiteral("so we began")},
        {"trailing break", QStringLiteral("so we began\n"), QStringLiteral("so we began")},
        {"plain spaces kept", QStringLiteral("so  we began"), QStringLiteral("so  we began")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CaptionLines lines{CaptionLine::make(c.text, 0.0, 1.0),
                                 CaptionLine::make("and then", 1.0, 2.0)};
        const QStringList blocks = cueBlocks(SubtitleText::srtText(lines));
        ASSERT_EQ(blocks.size(), 2);
        EXPECT_EQ(blocks[0].split('\n').value(2), c.cue);
        EXPECT_EQ(SubtitleText::plainText(lines), c.cue + " and then");
    }
}

TEST(SubtitleText, LinesWithoutTextGiveNoCue) {
    const CaptionLines lines{CaptionLine::make("one", 0.0, 1.0),
                             CaptionLine::make(" \n ", 1.0, 2.0),
                             CaptionLine::make("two", 2.0, 3.0)};
    EXPECT_EQ(SubtitleText::srtText(lines),
              "1\n00:00:00,000 --> 00:00:01,000\none\n\n"
              "2\n00:00:02,000 --> 00:00:03,000\ntwo\n");
}

}  // namespace
