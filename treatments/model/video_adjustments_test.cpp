/*
 * Pins down the exact filter text for a range of grades, its independence of the locale, strict
 * decoding of stored JSON, and how negative zero and NaN compare. with() starts from a default
 * grade and applies a small change, so a case names only the fields it is about. The filter table
 * compares finished strings, which fixes rounding, signs and order at once.
 */
#include "treatments/model/video_adjustments.h"

#include "core/json.h"

#include <QJsonDocument>
#include <QLocale>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace vantorel::treatments {
namespace {

VideoAdjustments with(const std::function<void(VideoAdjustments&)>& change) {
    VideoAdjustments a;
    change(a);
    return a;
}

struct FilterCase {
    const char* name;
    VideoAdjustments value;
    QStringList expected;
};

TEST(VideoAdjustmentsTest, FilterTable) {
    const FilterCase cases[] = {
        {"default", {}, {}},
        {"contrast and saturation",
         with([](auto& a) {
             // 1 + 20/100 and 1 − 50/100, which share one eq filter with a colon between them.
             a.contrast = 20;
             a.saturation = -50;
         }),
         {"eq=contrast=1.200:saturation=0.500"}},
        {"brightness at half mix",
         with([](auto& a) {
             a.brightness = 10;
             a.mix = 0.5;
         }),
         {"eq=brightness=0.050"}},
        {"exposure up", with([](auto& a) { a.exposure = 50; }), {"eq=gamma=1.333"}},
        {"exposure down", with([](auto& a) { a.exposure = -50; }), {"eq=gamma=0.800"}},
        {"warm midtones",
         with([](auto& a) { a.midtonesWarmth = 50; }),
         {"colorbalance=rm=0.150:gm=-0.000:bm=0.000"}},
        {"cool midtones with tint",
         with([](auto& a) {
             // Warmth −20 gives w = −0.2, so blue rises by 0.2 × 0.3 = 0.060 and red stays at 0.
             // Tint 10 gives t = 0.1 and green −0.030. In the case above, the zero tint times a
             // negative scale is negative zero, hence gm=-0.000.
             a.midtonesWarmth = -20;
             a.midtonesTint = 10;
         }),
         {"colorbalance=rm=0.000:gm=-0.030:bm=0.060"}},
        {"contrast and green tint",
         with([](auto& a) {
             a.contrast = 10;
             a.midtonesTint = -40;
         }),
         {"eq=contrast=1.100", "colorbalance=rm=0.000:gm=0.120:bm=0.000"}},
        {"mix zero renders nothing",
         with([](auto& a) {
             // With mix 0 the contrast factor collapses to 1 and the midtone amounts to 0. The
             // grade is not the default, so the empty result comes from the thresholds and not
             // from the early return.
             a.contrast = 80;
             a.highlights = 80;
             a.blackPoint = -50;
             a.shadowsWarmth = 60;
             a.mix = 0;
         }),
         {}},
        // Stored and edited, but no rendering reads them.
        {"highlights and shadows",
         with([](auto& a) {
             a.highlights = 80;
             a.shadows = -30;
         }),
         {}},
        {"shadow and highlight colour",
         with([](auto& a) {
             a.shadowsWarmth = 40;
             a.shadowsTint = 50;
             a.highlightsWarmth = -20;
             a.highlightsTint = -20;
         }),
         {}},
        {"black point", with([](auto& a) { a.blackPoint = 25; }), {}},
        {"unread fields beside read ones",
         with([](auto& a) {
             // Exposure 20 gives 1 − 0.1 = 0.9 and gamma 1 / 0.9 = 1.111; warmth 10 gives 0.1 ×
             // 0.3 = 0.030.
             a.exposure = 20;
             a.midtonesWarmth = 10;
             a.blackPoint = 10;
             a.shadows = 40;
         }),
         {"eq=gamma=1.111", "colorbalance=rm=0.030:gm=-0.000:bm=0.000"}},
        {"below the thresholds",
         with([](auto& a) {
             a.highlights = 0.5;
             a.blackPoint = -1;
             a.shadowsTint = 0.9;
         }),
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Joining makes a failure print both filter lists as readable text.
        EXPECT_EQ(c.value.ffmpegFilters().join(" | ").toStdString(),
                  c.expected.join(" | ").toStdString());
    }
}

TEST(VideoAdjustmentsTest, NumbersIgnoreTheUsersLocale) {
    const QLocale previous;
    // German writes a decimal comma, and a comma separates filters in an ffmpeg chain, so a
    // localised number would break the filter text.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const auto filters = with([](auto& a) {
                             a.contrast = 25;
                             a.midtonesWarmth = 33;
                         }).ffmpegFilters();
    // Restored before the first ASSERT, which would return early and leave later tests in the
    // process on the German locale.
    QLocale::setDefault(previous);
    ASSERT_EQ(filters.size(), 2);
    const QRegularExpression decimalComma("\\d,\\d");
    for (const QString& f : filters) EXPECT_FALSE(f.contains(decimalComma)) << f.toStdString();
    EXPECT_EQ(filters[0], "eq=contrast=1.250");
}

TEST(VideoAdjustmentsTest, DecodingIsStrict) {
    VideoAdjustments graded = with([](auto& a) {
        a.exposure = 12.5;
        a.shadowsTint = -3;
        a.mix = 0.75;
    });
    const QString text = *graded.toJSONText();
    EXPECT_EQ(VideoAdjustments::fromJSON(text), graded);

    QJsonObject object = graded.toJson();
    EXPECT_EQ(object.size(), 14);
    object.insert("mix", 1);  // a number without a fraction
    object.insert("futureKey", "ignored");
    EXPECT_EQ(VideoAdjustments::fromJSON(core::json::toText(object)).mix, 1.0);

    // Each altered object keeps its other graded values, so a decoder that returned a partly
    // filled grade would fail the isDefault check below.
    QJsonObject missing = graded.toJson();
    missing.remove("highlightsTint");
    QJsonObject wrongType = graded.toJson();
    wrongType.insert("contrast", "12");
    QJsonObject nullValue = graded.toJson();
    nullValue.insert("mix", QJsonValue::Null);
    const std::optional<QString> broken[] = {std::nullopt,
                                             QString(),
                                             QStringLiteral("not json"),
                                             QStringLiteral("{}"),
                                             core::json::toText(missing),
                                             core::json::toText(wrongType),
                                             core::json::toText(nullValue)};
    for (const auto& t : broken) {
        SCOPED_TRACE(t.value_or("<none>").toStdString());
        EXPECT_TRUE(VideoAdjustments::fromJSON(t).isDefault());
    }
}

TEST(VideoAdjustmentsTest, EqualityIsNumeric) {
    // −0.0 equals 0 in the defaulted comparison, so these grades count as default and take the
    // early return in ffmpegFilters.
    EXPECT_EQ(with([](auto& a) { a.contrast = -0.0; }), VideoAdjustments{});
    EXPECT_TRUE(with([](auto& a) { a.shadows = -0.0; }).ffmpegFilters().isEmpty());
    const auto nan = with([](auto& a) { a.highlights = std::numeric_limits<double>::quiet_NaN(); });
    // NaN differs from itself, so a grade holding one is unequal even to itself and is not the
    // default.
    EXPECT_NE(nan, nan);
    EXPECT_FALSE(nan.toJSONText().has_value());
}

}  // namespace
}  // namespace vantorel::treatments
