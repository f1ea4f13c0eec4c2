#include "captions/ass_value_encoding.h"

#include <gtest/gtest.h>

using namespace vantorel::captions::CoreASSGenerator;

TEST(AssValueEncoding, ColoursInBothForms) {
    struct Case {
        QString hex;
        QString style;
        QString tag;
    };
    const Case cases[] = {
        {" #00ff00 ", "&H0000FF00", "&H00FF00&"}, {"#FF8800", "&H000088FF", "&H0088FF&"},
        {"#00FF0080", "&H00FFFFFF", "&HFFFFFF&"}, {"red", "&H00FFFFFF", "&HFFFFFF&"},
        {"#fff", "&H00FFFFFF", "&HFFFFFF&"},      {"", "&H00FFFFFF", "&HFFFFFF&"},
        {"#GG0000", "&H00FFFFFF", "&HFFFFFF&"},   {"#+10000", "&H00FFFFFF", "&HFFFFFF&"},
        {"##123456#", "&H00563412", "&H563412&"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(styleColor(c.hex), c.style) << c.hex.toStdString();
        EXPECT_EQ(tagColor(c.hex), c.tag) << c.hex.toStdString();
    }
}

TEST(AssValueEncoding, TimeStampsTruncateCentiseconds) {
    EXPECT_EQ(assTime(0.3, -0.5), "0:00:00.00");
    EXPECT_EQ(assTime(61.996, 0), "0:01:01.99");
    EXPECT_EQ(assTime(0.29, 0), "0:00:00.28");
    EXPECT_EQ(assTime(1.999, 0), "0:00:01.99");
    EXPECT_EQ(assTime(3725.678, 0), "1:02:05.67");
    EXPECT_EQ(assTime(-0.4, 0), "0:00:00.00");
    EXPECT_EQ(assTime(1.0, 2.5), "0:00:03.50");
}

TEST(AssValueEncoding, FadeTags) {
    EXPECT_EQ(fadeTag(true, true, 0.27), "");
    EXPECT_EQ(fadeTag(true, true, 0.30), "{\\fad(11,10)}");
    EXPECT_EQ(fadeTag(true, true, 2.0), "{\\fad(12,10)}");
    EXPECT_EQ(fadeTag(false, true, 2.0), "{\\fad(0,10)}");
    EXPECT_EQ(fadeTag(false, false, 2.0), "");
    EXPECT_EQ(fadeTag(true, false, 0.28), "{\\fad(10,0)}");
}

TEST(AssValueEncoding, AlphaBytes) {
    EXPECT_EQ(alphaHex(0.67 * 255), "AA");
    EXPECT_EQ(alphaHex(255.9), "FF");
    EXPECT_EQ(alphaHex(-3), "00");
    EXPECT_EQ(alphaHex(1000), "FF");
}

TEST(AssValueEncoding, EscapingNeutralisesOverrideCodes) {
    EXPECT_EQ(escapeText("  hello\nworld  ", false), "hello\\Nworld");
    EXPECT_EQ(escapeText("a{\\b1}c", false), QString("a\\{\\") + QChar(0x2060) + "b1}c");
    EXPECT_EQ(escapeText("shout", true), "SHOUT");
    EXPECT_EQ(escapeText("\n \n", false), "");
    EXPECT_EQ(escapeText("x\r\ny", false), "x\\Ny");
    EXPECT_EQ(escapeText(QString("a") + QChar(0) + "b\tc", false), "ab c");
    // A trailing backslash cannot swallow the brace of a following tag block.
    const QString tail = escapeText("end\\", false);
    EXPECT_FALSE((tail + "{\\r}").contains("\\{"));
}

TEST(AssValueEncoding, FontNamesCannotAddFields) {
    EXPECT_EQ(sanitizeFontName("Brand Sans"), "Brand Sans");
    EXPECT_EQ(sanitizeFontName("Evil,1,2,3"), "Evil 1 2 3");
    EXPECT_EQ(sanitizeFontName("Two\nStyle: X"), "Two Style: X");
    EXPECT_EQ(sanitizeFontName("@Vertical"), "Vertical");
    EXPECT_EQ(sanitizeFontName(" , "), "Arial");
}

TEST(AssValueEncoding, RoundsHalfAwayFromZero) {
    EXPECT_EQ(roundHalfAway(2.5), 3);
    EXPECT_EQ(roundHalfAway(-2.5), -3);
    EXPECT_EQ(roundHalfAway(10.5), 11);
}
