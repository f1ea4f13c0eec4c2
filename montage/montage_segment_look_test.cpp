// Each montage segment renders with the look the clip render builder
// describes for it: the stretches its cut plan and framing windows keep, its
// crop, grade, border and sound level; and the session describes every
// segment that way, so the kit's border and shape reach the master.

#include "brandkit/brand_kit.h"
#include "captions/clip_border_style.h"
#include "core/filler_cut_plan.h"
#include "montage/beat_grid.h"
#include "montage/montage_render.h"
#include "montage/montage_segment_request.h"
#include "montage/montage_session.h"
#include "montage/montage_test_support.h"
#include "montage/montage_timeline.h"
#include "testing/media_fixtures.h"
#include "treatments/model/audio_adjustments.h"
#include "treatments/model/video_adjustments.h"
#include "treatments/model/voice_over_paths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace vantorel;
using namespace vantorel::montage;
namespace MA = vantorel::montage::MontageExportArguments;
namespace ts = vantorel::montage::testsupport;

namespace {

// The times are seconds in the source video. With the default hard cuts the stretches don't
// overlap, so a test can add up their lengths to get the master's length. The id is new on each
// call, so segments are compared by their other fields.
MontageSegment segment(double start, double end, Transition in = Transition::hardCut,
                       Transition out = Transition::hardCut) {
    return {QUuid::createUuid(), start, end, in, out, std::nullopt, 0.5};
}

// What a test compares of a SegmentPiece: everything here is set by the case, and the random
// segment id is left out. The defaulted comparison is exact even for the doubles, so expected
// times should be values that binary holds exactly, such as 10.5 or 12.5.
struct Span {
    double start, end;
    Transition in, out;
    core::CropRect crop;
    bool operator==(const Span&) const = default;
};

// Googletest prints a Span through this when a comparison fails; without it the message would show
// raw bytes. Of the crop it gives x and width, which is enough to tell apart the three full-height
// crops used below.
std::ostream& operator<<(std::ostream& os, const Span& s) {
    return os << s.start << "-" << s.end << " in " << int(s.in) << " out " << int(s.out) << " crop "
              << s.crop.x << "," << s.crop.width;
}

// Each case changes the look of one segment, 10 to 14 s in the source, that fades in and out.
// Times in a look count from the segment's start, while the expected spans are source times, so
// 0.5 becomes 10.5. The segment's own transitions go to the outer ends of the first and last
// stretch, and the joins made inside it are hard cuts.
TEST(MontageSegmentLook, ASegmentPlaysTheStretchesItsLookKeeps) {
    const core::CropRect whole = core::CropRect::fullFrame();
    const core::CropRect left{0.0, 0.0, 0.5, 1.0};
    const core::CropRect right{0.5, 0.0, 0.5, 1.0};
    // Two windows that meet at 1.5 and together cover the segment's four seconds, so they map to
    // 10 to 11.5 and 11.5 to 14.
    const treatments::ExportWindows windows{{0.0, 1.5, left}, {1.5, 4.0, right}};
    const struct {
        const char* name;
        std::function<void(render::ClipRenderRequest&)> look;
        std::vector<Span> spans;
    } cases[] = {
        {"no look of its own",
         [](render::ClipRenderRequest&) {},
         {{10, 14, Transition::crossFade, Transition::fadeBlack, whole}}},
        {"a cut plan: one stretch per kept range, clipped to the segment",
         [](render::ClipRenderRequest& r) {
             // Three ranges give two stretches. The first becomes 10.5 to 11, the second lasts 5
             // ms and is dropped as too short to play, and the third would run from 12 to 19 and
             // is clipped at the segment's end, 14. The fade to black then sits on that last
             // surviving stretch.
             r.keepSegments = render::KeepSegments{{0.5, 1.0}, {1.0, 1.005}, {2.0, 9.0}};
         },
         {{10.5, 11, Transition::crossFade, Transition::hardCut, whole},
          {12, 14, Transition::hardCut, Transition::fadeBlack, whole}}},
        {"a cut plan outside the segment: played whole",
         [](render::ClipRenderRequest& r) {
             // The range maps to 15 to 16, past the segment's end at 14. Nothing is left of the
             // plan, and the segment is then played whole instead of vanishing from the montage.
             r.keepSegments = render::KeepSegments{{5, 6}};
         },
         {{10, 14, Transition::crossFade, Transition::fadeBlack, whole}}},
        {"framing windows: one stretch per window with its crop",
         [&](render::ClipRenderRequest& r) { r.timelineWindows = windows; },
         {{10, 11.5, Transition::crossFade, Transition::hardCut, left},
          {11.5, 14, Transition::hardCut, Transition::fadeBlack, right}}},
        {"both: each kept range with the crop of the window at its middle",
         [&](render::ClipRenderRequest& r) {
             // The kept ranges decide the stretches and the windows just lend a crop. The range 0
             // to 2 has its middle at 1.0, inside the first window, so it stays left to its end
             // although the second window starts at 1.5. The range 2.5 to 3 has its middle at 2.75
             // and goes right.
             r.timelineWindows = windows;
             r.keepSegments = render::KeepSegments{{0.0, 2.0}, {2.5, 3.0}};
         },
         {{10, 12, Transition::crossFade, Transition::hardCut, left},
          {12.5, 13, Transition::hardCut, Transition::fadeBlack, right}}},
        {"two speakers keep the whole stretch",
         [&](render::ClipRenderRequest& r) {
             // Applied, this range would leave just 10.5 to 11; with a split layout it is ignored.
             // The piece's own crop stays the full frame because the two panels are cropped from
             // the split layout instead.
             r.keepSegments = render::KeepSegments{{0.5, 1.0}};
             render::SplitLayout split;
             split.speakerA = left;
             split.speakerB = right;
             r.splitLayout = split;
         },
         {{10, 14, Transition::crossFade, Transition::fadeBlack, whole}}},
    };
    for (const auto& c : cases) {
        MontagePlan plan;
        plan.segments = {segment(10, 14, Transition::crossFade, Transition::fadeBlack)};
        // A look with the segment's own bounds, so its relative times and the segment's start from
        // the same point. The case then adds what it is about.
        render::ClipRenderRequest look;
        look.startTime = 10;
        look.endTime = 14;
        c.look(look);
        std::vector<Span> spans;
        // Looks are matched to the plan's segments by position, so the list has one entry for the
        // plan's one segment.
        for (const SegmentPiece& p : segmentPieces(plan, {look}))
            spans.push_back({p.segment.sourceStart, p.segment.sourceEnd, p.segment.transitionIn,
                             p.segment.transitionOut, p.crop});
        EXPECT_EQ(spans, c.spans) << c.name;
    }
}

// The graph draws each segment with what the builder described for it from
// the stored clip: its crop, grade, border and level; a segment without a
// look of its own is drawn plain.
TEST(MontageSegmentLook, TheGraphDrawsEachSegmentWithItsDescribedLook) {
    // This test compares filter text and renders nothing; the source's size, 1280 by 720, is
    // handed to the graph builder as a number. The clip spans 5 to 7, the same range as the plan's
    // second segment.
    const core::Project project = core::Project::create(QStringLiteral("Garden"), "/v/src.mp4", 60);
    exporting::ExportSettings settings;
    settings.maxOutputShortEdge = 360;
    const brandkit::BrandKit kit = brandkit::BrandKit::makeDefault();

    core::Clip clip;
    clip.id = QUuid::createUuid();
    clip.projectId = project.id;
    clip.startTime = 5;
    clip.endTime = 7;
    captions::ClipBorderStyle border;
    border.isEnabled = true;
    border.colorHex = QStringLiteral("#33CC66");
    clip.borderStyleJSON = border.toJsonText();
    treatments::VideoAdjustments grade;
    grade.brightness = 0.1;
    clip.colorAdjustmentsJSON = grade.toJSONText();
    treatments::AudioAdjustments mix;
    mix.volume = 0.6;
    clip.audioAdjustmentsJSON = mix.toJSONText();
    // The crop is a 9:16 column of a 16:9 frame: 0.31640625 of 1280 is 405 pixels, and 405 / 720
    // is 0.5625. Its left edge is at 0.25 of 1280, pixel 320.
    clip.cropRectJSON = QStringLiteral(
        R"({"primaryCrop":{"x":0.25,"y":0,"width":0.31640625,"height":1},"layoutMode":"single"})");

    MontagePlan plan;
    plan.segments = {segment(0, 3), segment(5, 7)};
    // The builder takes either a stored clip or a bare montage segment. The stored clip's look
    // goes with the second segment, and the first gets the one built from the segment alone, which
    // has no adjustments to draw.
    const render::ClipRenderRequest stored = segmentRenderRequest(clip, project, settings, kit);
    const std::vector<SegmentPiece> pieces = segmentPieces(
        plan, {segmentRenderRequest(plan.segments[0], project, settings, kit), stored});
    // Neither look has a cut plan or windows, so there is one piece per segment, and the 0 and 1
    // in the graph's labels below stand for the first and second segment.
    ASSERT_EQ(pieces.size(), 2u);
    const QStringList parts = MA::buildGraph("/v/src.mp4", plan, stored.settings, 1280, 720, true,
                                             MontageTimeline::layout(plan.segments), {}, pieces)
                                  .filterParts;
    // Finds the filter chain by the input label it starts with. With no such chain the result is a
    // null string, which contains none of the expected filters, so the checks on the framed
    // segment fail instead of reading another chain.
    const auto partOf = [&](const QString& label) {
        for (const QString& p : parts)
            if (p.startsWith(label)) return p;
        return QString();
    };
    const QString plain = partOf("[vc0]");
    const QString framed = partOf("[vc1]");
    EXPECT_FALSE(plain.contains("crop=") || plain.contains("drawbox") || plain.contains("eq="))
        << plain.toStdString();
    // The expected text comes from the same cropFilter the clip render uses. This checks that the
    // montage passes on the stored crop and the source size, not how the pixels are rounded.
    EXPECT_TRUE(framed.contains(render::cropFilter(stored.crop, 1280, 720)))
        << framed.toStdString();
    for (const QString& filter : grade.ffmpegFilters())
        EXPECT_TRUE(framed.contains(filter)) << framed.toStdString();
    // The box starts at 0,0 and has the full width and height of the picture, so the border lies
    // on the frame's edge. The stored #33CC66 has to arrive in ffmpeg's own form, 0x33CC66 with an
    // opacity.
    EXPECT_TRUE(framed.contains("drawbox=x=0:y=0:w=iw:h=ih:color=0x33CC66@1.0"))
        << framed.toStdString();
    // A segment without a mix of its own gets no volume filter at all. For the other one the gain
    // is compared as text, so both sides must print it with four decimals.
    EXPECT_FALSE(partOf("[ac0]").contains("volume="));
    EXPECT_TRUE(
        partOf("[ac1]").contains(QString::asprintf("volume=%.4f", mix.effectiveSourceGain())))
        << partOf("[ac1]").toStdString();

    // Two speakers: each panel from its own crop, stacked to the frame.
    clip.cropRectJSON = QStringLiteral(R"({"primaryCrop":{"x":0,"y":0,"width":1,"height":1},)"
                                       R"("layoutMode":"stackedInterview"})");
    // The request has to be built again, since the earlier one was made from the clip's previous
    // crop. This JSON names no speaker crops, so the split layout and its two crops are filled in
    // by the builder.
    const render::ClipRenderRequest two = segmentRenderRequest(clip, project, settings, kit);
    ASSERT_TRUE(two.splitLayout);
    // The empty request holds the first segment's place. Without it the two-speaker look would be
    // matched to the wrong segment, and the labels below would end in 0.
    const QString stacked = MA::buildGraph("/v/src.mp4", plan, two.settings, 1280, 720, true,
                                           MontageTimeline::layout(plan.segments), {},
                                           segmentPieces(plan, {render::ClipRenderRequest{}, two}))
                                .filterParts.join(';');
    EXPECT_TRUE(
        stacked.contains("[sa1]" + render::cropFilter(two.splitLayout->speakerA, 1280, 720)))
        << stacked.toStdString();
    // ffmpeg's vstack puts its first input on top, so the order of the labels is what places
    // speaker A above speaker B.
    EXPECT_TRUE(stacked.contains("[pa1][pb1]vstack=inputs=2")) << stacked.toStdString();
}

// Samples one pixel in from the left edge, halfway down. The tolerance absorbs what lossy video
// coding does to flat colours: for #33CC66, which is 51, 204, 102, red may be 2 to 100, green 155
// to 253 and blue 53 to 151.
bool edgeIs(const QImage& frame, const QColor& colour) {
    const QColor edge = frame.pixelColor(1, frame.height() / 2);
    return std::abs(edge.red() - colour.red()) < 50 &&
           std::abs(edge.green() - colour.green()) < 50 &&
           std::abs(edge.blue() - colour.blue()) < 50;
}

// A border drawn from images: a revolving ring's frames loop over the
// segment and a static border's glow lies under its edge, each an input
// after the source and the song.
TEST(MontageSegmentLook, BorderImagesAreInputsAfterTheSourceAndTheSong) {
    MontagePlan plan;
    plan.segments = {segment(0, 3), segment(5, 7)};
    plan.songFilePath = QStringLiteral("/music/song.m4a");
    // The pieces are filled in by hand, with image paths that stand for finished ring and glow
    // pictures. The graph is only built, never run, so no image has to be drawn first.
    std::vector<SegmentPiece> pieces(2);
    pieces[0].segment = plan.segments[0];
    pieces[0].border = captions::ClipBorderStyle{};
    pieces[0].border->isEnabled = true;
    pieces[0].border->mode = captions::ClipBorderMode::revolving;
    // The sequence's rate of 10.0 has to come back as the -framerate argument in front of the
    // ring's input, printed with four decimals.
    pieces[0].borderRing = render::RevolvingBorderRenderService::Sequence{
        QStringLiteral("/tmp/ring"), QStringLiteral("/tmp/ring/frame_%03d.png"), 10.0, 30};
    pieces[1].segment = plan.segments[1];
    pieces[1].border = captions::ClipBorderStyle{};
    pieces[1].border->isEnabled = true;
    pieces[1].border->glowEnabled = true;
    pieces[1].borderGlow = QStringLiteral("/tmp/glow.png");
    exporting::ExportSettings settings;
    settings.maxOutputShortEdge = 360;
    const MontageGraph g = MA::buildGraph("/v/src.mp4", plan, settings, 1280, 720, true,
                                          MontageTimeline::layout(plan.segments), {}, pieces);
    // The source in one read (the two segments follow each other in it by a
    // hard cut), the song, then the images.
    const QStringList images{
        "-i", "/music/song.m4a",          "-stream_loop", "-1", "-framerate", "10.0000",
        "-i", "/tmp/ring/frame_%03d.png", "-loop",        "1",  "-i",         "/tmp/glow.png"};
    // Guards the index arithmetic below. The expected tail has 12 arguments and at least the
    // source's -i and path must come before it, so fewer than 14 would make the positions
    // meaningless.
    ASSERT_GE(g.inputArgs.size(), images.size() + 2);
    EXPECT_EQ(g.inputArgs.mid(g.inputArgs.size() - images.size()), images);
    // ffmpeg numbers inputs from 0 in the order of the command line: source 0, song 1, ring 2,
    // glow 3. That is why the glow is read from [3:v] further down.
    EXPECT_EQ(g.inputArgs.count("-i"), 4);
    EXPECT_EQ(g.inputArgs.indexOf("/v/src.mp4"), g.inputArgs.size() - images.size() - 1);
    // The first input number still free after the images. An overlay added behind them must count
    // from here, or it would read a border image instead of its own.
    EXPECT_EQ(g.overlayBaseIndex, 4);
    const QString joined = g.filterParts.join(';');
    // The ring's input loops without end, so the overlay needs shortest=1 to stop with the
    // segment's own video. Without it this part of the graph would never finish.
    EXPECT_TRUE(joined.contains("[vf0][ring0]overlay=0:0:shortest=1[v0]")) << joined.toStdString();
    EXPECT_TRUE(joined.contains("[3:v]format=rgba,scale=360:640:flags=lanczos[glow1]"))
        << joined.toStdString();
    // The glow is laid on first and the box is drawn after it, so the border's solid edge stays on
    // top. The glow is an endlessly looped still, hence shortest=1 here too.
    EXPECT_TRUE(
        joined.contains("[vf1][glow1]overlay=0:0:shortest=1,drawbox=x=0:y=0:w=iw:h=ih:color="))
        << joined.toStdString();
}

// A stored clip as a montage segment: the master plays what its cut plan
// keeps, framed by its border, whichever kind of border it is.
TEST(MontageSegmentLook, AStoredClipPlaysItsCutPlanInsideItsBorder) {
    const auto& talk = vantorel::testing::analysedTalk();
    ASSERT_TRUE(talk.error.isEmpty()) << talk.error.toStdString();
    QTemporaryDir dir;
    // A copy, so the JSON written into it below leaves the shared talk unchanged for other tests.
    core::Clip clip = talk.clips.front();
    core::FillerCutPlan cuts;
    // The ranges count from the clip's start and keep 0.8 s and 1.0 s, which gives the 1.8 s
    // expected of the master.
    cuts.keepSegments = {{0.2, 1.0}, {1.5, 2.5}};
    cuts.removedCount = 1;
    clip.fillerCutJSON = cuts.toJsonText();
    captions::ClipBorderStyle border;
    border.isEnabled = true;
    border.colorHex = QStringLiteral("#33CC66");
    // Wide, because edgeIs reads a single pixel near the edge of a small, strongly compressed
    // frame. With the custom palette the revolving ring is expected in the same green, so one
    // colour check serves all three kinds.
    border.width = 60;
    border.revolvingPalette = captions::RevolvingBorderPalette::custom;
    const struct {
        const char* name;
        captions::ClipBorderMode mode;
        bool glow;
    } kinds[] = {{"static", captions::ClipBorderMode::static_, false},
                 {"static with glow", captions::ClipBorderMode::static_, true},
                 {"revolving", captions::ClipBorderMode::revolving, false}};
    for (const auto& kind : kinds) {
        border.mode = kind.mode;
        border.glowEnabled = kind.glow;
        // The look is built from the clip's stored JSON, not from this border object, so each kind
        // has to be written back to the clip before the request is described.
        clip.borderStyleJSON = border.toJsonText();
        MontageRenderRequest request;
        request.source = talk.video;
        request.output = dir.filePath(QStringLiteral("%1.mp4").arg(kind.name));
        request.settings.maxOutputShortEdge = 160;
        request.settings.quality = core::ExportQuality::low;
        request.burnCaptions = false;
        request.plan.segments = {segment(clip.startTime, clip.endTime)};
        // The builder takes the settings as an argument, so size and quality have to be set before
        // this call; later changes to the request would not reach a look already built.
        request.segmentLooks = {
            segmentRenderRequest(clip, talk.project, request.settings, brandkit::BrandKit{})};
        MontageRenderResult result;
        ASSERT_NO_THROW(result = exportMontage(request)) << kind.name;
        // The reported duration is worked out from the plan and must be exact. The file's own
        // length is rounded to whole video frames and audio packets, so it gets a wider margin.
        EXPECT_NEAR(result.duration, 1.8, 1e-6);
        EXPECT_NEAR(vantorel::testing::probeDuration(result.outputPath), 1.8, 0.15) << kind.name;
        // Half a second in lies within the first kept stretch, which lasts 0.8 s, away from the
        // join.
        const QImage frame = vantorel::testing::grabFrame(result.outputPath, 0.5);
        ASSERT_FALSE(frame.isNull());
        EXPECT_TRUE(edgeIs(frame, QColor(0x33, 0xCC, 0x66)))
            << kind.name << " " << frame.pixelColor(1, frame.height() / 2).name().toStdString();
    }
}

// A two-speaker clip as a montage segment: each speaker's crop fills its
// own panel of the frame, as in the clip's own render.
TEST(MontageSegmentLook, ATwoSpeakerClipIsStackedFromItsSpeakersCrops) {
    QTemporaryDir dir;
    // testsrc2's bars: red, green and yellow on the left half of the frame,
    // blue, magenta and cyan on the right.
    const QString source = vantorel::testing::makeVideo(
        dir.filePath("bars.mp4"), {.seconds = 3, .width = 640, .height = 360});
    ASSERT_FALSE(source.isEmpty());
    const core::Project project = core::Project::create(QStringLiteral("Two"), source, 3.0);
    core::Clip clip;
    clip.id = QUuid::createUuid();
    clip.projectId = project.id;
    clip.startTime = 0.5;
    clip.endTime = 2.5;
    // Here the speakers' crops are given: A is the left half of the picture and B the right half,
    // so the colour in each panel shows which crop filled it.
    clip.cropRectJSON = QStringLiteral(
        R"({"primaryCrop":{"x":0,"y":0,"width":1,"height":1},"layoutMode":"stackedInterview",)"
        R"("speakerA":{"x":0,"y":0,"width":0.5,"height":1},)"
        R"("speakerB":{"x":0.5,"y":0,"width":0.5,"height":1}})");
    MontageRenderRequest request;
    request.source = source;
    request.output = dir.filePath("two.mp4");
    request.settings.maxOutputShortEdge = 180;
    request.burnCaptions = false;
    request.plan.segments = {segment(clip.startTime, clip.endTime)};
    request.segmentLooks = {
        segmentRenderRequest(clip, project, request.settings, brandkit::BrandKit{})};
    // Checked before the render, so a layout the builder failed to read is told apart from one the
    // render failed to draw.
    ASSERT_TRUE(request.segmentLooks.front().splitLayout);
    ASSERT_NO_THROW(exportMontage(request));
    const QImage frame = vantorel::testing::grabFrame(request.output, 1.0);
    ASSERT_FALSE(frame.isNull());
    // A quarter and three quarters of the height are the middles of the upper and lower panel. The
    // middle bar of the left half is green and that of the right half magenta, and cropping a
    // panel around its centre keeps them there.
    const QColor top = frame.pixelColor(frame.width() / 2, frame.height() / 4);
    const QColor bottom = frame.pixelColor(frame.width() / 2, frame.height() * 3 / 4);
    EXPECT_TRUE(top.green() > 180 && top.red() < 90 && top.blue() < 90) << top.name().toStdString();
    EXPECT_TRUE(bottom.red() > 180 && bottom.blue() > 180 && bottom.green() < 90)
        << bottom.name().toStdString();
}

// Power of `hz` in the samples from `from` to `to` seconds (Goertzel).
double tonePower(const std::vector<float>& samples, double hz, double from, double to) {
    // The filter's coefficient for one frequency. It assumes samples at kBeatSampleRate, the rate
    // loadAudioSamples delivers; at another rate it would measure a different tone.
    const double k = 2.0 * std::cos(2.0 * M_PI * hz / kBeatSampleRate);
    double a = 0.0, b = 0.0;
    const size_t first = size_t(from * kBeatSampleRate);
    // A window that runs past the end of the sound is cut to the samples there are.
    const size_t last = std::min(samples.size(), size_t(to * kBeatSampleRate));
    // a and b hold the filter's last two outputs. b must take the old a before a is replaced, or
    // the recurrence loses its second step.
    for (size_t n = first; n < last; ++n) {
        const double c = samples[n] + k * a - b;
        b = a;
        a = c;
    }
    // The bounds become doubles before the subtraction, so a window that starts past the end gives
    // a negative number instead of wrapping round; it then counts as 1 and the power is 0.
    // Dividing by the count squared makes windows of different lengths comparable: a steady sine
    // of amplitude A gives about A * A / 4.
    const double count = std::max<double>(double(last) - double(first), 1.0);
    return (a * a + b * b - k * a * b) / (count * count);
}

// A clip narrated over keeps its voice as a montage segment: the take plays
// over the ducked soundtrack from where each stretch starts in it.
TEST(MontageSegmentLook, AClipsVoiceOverIsMixedOverItsDuckedSoundtrack) {
    QTemporaryDir dir;
    // The soundtrack is a 440 Hz tone and the take below a 3000 Hz one, so each can be measured by
    // itself in the mixed sound.
    const QString source = vantorel::testing::makeVideo(
        dir.filePath("tone.mp4"), {.seconds = 4, .width = 320, .height = 180, .toneHz = 440});
    ASSERT_FALSE(source.isEmpty());
    const core::Project project = core::Project::create(QStringLiteral("Voice"), source, 4.0);
    core::Clip clip;
    clip.id = QUuid::createUuid();
    clip.projectId = project.id;
    clip.startTime = 0.5;
    clip.endTime = 3.5;
    // The take's place follows from the clip's id and is not inside this test's temporary folder,
    // so that folder's clean-up does not remove it.
    const QString take =
        *treatments::VoiceOverPaths::fileForClip(clip.id.toString(QUuid::WithoutBraces));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(take).absolutePath()));
    ASSERT_TRUE(vantorel::testing::runFFmpeg(
        {"-y", "-f", "lavfi", "-i", "sine=frequency=3000:duration=1.2", "-c:a", "aac", take}));
    // An ASSERT that fails returns from the test at once; the destructor removes the take on that
    // way out as well as at the normal end.
    struct RemoveTake {
        QString path;
        ~RemoveTake() { QFile::remove(path); }
    } removeTake{take};
    clip.voiceOverPath = treatments::VoiceOverPaths::storedPath(take);
    // Two kept stretches of one second: the take's first second over the
    // first, its last fifth and then silence over the second.
    core::FillerCutPlan cuts;
    // The take runs on in kept time, not source time. The second stretch starts 1.0 s into the
    // master, so it begins 1.0 s into the take, which has 0.2 s left. Counted from the clip's
    // start it would begin at 2.0, past the end of the 1.2 s take.
    cuts.keepSegments = {{0.0, 1.0}, {2.0, 3.0}};
    cuts.removedCount = 1;
    clip.fillerCutJSON = cuts.toJsonText();

    MontageRenderRequest request;
    request.source = source;
    request.settings.maxOutputShortEdge = 160;
    request.settings.quality = core::ExportQuality::low;
    request.burnCaptions = false;
    request.plan.segments = {segment(clip.startTime, clip.endTime)};
    const render::ClipRenderRequest look =
        segmentRenderRequest(clip, project, request.settings, brandkit::BrandKit{});
    ASSERT_TRUE(look.voiceOverPath);
    std::vector<float> sound[2];
    // The first pass drops the voice and gives the baseline, the second keeps it. Everything else
    // is the same, so a difference between the two sounds comes from the voice-over and its
    // ducking.
    for (int voiced = 0; voiced < 2; ++voiced) {
        render::ClipRenderRequest described = look;
        if (!voiced) described.voiceOverPath.reset();
        request.segmentLooks = {described};
        request.output = dir.filePath(QStringLiteral("voice%1.mp4").arg(voiced));
        MontageRenderResult result;
        ASSERT_NO_THROW(result = exportMontage(request));
        EXPECT_NEAR(vantorel::testing::probeDuration(result.outputPath), 2.0, 0.15);
        sound[voiced] = loadAudioSamples(result.outputPath);
        // More than one second of samples, so the windows in the first second lie wholly inside
        // both sounds.
        ASSERT_GT(sound[voiced].size(), size_t(kBeatSampleRate));
    }
    // The voice over the first second and the start of the second; the
    // soundtrack ducked under it, and under the silence after it.
    EXPECT_GT(tonePower(sound[1], 3000, 0.2, 0.8), 100 * tonePower(sound[0], 3000, 0.2, 0.8));
    // The rest of the take covers 1.0 to 1.2 s of the master. The window stays a little inside
    // that, clear of the join and of the take's end.
    EXPECT_GT(tonePower(sound[1], 3000, 1.02, 1.15), 100 * tonePower(sound[0], 3000, 1.02, 1.15));
    // After 1.2 s the take has run out. Its tone must fall below a hundredth of its earlier power,
    // which also shows that the take does not start again with the second stretch.
    EXPECT_LT(tonePower(sound[1], 3000, 1.4, 1.9), 0.01 * tonePower(sound[1], 3000, 0.2, 0.8));
    EXPECT_LT(tonePower(sound[1], 440, 0.2, 0.8), 0.1 * tonePower(sound[0], 440, 0.2, 0.8));
    // A tenth of the power is about a third of the amplitude. The take is over in this window, yet
    // the soundtrack must still be that low: the ducking lasts for the whole segment and does not
    // come back up when the voice stops.
    EXPECT_LT(tonePower(sound[1], 440, 1.4, 1.9), 0.1 * tonePower(sound[0], 440, 1.4, 1.9));
}

// The session describes its segments with the builder: a kit whose shape
// applies to every clip gives the master that shape, and its border frames
// the segments as it frames every clip without one of its own.
TEST(MontageSegmentLook, TheMasterTakesTheKitsShapeAndBorder) {
    ASSERT_TRUE(vantorel::testing::analysedTalk().error.isEmpty());
    ts::TalkWorld world;
    MontageServices services = world.montageServices(160);
    // The kit is made afresh inside the function and nothing is captured, so the session may ask
    // for it at any later time. Its shape counts for the master because applyToAllNewClips is on.
    services.activeKit = [] {
        brandkit::BrandKit kit;
        kit.applyToAllNewClips = true;
        kit.aspectRatio = exporting::ExportAspectRatio::square;
        kit.defaultBorderStyle.isEnabled = true;
        kit.defaultBorderStyle.colorHex = QStringLiteral("#33CC66");
        kit.defaultBorderStyle.width = 60;
        return kit;
    };
    MontageSession session(world.project(), world.moments, MontageMode::processShowcase,
                           std::move(services));
    // Length and captions are set before the analysis, since the plan that is exported comes out
    // of it.
    session.setTargetDuration(TargetDurationChoice::seconds15);
    session.setCaptionsEnabled(false);
    session.runAnalysis();
    ASSERT_TRUE(QTest::qWaitFor([&] { return session.phase() == MontagePhase::review; }, 120000));
    session.exportMasterEdit();
    // Waits for the export to end in any way, not for done, so a failed render shows its error at
    // once instead of running into the time limit.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return session.phase() != MontagePhase::exporting; }, 240000));
    ASSERT_EQ(session.phase(), MontagePhase::done)
        << session.exportError().value_or(QString()).toStdString();
    // The kit's square shape at a short edge of 160 gives 160 by 160; a portrait or landscape
    // master would have one longer side.
    EXPECT_EQ(vantorel::testing::probeVideoSize(session.masterPath()), std::make_pair(160, 160));
    const QImage frame = vantorel::testing::grabFrame(session.masterPath(), 0.5);
    ASSERT_FALSE(frame.isNull());
    EXPECT_TRUE(edgeIs(frame, QColor(0x33, 0xCC, 0x66)))
        << frame.pixelColor(1, frame.height() / 2).name().toStdString();
}

}  // namespace
