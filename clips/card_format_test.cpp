#include "clips/card_format.h"

#include <gtest/gtest.h>

#include <limits>

namespace vantorel::clips {
namespace {

TEST(CardFormatTest, DurationTable) {
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {0.0, "0:00"},   {0.99, "0:00"},   {7.5, "0:07"},     {59.999, "0:59"}, {60.0, "1:00"},
        {125.9, "2:05"}, {600.0, "10:00"}, {3725.0, "62:05"}, {-7.5, "0:-7"},  // truncated toward
                                                                               // zero, no clamping
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatCardDuration(c.seconds), QString(c.text)) << c.seconds;
}

TEST(CardFormatTest, TimecodeReadsBadTimesAsZero) {
    EXPECT_EQ(formatTimecode(-3), "0:00");
    EXPECT_EQ(formatTimecode(std::numeric_limits<double>::quiet_NaN()), "0:00");
    EXPECT_EQ(formatTimecode(61.2), "1:01");
}

TEST(CardFormatTest, ScoreColoursStepAtTheBands) {
    EXPECT_EQ(scoreColor(95), scoreColor(80));
    EXPECT_NE(scoreColor(80), scoreColor(79));
    EXPECT_EQ(scoreColor(60), scoreColor(79));
    EXPECT_NE(scoreColor(59), scoreColor(60));
    EXPECT_NE(scoreColor(39), scoreColor(40));
}

TEST(CardFormatTest, IsolatedTextSetsEachLineApart) {
    const QChar fsi(0x2068), pdi(0x2069);
    const struct {
        QString in, out;
    } cases[] = {
        {"", ""},
        {"plain", QString(fsi) + "plain" + pdi},
        {"\u202Eab\ncd", QString(fsi) + "\u202Eab" + pdi + "\n" + fsi + "cd" + pdi},
        {"a\n\nb", QString(fsi) + "a" + pdi + "\n\n" + fsi + "b" + pdi},
    };
    for (const auto& c : cases) EXPECT_EQ(isolatedText(c.in), c.out) << c.in.toStdString();
}

}  // namespace
}  // namespace vantorel::clips
