/*
 * Checks decoding, encoding, equality and the rendering helpers of the border style. The decoding
 * cases feed JSON text through decodeText and inspect the resulting optional, so a rejected style
 * shows up as an empty value. The helpers for width and colour are tested on styles built
 * directly, which lets unvalidated colours reach them.
 */
#include "captions/clip_border_style.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace vantorel::captions;

namespace {
std::optional<ClipBorderStyle> decodeText(const char* json) {
    return ClipBorderStyle::decode(QByteArray(json));
}
}  // namespace

TEST(ClipBorderStyle, EmptyObjectIsTheDefaultStyle) {
    const auto s = decodeText("{}");
    ASSERT_TRUE(s);
    EXPECT_EQ(*s, ClipBorderStyle{});
    EXPECT_FALSE(s->isEnabled);
    EXPECT_EQ(s->mode, ClipBorderMode::static_);
    EXPECT_EQ(s->colorHex, "#FFFFFF");
    EXPECT_EQ(s->width, 24.0);
    EXPECT_EQ(s->revolvingPalette, RevolvingBorderPalette::rainbow);
    EXPECT_EQ(s->revolvingCycleSeconds, 3.0);
    // An explicit null counts as a missing key, so the defaults apply.
    EXPECT_EQ(decodeText("{\"isEnabled\":null,\"width\":null}"), ClipBorderStyle{});
}

TEST(ClipBorderStyle, ClampsWidthAndCycle) {
    struct Case {
        const char* json;
        double width;
        double cycle;
    };
    // The key left out keeps its default, which shows that clamping one number leaves the other
    // alone.
    for (const Case& c : {Case{"{\"width\":100}", 80, 3}, Case{"{\"width\":0.5}", 2, 3},
                          Case{"{\"revolvingCycleSeconds\":0}", 24, 1},
                          Case{"{\"revolvingCycleSeconds\":20}", 24, 8}}) {
        const auto s = decodeText(c.json);
        ASSERT_TRUE(s) << c.json;
        EXPECT_EQ(s->width, c.width) << c.json;
        EXPECT_EQ(s->revolvingCycleSeconds, c.cycle) << c.json;
    }
}

TEST(ClipBorderStyle, WrongTypesAndUnknownModesFail) {
    EXPECT_FALSE(decodeText("{\"mode\":\"spinning\"}"));
    // A quoted number is not converted, and neither is 1 for a bool below.
    EXPECT_FALSE(decodeText("{\"width\":\"24\"}"));
    EXPECT_FALSE(decodeText("{\"revolvingPalette\":\"pastel\"}"));
    EXPECT_FALSE(decodeText("{\"glowEnabled\":1}"));
    EXPECT_FALSE(decodeText("not json"));
    // Unknown keys are ignored.
    EXPECT_TRUE(decodeText("{\"mode\":\"revolving\",\"extra\":5}"));
}

TEST(ClipBorderStyle, RoundTripsAndEquality) {
    ClipBorderStyle s;
    s.isEnabled = true;
    s.mode = ClipBorderMode::revolving;
    s.colorHex = "#FF3366";
    // Inside 2...80 and with an exact binary form, so it returns unchanged.
    s.width = 12.5;
    s.glowEnabled = true;
    s.revolvingPalette = RevolvingBorderPalette::custom;
    s.revolvingCycleSeconds = 6.0;
    const QJsonObject json = s.toJson();
    EXPECT_EQ(json.size(), 7);
    EXPECT_EQ(json.value("mode").toString(), "revolving");
    EXPECT_EQ(ClipBorderStyle::decode(s.toJsonText()), s);

    ClipBorderStyle other = s;
    other.revolvingCycleSeconds = 5.0;
    EXPECT_NE(other, s);
    other = s;
    // Equality compares the stored text, so letter case alone makes two styles differ.
    other.colorHex = "#ff3366";
    EXPECT_NE(other, s);
    EXPECT_EQ(qHash(s), qHash(ClipBorderStyle(s)));
}

TEST(ClipBorderStyle, ScaledWidth) {
    ClipBorderStyle s;
    EXPECT_EQ(s.scaledWidth(1080), 24);
    EXPECT_EQ(s.scaledWidth(1920), 43);
    EXPECT_EQ(s.scaledWidth(480), 11);
    // Both heights below count as 1, where 80 scales to about 0.07 pixels and the lower limit
    // raises it to 1.
    s.width = 80;
    EXPECT_EQ(s.scaledWidth(0), 1);
    EXPECT_EQ(s.scaledWidth(-5), 1);
}

TEST(ClipBorderStyle, FfmpegColor) {
    struct Case {
        const char* hex;
        const char* expected;
    };
    // Leading '#' signs are dropped and digits upper-cased; short, empty or non-hex text, or extra
    // text after the digits, gives white.
    for (const Case& c :
         {Case{"#ff3366", "0xFF3366@1.0"}, Case{"##00ff00", "0x00FF00@1.0"},
          Case{"#FFF", "0xFFFFFF@1.0"}, Case{"", "0xFFFFFF@1.0"}, Case{"#GG0000", "0xFFFFFF@1.0"},
          Case{"#00ff00:drawbox", "0xFFFFFF@1.0"}}) {
        ClipBorderStyle s;
        s.colorHex = c.hex;
        EXPECT_EQ(s.ffmpegColor(), c.expected) << c.hex;
    }
}

TEST(ClipBorderStyle, StoredColourIsValidatedOnDecode) {
    const auto s = decodeText("{\"colorHex\":\"red,drawtext=text=x\"}");
    ASSERT_TRUE(s);
    // Decoding replaces the bad colour but keeps the style, and a valid one keeps its letter case.
    EXPECT_EQ(s->colorHex, "#FFFFFF");
    EXPECT_EQ(decodeText("{\"colorHex\":\"#ff3366\"}")->colorHex, "#ff3366");
}
