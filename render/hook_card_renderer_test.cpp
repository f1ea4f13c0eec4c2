#include "render/hook_card_renderer.h"

#include "render/clip_render_service.h"
#include "testing/media_fixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cmath>

namespace vantorel::render {
namespace {

namespace fx = vantorel::testing;

TEST(HookCard, LayoutFollowsTheCanvas) {
    const brandkit::BrandHeadlineStyle style;
    const HookCardLayout l = hookCardLayout(1080, 1920, QStringLiteral("Wait for it"), style);
    EXPECT_NEAR(l.fontPixelSize, 62.64, 1e-9);
    EXPECT_NEAR(l.padH, 75.6, 1e-9);
    EXPECT_NEAR(l.padV, 67.2, 1e-9);
    EXPECT_NEAR(l.wrapWidth, 799.2, 1e-9);
    EXPECT_NEAR(l.cornerRadius, 4.2, 1e-9);
    EXPECT_NEAR(l.panel.center().x(), 540.0, 1e-6);
    EXPECT_NEAR(l.panel.center().y(), 960.0, 1e-6);
    // A short line: the panel hugs it.
    EXPECT_LT(l.panel.width(), 0.6 * 950.4);
    // Two wrapped lines: the panel is as wide as the longer one, not the wrap width.
    const HookCardLayout two =
        hookCardLayout(1080, 1920, QStringLiteral("The one habit\nthat saves"), style);
    EXPECT_LT(two.panel.width(), 0.9 * (two.wrapWidth + 2 * two.padH));
    EXPECT_GT(two.panel.height(), 2 * two.fontPixelSize);

    // A long text wraps; the panel stops at 0.88 of the width even when the
    // text may wrap wider.
    const QString longText =
        QStringLiteral("this is the one habit that changed the way I garden ").repeated(3);
    brandkit::BrandHeadlineStyle wideBox = style;
    wideBox.textBoxWidth = 1.0;
    const HookCardLayout wide = hookCardLayout(1080, 1920, longText, wideBox);
    EXPECT_NEAR(wide.panel.width(), 950.4, 1e-6);
    EXPECT_GT(wide.panel.height(), 3 * wide.fontPixelSize);

    struct Case {
        int width;
        double sizeScale;
        double corner;
        double font;
        double radius;
    };
    for (const Case c : {Case{200, 1.0, 0.35, 14.0, 12.0 * 200 / 1080 * 0.35},
                         Case{200, 1.5, 0.0, 21.0, 12.0 * 200 / 1080 * 0.15},
                         Case{1080, 1.0, -2.0, 62.64, 12.0 * 0.15}}) {
        brandkit::BrandHeadlineStyle s;
        s.sizeScale = c.sizeScale;
        s.cornerRadius = c.corner;
        const HookCardLayout got = hookCardLayout(c.width, 1920, QStringLiteral("Hi"), s);
        EXPECT_NEAR(got.fontPixelSize, c.font, 1e-9) << c.width;
        EXPECT_NEAR(got.cornerRadius, c.radius, 1e-9) << c.width;
    }

    // A text taller than the frame keeps its size: the panel grows up and
    // down from the centre, past both edges.
    const HookCardLayout tall = hookCardLayout(320, 180, longText.repeated(4), style);
    EXPECT_NEAR(tall.fontPixelSize, 18.56, 1e-9);
    EXPECT_GT(tall.panel.height(), 180.0);
    EXPECT_LT(tall.panel.top(), 0.0);
    EXPECT_NEAR(tall.panel.center().y(), 90.0, 1e-6);
    // Drawn, the panel fills the frame from the top row to the bottom one.
    const QImage tallCard = drawHookCard(320, 180, longText.repeated(4), style);
    ASSERT_FALSE(tallCard.isNull());
    const int x = static_cast<int>(tall.panel.left()) + 4;
    for (const int y : {0, 179}) {
        const QRgb p = tallCard.pixel(x, y);
        EXPECT_GT(qAlpha(p), 240) << y;
        EXPECT_GT(qGray(p), 50) << y;
    }
}

TEST(HookCard, ReadsOnlySixDigitColours) {
    struct Case {
        const char* text;
        std::optional<QColor> colour;
    };
    for (const Case& c :
         {Case{" #00ff7f ", QColor(0, 255, 127)}, Case{"#FFFFFF", QColor(Qt::white)},
          Case{"525252", QColor(0x52, 0x52, 0x52)}, Case{"#fff", std::nullopt},
          Case{"#FFFFFFFF", std::nullopt}, Case{"red", std::nullopt}, Case{"#12345g", std::nullopt},
          Case{"# +1234", std::nullopt}, Case{"", std::nullopt}}) {
        EXPECT_EQ(colorFromHexString(QString::fromUtf8(c.text)), c.colour) << c.text;
    }
}

TEST(HookCard, WritesAFreshTransparentPngOrNothing) {
    QTemporaryDir dir;
    const brandkit::BrandHeadlineStyle style;
    EXPECT_FALSE(renderHookCardPNG(0, 100, QStringLiteral("x"), style, dir.path()));
    EXPECT_FALSE(renderHookCardPNG(100, 0, QStringLiteral("x"), style, dir.path()));
    EXPECT_FALSE(renderHookCardPNG(100, 100, QString(), style, dir.path()));
    EXPECT_FALSE(renderHookCardPNG(100, 100, QStringLiteral("x"), style,
                                   dir.filePath(QStringLiteral("missing"))));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());

    brandkit::BrandHeadlineStyle odd = style;
    odd.backgroundColorHex = QStringLiteral("grey");  // unreadable: the 0.32 grey panel
    const auto a = renderHookCardPNG(360, 640, QStringLiteral("   "), odd, dir.path());
    const auto b = renderHookCardPNG(360, 640, QStringLiteral("   "), odd, dir.path());
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a, *b);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^vt_hookframe_[0-9A-F-]{36}\\.png$"))
                    .match(QFileInfo(*a).fileName())
                    .hasMatch());
    const QImage image(*a);
    EXPECT_EQ(image.size(), QSize(360, 640));
    EXPECT_TRUE(image.hasAlphaChannel());
    EXPECT_NEAR(image.pixelColor(2, 2).alphaF(), 0.35, 0.01);  // the veil
    const QColor panel = image.pixelColor(180, 320);
    EXPECT_NEAR(panel.redF(), 0.32, 0.03);
    removeHookCardFile(a);
    removeHookCardFile(b);
    removeHookCardFile(std::nullopt);
    removeHookCardFile(QStringLiteral("/nonexistent/card.png"));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

// The card burned into an export is the card this renderer draws: a frame of
// the export equals the same frame rendered without the card with the card
// image laid over it.
TEST(HookCard, ExportBurnsTheSameCard) {
    QTemporaryDir dir;
    const QString source =
        fx::makeVideo(dir.filePath("src.mp4"), {.seconds = 3.0, .width = 640, .height = 360});
    ASSERT_FALSE(source.isEmpty());
    ClipRenderRequest request;
    request.sourcePath = source;
    request.startTime = 0.0;
    request.endTime = 3.0;
    request.crop = {0.341796875, 0.0, 0.31640625, 1.0};
    request.settings.maxOutputShortEdge = 180;
    request.outputPath = dir.filePath("plain.mp4");
    exportClip(request);
    request.outputPath = dir.filePath("hook.mp4");
    request.hookCard.enabled = true;
    request.hookCard.duration = 1.5;
    request.hookText = QStringLiteral("the one habit that saves your garden");
    request.hookStyle.backgroundColorHex = QStringLiteral("#7A1F5C");
    exportClip(request);

    const QImage plain = fx::grabFrame(dir.filePath("plain.mp4"), 0.5);
    const QImage hooked = fx::grabFrame(dir.filePath("hook.mp4"), 0.5);
    const QImage after = fx::grabFrame(dir.filePath("hook.mp4"), 2.5);
    const QImage plainAfter = fx::grabFrame(dir.filePath("plain.mp4"), 2.5);
    ASSERT_FALSE(plain.isNull() || hooked.isNull() || after.isNull());
    ASSERT_EQ(hooked.size(), QSize(180, 320));

    QImage expected = plain.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter(&expected).drawImage(0, 0,
                                  drawHookCard(180, 320, *request.hookText, request.hookStyle));
    if (qEnvironmentVariableIsSet("VANTOREL_SAVE_TEST_FRAMES")) {
        const QDir out(qEnvironmentVariable("VANTOREL_SAVE_TEST_FRAMES"));
        hooked.save(out.filePath("hook_export.png"));
        expected.save(out.filePath("hook_expected.png"));
    }
    auto meanDifference = [](const QImage& a, const QImage& b) {
        double sum = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
                sum += std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) +
                       std::abs(p.blue() - q.blue());
            }
        return sum / (3.0 * a.width() * a.height());
    };
    EXPECT_LT(meanDifference(hooked, expected), 6.0);
    EXPECT_GT(meanDifference(hooked, plain), 15.0);     // the card is there at all
    EXPECT_LT(meanDifference(after, plainAfter), 6.0);  // and gone after its duration
}

}  // namespace
}  // namespace vantorel::render
