/*
 * Checks the text forms of the watermark enumerations, the overlay position expressions, an
 * overlay's JSON form and the two rules by which a kit yields its logo and call-to-action
 * overlays. Expressions are compared as exact strings, so a changed margin or number format fails
 * here. The kit cases start from BrandKit::makeDefault() and change a few fields, so the expected
 * numbers also pin that kit's defaults. Only the call-to-action case touches the disk, because
 * that rule looks for its file and the logo rule does not.
 */
#include "brandkit/brand_kit.h"

#include "core/json.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vantorel::brandkit;

TEST(WatermarkPosition, RawValuesCornersAndFractions) {
    struct Case {
        WatermarkPosition position;
        const char* raw;
        const char* corner;
    } cases[] = {
        {WatermarkPosition::topLeft, "Top Left", "10:10"},
        {WatermarkPosition::topRight, "Top Right", "W-w-10:10"},
        {WatermarkPosition::bottomLeft, "Bottom Left", "10:H-h-10"},
        {WatermarkPosition::bottomRight, "Bottom Right", "W-w-10:H-h-10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(rawValue(c.position), c.raw);
        // The right and bottom corners subtract the overlay's own size plus a margin of 10: with W
        // = 1080 and w = 200, "W-w-10" puts the left edge at 870.
        EXPECT_EQ(cornerExpression(c.position), c.corner);
        EXPECT_EQ(vantorel::core::fromRawValue<WatermarkPosition>(c.raw), c.position);
    }
    // Raw values match by exact case and spacing; the enumerator's own name is not accepted
    // either.
    EXPECT_FALSE(vantorel::core::fromRawValue<WatermarkPosition>("top left"));
    EXPECT_FALSE(vantorel::core::fromRawValue<WatermarkPosition>("bottomRight"));
    EXPECT_EQ(allWatermarkPositions().size(), 4U);
    EXPECT_EQ(rawValue(WatermarkSize::medium), "Medium");
    EXPECT_EQ(vantorel::core::fromRawValue<WatermarkSize>("Small"), WatermarkSize::small);
    EXPECT_FALSE(vantorel::core::fromRawValue<WatermarkSize>("small"));
    EXPECT_DOUBLE_EQ(widthFraction(WatermarkSize::small), 0.08);
    EXPECT_DOUBLE_EQ(widthFraction(WatermarkSize::large), 0.18);
}

// Fractions are padded or rounded to four decimals: 0.5 becomes 0.5000 and 1/3 becomes 0.3333.
// Taking off half the overlay's size makes the fraction place its centre. Nothing is clamped, so
// -0.1 goes through as it is.
TEST(WatermarkConfig, PositionExpressionAlwaysHasFourDecimals) {
    EXPECT_EQ(ctaOverlayPositionExpression(0.5, 0.82), "W*0.5000-w/2:H*0.8200-h/2");
    EXPECT_EQ(ctaOverlayPositionExpression(1.0, 1.0 / 3.0), "W*1.0000-w/2:H*0.3333-h/2");
    EXPECT_EQ(ctaOverlayPositionExpression(-0.1, 0.0), "W*-0.1000-w/2:H*0.0000-h/2");
}

TEST(WatermarkConfig, JsonRoundTripAndOptionalKeys) {
    WatermarkConfig config;
    config.imagePath = "/tmp/logo.png";
    config.position = WatermarkPosition::topLeft;
    config.opacity = 0.4;
    config.size = WatermarkSize::small;
    const QJsonObject plain = config.toJson();
    // An unset optional leaves its key out instead of writing an empty value, and decoding must
    // bring it back as unset.
    EXPECT_FALSE(plain.contains("overlayExpression"));
    EXPECT_EQ(plain.value("position").toString(), "Top Left");
    EXPECT_EQ(WatermarkConfig::fromJson(plain), config);
    config.overlayExpression = "W*0.5000-w/2:H*0.5000-h/2";
    config.customScaleFraction = 0.2;
    EXPECT_EQ(WatermarkConfig::fromJson(config.toJson()), config);
    // The preset size is required although a custom fraction can be set: without the key, decoding
    // throws and no default steps in.
    QJsonObject broken = plain;
    broken.remove("size");
    EXPECT_THROW(WatermarkConfig::fromJson(broken), vantorel::core::json::DecodeError);
}

TEST(LogoWatermark, Rules) {
    BrandKit kit = BrandKit::makeDefault();
    EXPECT_FALSE(kit.logoWatermarkConfig()) << "no logo path";
    kit.logoPath = "/nowhere/logo.png";  // a missing file is left to the renderer
    auto config = kit.logoWatermarkConfig();
    ASSERT_TRUE(config);
    EXPECT_EQ(config->imagePath, "/nowhere/logo.png");
    EXPECT_EQ(config->overlayExpression, QString("W-w-10:H-h-10"));
    EXPECT_EQ(config->customScaleFraction, 0.15);
    EXPECT_DOUBLE_EQ(config->opacity, 0.8);
    EXPECT_EQ(config->size, WatermarkSize::medium);

    for (auto position : allWatermarkPositions()) {
        SCOPED_TRACE(rawValue(position).toStdString());
        kit.watermarkPosition = position;
        EXPECT_EQ(kit.logoWatermarkConfig()->overlayExpression, cornerExpression(position));
        EXPECT_EQ(kit.logoWatermarkConfig()->position, position);
        // With the switch on, the corner loses its effect: all passes expect the same expression,
        // made from the default offsets 0.85 and 0.88.
        kit.useCustomPosition = true;
        EXPECT_EQ(kit.logoWatermarkConfig()->overlayExpression,
                  QString("W*0.8500-w/2:H*0.8800-h/2"));
        // Switched off again, or the next pass would not get its corner expression.
        kit.useCustomPosition = false;
    }
    // The preset size never changes the drawn width; the fraction does.
    kit.watermarkSize = WatermarkSize::large;
    EXPECT_EQ(kit.logoWatermarkConfig()->customScaleFraction, 0.15);
    kit.logoSizeFraction = 0.3;
    EXPECT_EQ(kit.logoWatermarkConfig()->customScaleFraction, 0.3);

    kit.isEnabled = false;
    EXPECT_FALSE(kit.logoWatermarkConfig()) << "logo switched off";
}

TEST(CallToActionOverlay, NeedsTheFileAndTheSwitch) {
    QTemporaryDir dir;
    const QString path = dir.filePath("cta.png");
    BrandKit kit = BrandKit::makeDefault();
    kit.ctaPath = path;
    EXPECT_FALSE(kit.ctaWatermarkConfig()) << "file missing";

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Three bytes that form no real image are enough, since the rule asks only whether the path
    // exists.
    file.write("png");
    file.close();
    const auto config = kit.ctaWatermarkConfig();
    ASSERT_TRUE(config);
    EXPECT_EQ(config->imagePath, path);
    EXPECT_EQ(config->position, WatermarkPosition::bottomRight);
    EXPECT_EQ(config->size, WatermarkSize::large);
    EXPECT_DOUBLE_EQ(config->opacity, 1.0);
    EXPECT_EQ(config->overlayExpression, QString("W*0.5000-w/2:H*0.8200-h/2"));
    EXPECT_EQ(config->customScaleFraction, 0.22);

    kit.ctaEnabled = false;
    EXPECT_FALSE(kit.ctaWatermarkConfig()) << "switched off";
    // Switched on again so that the missing path alone explains the next refusal.
    kit.ctaEnabled = true;
    kit.ctaPath.reset();
    EXPECT_FALSE(kit.ctaWatermarkConfig()) << "no path";
}
