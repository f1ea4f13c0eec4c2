/*
 * Checks the clip renderer at two levels. The ClipRenderGraph tests take a request through
 * planRenderGeometry, buildLayoutStage and buildRenderCommand and compare the resulting ffmpeg
 * arguments and filter graph as text, using paths that need not exist. The ClipRender tests make
 * small source files, call exportClip and judge the finished file by its size, durations and
 * pixels, or the error by its type and text. Each render test works in its own temporary folder.
 * The fonts and scratch-folder tests also touch state of the whole process, the application's
 * fonts folder and TMPDIR, and put it back at their end.
 */
#include "captions/caption_style.h"
#include "core/app_paths.h"
#include "core/temporary_folder_lease.h"
#include "media/ffmpeg_error.h"
#include "media/media_probes.h"
#include "render/clip_render_graph.h"
#include "render/clip_render_service.h"
#include "testing/media_fixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <optional>

using namespace vantorel;
using namespace vantorel::media;
using namespace vantorel::render;
namespace fx = vantorel::testing;

namespace {

// The numbers here are spelled out again in the expected strings of the graph tests: 12.5 s is the
// seek 00:00:12.500 and 42.5 - 12.5 gives the 30.000000 s trim. A change to any of them has to be
// carried into those strings.
ClipRenderRequest workedExample() {
    ClipRenderRequest request;
    request.sourcePath = "/media/source.mp4";
    request.startTime = 12.5;
    request.endTime = 42.5;
    request.crop = {0.3, 0.0, 0.3164, 1.0};
    request.outputPath = "/exports/out.mp4";
    return request;
}

// White pixels (all channels above 200) inside a band of rows.
int brightPixels(const QImage& image, int top, int bottom) {
    // The band is cut to the image, so a caller may name rows above or below the frame. A band
    // wholly outside it counts 0.
    int count = 0;
    for (int y = std::max(top, 0); y < std::min(bottom, image.height()); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 200 && c.green() > 200 && c.blue() > 200) ++count;
        }
    }
    return count;
}

// Writes an ASS script whose canvas is 360 x 640, the size of the clip it is burned into, so its
// font size and margins are output pixels. Alignment 2 with MarginV 60 puts the text at the bottom
// centre, ending about 60 rows above the edge. The file is flushed when `file` goes out of scope,
// before the caller can use the path. An empty path means it could not be opened.
QString writeCaptionScript(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return {};
    file.write(
        "[Script Info]\nScriptType: v4.00+\nPlayResX: 360\nPlayResY: 640\n\n"
        "[V4+ Styles]\nFormat: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, "
        "OutlineColour, "
        "BackColour, Bold, Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, "
        "BorderStyle, "
        "Outline, Shadow, Alignment, MarginL, MarginR, MarginV, Encoding\n"
        "Style: Default,DejaVu "
        "Sans,64,&H00FFFFFF,&H00FFFFFF,&H00000000,&H00000000,-1,0,0,0,100,100,0,0,"
        "1,0,0,2,10,10,60,1\n\n"
        "[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, "
        "Text\n"
        "Dialogue: 0,0:00:00.00,0:00:05.00,Default,,0,0,0,,CAPTION\n");
    return path;
}

}  // namespace

TEST(ClipRenderGraph, SingleCropWorkedExample) {
    const ClipRenderRequest request = workedExample();
    const RenderGeometry g = planRenderGeometry(request, {1920, 1080}, true);
    EXPECT_EQ(g.outW, 1080);
    EXPECT_EQ(g.outH, 1920);
    const RenderGraph layout = buildLayoutStage(request, g);
    // The crop is the request's fractions on a 1920 x 1080 picture: x is 0.3 x 1920 = 576, and the
    // width 0.3164 x 1920 = 607.49 becomes 607. That strip is then scaled up to fill the whole
    // 1080 x 1920 output.
    EXPECT_EQ(layout.chains,
              QStringList{"[0:v]trim=duration=30.000000,setpts=PTS-STARTPTS,crop=607:1080:576:0,"
                          "scale=1080:1920:flags=lanczos[vid]"});

    const EncoderProfile profile = softwareEncoderProfile(VideoCodec::h264, EncodePurpose::high);
    const RenderCommand command = buildRenderCommand(request, g, layout, {}, profile);
    // The list is compared as a whole, so order counts as much as content. Options before an -i
    // apply to that input only, which is why the seek pair appears twice: the picture is read from
    // input 0 and the sound from input 1, both opened on the same source and seeked to the same
    // point.
    QStringList expected{
        "-hide_banner",
        "-y",
        "-noaccurate_seek",
        "-ss",
        "00:00:12.500",
        "-i",
        "/media/source.mp4",
        "-noaccurate_seek",
        "-ss",
        "00:00:12.500",
        "-i",
        "/media/source.mp4",
        "-t",
        "00:00:30.000",
        "-avoid_negative_ts",
        "make_zero",
        "-filter_complex",
        "[0:v]fps=30:round=down,trim=start=0,setpts=PTS-STARTPTS[vsrc];"
        "[1:a]atrim=start=0,asetpts=PTS-STARTPTS[asrc];"
        "[vsrc]trim=duration=30.000000,setpts=PTS-STARTPTS,crop=607:1080:576:0,scale=1080:1920:"
        "flags=lanczos[vid];[vid]format=yuv420p[outv];[asrc]atrim=duration=30.000000,asetpts="
        "PTS-STARTPTS[aout]",
        "-map",
        "[outv]",
        "-map",
        "[aout]"};
    // The codec's own arguments come from the profile instead of being written out, so this test
    // holds their place in the command but not their values. Options after the inputs belong to
    // the output, and the output path has to come last.
    expected << profile.codecArguments << "-threads"
             << "0"
             << "-async"
             << "1"
             << "-c:a"
             << "aac"
             << "-b:a"
             << "192k"
             << "-shortest"
             << "-t"
             << "00:00:30.000"
             << "-y"
             << "/exports/out.mp4";
    EXPECT_EQ(command.arguments, expected);
}

// The graph refers to files by input number, so the order of the -i arguments and the numbers in
// the filter text must agree. Planned without sound, the source takes only input 0, and the rest
// follow as backdrops 1 and 2, hook card 3, emoji 4, logos 5 and 6. An input added in the middle
// shifts every number after it.
TEST(ClipRenderGraph, OverlayInputsAreNumberedInOrder) {
    ClipRenderRequest request = workedExample();
    request.hookCard.duration = 3.5;
    request.settings.frameRate = 30;
    const RenderGeometry g = planRenderGeometry(request, {1920, 1080}, false);
    RenderOverlays o;
    o.backdrops = {{"/t/b0.png", 0, 1, 10, 20, 100, 40}, {"/t/b1.png", 1, 2, 10, 20, 100, 40}};
    o.hookCardPath = "/t/hook.png";
    o.hookDuration = 3.5;
    o.emojis = {{"🔥", "/t/e0.png", 0.5, 1.5, 237}};
    o.emojiSize = 237;
    o.emojiY = 1400;
    o.borderLine = BorderLine{24, "0xFF8800@1.0"};
    brandkit::WatermarkConfig a;
    a.imagePath = "/t/a.png";
    a.position = brandkit::WatermarkPosition::topLeft;
    a.size = brandkit::WatermarkSize::small;
    brandkit::WatermarkConfig b = a;
    b.imagePath = "/t/b.png";
    b.position = brandkit::WatermarkPosition::bottomRight;
    o.watermarks = {a, b};
    const RenderCommand command =
        buildRenderCommand(request, g, buildLayoutStage(request, g), o,
                           softwareEncoderProfile(VideoCodec::h264, EncodePurpose::high));
    const QStringList& args = command.arguments;
    QStringList inputs;
    // Stopping one short of the end keeps args[i + 1] valid even if the last argument were -i.
    for (int i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == "-i") inputs << args[i + 1];
    }
    EXPECT_EQ(inputs, (QStringList{"/media/source.mp4", "/t/b0.png", "/t/b1.png", "/t/hook.png",
                                   "/t/e0.png", "/t/a.png", "/t/b.png"}));
    const QString graph = args[args.indexOf("-filter_complex") + 1];
    EXPECT_TRUE(graph.contains("[3:v]scale=1080:1920:flags=lanczos,format=rgba[hooksc]"));
    // Both hook durations above are 3.5 s, yet the card is expected to be shown only up to 2.00 s,
    // so the gate is not simply the stored value. The comma inside lte() carries a backslash
    // because a bare comma separates filters in an ffmpeg graph.
    EXPECT_TRUE(graph.contains("[hooksc]overlay=0:0:enable='lte(t\\,2.00)'[vhooks]"));
    EXPECT_TRUE(graph.contains("[4:v]scale=237:-1:flags=lanczos,format=rgba[es0]"));
    EXPECT_TRUE(
        graph.contains("[vhooks]drawbox=x=0:y=0:w=iw:h=ih:color=0xFF8800@1.0:t=24[vborder]"));
    EXPECT_TRUE(graph.contains("[5:v]scale=86:-1,format=rgba,colorchannelmixer=aa=1[ov0]"));
    EXPECT_TRUE(graph.contains("[outv][ov0]overlay=10:10[ovt0]"));
    // The logos are chained: the first writes [ovt0], the second reads it and writes [out].
    // Whatever label the last stage writes is the one -map has to name, since ffmpeg will not map
    // a label the graph does not leave open.
    EXPECT_TRUE(graph.contains("[ovt0][ov1]overlay=W-w-10:H-h-10[out]"));
    EXPECT_FALSE(graph.contains("[aout]"));
    EXPECT_EQ(args[args.indexOf("-map") + 1], "[out]");
    // Without sound the command has no [aout] and no audio sync option. The fixed frame rate of 30
    // in the settings is what brings in the -vsync cfr -r 30 group, which the worked example, with
    // no rate set, does not have.
    EXPECT_FALSE(args.contains("-async"));
    EXPECT_EQ(args.mid(args.indexOf("-vsync"), 4), (QStringList{"-vsync", "cfr", "-r", "30"}));
}

// Every layout reads input 0 once, through the held-picture rule: the seek
// keeps the frame on show at the clip's start, the picture is repeated at an
// even rate from its frames' own times and its last frame held where the plan
// says, and the sound starts at the same point. One input, whatever the
// source (a still, a slideshow, a picture that ends before its sound).
TEST(ClipRenderGraph, EveryLayoutReadsTheSourceThroughTheHeldPicture) {
    // Keep segments are in seconds from the clip's start, not the source's, so 0 to 4 and 6 to 12
    // lie inside the 30 s clip.
    ClipRenderRequest jumpCuts = workedExample();
    jumpCuts.keepSegments = KeepSegments{{0.0, 4.0}, {6.0, 12.0}};
    ClipRenderRequest split = workedExample();
    split.splitLayout = SplitLayout{};
    const struct {
        const char* name;
        ClipRenderRequest request;
        bool sound;
    } cases[] = {
        {"single crop", workedExample(), true},
        {"jump cuts", jumpCuts, true},
        {"jump cuts, no sound", jumpCuts, false},
        {"split layout", split, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RenderGeometry g = planRenderGeometry(c.request, {1920, 1080}, c.sound);
        // The picture plan is set by hand, as no real file is probed here: a rate of 30000/1001
        // and 17.5 s of holding. Left as planned, the graph would show fps=30 and no tpad, as in
        // the single crop example, and the hold would go untested.
        g.picture = {30000.0 / 1001.0, 17.5};
        RenderOverlays o;
        brandkit::WatermarkConfig logo;
        logo.imagePath = "/t/logo.png";
        o.watermarks = {logo};
        const RenderCommand command =
            buildRenderCommand(c.request, g, buildLayoutStage(c.request, g), o,
                               softwareEncoderProfile(VideoCodec::h264, EncodePurpose::high));
        const QStringList& args = command.arguments;
        QStringList inputs;
        for (int i = 0; i + 1 < args.size(); ++i) {
            if (args[i] == "-i") inputs << args[i + 1];
        }
        // The sound is read through an input of its own on the source,
        // seeked alike; the overlays come after it.
        const QStringList sourceInputs = c.sound
                                             ? QStringList{"/media/source.mp4", "/media/source.mp4"}
                                             : QStringList{"/media/source.mp4"};
        EXPECT_EQ(inputs, sourceInputs + QStringList{"/t/logo.png"});
        EXPECT_EQ(args.count("-noaccurate_seek"), c.sound ? 2 : 1);
        // The seek options have to stand directly before the -i they belong to; after it they
        // would act on the next file or on the output.
        EXPECT_EQ(args.mid(args.indexOf("-noaccurate_seek"), 4),
                  (QStringList{"-noaccurate_seek", "-ss", "00:00:12.500", "-i"}));
        EXPECT_FALSE(args.contains("-accurate_seek"));
        const QString graph = args[args.indexOf("-filter_complex") + 1];
        // The order of the filters matters. With -noaccurate_seek ffmpeg also hands over frames
        // from before the seek point, at negative times. fps first spreads them over an even grid,
        // so a frame that began earlier still covers time 0, and only then does trim=start=0 cut
        // away what lies before the clip. setpts finally makes the first kept frame time 0.
        EXPECT_TRUE(
            graph.startsWith("[0:v]fps=30000/1001:round=down,tpad=stop_mode=clone:stop_duration="
                             "17.500000,trim=start=0,setpts=PTS-STARTPTS[vsrc];"))
            << graph.toStdString();
        EXPECT_EQ(graph.count("[0:v]"), 1);
        // Two mentions mean the label is written once and read once. ffmpeg lets a link label be
        // consumed a single time, so a layout that needs the picture more than once, such as jump
        // cuts or split panels, has to split it after this point.
        EXPECT_EQ(graph.count("[vsrc]"), 2);
        EXPECT_EQ(graph.count("[0:a]"), 0);
        EXPECT_EQ(graph.count("[1:a]"), c.sound ? 1 : 0);
        EXPECT_EQ(graph.contains("[1:a]atrim=start=0,asetpts=PTS-STARTPTS[asrc];"), c.sound);
        // The logo's input number moves with the sound: 2 when the source is opened twice, 1 when
        // it is opened once. A fixed number would scale the sound's input in place of the logo.
        EXPECT_TRUE(graph.contains(QStringLiteral("[%1:v]scale=").arg(c.sound ? 2 : 1)))
            << graph.toStdString();
        EXPECT_EQ(graph.count("[asrc]"), c.sound ? 2 : 0);
        EXPECT_EQ(command.loggedGraph.count("[0:v]"), 1);
    }
}

// The caption burn-in chain: libass gets the brand fonts folder when there is
// one, quoted like the script path.
TEST(ClipRenderGraph, CaptionChainNamesTheFontsFolder) {
    struct Case {
        const char* name;
        std::optional<QString> fontsDir;
        QString chain;
    };
    // The third case is written for C++ as well, so half of its backslashes are for the compiler.
    // What ffmpeg receives is x\\:y and it\\\'s. The graph parser takes one layer off, leaving
    // x\:y and it\'s, and the option parser takes the next, leaving the plain colon and quote.
    // With a single layer the colon would end the fontsdir value. The space needs no escape.
    const Case cases[] = {
        {"no fonts folder", std::nullopt, "[vid]ass=filename=/t/c.ass[vsub]"},
        {"fonts folder", QString("/data/Vantorel.ai/brandkit/fonts"),
         "[vid]ass=filename=/t/c.ass:fontsdir=/data/Vantorel.ai/brandkit/fonts[vsub]"},
        {"colons and quotes escaped for both parsers", QString("/home/a b/x:y/it's"),
         "[vid]ass=filename=/t/c.ass:fontsdir=/home/a b/x\\\\:y/it\\\\\\'s[vsub]"},
    };
    const ClipRenderRequest request = workedExample();
    const RenderGeometry g = planRenderGeometry(request, {1920, 1080}, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenderOverlays o;
        o.assPath = "/t/c.ass";
        o.fontsDir = c.fontsDir;
        const RenderCommand command =
            buildRenderCommand(request, g, buildLayoutStage(request, g), o,
                               softwareEncoderProfile(VideoCodec::h264, EncodePurpose::high));
        // Splitting at the semicolons gives one entry for each chain, and the filter keeps those
        // with the ass filter in them. This works because none of the test paths contains a
        // semicolon. The size is asserted before chains[0] is read.
        const QStringList chains = command.loggedGraph.split(';').filter("ass=filename=");
        ASSERT_EQ(chains.size(), 1);
        EXPECT_EQ(chains[0], c.chain);
    }
}

// A stored opacity outside 0...1 reaches colorchannelmixer clamped, so ffmpeg
// never refuses the graph.
TEST(ClipRenderGraph, OverlayOpacityIsClamped) {
    struct Case {
        double stored;
        QString aa;
    };
    // The cases cover both sides and both ends of the range, plus NaN. NaN compares false with
    // everything, so a plain clamp would let it through into the graph; the expected result is a
    // fully opaque logo.
    const Case cases[] = {{3.5, "1"}, {1.0, "1"},  {0.45, "0.45"},
                          {0.0, "0"}, {-0.2, "0"}, {std::nan(""), "1"}};
    const ClipRenderRequest request = workedExample();
    const RenderGeometry g = planRenderGeometry(request, {1920, 1080}, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        brandkit::WatermarkConfig logo;
        logo.imagePath = "/t/logo.png";
        logo.size = brandkit::WatermarkSize::small;
        logo.opacity = c.stored;
        RenderOverlays o;
        o.watermarks = {logo};
        const RenderCommand command =
            buildRenderCommand(request, g, buildLayoutStage(request, g), o,
                               softwareEncoderProfile(VideoCodec::h264, EncodePurpose::high));
        const QString graph = command.arguments[command.arguments.indexOf("-filter_complex") + 1];
        EXPECT_TRUE(
            graph.contains("[1:v]scale=86:-1,format=rgba,colorchannelmixer=aa=" + c.aa + "[ov0]"))
            << graph.toStdString();
    }
}

// A split layout takes precedence over keep segments: the request asks to keep only seconds 0 to
// 5, but the plan has jump cuts off and still lasts the full 30 s.
TEST(ClipRenderGraph, SplitLayoutPanels) {
    ClipRenderRequest request = workedExample();
    request.splitLayout = SplitLayout{
        {0, 0, 0.5, 1}, {0.5, 0, 0.5, 1}, core::ReframeLayoutMode::stackedInterview, {}, {}};
    request.keepSegments = KeepSegments{{0, 5}};
    const RenderGeometry g = planRenderGeometry(request, {1920, 1080}, true);
    EXPECT_FALSE(g.useJumpCuts);
    EXPECT_DOUBLE_EQ(g.clipDuration, 30.0);
    const RenderGraph layout = buildLayoutStage(request, g);
    EXPECT_EQ(layout.videoLabel, "[vstacked]");
    // The left half of the source, 960 x 1080, has to cover a 1080 x 960 panel, half the height of
    // the output. Scaling by 1.125 until both sides are large enough gives 1080 x 1215, and the
    // second crop trims the height to 960. The panel is filled without stretching, at the price of
    // some picture at the edges.
    EXPECT_EQ(layout.chains[1],
              "[va]crop=960:1080:0:0,scale=1080:960:force_original_aspect_ratio=increase:flags="
              "lanczos,crop=1080:960[top]");
    EXPECT_EQ(layout.chains[3], "[top][bot]vstack=inputs=2[vstack_raw]");
}

// The limit itself counts as short: a window of exactly 0.02 s is left out and one of 0.021 s
// stays. The choice of form is made after that, so a request whose only window is too short is
// planned as if it had none.
TEST(ClipRenderGraph, ShortWindowsAreDroppedBeforeChoosingTheForm) {
    ClipRenderRequest request = workedExample();
    request.timelineWindows = treatments::ExportWindows{{0, 0.02, {0.1, 0, 0.3, 1}}};
    EXPECT_FALSE(planRenderGeometry(request, {1920, 1080}, true).timelineReframe);
    request.timelineWindows = treatments::ExportWindows{{0, 0.021, {0.1, 0, 0.3, 1}}};
    EXPECT_TRUE(planRenderGeometry(request, {1920, 1080}, true).timelineReframe);
    // An end before the start must not produce a negative or zero trim; the length is held at a
    // minimum of 0.1 s instead.
    request.endTime = request.startTime - 1;
    EXPECT_EQ(planRenderGeometry(request, {1920, 1080}, true).durationText, "0.100000");
}

// The main road: a landscape source rendered to a 9:16 clip with a caption
// script burned in; the caption's pixels appear where the script puts them.
TEST(ClipRender, RendersPortraitClipWithBurnedInCaptions) {
    QTemporaryDir dir;
    const QString source = fx::makeVideo(
        dir.filePath("src.mp4"), {.seconds = 4.0, .width = 640, .height = 360, .pattern = "color"});
    ClipRenderRequest request;
    request.sourcePath = source;
    request.startTime = 0.5;
    request.endTime = 3.5;
    // This crop recurs in the render tests. 0.31640625 is 9/16 divided by 16/9, the width of a
    // full-height 9:16 strip in a 16:9 picture, and 0.341796875 is half of what remains, so the
    // strip is centred. As its shape matches the output, no black bars appear and the row checks
    // below can rely on the picture filling the frame.
    request.crop = {0.341796875, 0.0, 0.31640625, 1.0};
    request.outputPath = dir.filePath("out dir/clip.mp4");
    QDir().mkpath(dir.filePath("out dir"));
    request.settings.maxOutputShortEdge = 360;
    request.captions = {captions::CaptionLine::make("CAPTION", 0, 3)};
    request.captionScriptPath = writeCaptionScript(dir.filePath("captions.ass"));

    std::vector<double> progress;
    exportClip(request, [&](const core::Progress& p) { progress.push_back(p.fraction); });
    // back() on an empty vector is undefined, so a render that reported nothing has to stop the
    // test here.
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 1.0);
    EXPECT_EQ(fx::probeVideoSize(request.outputPath), (std::pair<int, int>{360, 640}));
    EXPECT_NEAR(fx::probeDuration(request.outputPath), 3.0, 0.15);

    const QImage frame = fx::grabFrame(request.outputPath, 1.0);
    ASSERT_FALSE(frame.isNull());
    // The band is rows 490 to 600. The script's bottom margin of 60 ends the text near row 580,
    // and a 64 px font reaches up to roughly row 516, so the band holds the caption with some room
    // on both sides.
    EXPECT_GT(brightPixels(frame, 640 - 60 - 90, 640 - 40), 500);  // the caption row at the bottom
    EXPECT_EQ(brightPixels(frame, 0, 320), 0);                     // nothing drawn above
}

// No script path is set, so exportClip has to make the caption script from the caption lines
// itself. Where the default style puts the text is not fixed here: bright pixels are counted over
// the whole frame, with a low threshold.
TEST(ClipRender, GeneratedCaptionScriptIsBurnedIn) {
    QTemporaryDir dir;
    const QString source = fx::makeVideo(
        dir.filePath("src.mp4"), {.seconds = 3.0, .width = 640, .height = 360, .pattern = "color"});
    ClipRenderRequest request;
    request.sourcePath = source;
    request.startTime = 0.0;
    request.endTime = 2.0;
    request.crop = {0.341796875, 0.0, 0.31640625, 1.0};
    request.outputPath = dir.filePath("clip.mp4");
    request.settings.maxOutputShortEdge = 360;
    request.captions = {captions::CaptionLine::make("HELLO WORLD", 0.0, 2.0)};
    exportClip(request);
    const QImage frame = fx::grabFrame(request.outputPath, 1.0);
    ASSERT_FALSE(frame.isNull());
    EXPECT_GT(brightPixels(frame, 0, frame.height()), 100);
    if (qEnvironmentVariableIsSet("VANTOREL_SAVE_TEST_FRAMES")) {
        frame.save(QDir(qEnvironmentVariable("VANTOREL_SAVE_TEST_FRAMES"))
                       .filePath("generated_captions.png"));
    }
}

TEST(ClipRender, CorruptSourceGivesAClearErrorAndNoFile) {
    QTemporaryDir dir;
    ClipRenderRequest request;
    request.sourcePath = fx::makeGarbageFile(dir.filePath("broken.mp4"));
    request.endTime = 2;
    request.outputPath = dir.filePath("clip.mp4");
    // FAIL() leaves the test at once, so the check for the output file below runs only after the
    // expected error. An exception of another type is not caught here and fails the test too.
    try {
        exportClip(request);
        FAIL() << "expected an error";
    } catch (const FFmpegError& error) {
        // The quote mark directly before the name shows that the user's sentence carries the bare
        // file name and not its folder. ffmpeg's own wording is kept apart, in detail().
        EXPECT_TRUE(error.userMessage().contains("\"broken.mp4\" can't be read"))
            << error.userMessage().toStdString();
        EXPECT_TRUE(error.detail().contains("Invalid data found")) << error.detail().toStdString();
    }
    EXPECT_FALSE(QFile::exists(request.outputPath));
}

// A phone video stored lying down with a rotation: ffmpeg turns the picture
// before the crop, so the crop (set on the picture as shown, as the editor
// shows it) must land where it lands on a copy with the turn baked in.
TEST(ClipRender, ARotatedSourceExportsTheRegionOfItsBakedCopy) {
    QTemporaryDir dir;
    const QString stored =
        fx::makeVideo(dir.filePath("stored.mp4"), {.seconds = 2.0, .width = 320, .height = 180});
    const QString tagged = fx::rotatedCopy(stored, dir.filePath("tagged.mp4"));
    const QString baked = fx::bakedCopy(tagged, dir.filePath("baked.mp4"));
    ASSERT_FALSE(baked.isEmpty());

    // Renders the same request from a given source and returns the frame at 0.5 s. The crop is off
    // centre and its width and height differ, so applying it to the picture as stored, before the
    // turn, would pick a visibly different region. Both frames are converted to one pixel format
    // before they are compared.
    const auto exported = [&](const QString& source, const QString& name) {
        ClipRenderRequest request;
        request.sourcePath = source;
        request.startTime = 0.0;
        request.endTime = 1.5;
        request.crop = {0.1, 0.2, 0.6, 0.45};
        request.outputPath = dir.filePath(name);
        exportClip(request);
        return fx::grabFrame(request.outputPath, 0.5).convertToFormat(QImage::Format_RGB32);
    };
    const QImage fromTagged = exported(tagged, "from tagged.mp4");
    const QImage fromBaked = exported(baked, "from baked.mp4");
    ASSERT_FALSE(fromBaked.isNull());
    // The sizes must match before the loop, which reads both images at the coordinates of the
    // baked one. A frame that could not be grabbed from the tagged export has size 0 and stops the
    // test here as well.
    ASSERT_EQ(fromTagged.size(), fromBaked.size());
    double difference = 0.0;
    for (int y = 0; y < fromBaked.height(); ++y) {
        for (int x = 0; x < fromBaked.width(); ++x) {
            const QColor a = fromTagged.pixelColor(x, y);
            const QColor b = fromBaked.pixelColor(x, y);
            difference += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                          std::abs(a.blue() - b.blue());
        }
    }
    // This is the mean over all pixels and the three channels, on a scale of 0 to 255. It cannot
    // be 0, since the baked copy and the two exports have been through separate lossy encodes; a
    // crop in the wrong place should differ by far more than 6.
    difference /= 3.0 * fromBaked.width() * fromBaked.height();
    EXPECT_LT(difference, 6.0) << "mean difference per channel";
}

// A crop stored outside the frame exports the frame it can, not ffmpeg's
// refusal of "crop=0:-720:-6400:0".
TEST(ClipRender, AStoredCropOutsideTheFrameStillExports) {
    QTemporaryDir dir;
    ClipRenderRequest request;
    request.sourcePath = fx::makeVideo(dir.filePath("src.mp4"), {.seconds = 1.0});
    request.endTime = 1.0;
    // On a 1920 x 1080 picture these fractions give a width of 0, a height of about -720 and an x
    // of about -6400, a region with no pixels at all. The test asks only for a clip of the right
    // length, not for a particular framing.
    request.crop = {-3.3333, 0.0, 0.0, -0.6667};
    request.outputPath = dir.filePath("clip.mp4");
    request.settings.maxOutputShortEdge = 360;
    EXPECT_NO_THROW(exportClip(request));
    EXPECT_NEAR(fx::probeDuration(request.outputPath), 1.0, 0.15);
}

// A square crop exported in a 9:16 frame keeps its shape: the picture is
// fitted inside the frame and centred on black, not stretched to fill it.
TEST(ClipRender, ASquareCropInATallFrameIsNotStretched) {
    QTemporaryDir dir;
    const QString source = dir.filePath("square.mp4");
    // The white box covers x 270 to 370 and y 130 to 230, so its centre is the centre of the 640 x
    // 360 picture. Its position and shape in the output then show any shift or stretch directly.
    ASSERT_TRUE(
        fx::runFFmpeg({"-y", "-f", "lavfi", "-i",
                       "color=c=black:size=640x360:rate=25:duration=2,drawbox=x=270:y=130:"
                       "w=100:h=100:color=white:t=fill",
                       "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", source}));
    ClipRenderRequest request;
    request.sourcePath = source;
    request.endTime = 1.5;
    request.crop = {0.21875, 0.0, 0.5625, 1.0};  // the middle 360 x 360
    request.outputPath = dir.filePath("clip.mp4");
    request.settings.maxOutputShortEdge = 360;  // 9:16 at 360 x 640
    exportClip(request);
    ASSERT_EQ(fx::probeVideoSize(request.outputPath), (std::pair<int, int>{360, 640}));

    const QImage frame = fx::grabFrame(request.outputPath, 0.5);
    ASSERT_FALSE(frame.isNull());
    if (qEnvironmentVariableIsSet("VANTOREL_SAVE_TEST_FRAMES")) {
        frame.save(QDir(qEnvironmentVariable("VANTOREL_SAVE_TEST_FRAMES"))
                       .filePath("square_crop_tall_frame.png"));
    }
    QRect square;
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            // Grows the rectangle to take in each bright pixel; uniting an empty QRect with a
            // pixel gives just that pixel. The threshold is mid grey, so the soft edges left by
            // the encoder move the box by a pixel or so, which the tolerance of 3 allows for.
            if (qGray(frame.pixel(x, y)) > 128) square |= QRect(x, y, 1, 1);
        }
    }
    ASSERT_FALSE(square.isEmpty());
    // The 360 px wide crop goes into a 360 px wide frame at its own size, so the box stays 100 x
    // 100. Stretched to the full height of 640 it would be about 178 tall. The fitted picture
    // takes rows 140 to 500, which puts its centre at row 320.
    EXPECT_NEAR(square.width(), 100, 3);
    EXPECT_NEAR(square.height(), 100, 3) << "the square is drawn as tall as it is wide";
    EXPECT_NEAR(square.center().y(), 320, 3) << "the picture sits in the middle of the frame";
    // Black above and below the fitted picture.
    EXPECT_EQ(brightPixels(frame, 0, 130), 0);
    EXPECT_EQ(brightPixels(frame, 510, 640), 0);
}

// A script without a single Dialogue line would render without complaint and give a clip with no
// captions. Three caption lines are passed so that the message can show both counts, 3 in and 0
// out.
TEST(ClipRender, EmptyCaptionScriptFailsBurnIn) {
    QTemporaryDir dir;
    const QString source = fx::makeVideo(dir.filePath("src.mp4"), {.seconds = 1.0});
    QFile empty(dir.filePath("empty.ass"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.write("[Script Info]\n[Events]\n");
    // Closed before the export, because the text may still sit in the buffer and the render reads
    // the file by its name.
    empty.close();
    ClipRenderRequest request;
    request.sourcePath = source;
    request.endTime = 1;
    request.outputPath = dir.filePath("clip.mp4");
    request.captions = {captions::CaptionLine::make("a", 0, 1),
                        captions::CaptionLine::make("b", 0, 1),
                        captions::CaptionLine::make("c", 0, 1)};
    request.captionScriptPath = empty.fileName();
    try {
        exportClip(request);
        FAIL() << "expected an error";
    } catch (const FFmpegError& error) {
        EXPECT_EQ(error.userMessage(),
                  "Caption burn-in failed: Caption burn-in produced no subtitle events (3 "
                  "segment(s) in, 0 "
                  "dialogue lines out).");
    }
}

namespace {

QString writeLogo(const QString& path) {
    QImage logo(64, 32, QImage::Format_RGBA8888);
    logo.fill(QColor(255, 0, 0, 255));
    logo.save(path);
    return path;
}

// A 3 s clip from 0.5 s to 3.5 s of the source, at 180 x 320 to keep the encodes quick. The source
// has to last at least 3.5 s for the full length; a shorter one gives a shorter clip.
ClipRenderRequest smallRequest(const QString& source, const QString& output) {
    ClipRenderRequest request;
    request.sourcePath = source;
    request.startTime = 0.5;
    request.endTime = 3.5;
    request.crop = {0.341796875, 0.0, 0.31640625, 1.0};
    request.outputPath = output;
    request.settings.maxOutputShortEdge = 180;
    return request;
}

}  // namespace

// Every overlay stage at once through a real ffmpeg run: hook card, static
// border with glow, logo overlay, jump cuts.
TEST(ClipRender, HookCardBorderLogoAndJumpCuts) {
    QTemporaryDir dir;
    const QString source =
        fx::makeVideo(dir.filePath("src.mp4"), {.seconds = 4.0, .width = 640, .height = 360});
    ClipRenderRequest request = smallRequest(source, dir.filePath("clip.mp4"));
    request.hookCard.enabled = true;
    request.hookText = "Wait for it";
    captions::ClipBorderStyle border;
    border.isEnabled = true;
    border.glowEnabled = true;
    border.colorHex = "#00FF00";
    request.borderStyle = border;
    brandkit::WatermarkConfig logo;
    logo.imagePath = writeLogo(dir.filePath("logo.png"));
    logo.overlayExpression = brandkit::ctaOverlayPositionExpression(0.5, 0.5);
    logo.opacity = 3.5;  // out of range as stored: drawn opaque, the render goes through
    request.watermark = logo;
    // Segment times count from the clip's start: 1.0 s and 0.8 s are kept, hence the 1.8 s below.
    // The frame taken at 1.5 s of the output is 0.5 s into the second segment, so it also shows
    // that the overlays carry on across the cut.
    request.keepSegments = KeepSegments{{0.0, 1.0}, {2.0, 2.8}};
    exportClip(request);
    EXPECT_NEAR(fx::probeDuration(request.outputPath), 1.8, 0.15);
    EXPECT_EQ(fx::probeVideoSize(request.outputPath), (std::pair<int, int>{180, 320}));
    const QImage frame = fx::grabFrame(request.outputPath, 1.5);
    ASSERT_FALSE(frame.isNull());
    if (qEnvironmentVariableIsSet("VANTOREL_SAVE_TEST_FRAMES")) {
        frame.save(
            QDir(qEnvironmentVariable("VANTOREL_SAVE_TEST_FRAMES")).filePath("overlays.png"));
        fx::grabFrame(request.outputPath, 0.5)
            .save(
                QDir(qEnvironmentVariable("VANTOREL_SAVE_TEST_FRAMES")).filePath("hook_card.png"));
    }
    // The pixel one column in from the left, halfway down, lies on the border line. The limits
    // leave room for colour loss in encoding while still telling the green border from the red
    // logo and the picture.
    const QColor edge = frame.pixelColor(1, 160);
    EXPECT_GT(edge.green(), 180);
    EXPECT_LT(edge.red(), 90);
    const QColor centre = frame.pixelColor(90, 160);
    EXPECT_GT(centre.red(), 180);  // the logo sits centred
    EXPECT_LT(centre.green(), 90);
}

TEST(ClipRender, RevolvingBorderAndCropWindows) {
    QTemporaryDir dir;
    const QString source =
        fx::makeVideo(dir.filePath("src.mp4"), {.seconds = 4.0, .width = 640, .height = 360});
    ClipRenderRequest request = smallRequest(source, dir.filePath("clip.mp4"));
    // The windows meet at 1.5 s and together cover the 3 s clip, so the length below holds only if
    // neither is lost or overlapped.
    request.timelineWindows = treatments::ExportWindows{{0.0, 1.5, {0.1, 0, 0.31640625, 1}},
                                                        {1.5, 3.0, {0.5, 0, 0.31640625, 1}}};
    captions::ClipBorderStyle border;
    border.isEnabled = true;
    border.mode = captions::ClipBorderMode::revolving;
    request.borderStyle = border;
    exportClip(request);
    EXPECT_NEAR(fx::probeDuration(request.outputPath), 3.0, 0.15);
    const QImage frame = fx::grabFrame(request.outputPath, 1.0);
    ASSERT_FALSE(frame.isNull());
    const QColor edge = frame.pixelColor(1, 160);
    // The ring turns, so which colour is at this pixel at 1.0 s is not fixed. Any strong colour
    // has at least one channel near full, so the largest of the three is tested.
    EXPECT_GT(std::max({edge.red(), edge.green(), edge.blue()}), 200);  // a saturated ring colour
}

// A window of 0.02 s or less joins its neighbour. Dropped instead, its time
// would be cut out of the clip's picture and sound alike.
TEST(ClipRender, ShortWindowsKeepTheirTimeInPictureAndSound) {
    QTemporaryDir dir;
    const QString source =
        fx::makeVideo(dir.filePath("src.mp4"), {.seconds = 4.0, .width = 640, .height = 360});
    const core::CropRect left{0.1, 0, 0.31640625, 1};
    const core::CropRect right{0.5, 0, 0.31640625, 1};
    treatments::ExportWindows withSlivers;
    treatments::ExportWindows withoutSlivers;
    // Each half second is a window of 0.48 s followed by a sliver of 0.02 s with the opposite
    // crop. For k = 1 that is the right crop from 0.5 to 0.98 and the left one from 0.98 to 1.0.
    // The entry second from the end is the long window just added, so the other list has the same
    // windows with six gaps of 0.02 s.
    for (int k = 0; k < 6; ++k) {
        const double at = 0.5 * k;
        withSlivers.push_back({at, at + 0.48, k % 2 ? right : left});
        withSlivers.push_back({at + 0.48, at + 0.5, k % 2 ? left : right});
        withoutSlivers.push_back(withSlivers[withSlivers.size() - 2]);
    }
    auto render = [&](const char* name, const treatments::ExportWindows& windows) {
        ClipRenderRequest request = smallRequest(source, dir.filePath(QString(name) + ".mp4"));
        request.timelineWindows = windows;
        exportClip(request);
        return probeMedia(request.outputPath);
    };
    // The gapped list stands for what dropping the slivers would give: 6 x 0.48 = 2.88 s. The
    // tolerance of 0.04 on the difference is well below 0.12, so two clips of equal length would
    // fail.
    const MediaInfo folded = render("folded", withSlivers);
    const MediaInfo dropped = render("dropped", withoutSlivers);
    // The clip keeps its whole 3 s ...
    EXPECT_NEAR(folded.duration, 3.0, 0.1);
    EXPECT_NEAR(folded.audioDuration, 3.0, 0.1);
    // ... where dropping the six slivers cuts 0.12 s out of picture and sound.
    EXPECT_NEAR(folded.duration - dropped.duration, 6 * 0.02, 0.04);
    EXPECT_NEAR(folded.audioDuration - dropped.audioDuration, 6 * 0.02, 0.04);
}

TEST(ClipRender, SplitLayoutWithoutAudioAndFixedFrameRate) {
    QTemporaryDir dir;
    const QString source = fx::makeVideo(
        dir.filePath("src.mp4"), {.seconds = 3.0, .width = 640, .height = 360, .withAudio = false});
    ClipRenderRequest request = smallRequest(source, dir.filePath("clip.mp4"));
    // The request ends at 3.5 s but this source lasts 3.0 s, so the clip stops with it after 2.5
    // s. The side-by-side panels do not change the output frame, which stays 180 x 320.
    request.splitLayout =
        SplitLayout{{0, 0, 0.5, 1}, {0.5, 0, 0.5, 1}, core::ReframeLayoutMode::sideBySide, {}, {}};
    request.settings.frameRate = 24;
    request.settings.codec = exporting::ExportCodec::h265;
    exportClip(request);
    EXPECT_NEAR(fx::probeDuration(request.outputPath), 2.5, 0.15);
    EXPECT_EQ(fx::probeVideoSize(request.outputPath), (std::pair<int, int>{180, 320}));
}

// One frame over a longer sound (a song with its cover): the still is held
// for the whole clip, from the start or later in the sound, as MP4 and as
// Matroska; a clip running past the sound's end stops with it.
TEST(ClipRender, AStillOverLongerSoundIsHeldForTheClip) {
    QTemporaryDir dir;
    for (const char* suffix : {"mp4", "mkv"}) {
        // The picture is one frame of 0.04 s and the sound runs for 12 s, so nearly all of each
        // clip depends on the held frame.
        const QString source = fx::makeVideoWithShortSound(
            dir.filePath(QStringLiteral("still.%1").arg(suffix)), 0.04, 12.0);
        ASSERT_FALSE(source.isEmpty());
        // The last clip asks for 9 s to 15 s, but the sound ends at 12 s, so 3 s are expected and
        // not 6. The second starts long after the only frame has passed, where a seek that dropped
        // earlier frames would leave no picture to hold.
        const struct {
            double start, end, length;
        } clips[] = {{0.0, 8.0, 8.0}, {3.0, 8.0, 5.0}, {9.0, 15.0, 3.0}};
        for (const auto& c : clips) {
            SCOPED_TRACE(
                QStringLiteral("%1, %2 to %3 s").arg(suffix).arg(c.start).arg(c.end).toStdString());
            ClipRenderRequest request = smallRequest(
                source, dir.filePath(QStringLiteral("clip-%1-%2.mp4").arg(suffix).arg(c.start)));
            request.startTime = c.start;
            request.endTime = c.end;
            exportClip(request);
            const MediaInfo info = probeMedia(request.outputPath);
            EXPECT_NEAR(info.videoDuration, c.length, 0.05);
            EXPECT_NEAR(info.audioDuration, c.length, 0.1);
            // Reading a frame half a second before the end shows that the picture is really there,
            // not only that the container states the right length.
            EXPECT_FALSE(fx::grabFrame(request.outputPath, c.length - 0.5).isNull());
        }
    }
}

// A moving picture that ends before its sound (a recording whose sound runs
// on): a clip to the sound's end holds the picture's last frame under the
// rest of the sound, a whole export as long as its sound.
TEST(ClipRender, AClipPastThePicturesEndHoldsItsLastFrame) {
    QTemporaryDir dir;
    // 3 s of picture under 4 s of sound. The clip from 1 s to 4 s therefore has 2 s of movement
    // followed by 1 s of the held last frame.
    const QString source = fx::makeVideoWithShortSound(dir.filePath("src.mp4"), 3.0, 4.0);
    ASSERT_FALSE(source.isEmpty());
    ClipRenderRequest request = smallRequest(source, dir.filePath("clip.mp4"));
    request.startTime = 1.0;
    request.endTime = 4.0;
    exportClip(request);
    EXPECT_NEAR(probeMedia(request.outputPath).videoDuration, 3.0, 0.05);
    // The picture's own 2 s move; its last frame stays for the third.
    const auto difference = [&](double a, double b) {
        const QImage p = fx::grabFrame(request.outputPath, a);
        const QImage q = fx::grabFrame(request.outputPath, b);
        // An ASSERT cannot be used here, since it returns void and the lambda returns a double.
        // The EXPECT records the failure and the next line then returns before the loop reads
        // pixels that are not there. The 0.0 by itself would satisfy the check for a still
        // picture.
        EXPECT_FALSE(p.isNull() || q.isNull() || p.size() != q.size());
        if (p.isNull() || q.isNull() || p.size() != q.size()) return 0.0;
        double sum = 0;
        for (int y = 0; y < p.height(); ++y)
            for (int x = 0; x < p.width(); ++x) {
                const QColor c = p.pixelColor(x, y), d = q.pixelColor(x, y);
                sum += std::abs(c.red() - d.red()) + std::abs(c.green() - d.green()) +
                       std::abs(c.blue() - d.blue());
            }
        return sum / (3.0 * p.width() * p.height());
    };
    // Both halves are needed. The first pair lies in the moving part and shows that the source
    // does change over time; the second lies after 2 s, where the frame is held and only encoding
    // noise may differ.
    EXPECT_GT(difference(0.5, 1.5), 5.0);
    EXPECT_LT(difference(2.2, 2.9), 2.0);
}

// libass reads every file of the fonts folder it is given; a FIFO in the
// brand fonts folder would hold the render until it is killed. It is handed
// a folder of links to the regular files only.
TEST(ClipRender, AFifoInTheFontsFolderDoesNotHoldTheBurnIn) {
    // The request carries no fonts folder, so the files have to be placed where the application
    // keeps its brand fonts for exportClip to meet them.
    const QString fonts = core::AppPaths::brandkitFontsDir();
    ASSERT_TRUE(QDir().mkpath(fonts));
    const QString fifo = QDir(fonts).filePath("stall.ttf");
    // mkfifo fails when the name is already taken, for example by a run that was stopped before it
    // could tidy up.
    QFile::remove(fifo);
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QFile regular(QDir(fonts).filePath("brand.ttf"));
    ASSERT_TRUE(regular.open(QIODevice::WriteOnly));
    regular.write("not really a font");
    regular.close();

    QTemporaryDir scratch;
    const auto handed = burnInFontsFolder(fonts, scratch.path());
    ASSERT_TRUE(handed.has_value());
    // QDir::System is what makes a FIFO show up in a listing. Without it the FIFO would be missing
    // from the result even if it had been linked, and the check would pass for the wrong reason.
    EXPECT_EQ(QDir(*handed).entryList(QDir::AllEntries | QDir::System | QDir::Hidden |
                                      QDir::NoDotAndDotDot),
              QStringList{"brand.ttf"});
    // The canonical path follows the link, so equality shows that the entry leads to the font
    // itself and is not a copy.
    EXPECT_EQ(QFileInfo(QDir(*handed).filePath("brand.ttf")).canonicalFilePath(),
              QFileInfo(regular.fileName()).canonicalFilePath());
    EXPECT_FALSE(burnInFontsFolder(scratch.filePath("missing"), scratch.path()).has_value());

    QTemporaryDir dir;
    const QString source =
        fx::makeVideo(dir.filePath("src.mp4"), {.seconds = 4.0, .width = 640, .height = 360});
    ClipRenderRequest request = smallRequest(source, dir.filePath("clip.mp4"));
    // A caption is needed for this render to reach libass at all. If the FIFO were handed over,
    // opening it would wait for a writer and the test would hang here instead of failing.
    request.captions = {captions::CaptionLine::make("HELLO WORLD", 0.0, 1.5)};
    EXPECT_NO_THROW(exportClip(request));
    EXPECT_TRUE(QFileInfo(request.outputPath).isFile());
    // The fonts folder belongs to the application and not to a QTemporaryDir, so nothing else
    // clears these two files, and later renders in this process would find them.
    QFile::remove(fifo);
    QFile::remove(regular.fileName());
}

TEST(ClipRender, CancelledRenderStopsBeforeWritingAnything) {
    QTemporaryDir dir;
    const QString source =
        fx::makeVideo(dir.filePath("src.mp4"), {.seconds = 2.0, .width = 640, .height = 360});
    ClipRenderRequest request = smallRequest(source, dir.filePath("clip.mp4"));
    core::CancellationToken token;
    // Cancelled before the call, so the result does not depend on how fast the render runs. The
    // render has to notice the token by itself and leave no output behind.
    token.cancel();
    EXPECT_THROW(exportClip(request, {}, token), core::CancelledError);
    EXPECT_FALSE(QFile::exists(request.outputPath));
}

// A render's scratch files (caption script, hook card, border images) live in
// the application's temporary folder, which the start-up sweep clears after a
// killed export; the system's temporary folder would keep them for good.
TEST(ClipRender, ScratchFilesLiveInTheApplicationsTemporaryFolder) {
    QTemporaryDir dir;
    const QString source =
        fx::makeVideo(dir.filePath("src.mp4"), {.seconds = 4.0, .width = 640, .height = 360});
    ClipRenderRequest request = smallRequest(source, dir.filePath("clip.mp4"));
    request.hookCard.enabled = true;
    request.hookText = "Wait for it";
    request.captions = {captions::CaptionLine::make("HELLO WORLD", 0.0, 2.0)};

    QTemporaryDir systemTemp;
    ASSERT_TRUE(systemTemp.isValid());
    const QByteArray savedTmpDir = qgetenv("TMPDIR");
    // Qt takes its temporary folder from TMPDIR on Unix, so pointing it at an empty folder makes a
    // stray scratch file visible there. That folder is created first, while the old value still
    // holds.
    qputenv("TMPDIR", systemTemp.path().toUtf8());
    const QDir appTemp(core::AppPaths::tempDir());
    const auto entries = [](const QDir& folder) {
        return folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    };
    // The process's lease on the folder stays until the process ends.
    core::TemporaryFolderLease::hold();
    // Taken after the lease is held, since anything the lease puts in the folder stays until the
    // process ends and would otherwise look like something the render left behind.
    const QStringList appTempBefore = entries(appTemp);
    QStringList seenInSystemTemp;
    QStringList seenInAppTemp;
    // The render's folder exists only while exportClip runs, so both places are looked at from the
    // progress callback. A name may be collected several times; only whether the lists are empty
    // matters. The application list must not be empty, which also proves that the callback ran and
    // that the empty system list means something.
    exportClip(request, [&](const core::Progress&) {
        seenInSystemTemp << entries(QDir(systemTemp.path()));
        for (const QString& name : entries(appTemp)) {
            if (!appTempBefore.contains(name)) seenInAppTemp << name;
        }
    });
    // qgetenv gives an empty value both for a variable that is unset and for one that is empty, so
    // an empty result is put back by unsetting it. Left as an empty string, TMPDIR would exist
    // where it may not have before.
    qputenv("TMPDIR", savedTmpDir);
    if (savedTmpDir.isEmpty()) qunsetenv("TMPDIR");

    EXPECT_TRUE(seenInSystemTemp.isEmpty()) << seenInSystemTemp.join(", ").toStdString();
    EXPECT_FALSE(seenInAppTemp.isEmpty()) << "the render's own folder, while it runs";
    EXPECT_EQ(entries(appTemp), appTempBefore) << "and gone once it returns";
    EXPECT_TRUE(QFileInfo(request.outputPath).isFile());
}
