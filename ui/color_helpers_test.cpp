#include "ui/color_helpers.h"

#include <gtest/gtest.h>

using namespace vantorel::ui;

namespace {
struct Rgba {
    int r, g, b, a;
};
Rgba parts(const QColor& c) {
    return {c.red(), c.green(), c.blue(), c.alpha()};
}
void expectColor(const QColor& c, Rgba want, const QString& input) {
    const Rgba got = parts(c);
    EXPECT_EQ(got.r, want.r) << input.toStdString();
    EXPECT_EQ(got.g, want.g) << input.toStdString();
    EXPECT_EQ(got.b, want.b) << input.toStdString();
    EXPECT_EQ(got.a, want.a) << input.toStdString();
}
}  // namespace

TEST(ColorFromHex, ReadsTheStoredForms) {
    const struct {
        const char* text;
        Rgba want;
    } cases[] = {
        {"#6366F1", {0x63, 0x66, 0xF1, 255}},
        {"#ec4899", {0xEC, 0x48, 0x99, 255}},
        {"6366F1", {0x63, 0x66, 0xF1, 255}},
        {"##FF0000##", {255, 0, 0, 255}},
        {"", {0, 0, 0, 255}},
        {"#", {0, 0, 0, 255}},
        {"zebra", {0, 0, 0, 255}},
        {"#FFF", {0, 0x0F, 0xFF, 255}},          // no short form
        {" #FF0000", {0, 0, 0, 255}},            // the blank is not trimmed
        {"#12AB34zz", {0x12, 0xAB, 0x34, 255}},  // digits before the first non-digit
        {"#FF000080", {0, 0, 0x80, 255}},        // only the low 24 bits count
        {"#11223344", {0x22, 0x33, 0x44, 255}},
        {"#1234567", {0x23, 0x45, 0x67, 255}},
    };
    for (const auto& c : cases) expectColor(colorFromHex(c.text), c.want, c.text);
}

TEST(ColorFromHexRGBA, ReadsSixAndEightCharacters) {
    const struct {
        const char* text;
        Rgba want;
    } cases[] = {
        {"#FF000080", {255, 0, 0, 128}},
        {"#00FF00", {0, 255, 0, 255}},
        {"  #0000ff;", {0, 0, 255, 255}},
        {"#FFF", {0, 0, 0, 255}},
        {"#FFFF", {0, 0, 0, 255}},
        {"#FFFFF", {0, 0, 0, 255}},
        {"#FFFFFFF", {0, 0, 0, 255}},
        {"0x123456", {0x00, 0x12, 0x34, 0x56}},  // six digits laid out over 32 bits
    };
    for (const auto& c : cases) expectColor(colorFromHexRGBA(c.text), c.want, c.text);
}

TEST(HexString, RoundsClampsAndWritesUpperCase) {
    EXPECT_EQ(hexString(QColor::fromRgbF(1, 0, 0)), "#FF0000");
    EXPECT_EQ(hexString(QColor::fromRgbF(0.5f, 0.5f, 0.5f)), "#808080");   // 127.5 -> 128
    EXPECT_EQ(hexString(QColor::fromRgbF(1.2f, -0.2f, 0.0f)), "#FF0000");  // extended range clamps
    EXPECT_EQ(hexString(QColor::fromHsvF(0, 1, 1)), "#FF0000");
    for (const char* stored : {"#6366f1", "#EC4899", "#000000", "#FFFFFF"})
        EXPECT_EQ(hexString(colorFromHex(stored)), QString(stored).toUpper());
}
