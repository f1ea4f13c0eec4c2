// Every road that writes an export reads it back before it is saved: a
// clip's own render, the brand kit's intro and outro joined around it, and a
// montage. A whole file is saved whatever its plan (hard cuts, cut plans,
// sources whose sound or picture stops early, stills and slideshows however
// their frames are timed, Matroska and WebM lengths) with a picture as long
// as its sound and its plan; a file that stopped short, or whose picture runs
// far past its clip, is refused with the sentence that says so. The master
// an import makes and the frame grabs show each picture for as long as the
// source does. Real renders on small generated sources.
#include "brandkit/brand_kit.h"
#include "editor/spliced_preview.h"
#include "export/brand_bookends.h"
#include "media/ffmpeg_error.h"
#include "media/frame_grab.h"
#include "media/media_probes.h"
#include "media/media_transcodes.h"
#include "montage/montage_render.h"
#include "pipeline/source_check.h"
#include "render/clip_render_service.h"
#include "render/export_failure.h"
#include "testing/media_fixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QUuid>

#include <functional>
#include <optional>
#include <random>

namespace vantorel::app {
namespace {

namespace fx = vantorel::testing;
using media::FFmpegError;
using render::ExportFailure::ExpectedLength;

const std::string kIncomplete =
    "The exported video came out incomplete, so it was not saved. Check that the source video "
    "plays to its end and that the drive that holds the export folder works, then try again.";

std::string wrongLength(const char* seconds, const char* clip) {
    return std::string("The exported video came out ") + seconds + " s long where the clip lasts " +
           clip +
           " s, so it was not saved. The source video's picture and sound may not line up "
           "there: try another part of it, or a copy that plays right in a video player.";
}

// testsrc2 at `rate` ("30", "30000/1001"), with a tone unless `sound` is
// false; `more` are ffmpeg's output arguments before the path.
QString movingVideo(const QString& path, const QString& rate, double seconds, bool sound = true,
                    const QStringList& more = {}) {
    QStringList args{
        "-y", "-f", "lavfi", "-i",
        QStringLiteral("testsrc2=size=320x240:rate=%1:duration=%2").arg(rate).arg(seconds)};
    if (sound)
        args << "-f"
             << "lavfi"
             << "-i" << QStringLiteral("sine=frequency=440:duration=%1").arg(seconds);
    args << "-c:v"
         << "libx264"
         << "-preset"
         << "ultrafast"
         << "-pix_fmt"
         << "yuv420p";
    if (sound)
        args << "-c:a"
             << "aac";
    args << more << path;
    return fx::runFFmpeg(args) ? path : QString();
}

// A picture of `pictureSeconds` of frames at `rate` over `soundSeconds` of
// tone: one slide over a talk, as a slide tool ("1/20": one frame lasting
// 20 s) or an import's master (two frames) has it.
QString stillOverSound(const QString& path, const QString& rate, double pictureSeconds,
                       double soundSeconds) {
    const QString png = path + ".png";
    QImage picture(320, 240, QImage::Format_RGB32);
    picture.fill(QColor(40, 160, 90));
    if (!picture.save(png)) return {};
    return fx::runFFmpeg({"-y",
                          "-loop",
                          "1",
                          "-framerate",
                          rate,
                          "-t",
                          QString::number(pictureSeconds),
                          "-i",
                          png,
                          "-f",
                          "lavfi",
                          "-i",
                          QStringLiteral("sine=frequency=300:duration=%1").arg(soundSeconds),
                          "-c:v",
                          "libx264",
                          "-preset",
                          "ultrafast",
                          "-pix_fmt",
                          "yuv420p",
                          "-c:a",
                          "aac",
                          path})
               ? path
               : QString();
}

// `pictureSeconds` of testsrc2 at 160x90 over `soundSeconds` of tone, in the
// container the suffix names (WebM: VP8 and Opus; else H.264 and AAC).
QString pictureOverSound(const QString& path, double pictureSeconds, double soundSeconds,
                         int rate = 15) {
    const bool webm = path.endsWith(".webm");
    return fx::runFFmpeg({"-y", "-f", "lavfi", "-i",
                          QStringLiteral("testsrc2=size=160x90:rate=%1:duration=%2")
                              .arg(rate)
                              .arg(pictureSeconds),
                          "-f", "lavfi", "-i",
                          QStringLiteral("sine=frequency=440:duration=%1").arg(soundSeconds),
                          "-c:v", webm ? "libvpx" : "libx264", webm ? "-deadline" : "-preset",
                          webm ? "realtime" : "ultrafast", "-pix_fmt", "yuv420p", "-c:a",
                          webm ? "libopus" : "aac", path})
               ? path
               : QString();
}

// Slides of `colours` over `seconds` of tone, each shown an equal part of it.
// As a slide tool writes an MP4: a frame a slide at a rate of one a slide
// (each frame lasting its slide). As a joined Matroska file has it: a frame
// where each slide starts and one at the end, each timed 0.04 s.
QString slideshow(const QString& path, const QStringList& colours, double seconds) {
    const double each = seconds / colours.size();
    QString picture =
        QStringLiteral("color=c=%1:s=160x90:r=%2:d=%3")
            .arg(colours.front())
            .arg(path.endsWith(".mkv") ? QStringLiteral("25") : QStringLiteral("1/%1").arg(each))
            .arg(seconds);
    for (int i = 1; i < colours.size(); ++i)
        picture +=
            QStringLiteral(",drawbox=c=%1:t=fill:enable='gte(t,%2)'").arg(colours[i]).arg(i * each);
    QStringList kept;
    if (path.endsWith(".mkv")) {
        for (int i = 0; i < colours.size(); ++i)
            kept << QStringLiteral("eq(n,%1)").arg(qRound(i * each * 25));
        kept << QStringLiteral("eq(n,%1)").arg(qRound(seconds * 25) - 1);
        picture += ",select='" + kept.join('+') + "'";
    }
    return fx::runFFmpeg({"-y",
                          "-f",
                          "lavfi",
                          "-i",
                          picture,
                          "-f",
                          "lavfi",
                          "-i",
                          QStringLiteral("sine=frequency=300:duration=%1").arg(seconds),
                          "-fps_mode",
                          "passthrough",
                          "-c:v",
                          "libx264",
                          "-preset",
                          "ultrafast",
                          "-pix_fmt",
                          "yuv420p",
                          "-c:a",
                          "aac",
                          path})
               ? path
               : QString();
}

// The colour in the middle of the picture `seconds` into the file.
QColor colourAt(const QString& path, double seconds) {
    const QImage frame = fx::grabFrame(path, seconds);
    return frame.isNull() ? QColor() : frame.pixelColor(frame.width() / 2, frame.height() / 2);
}

bool near(const QColor& a, const QColor& b) {
    return a.isValid() && std::abs(a.red() - b.red()) < 40 &&
           std::abs(a.green() - b.green()) < 40 && std::abs(a.blue() - b.blue()) < 40;
}

render::ClipRenderRequest clipRequest(const QString& source, const QString& output, double start,
                                      double end) {
    render::ClipRenderRequest request;
    request.sourcePath = source;
    request.outputPath = output;
    request.startTime = start;
    request.endTime = end;
    request.settings.maxOutputShortEdge = 120;
    return request;
}

// A clip of `source` from `start` to `end` s rendered to `output`, cut to
// `kept` when it has stretches; the saved file's path.
QString renderedClip(const QString& source, const QString& output, double start, double end,
                     const render::KeepSegments& kept = {}) {
    render::ClipRenderRequest request = clipRequest(source, output, start, end);
    if (!kept.empty()) request.keepSegments = kept;
    render::exportClip(request);
    return request.outputPath;
}

// The master an import makes of `source`; its path.
QString masterPathOf(const QString& source) {
    return media::makeCFRMaster(source, media::probeDuration(source)).path;
}

// `count` kept stretches of a `seconds` clip at random times to the
// millisecond, as removed filler words leave them.
render::KeepSegments randomCutPlan(std::mt19937& random, int count, double seconds) {
    std::uniform_int_distribution<int> ms(0, static_cast<int>(seconds * 1000));
    std::vector<int> cuts;
    while (cuts.size() < size_t(count) * 2) {
        const int t = ms(random);
        if (std::find(cuts.begin(), cuts.end(), t) == cuts.end()) cuts.push_back(t);
    }
    std::sort(cuts.begin(), cuts.end());
    render::KeepSegments kept;
    for (size_t i = 0; i + 1 < cuts.size(); i += 2)
        if (cuts[i + 1] - cuts[i] >= 150) kept.push_back({cuts[i] / 1000.0, cuts[i + 1] / 1000.0});
    return kept;
}

QString montageOf(const QString& source, const QString& output, int segments, double each,
                  const std::optional<QString>& song) {
    montage::MontageRenderRequest request;
    request.source = source;
    request.output = output;
    request.burnCaptions = false;
    request.settings.maxOutputShortEdge = 120;
    request.plan.songFilePath = song;
    for (int i = 0; i < segments; ++i)
        request.plan.segments.push_back(
            {QUuid::createUuid(), 0.213 + i * (each + 0.29), 0.213 + i * (each + 0.29) + each,
             montage::Transition::hardCut, montage::Transition::hardCut, std::nullopt, 0.5});
    return montage::exportMontage(request).outputPath;
}

// A montage of `stretches` of `source` in the order given, each entering by
// `join` (the first by a cut).
QString montageOfStretches(const QString& source, const QString& output,
                           const std::vector<std::pair<double, double>>& stretches,
                           montage::Transition join = montage::Transition::hardCut) {
    montage::MontageRenderRequest request;
    request.source = source;
    request.output = output;
    request.burnCaptions = false;
    request.settings.maxOutputShortEdge = 120;
    for (const auto& [start, end] : stretches) {
        const bool first = request.plan.segments.empty();
        request.plan.segments.push_back({QUuid::createUuid(), start, end,
                                         first ? montage::Transition::hardCut : join, join,
                                         std::nullopt, 0.5});
    }
    return montage::exportMontage(request).outputPath;
}

// The clip at `clip` with the kit's intro and outro joined around it.
QString withBookends(const QString& clip, const QString& folder,
                     const std::optional<QString>& intro, const std::optional<QString>& outro) {
    const QString path = QDir(folder).filePath(QUuid::createUuid().toString(QUuid::Id128) + ".mp4");
    if (!QFile::copy(clip, path)) return {};
    brandkit::BrandKit kit;
    kit.introVideoPath = intro;
    kit.introEnabled = intro.has_value();
    kit.outroVideoPath = outro;
    kit.outroEnabled = outro.has_value();
    exporting::ExportSettings settings;
    settings.maxOutputShortEdge = 120;
    exporting::appendBrandBookends(path, kit, settings);
    return path;
}

double pictureSeconds(const QString& path) {
    const media::MediaInfo info = media::probeMedia(path);
    return info.pictureSeconds();
}

double soundSeconds(const QString& path) {
    const media::MediaInfo info = media::probeMedia(path);
    return info.hasAudio ? info.soundSeconds() : 0.0;
}

}  // namespace

TEST(ExportLengthRoads, WholeExportsAreSavedAndBrokenOnesRefused) {
    QTemporaryDir dir;
    const auto at = [&](const QString& name) { return dir.filePath(name); };
    int made = 0;
    const auto out = [&] { return at(QStringLiteral("out-%1.mp4").arg(++made)); };

    // The sources.
    const QString at30 = movingVideo(at("30.mp4"), "30", 18.0);
    const QString at2997 = movingVideo(at("2997.mp4"), "30000/1001", 18.0);
    const QString at25 = movingVideo(at("25.mp4"), "25", 18.0);
    const QString silent30 = movingVideo(at("silent30.mp4"), "30", 8.0, false);
    const QString silent2997 = movingVideo(at("silent2997.mp4"), "30000/1001", 8.0, false);
    const QString variable = movingVideo(
        at("variable.mp4"), "30", 8.0, true,
        {"-vf", "select='not(between(mod(n\\,10)\\,3\\,6))'", "-fps_mode", "passthrough"});
    const QString song = at("song.m4a");
    ASSERT_TRUE(fx::runFFmpeg(
        {"-y", "-f", "lavfi", "-i", "sine=frequency=660:duration=60", "-c:a", "aac", song}));
    const QString longPicture = fx::makeVideoWithShortSound(at("long.mp4"), 30.0, 10.0);
    const QString nearlyEven = fx::makeVideoWithShortSound(at("even.mp4"), 6.0, 5.6);
    const QString stillMp4 = stillOverSound(at("slide.mp4"), "1/20", 20.0, 20.0);
    const QString stillMkv = stillOverSound(at("slide.mkv"), "1/20", 20.0, 20.0);
    const QString twoFrames = stillOverSound(at("master.mkv"), "30", 0.0667, 120.0);
    const QString clip = movingVideo(at("clip.mp4"), "30", 3.0);
    const QString outroLonger = fx::makeVideoWithShortSound(at("outro.mp4"), 1.0, 1.1);
    const QString outroMuchLonger = fx::makeVideoWithShortSound(at("outro2.mkv"), 1.0, 1.5);
    const QString intro = fx::makeVideoWithShortSound(at("intro.mp4"), 0.8, 1.1);
    // Files that stopped short: the index at the front, the data cut off.
    const QString stopped = fx::truncatedCopy(
        movingVideo(at("whole.mp4"), "30", 12.0, true, {"-movflags", "+faststart"}),
        at("stopped.mp4"), 0.4);
    // Last round's broken results: a picture stopped at 0.56 s under 10 s of
    // sound, and a still's one frame kept 20 s long for a 10-s clip.
    const QString cutPicture = fx::makeVideoWithShortSound(at("cut.mp4"), 0.56, 10.0);
    const QString heldTooLong = stillOverSound(at("held.mp4"), "1/20", 20.0, 10.0);
    // Matroska and WebM keep a stream's length in its tags: sound that stops
    // at 4.05 s of 10 s, outros whose sound stops at 1 s of 2.
    const QString soundStopsMkv = pictureOverSound(at("stops.mkv"), 10.0, 4.051);
    const QString soundStopsWebm = pictureOverSound(at("stops.webm"), 10.0, 4.051);
    const QString outroStopsMkv = pictureOverSound(at("outro-stops.mkv"), 2.0, 1.0);
    const QString outroStopsWebm = pictureOverSound(at("outro-stops.webm"), 2.0, 1.0);
    // Pictures that end before their sound.
    const QString sixFrames = pictureOverSound(at("six.mp4"), 0.2, 20.0, 30);
    const QString halfWay = pictureOverSound(at("half.mp4"), 5.0, 10.0);
    const QString oneSecond = pictureOverSound(at("one.mkv"), 1.0, 10.0);
    const QString outroBrief = pictureOverSound(at("outro-brief.mp4"), 0.2, 5.0, 30);
    const QString outroRunsOn = pictureOverSound(at("outro-runs-on.mp4"), 1.0, 3.0);
    // Slides over two minutes of talk.
    const QStringList redBlue{"red", "blue"};
    const QStringList redBlueGreen{"red", "blue", "green"};
    const QString slides2Mp4 = slideshow(at("slides2.mp4"), redBlue, 120.0);
    const QString slides2Mkv = slideshow(at("slides2.mkv"), redBlue, 120.0);
    const QString slides3Mp4 = slideshow(at("slides3.mp4"), redBlueGreen, 120.0);
    const QString slides3Mkv = slideshow(at("slides3.mkv"), redBlueGreen, 120.0);
    // A variable-rate recording that pauses: the frame at 3 s lasts 3 s.
    const QString pause = movingVideo(
        at("pause.mp4"), "30", 8.0, true,
        {"-vf", "select='not(between(t,3.01,5.99))'", "-fps_mode", "passthrough", "-s", "160x90"});
    // More files that stopped short.
    const QString stoppedSilent = fx::truncatedCopy(
        movingVideo(at("whole-silent.mp4"), "30", 12.0, false, {"-movflags", "+faststart"}),
        at("stopped-silent.mp4"), 0.4);
    // The index at the front, the data cut off.
    const auto stoppedCopy = [&](const QString& source, const QString& name) {
        const QString whole = at("whole-" + name);
        if (!fx::runFFmpeg({"-y", "-i", source, "-c", "copy", "-movflags", "+faststart", whole}))
            return QString();
        return fx::truncatedCopy(whole, at(name), 0.4);
    };
    const QString stoppedSix = stoppedCopy(sixFrames, "stopped-six.mp4");
    const QString stoppedBrief = stoppedCopy(outroBrief, "stopped-outro-brief.mp4");
    for (const QString& source :
         {at30,          at2997,          at25,          silent30,       silent2997,  variable,
          longPicture,   nearlyEven,      stillMp4,      stillMkv,       twoFrames,   clip,
          outroLonger,   outroMuchLonger, intro,         stopped,        cutPicture,  heldTooLong,
          soundStopsMkv, soundStopsWebm,  outroStopsMkv, outroStopsWebm, sixFrames,   halfWay,
          oneSecond,     outroBrief,      outroRunsOn,   slides2Mp4,     slides2Mkv,  slides3Mp4,
          slides3Mkv,    pause,           stoppedSilent, stoppedSix,     stoppedBrief})
        ASSERT_FALSE(source.isEmpty());
    // Two slides timed frame by frame, as a slide tool joins its pictures:
    // red for 6 s, then blue for 6 s.
    const QString slidesConcat =
        fx::makeSlidesVideo(at("slides-concat.mp4"), {"#FF0000", "#0000FF"}, 6.0);
    ASSERT_FALSE(slidesConcat.isEmpty());

    const auto cutClips = [&](const QString& source, int plans, int stretches) {
        std::mt19937 random(7);
        QString last;
        for (int p = 0; p < plans; ++p) {
            render::ClipRenderRequest request = clipRequest(source, out(), 0.4, 7.6);
            request.keepSegments = randomCutPlan(random, stretches, 7.2);
            SCOPED_TRACE("cut plan " + std::to_string(p));
            render::exportClip(request);
            last = request.outputPath;
        }
        return last;
    };
    const auto clipOf = [&](const QString& source, double start, double end) {
        return renderedClip(source, out(), start, end);
    };
    const auto cutClipOf = [&](const QString& source, double start, double end,
                               const render::KeepSegments& kept) {
        return renderedClip(source, out(), start, end, kept);
    };
    const auto masterOf = [&](const QString& source) { return masterPathOf(source); };
    const auto cutPreviewOf = [&](const QString& source, double clipStart,
                                  const std::vector<editor::TimeRange>& kept) {
        const QString preview = out();
        editor::renderSplicedPreview(source, clipStart, kept, preview,
                                     core::CancellationToken::none());
        return preview;
    };
    const auto grabOf = [&](const QString& source, double seconds) {
        const QString png = at(QStringLiteral("grab-%1.png").arg(++made));
        if (!media::extractPreviewFrame(source, seconds, 90).save(png)) return QString();
        return png;
    };
    const QColor red(255, 0, 0);
    const QColor blue(0, 0, 255);
    const QColor green(0, 128, 0);

    const struct {
        const char* name;  // the plan and its source
        std::function<QString()> road;
        std::optional<std::string> refused = std::nullopt;  // the sentence; none: saved
        double picture = 0.0;  // the saved picture's length; 0: unchecked
        double sound = -1.0;   // the saved sound's length; below 0: unchecked
        // The picture's colour at times of the saved file.
        std::vector<std::pair<double, QColor>> colours = {};
    } rows[] = {
        // Hard-cut montages: each segment ends on a whole frame.
        {"montage, 2 hard cuts, 30 fps, song",
         [&] { return montageOf(at30, out(), 2, 1.37, song); }},
        {"montage, 5 hard cuts, 30 fps", [&] { return montageOf(at30, out(), 5, 1.37, {}); }},
        {"montage, 10 hard cuts, 30 fps, song",
         [&] { return montageOf(at30, out(), 10, 1.37, song); }},
        {"montage, 5 hard cuts, 29.97 fps, song",
         [&] { return montageOf(at2997, out(), 5, 1.37, song); }},
        {"montage, 10 hard cuts, 29.97 fps",
         [&] { return montageOf(at2997, out(), 10, 1.37, {}); }},
        {"montage, 2 hard cuts, 25 fps", [&] { return montageOf(at25, out(), 2, 1.37, {}); }},
        {"montage, 10 hard cuts, 25 fps, song",
         [&] { return montageOf(at25, out(), 10, 1.37, song); }},
        {"montage of a variable-rate source, a segment inside its 3-s frame",
         [&] { return montageOf(pause, out(), 3, 2.0, {}); }, std::nullopt, 6.0},
        {"montage of a source that stopped short",
         [&] { return montageOf(stopped, out(), 4, 2.0, {}); }, kIncomplete},
        // The outro's sound runs past its picture.
        {"outro whose sound runs 0.1 s past its picture",
         [&] { return withBookends(clip, dir.path(), {}, outroLonger); }},
        {"intro and outro whose sound runs 0.5 s past their picture",
         [&] { return withBookends(clip, dir.path(), intro, outroMuchLonger); }},
        {"outro that stopped short", [&] { return withBookends(clip, dir.path(), {}, stopped); },
         kIncomplete},
        // The clip runs past the end of its source's sound.
        {"clip 5-15 s of 30 s of picture over 10 s of sound",
         [&] { return clipOf(longPicture, 5.0, 15.0); }, std::nullopt, 10.0},
        {"clip at the end of a picture 0.4 s longer than its sound",
         [&] { return clipOf(nearlyEven, 3.0, 6.0); }, std::nullopt, 3.0},
        {"clip of a source that stopped short", [&] { return clipOf(stopped, 1.0, 9.0); },
         kIncomplete},
        // Cut plans of sources without sound.
        {"8 random cut plans, no sound, 30 fps", [&] { return cutClips(silent30, 8, 6); }},
        {"7 random cut plans, no sound, 29.97 fps", [&] { return cutClips(silent2997, 7, 12); }},
        {"6 random cut plans, variable rate", [&] { return cutClips(variable, 6, 6); }},
        // One still over the talk, however its frames are timed.
        {"10 s of a 20-s frame, MP4", [&] { return clipOf(stillMp4, 5.0, 15.0); }, std::nullopt,
         10.0},
        {"10 s of a 20-s frame, Matroska", [&] { return clipOf(stillMkv, 5.0, 15.0); },
         std::nullopt, 10.0},
        {"10 s of two frames over 2 minutes, Matroska",
         [&] { return clipOf(twoFrames, 30.0, 40.0); }, std::nullopt, 10.0},
        // Matroska and WebM sound that stops early: saved with the sound it has.
        {"clip 2-9 s of a Matroska source whose sound stops at 4.05 s",
         [&] { return clipOf(soundStopsMkv, 2.0, 9.0); }, std::nullopt, 7.0, 2.05},
        {"clip 2-9 s of a WebM source whose sound stops at 4.05 s",
         [&] { return clipOf(soundStopsWebm, 2.0, 9.0); }, std::nullopt, 7.0, 2.05},
        {"clip 5-9 s of a WebM source, past its sound's end",
         [&] { return clipOf(soundStopsWebm, 5.0, 9.0); }, std::nullopt, 4.0},
        {"cut plan of a Matroska source across its sound's end",
         [&] {
             return cutClipOf(soundStopsMkv, 1.0, 9.0, {{0.5, 2.0}, {2.5, 6.0}});
         },
         std::nullopt, 5.0},
        {"Matroska outro whose sound stops at 1 s of 2",
         [&] { return withBookends(clip, dir.path(), {}, outroStopsMkv); }, std::nullopt, 5.0},
        {"WebM outro whose sound stops at 1 s of 2",
         [&] { return withBookends(clip, dir.path(), {}, outroStopsWebm); }, std::nullopt, 5.0},
        // A picture that ends before its sound: its last frame is held under the rest.
        {"clip 0-10 s of 6 frames over 20 s of talk", [&] { return clipOf(sixFrames, 0.0, 10.0); },
         std::nullopt, 10.0, 10.0},
        {"clip 5-15 s of 6 frames over 20 s, past the picture's end",
         [&] { return clipOf(sixFrames, 5.0, 15.0); }, std::nullopt, 10.0, 10.0},
        {"clip 2-9 s of a picture that stops half-way", [&] { return clipOf(halfWay, 2.0, 9.0); },
         std::nullopt, 7.0, 7.0},
        {"cut plan of a picture that stops half-way",
         [&] {
             return cutClipOf(halfWay, 2.0, 9.0, {{0.0, 2.0}, {3.0, 6.5}});
         },
         std::nullopt, 5.5, 5.5},
        {"clip 0-10 s of 1 s of picture under 10 s of sound, Matroska",
         [&] { return clipOf(oneSecond, 0.0, 10.0); }, std::nullopt, 10.0, 10.0},
        {"outro of 0.2 s of picture with 5 s of sound",
         [&] { return withBookends(clip, dir.path(), {}, outroBrief); }, std::nullopt, 8.0, 8.0},
        {"outro whose sound runs 2 s past its picture",
         [&] { return withBookends(clip, dir.path(), {}, outroRunsOn); }, std::nullopt, 6.0, 6.0},
        {"intro of 0.2 s of picture with 5 s of sound",
         [&] { return withBookends(clip, dir.path(), outroBrief, {}); },
         std::nullopt,
         8.0,
         8.0,
         {{1.0, QColor()}}},
        // Slides over two minutes of talk: each shown as long as the source shows it.
        {"master of two slides over 2 minutes, MP4",
         [&] { return masterOf(slides2Mp4); },
         std::nullopt,
         120.0,
         120.0,
         {{59.5, red}, {60.5, blue}, {119.5, blue}}},
        {"master of two slides over 2 minutes, Matroska",
         [&] { return masterOf(slides2Mkv); },
         std::nullopt,
         120.0,
         120.0,
         {{59.5, red}, {60.5, blue}, {119.5, blue}}},
        {"master of three slides over 2 minutes, MP4",
         [&] { return masterOf(slides3Mp4); },
         std::nullopt,
         120.0,
         120.0,
         {{39.5, red}, {40.5, blue}, {80.5, green}}},
        {"master of three slides over 2 minutes, Matroska",
         [&] { return masterOf(slides3Mkv); },
         std::nullopt,
         120.0,
         120.0,
         {{39.5, red}, {40.5, blue}, {80.5, green}}},
        {"clip 50-69.25 s across the change of two slides, MP4",
         [&] { return clipOf(slides2Mp4, 50.0, 69.25); },
         std::nullopt,
         19.25,
         19.25,
         {{0.2, red}, {9.5, red}, {10.5, blue}, {19.0, blue}}},
        {"clip 50-69.25 s across the change of two slides, Matroska",
         [&] { return clipOf(slides2Mkv, 50.0, 69.25); },
         std::nullopt,
         19.25,
         19.25,
         {{0.2, red}, {9.5, red}, {10.5, blue}, {19.0, blue}}},
        {"clip 70-100 s across the second change of three slides, MP4",
         [&] { return clipOf(slides3Mp4, 70.0, 100.0); },
         std::nullopt,
         30.0,
         30.0,
         {{0.2, blue}, {9.5, blue}, {10.5, green}, {29.5, green}}},
        {"clip 30-50 s across the first change of three slides, Matroska",
         [&] { return clipOf(slides3Mkv, 30.0, 50.0); },
         std::nullopt,
         20.0,
         20.0,
         {{0.2, red}, {9.5, red}, {10.5, blue}}},
        {"cut plan across the change of two slides, Matroska",
         [&] {
             return cutClipOf(slides2Mkv, 50.0, 70.0, {{1.0, 5.0}, {12.0, 15.0}});
         },
         std::nullopt,
         7.0,
         7.0,
         {{3.5, red}, {4.5, blue}}},
        // The editor's cut preview: each kept stretch shows the slide on
        // show over it, from inside the first slide, across the change and
        // inside the second.
        {"cut preview over two slides",
         [&] {
             return cutPreviewOf(slidesConcat, 1.0, {{1.0, 3.0}, {3.5, 5.5}, {8.0, 9.5}});
         },
         std::nullopt,
         5.5,
         5.5,
         {{0.5, red}, {1.9, red}, {3.2, red}, {3.8, blue}, {5.2, blue}}},
        // Wholly past the sound, the preview's sound is silence as long as
        // its picture, which keeps its last frame.
        {"cut preview of a Matroska source past its sound's end",
         [&] {
             return cutPreviewOf(soundStopsMkv, 5.0, {{0.0, 1.5}, {2.5, 5.0}});
         },
         std::nullopt, 4.0, 4.0},
        {"frame grab of two slides at 61 s, Matroska",
         [&] { return grabOf(slides2Mkv, 61.0); },
         std::nullopt,
         0.0,
         -1.0,
         {{0.0, blue}}},
        {"frame grab of two slides at 59 s, Matroska",
         [&] { return grabOf(slides2Mkv, 59.0); },
         std::nullopt,
         0.0,
         -1.0,
         {{0.0, red}}},
        {"frame grab of three slides at 50 s, MP4",
         [&] { return grabOf(slides3Mp4, 50.0); },
         std::nullopt,
         0.0,
         -1.0,
         {{0.0, blue}}},
        // A variable-rate recording's 3-s frame, held to the clip's end.
        {"clip 1-5 s ending inside a 3-s frame", [&] { return clipOf(pause, 1.0, 5.0); },
         std::nullopt, 4.0, 4.0},
        {"clip 4-7 s starting inside a 3-s frame", [&] { return clipOf(pause, 4.0, 7.0); },
         std::nullopt, 3.0, 3.0},
        {"cut plan ending inside a 3-s frame",
         [&] {
             return cutClipOf(pause, 0.0, 5.0, {{0.5, 2.0}, {2.5, 4.6}});
         },
         std::nullopt, 3.6, 3.6},
        // Files cut off part-way are not held to their plan: still refused.
        {"clip of a silent source that stopped short",
         [&] { return clipOf(stoppedSilent, 1.0, 9.0); }, kIncomplete},
        {"clip of 6 frames over 20 s that stopped short",
         [&] { return clipOf(stoppedSix, 0.0, 15.0); }, kIncomplete},
        {"outro of 0.2 s of picture with 5 s of sound that stopped short",
         [&] { return withBookends(clip, dir.path(), {}, stoppedBrief); }, kIncomplete},
        // Montages of stills, slides and pictures that end before their sound:
        // each segment shows what the source shows over it, its last frame
        // held under the rest of its sound.
        {"montage of a 20-s frame, MP4",
         [&] {
             return montageOfStretches(stillMp4, out(), {{3.0, 6.0}, {12.0, 15.0}});
         },
         std::nullopt,
         6.0,
         6.0,
         {{1.0, QColor()}, {5.0, QColor()}}},
        {"montage of the import's two frames over 2 minutes, out of order, blended",
         [&] {
             return montageOfStretches(twoFrames, out(), {{70.0, 74.0}, {30.0, 33.0}},
                                       montage::Transition::crossFade);
         },
         std::nullopt,
         6.7,
         6.7,
         {{1.0, QColor()}, {6.0, QColor()}}},
        {"montage across the change of two slides, MP4",
         [&] {
             return montageOfStretches(slides2Mp4, out(), {{55.0, 65.0}, {100.0, 104.0}});
         },
         std::nullopt,
         14.0,
         14.0,
         {{2.0, red}, {7.0, blue}, {12.0, blue}}},
        {"montage of three slides out of order, Matroska",
         [&] {
             return montageOfStretches(slides3Mkv, out(),
                                       {{85.0, 88.0}, {10.0, 13.0}, {45.0, 48.0}},
                                       montage::Transition::fadeBlack);
         },
         std::nullopt,
         8.0,
         8.0,
         {{1.0, green}, {4.0, red}, {7.0, blue}}},
        {"montage of 6 frames over 20 s, past the picture's end",
         [&] {
             return montageOfStretches(sixFrames, out(), {{12.0, 15.0}, {1.0, 4.0}});
         },
         std::nullopt,
         6.0,
         6.0,
         {{1.0, QColor()}, {5.0, QColor()}}},
        {"montage across the end of a picture that stops half-way",
         [&] {
             return montageOfStretches(halfWay, out(), {{3.0, 7.0}, {8.0, 9.5}});
         },
         std::nullopt,
         5.5,
         5.5,
         {{3.5, QColor()}, {5.0, QColor()}}},
        {"montage of 6 frames over 20 s that stopped short",
         [&] {
             return montageOfStretches(stoppedSix, out(), {{1.0, 4.0}, {10.0, 15.0}});
         },
         kIncomplete},
        // The check itself, on what broken renders left, against a 10-s clip's plan.
        {"0.56 s of picture for a 10-s clip",
         [&] {
             render::ExportFailure::verifyVideo(cutPicture, ExpectedLength::whole(10.0));
             return cutPicture;
         },
         kIncomplete},
        {"20 s of picture for a 10-s clip",
         [&] {
             render::ExportFailure::verifyVideo(heldTooLong, ExpectedLength::whole(10.0));
             return heldTooLong;
         },
         wrongLength("20.00", "10.00")},
        {"two frames under 10 s of sound for a 10-s clip",
         [&] {
             const QString cut = stillOverSound(at("two.mkv"), "30", 0.0667, 10.0);
             render::ExportFailure::verifyVideo(cut, ExpectedLength::whole(10.0));
             return cut;
         },
         kIncomplete},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        try {
            const QString saved = row.road();
            EXPECT_FALSE(row.refused) << "saved";
            ASSERT_TRUE(QFileInfo::exists(saved));
            if (row.picture > 0.0) {
                EXPECT_NEAR(pictureSeconds(saved), row.picture, 0.1);
            }
            if (row.sound >= 0.0) {
                EXPECT_NEAR(soundSeconds(saved), row.sound, 0.15);
            }
            for (const auto& [seconds, colour] : row.colours) {
                const QColor shown = colourAt(saved, seconds);
                EXPECT_TRUE(shown.isValid()) << "no picture at " << seconds << " s";
                if (colour.isValid()) {
                    EXPECT_TRUE(near(shown, colour))
                        << "at " << seconds << " s: " << shown.name().toStdString() << " where "
                        << colour.name().toStdString() << " was shown";
                }
            }
        } catch (const FFmpegError& error) {
            EXPECT_TRUE(row.refused)
                << error.userMessage().toStdString() << " — " << error.detail().toStdString();
            if (!row.refused) continue;
            EXPECT_EQ(error.userMessage().toStdString(), *row.refused);
        }
    }
}

// Clips that lie wholly past the end of their source's sound, in Matroska and
// WebM as in MP4, and recordings as a browser writes them (no index, no
// stated length), on every road: the clip, its cut plan, a montage, the brand
// kit's intro joined before it, the import and its master. A WebM whose data
// stops short of the length it states is still refused.
TEST(ExportLengthRoads, ClipsPastTheirSoundAndRecordingsWithoutALengthAreSaved) {
    QTemporaryDir dir;
    const auto at = [&](const QString& name) { return dir.filePath(name); };
    int made = 0;
    const auto out = [&] { return at(QStringLiteral("late-%1.mp4").arg(++made)); };
    const QStringList live{"-live", "1"};

    // Sound that stops half-way through the picture.
    const QString pastMkv = fx::makeRecording(at("past.mkv"), 12.0, 6.0);
    const QString pastWebm = fx::makeRecording(at("past.webm"), 12.0, 6.0);
    const QString pastMp4 = fx::makeRecording(at("past.mp4"), 12.0, 6.0);
    const QString past20Mkv = fx::makeRecording(at("past20.mkv"), 20.0, 10.0);
    const QString past20Webm = fx::makeRecording(at("past20.webm"), 20.0, 10.0);
    const QString intro = fx::makeRecording(at("intro.mp4"), 1.0, 1.0);
    // As a browser's recorder writes them.
    const QString recorded = fx::makeRecording(at("recorded.webm"), 8.0, 8.0, live);
    const QString recordedPast = fx::makeRecording(at("recorded-past.webm"), 12.0, 6.0, live);
    const QString recordedSilent = fx::makeRecording(at("recorded-silent.webm"), 6.0, 0.0, live);
    // A WebM that states 12 s, its data cut off a little after 5 s.
    const QString stoppedWebm = fx::truncatedCopy(fx::makeRecording(at("whole.webm"), 12.0, 12.0),
                                                  at("stopped.webm"), 0.45);
    for (const QString& source : {pastMkv, pastWebm, pastMp4, past20Mkv, past20Webm, intro,
                                  recorded, recordedPast, recordedSilent, stoppedWebm})
        ASSERT_FALSE(source.isEmpty());

    const auto clipOf = [&](const QString& source, double start, double end) {
        return renderedClip(source, out(), start, end);
    };
    const auto cutClipOf = [&](const QString& source, double start, double end,
                               const render::KeepSegments& kept) {
        return renderedClip(source, out(), start, end, kept);
    };
    const auto importOf = [&](const QString& source, double seconds) {
        const pipeline::SourceCheck check = pipeline::SourceCheck::read(source);
        EXPECT_NEAR(check.info.duration, seconds, 0.1) << "the length the import takes";
        return source;
    };
    const auto masterOf = [&](const QString& source) { return masterPathOf(source); };

    const struct {
        const char* name;
        std::function<QString()> road;
        std::optional<std::string> refused = std::nullopt;  // the sentence; none: saved
        double picture = 0.0;                               // the saved picture's length
        double sound = -1.0;  // the saved sound's length; below 0: unchecked
    } rows[] = {
        // Wholly past the sound, running to the end of the picture.
        {"clip 10-20 s of a 12-s Matroska source whose sound stops at 6 s",
         [&] { return clipOf(pastMkv, 10.0, 20.0); }, std::nullopt, 2.0, 2.0},
        {"clip 10-20 s of a 12-s WebM source whose sound stops at 6 s",
         [&] { return clipOf(pastWebm, 10.0, 20.0); }, std::nullopt, 2.0, 2.0},
        {"clip 10-20 s of a 12-s MP4 source whose sound stops at 6 s",
         [&] { return clipOf(pastMp4, 10.0, 20.0); }, std::nullopt, 2.0, 2.0},
        {"clip 17-25 s of a 20-s Matroska source whose sound stops at 10 s",
         [&] { return clipOf(past20Mkv, 17.0, 25.0); }, std::nullopt, 3.0, 3.0},
        {"clip 17-25 s of a 20-s WebM source whose sound stops at 10 s",
         [&] { return clipOf(past20Webm, 17.0, 25.0); }, std::nullopt, 3.0, 3.0},
        {"cut plan wholly past the sound, WebM",
         [&] {
             return cutClipOf(pastWebm, 8.0, 12.0, {{0.2, 1.5}, {2.0, 4.0}});
         },
         std::nullopt, 3.3, 3.3},
        {"cut plan wholly past the sound, Matroska",
         [&] {
             return cutClipOf(past20Mkv, 15.0, 20.0, {{0.5, 2.0}, {3.0, 5.0}});
         },
         std::nullopt, 3.5, 3.5},
        {"montage whose last segment lies past the sound, Matroska",
         [&] {
             return montageOfStretches(pastMkv, out(), {{2.0, 4.0}, {9.0, 12.0}});
         },
         std::nullopt, 5.0},
        {"blended montage whose last segment lies past the sound, WebM",
         [&] {
             return montageOfStretches(pastWebm, out(), {{2.0, 4.0}, {9.0, 12.0}},
                                       montage::Transition::crossFade);
         },
         std::nullopt, 4.7},
        {"montage wholly past the sound, WebM",
         [&] {
             return montageOfStretches(pastWebm, out(), {{7.0, 9.0}, {10.0, 12.0}});
         },
         std::nullopt, 4.0, 4.0},
        {"intro joined before a WebM clip past its sound",
         [&] { return withBookends(clipOf(pastWebm, 10.0, 20.0), dir.path(), intro, {}); },
         std::nullopt, 3.0, 3.0},
        // As a browser's recorder writes it: no index, no stated length.
        {"import of a recorded WebM", [&] { return importOf(recorded, 8.0); }, std::nullopt, 8.0,
         8.0},
        {"import of a recorded WebM whose sound stops at 6 s of 12",
         [&] { return importOf(recordedPast, 12.0); }, std::nullopt, 12.0, 6.0},
        {"master of a recorded WebM", [&] { return masterOf(recorded); }, std::nullopt, 8.0, 8.0},
        {"clip 2-6 s of a recorded WebM", [&] { return clipOf(recorded, 2.0, 6.0); }, std::nullopt,
         4.0, 4.0},
        {"clip 5-12 s of a recorded WebM, to its end", [&] { return clipOf(recorded, 5.0, 12.0); },
         std::nullopt, 3.0, 3.0},
        {"cut plan of a recorded WebM",
         [&] {
             return cutClipOf(recorded, 1.0, 8.0, {{0.0, 2.0}, {3.5, 7.0}});
         },
         std::nullopt, 5.5, 5.5},
        {"montage of a recorded WebM",
         [&] {
             return montageOfStretches(recorded, out(), {{1.0, 3.0}, {5.5, 8.0}});
         },
         std::nullopt, 4.5, 4.5},
        {"clip 10-20 s of a recorded WebM past its sound",
         [&] { return clipOf(recordedPast, 10.0, 20.0); }, std::nullopt, 2.0, 2.0},
        {"clip 2-9 s of a recorded WebM without sound",
         [&] { return clipOf(recordedSilent, 2.0, 9.0); }, std::nullopt, 4.0, 0.0},
        // Data that stops short of the length the file states.
        {"clip 2-10 s of a WebM cut off part-way", [&] { return clipOf(stoppedWebm, 2.0, 10.0); },
         kIncomplete},
        {"montage of a WebM cut off part-way",
         [&] {
             return montageOfStretches(stoppedWebm, out(), {{1.0, 3.0}, {8.0, 10.0}});
         },
         kIncomplete},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        try {
            const QString saved = row.road();
            EXPECT_FALSE(row.refused) << "saved";
            ASSERT_TRUE(QFileInfo::exists(saved));
            EXPECT_NEAR(pictureSeconds(saved), row.picture, 0.1);
            if (row.sound >= 0.0) {
                EXPECT_NEAR(soundSeconds(saved), row.sound, 0.15);
            }
        } catch (const FFmpegError& error) {
            EXPECT_TRUE(row.refused)
                << error.userMessage().toStdString() << " — " << error.detail().toStdString();
            if (!row.refused) continue;
            EXPECT_EQ(error.userMessage().toStdString(), *row.refused);
        } catch (const pipeline::SourceCheckError& error) {
            ADD_FAILURE() << "refused at import: " << error.userMessage().toStdString();
        }
    }
}

// A lecture as ffmpeg's concat of two pictures makes it: a red slide for a
// minute, then a blue one that is a single short frame at the picture's end
// (as a 60-fps slide tool times it, one 0.017-s frame at 60.02 s, between
// two ticks of a 30-fps picture), under two minutes of talk. The import's
// master lasts as long as the source and shows the blue slide for its second
// minute, as the source does; a clip and a montage read from it or from the
// source show it too.
TEST(ExportLengthRoads, AConcatSlideshowsLastSlideStaysToTheEndOfTheTalk) {
    QTemporaryDir dir;
    const auto at = [&](const QString& name) { return dir.filePath(name); };
    int made = 0;
    const auto out = [&] { return at(QStringLiteral("slides-out-%1.mp4").arg(++made)); };
    const auto clipOf = [&](const QString& source, double start, double end) {
        return renderedClip(source, out(), start, end);
    };
    const QColor red(255, 0, 0);
    const QColor blue(0, 0, 255);
    const struct {
        const char* name;
        double slideSeconds;
        int pictureRate;  // 0: the picture reader's own times
    } sources[] = {{"a 60-fps slide tool's times", 60.0 + 1.0 / 60.0, 60},
                   {"the picture reader's own times", 60.0, 0}};
    for (const auto& source : sources) {
        SCOPED_TRACE(source.name);
        const QString slides = fx::makeConcatSlideshow(
            at(QStringLiteral("two-slides-%1.mp4").arg(++made)), {"red", "blue"},
            source.slideSeconds, 120.0, 320, 180, source.pictureRate);
        ASSERT_FALSE(slides.isEmpty());
        ASSERT_LT(pictureSeconds(slides), 61.0);  // the blue slide is one short frame
        std::optional<QString> master;
        const auto masterOnce = [&] {
            if (!master) master = media::makeCFRMaster(slides, fx::probeDuration(slides)).path;
            return *master;
        };
        const struct {
            const char* name;
            std::function<QString()> road;
            double picture;
            double sound;
            std::vector<std::pair<double, QColor>> colours;
        } rows[] = {
            {"the master",
             masterOnce,
             120.0,
             120.0,
             {{59.5, red}, {60.5, blue}, {105.0, blue}, {119.5, blue}}},
            {"clip 100-110 s of the master",
             [&] { return clipOf(masterOnce(), 100.0, 110.0); },
             10.0,
             10.0,
             {{0.5, blue}, {9.5, blue}}},
            {"clip 100-110 s of the source",
             [&] { return clipOf(slides, 100.0, 110.0); },
             10.0,
             10.0,
             {{0.5, blue}, {9.5, blue}}},
            {"montage of the master from 100 s, then back to the first slide",
             [&] {
                 return montageOfStretches(masterOnce(), out(), {{100.0, 104.0}, {20.0, 23.0}});
             },
             7.0,
             7.0,
             {{1.0, blue}, {3.5, blue}, {5.5, red}}},
        };
        for (const auto& row : rows) {
            SCOPED_TRACE(row.name);
            try {
                const QString saved = row.road();
                ASSERT_TRUE(QFileInfo::exists(saved));
                EXPECT_NEAR(pictureSeconds(saved), row.picture, 0.1);
                EXPECT_NEAR(soundSeconds(saved), row.sound, 0.15);
                for (const auto& [seconds, colour] : row.colours) {
                    const QColor shown = colourAt(saved, seconds);
                    EXPECT_TRUE(near(shown, colour))
                        << "at " << seconds << " s: " << shown.name().toStdString() << " where "
                        << colour.name().toStdString() << " was shown";
                }
            } catch (const FFmpegError& error) {
                ADD_FAILURE() << error.userMessage().toStdString() << " — "
                              << error.detail().toStdString();
            }
        }
    }
}

}  // namespace vantorel::app
