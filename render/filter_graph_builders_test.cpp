#include "render/filter_graph_builders.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cmath>

using namespace vantorel;
using namespace vantorel::render;
using treatments::TimelineReframeResolver;

namespace {

exporting::ExportSettings portrait1080() {
    return {};
}

TimelineReframeResolver::ExportWindow window(double start, double end, double x) {
    return {start, end, core::CropRect{x, 0.0, 0.31640625, 1.0}};
}

}  // namespace

TEST(FilterGraph, KeepSegmentsWithStaticCrop) {
    const QStringList chains = keepSegmentConcatFilters(
        {{12.5, 20.0}, {23.25, 31.0}}, true, 1920, 1080, 1080, 1920, portrait1080(), std::nullopt,
        core::CropRect{0.341796875, 0, 0.31640625, 1}, std::nullopt, true);
    const QStringList expected{"[0:v]split=2[vc0][vc1]",
                               "[0:a]asplit=2[ac0][ac1]",
                               "[vc0]trim=start=12.500000:end=20.000000,setpts=PTS-STARTPTS[v0]",
                               "[ac0]atrim=start=12.500000:end=20.000000,asetpts=PTS-STARTPTS[a0]",
                               "[vc1]trim=start=23.250000:end=31.000000,setpts=PTS-STARTPTS[v1]",
                               "[ac1]atrim=start=23.250000:end=31.000000,asetpts=PTS-STARTPTS[a1]",
                               "[v0][a0][v1][a1]concat=n=2:v=1:a=1[vcat][acat]",
                               "[vcat]crop=607:1080:656:0,scale=1080:1920:flags=lanczos[vid]"};
    EXPECT_EQ(chains, expected);
}

TEST(FilterGraph, KeepSegmentsWithoutAudioAndSourceSettings) {
    exporting::ExportSettings settings;
    settings.aspectRatio = exporting::ExportAspectRatio::source;
    settings.outputSize = exporting::ExportOutputSize::source;
    const QStringList chains =
        keepSegmentConcatFilters({{0, 1}}, false, 320, 240, 320, 240, settings, std::nullopt,
                                 core::CropRect{}, std::nullopt, false);
    EXPECT_EQ(chains, (QStringList{"[0:v]split=1[vc0]",
                                   "[vc0]trim=start=0.000000:end=1.000000,setpts=PTS-STARTPTS[v0]",
                                   "[v0]concat=n=1:v=1:a=0[vcat]", "[vcat]null[vid]"}));
}

TEST(FilterGraph, ReframeWindowsExample) {
    const QStringList chains = reframeWindowConcatFilters(
        {window(0, 4, 0.1), window(4, 9.5, 0.5)}, true, 1920, 1080, 1080, 1920, std::nullopt, 9.5);
    const QStringList expected{
        "[0:v]split=2[trv0][trv1]",
        "[0:a]asplit=2[tra0][tra1]",
        "[trv0]trim=start=0.000000:end=4.000000,setpts=PTS-STARTPTS,crop=607:1080:192:0,scale=1080:"
        "1920:flags=lanczos[trvo0]",
        "[tra0]atrim=start=0.000000:end=4.000000,asetpts=PTS-STARTPTS[trao0]",
        "[trv1]trim=start=4.000000:end=9.500000,setpts=PTS-STARTPTS,crop=607:1080:960:0,scale=1080:"
        "1920:flags=lanczos[trvo1]",
        "[tra1]atrim=start=4.000000:end=9.500000,asetpts=PTS-STARTPTS[trao1]",
        "[trvo0][trao0][trvo1][trao1]concat=n=2:v=1:a=1[vid][acat]"};
    EXPECT_EQ(chains, expected);
    EXPECT_EQ(reframeWindowConcatFilters({}, true, 1920, 1080, 1080, 1920, std::nullopt, 3),
              QStringList{"[0:v]trim=duration=3.000000,setpts=PTS-STARTPTS,null[vid]"});
}

// More windows than one render concatenates: the list is merged, and the
// clip's tail is still rendered.
TEST(FilterGraph, ManyWindowsAreMergedNeverCut) {
    treatments::ExportWindows windows;
    for (int i = 0; i < 300; ++i) windows.push_back(window(i * 0.5, i * 0.5 + 0.5, (i % 7) * 0.1));
    const auto merged = mergeReframeWindows(windows);
    ASSERT_LE(merged.size(), 120u);
    EXPECT_DOUBLE_EQ(merged.front().start, 0.0);
    EXPECT_DOUBLE_EQ(merged.back().end, 150.0);
    for (size_t i = 1; i < merged.size(); ++i) EXPECT_DOUBLE_EQ(merged[i].start, merged[i - 1].end);

    // Neighbours sharing a crop collapse first; 120 windows stay as they are.
    treatments::ExportWindows pairs;
    for (int i = 0; i < 240; ++i) pairs.push_back(window(i, i + 1, (i / 2 % 2) * 0.5));
    const auto joined = mergeReframeWindows(pairs);
    ASSERT_EQ(joined.size(), 120u);
    EXPECT_DOUBLE_EQ(joined[1].start, 2.0);
    EXPECT_EQ(mergeReframeWindows(treatments::ExportWindows(windows.begin(), windows.begin() + 120))
                  .size(),
              120u);

    const QStringList chains =
        reframeWindowConcatFilters(windows, false, 1920, 1080, 1080, 1920, std::nullopt, 150);
    EXPECT_TRUE(chains.join(';').contains("end=150.000000"));
}

TEST(FilterGraph, ScalePadChoices) {
    exporting::ExportSettings settings;
    EXPECT_EQ(scalePadFilter(settings, std::nullopt, 1080, 1920),
              QStringList{"scale=1080:1920:force_original_aspect_ratio=decrease,pad=1080:1920:(ow-"
                          "iw)/2:(oh-ih)/2:color=black"});
    EXPECT_EQ(scalePadFilter(settings, QSize(607, 1080), 1080, 1920),
              QStringList{"scale=1080:1920:flags=lanczos"});
    settings.aspectRatio = exporting::ExportAspectRatio::source;
    settings.outputSize = exporting::ExportOutputSize::source;
    EXPECT_TRUE(scalePadFilter(settings, std::nullopt, 640, 360).isEmpty());
    settings.maxOutputShortEdge = 240;
    EXPECT_EQ(scalePadFilter(settings, std::nullopt, 426, 240),
              QStringList{"scale=426:240:flags=lanczos"});
}

// A crop of another shape than the output's is fitted inside the output and
// centred on black, in every form that crops: one crop, the cut segments'
// crop, each window of a reframed clip and each cut segment's own window.
TEST(FilterGraph, ACropOfAnotherShapeIsFittedNotStretched) {
    const QString fitted =
        "scale=1080:1920:force_original_aspect_ratio=decrease,pad=1080:1920:(ow-iw)/2:(oh-ih)/"
        "2:color=black";
    const QString scaled = "scale=1080:1920:flags=lanczos";
    struct Case {
        const char* name;
        core::CropRect crop;
        int outW, outH;
        QStringList expected;
    };
    const std::vector<Case> cases{
        {"9:16 band", {0.341796875, 0, 0.31640625, 1}, 1080, 1920, {"crop=607:1080:656:0", scaled}},
        {"square", {0.21875, 0, 0.5625, 1}, 1080, 1920, {"crop=1080:1080:420:0", fitted}},
        {"4:3", {0.125, 0, 0.75, 1}, 1080, 1920, {"crop=1440:1080:240:0", fitted}},
        {"square in a square",
         {0.21875, 0, 0.5625, 1},
         1080,
         1080,
         {"crop=1080:1080:420:0", "scale=1080:1080:flags=lanczos"}},
        {"a pixel off is the same shape",
         {0.0, 0, 0.5620, 1},
         1080,
         1080,
         {"crop=1079:1080:0:0", "scale=1080:1080:flags=lanczos"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList& expected = c.expected;
        EXPECT_EQ(cropAndScaleFilters(c.crop, 1920, 1080, c.outW, c.outH), expected);
        EXPECT_EQ(
            scalePadFilter(portrait1080(), croppedPictureSize(c.crop, 1920, 1080), c.outW, c.outH),
            QStringList{expected[1]});
        const QString tail = expected.join(',');

        const QStringList staticCut =
            keepSegmentConcatFilters({{0, 1}, {2, 3}}, false, 1920, 1080, c.outW, c.outH,
                                     portrait1080(), std::nullopt, c.crop, std::nullopt, true);
        EXPECT_EQ(staticCut.back(), "[vcat]" + tail + "[vid]");

        const treatments::ExportWindows windows{{0, 1.5, c.crop}, {1.5, 3, c.crop}};
        const QString windowed =
            reframeWindowConcatFilters(windows, false, 1920, 1080, c.outW, c.outH, std::nullopt, 3)
                .join(';');
        EXPECT_EQ(windowed.count(tail), 2) << windowed.toStdString();

        const QString cutWindows =
            keepSegmentConcatFilters({{0, 1}, {2, 3}}, false, 1920, 1080, c.outW, c.outH,
                                     portrait1080(), std::nullopt, c.crop, windows, true)
                .join(';');
        EXPECT_EQ(cutWindows.count(tail), 2) << cutWindows.toStdString();
    }
}

TEST(FilterGraph, OverlaySelectionKeepsExistingExtras) {
    QTemporaryDir dir;
    QFile file(dir.filePath("logo.png"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    brandkit::WatermarkConfig primary;
    primary.imagePath = "/missing/primary.png";
    brandkit::WatermarkConfig present;
    present.imagePath = dir.filePath("logo.png");
    brandkit::WatermarkConfig gone;
    gone.imagePath = dir.filePath("gone.png");
    const auto list = collectWatermarkConfigs(true, primary, {gone, present});
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], primary);
    EXPECT_EQ(list[1], present);
    EXPECT_TRUE(collectWatermarkConfigs(false, primary, {gone}).empty());
}

// Only the overlay positions our own brand kit writes reach the graph.
TEST(FilterGraph, OverlayExpressionsAreAcceptedOnlyInKnownForms) {
    brandkit::WatermarkConfig config;
    config.position = brandkit::WatermarkPosition::topLeft;
    const std::pair<QString, QString> cases[] = {
        {"W*0.5000-w/2:H*0.8200-h/2", "W*0.5000-w/2:H*0.8200-h/2"},
        {"W*-0.1000-w/2:H*1.0000-h/2", "W*-0.1000-w/2:H*1.0000-h/2"},
        {"W-w-10:H-h-10", "W-w-10:H-h-10"},
        {"10:10[x];[x]drawtext=text=hi", "10:10"},
        {"0:0,format=gray", "10:10"},
        {"W*0.5-w/2:H*0.8-h/2", "10:10"},
    };
    for (const auto& [expression, expected] : cases) {
        config.overlayExpression = expression;
        EXPECT_EQ(overlayPosition(config), expected) << expression.toStdString();
    }
    config.overlayExpression.reset();
    EXPECT_EQ(overlayPosition(config), "10:10");
    EXPECT_EQ(brandkit::ctaOverlayPositionExpression(0.5, 0.82), "W*0.5000-w/2:H*0.8200-h/2");
}

TEST(FilterGraph, BorderColoursMustBeSixHexDigits) {
    EXPECT_EQ(borderFilterColor("#ff8800"), "0xFF8800@1.0");
    EXPECT_EQ(borderFilterColor("00D9FF"), "0x00D9FF@1.0");
    EXPECT_EQ(borderFilterColor("F80"), "0xFFFFFF@1.0");
    EXPECT_EQ(borderFilterColor("red:t=9"), "0xFFFFFF@1.0");
    EXPECT_EQ(borderFilterColor("a,b;c["), "0xFFFFFF@1.0");
}

// A stored crop outside the frame (a damaged or hand-edited store) is brought
// inside it instead of reaching ffmpeg as "crop=0:-720:-6400:0".
TEST(FilterGraph, StoredCropsAreKeptInsideTheFrame) {
    const double nan = std::nan("");
    const struct {
        const char* name;
        core::CropRect crop;
        const char* filter;
    } cases[] = {
        {"inside", {0.25, 0.0, 0.5, 1.0}, "crop=960:1080:480:0"},
        {"size and origin negative", {-3.3333, 0.0, 0.0, -0.6667}, "crop=1920:1080:0:0"},
        {"past the right edge", {0.8, 0.0, 0.5, 1.0}, "crop=960:1080:960:0"},
        {"wider than the frame", {0.2, 0.5, 4.0, 0.5}, "crop=1920:540:0:540"},
        {"not numbers", {nan, nan, nan, 0.5}, "crop=1920:540:0:0"},
        {"below a pixel", {0.9999, 0.0, 1e-9, 1.0}, "crop=2:1080:1918:0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cropFilter(c.crop, 1920, 1080).toStdString(), std::string(c.filter));
        const core::CropRect kept = clampedToFrame(c.crop);
        EXPECT_GE(kept.x, 0.0);
        EXPECT_GE(kept.y, 0.0);
        EXPECT_LE(kept.x + kept.width, 1.0 + 1e-12);
        EXPECT_LE(kept.y + kept.height, 1.0 + 1e-12);
    }
}
