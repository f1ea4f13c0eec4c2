// Brand kit material in real renders: a font imported into a kit draws the
// burned-in captions (found by libass through the fonts folder only), and a
// kit's logo watermark and call-to-action image land where the kit places them.
#include "brandkit/brand_fonts.h"
#include "brandkit/brand_kit.h"
#include "core/process_runner.h"
#include "render/clip_render_service.h"
#include "testing/media_fixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>

using namespace vantorel;
using namespace vantorel::brandkit;
using namespace vantorel::render;
namespace fx = vantorel::testing;

namespace {

// A private data folder, so the fonts folder is this test's own.
class BrandRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        savedDataHome_ = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", dir_.filePath("data").toUtf8());
    }
    void TearDown() override { qputenv("XDG_DATA_HOME", savedDataHome_); }

    ClipRenderRequest request(const QString& output) {
        if (source_.isEmpty()) {
            source_ =
                fx::makeVideo(dir_.filePath("src.mp4"),
                              {.seconds = 3.0, .width = 640, .height = 360, .pattern = "color"});
        }
        ClipRenderRequest r;
        r.sourcePath = source_;
        r.startTime = 0.0;
        r.endTime = 2.0;
        r.crop = {0.341796875, 0.0, 0.31640625, 1.0};
        r.outputPath = dir_.filePath(output);
        r.settings.maxOutputShortEdge = 360;
        return r;
    }

    QTemporaryDir dir_;
    QByteArray savedDataHome_;
    QString source_;
};

// A copy of a system font whose family names ("Lato") are rewritten to
// "Qzxw" in its name table, so no installed font answers to that family.
QString renamedFontCopy(const QString& source, const QString& path) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) return {};
    QByteArray bytes = in.readAll();
    const auto u16 = [&](int at) { return qFromBigEndian<quint16>(bytes.constData() + at); };
    const auto u32 = [&](int at) { return qFromBigEndian<quint32>(bytes.constData() + at); };
    const int tables = u16(4);
    for (int i = 0; i < tables; ++i) {
        const int record = 12 + 16 * i;
        if (bytes.mid(record, 4) != "name") continue;
        const int offset = static_cast<int>(u32(record + 8));
        const int length = static_cast<int>(u32(record + 12));
        QByteArray table = bytes.mid(offset, length);
        table.replace(QByteArray("Lato"), QByteArray("Qzxw"));
        table.replace(QByteArray("\0L\0a\0t\0o", 8), QByteArray("\0Q\0z\0x\0w", 8));
        bytes.replace(offset, length, table);
    }
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly)) return {};
    out.write(bytes);
    return path;
}

// Pixels that differ clearly between two frames of the same size.
int differingPixels(const QImage& a, const QImage& b) {
    int count = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y) {
        for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            if (std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) +
                    std::abs(p.blue() - q.blue()) >
                90)
                ++count;
        }
    }
    return count;
}

QString solidImage(const QString& path, QSize size, const QColor& color) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    image.save(path);
    return path;
}

}  // namespace

TEST_F(BrandRenderTest, ImportedFontDrawsTheBurnedInCaption) {
    const QString brandFile =
        renamedFontCopy(QStringLiteral("/usr/share/fonts/truetype/lato/Lato-Bold.ttf"),
                        dir_.filePath("Brand Bold.ttf"));
    ASSERT_FALSE(brandFile.isEmpty());
    const auto font = importBrandFont(brandFile, true);
    ASSERT_TRUE(font);
    ASSERT_EQ(font->familyName, "Qzxw");

    // fontconfig alone does not know the family: libass can only find it in
    // the fonts folder the render hands it.
    const QString fcMatch = core::findExecutable("fc-match");
    if (!fcMatch.isEmpty()) {
        core::ProcessRequest match;
        match.program = fcMatch;
        match.arguments = {"--format", "%{family}", "Qzxw"};
        const auto result = core::runProcess(match);
        EXPECT_FALSE(QString::fromUtf8(result.standardOutput).contains("Qzxw"));
    }

    BrandKit plain = BrandKit::makeDefault();
    BrandKit branded = plain;
    branded.addCustomFont(*font);
    const captions::CaptionStyle brandStyle = branded.makeCaptionStyle();
    ASSERT_EQ(brandStyle.customFontFamilyName, std::optional<QString>("Qzxw"));

    std::vector<QImage> frames;
    for (const captions::CaptionStyle& style : {plain.makeCaptionStyle(), brandStyle}) {
        ClipRenderRequest r = request(QStringLiteral("clip%1.mp4").arg(frames.size()));
        r.captions = {captions::CaptionLine::make("WAGGLY QUIZ BOX", 0.0, 2.0)};
        r.captionStyle = style;
        exportClip(r);
        frames.push_back(fx::grabFrame(r.outputPath, 1.0));
        ASSERT_FALSE(frames.back().isNull());
    }
    if (qEnvironmentVariableIsSet("VANTOREL_SAVE_TEST_FRAMES")) {
        const QDir out(qEnvironmentVariable("VANTOREL_SAVE_TEST_FRAMES"));
        frames[0].save(out.filePath("caption_default_font.png"));
        frames[1].save(out.filePath("caption_brand_font.png"));
    }
    EXPECT_GT(differingPixels(frames[0], frames[1]), 300)
        << "the brand font draws the caption differently from the default font";
}

TEST_F(BrandRenderTest, LogoAndCallToActionLandWhereTheKitPlacesThem) {
    BrandKit kit = BrandKit::makeDefault();
    kit.logoPath = solidImage(dir_.filePath("logo.png"), {64, 32}, QColor(255, 0, 0));
    kit.watermarkPosition = WatermarkPosition::topLeft;
    kit.watermarkOpacity = 3.5;  // as a damaged document might hold: drawn opaque
    kit.ctaPath = solidImage(dir_.filePath("cta.png"), {120, 40}, QColor(0, 0, 255));
    kit.ctaOffsetX = 0.5;
    kit.ctaOffsetY = 0.82;
    kit.ctaSizeFraction = 0.5;
    const auto logo = kit.logoWatermarkConfig();
    const auto cta = kit.ctaWatermarkConfig();
    ASSERT_TRUE(logo && cta);

    ClipRenderRequest r = request("branded.mp4");
    r.watermark = logo;
    r.extraOverlays = {*cta};
    exportClip(r);
    const QImage frame = fx::grabFrame(r.outputPath, 1.0);
    ASSERT_EQ(frame.size(), QSize(360, 640));
    if (qEnvironmentVariableIsSet("VANTOREL_SAVE_TEST_FRAMES"))
        frame.save(
            QDir(qEnvironmentVariable("VANTOREL_SAVE_TEST_FRAMES")).filePath("brand_overlays.png"));

    // Logo: 0.15 × 360 = 54 px wide, 27 high, at 10, 10.
    const QColor logoPixel = frame.pixelColor(10 + 27, 10 + 13);
    EXPECT_GT(logoPixel.red(), 200);
    EXPECT_LT(logoPixel.blue(), 60);
    // Call to action: 180 × 60 px centred at (180, 0.82 × 640 ≈ 525).
    const QColor ctaPixel = frame.pixelColor(180, 525);
    EXPECT_GT(ctaPixel.blue(), 200);
    EXPECT_LT(ctaPixel.red(), 60);
    // Elsewhere neither is drawn.
    for (const QPoint& p : {QPoint(180, 320), QPoint(330, 30), QPoint(20, 525)}) {
        SCOPED_TRACE(p.x() * 1000 + p.y());
        const QColor c = frame.pixelColor(p);
        EXPECT_FALSE(c.red() > 200 && c.blue() < 60);
        EXPECT_FALSE(c.blue() > 200 && c.red() < 60);
    }
}

// A TIFF or WebP logo, as a user's design tool saves it, is drawn into the
// export where the kit places it, as a PNG is.
TEST_F(BrandRenderTest, TiffAndWebPLogosAreDrawnIntoTheExport) {
    for (const char* suffix : {"tiff", "webp"}) {
        SCOPED_TRACE(suffix);
        const QString path = dir_.filePath(QStringLiteral("logo.") + QLatin1String(suffix));
        QString error;
        ASSERT_TRUE(fx::runFFmpeg({"-y", "-loglevel", "error", "-f", "lavfi", "-i",
                                   "color=red:s=64x32", "-frames:v", "1", path},
                                  &error))
            << error.toStdString();
        BrandKit kit = BrandKit::makeDefault();
        kit.logoPath = path;
        kit.watermarkPosition = WatermarkPosition::topLeft;
        kit.watermarkOpacity = 1.0;
        const auto logo = kit.logoWatermarkConfig();
        ASSERT_TRUE(logo);

        ClipRenderRequest r = request(QStringLiteral("branded_%1.mp4").arg(suffix));
        r.watermark = logo;
        exportClip(r);
        const QImage frame = fx::grabFrame(r.outputPath, 1.0);
        ASSERT_EQ(frame.size(), QSize(360, 640));
        // Logo: 0.15 × 360 = 54 px wide, 27 high, at 10, 10; the picture elsewhere.
        const QColor logoPixel = frame.pixelColor(10 + 27, 10 + 13);
        EXPECT_GT(logoPixel.red(), 200);
        EXPECT_LT(logoPixel.blue(), 60);
        const QColor elsewhere = frame.pixelColor(180, 320);
        EXPECT_FALSE(elsewhere.red() > 200 && elsewhere.blue() < 60);
    }
}
