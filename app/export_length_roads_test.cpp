// Every road that writes an export reads it back before it is saved: a
// clip's own render, the brand kit's intro and outro joined around it, and a
// montage. A whole file is saved whatever its plan (hard cuts, cut plans,
// sources whose sound or picture stops early, stills however their frames
// are timed); a file that stopped short, or whose picture runs far past its
// clip, is refused with the sentence that says so. Real renders on small
// generated sources.
#include "brandkit/brand_kit.h"
#include "export/brand_bookends.h"
#include "media/ffmpeg_error.h"
#include "media/media_probes.h"
#include "montage/montage_render.h"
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
    for (const QString& source : {at30, at2997, at25, silent30, silent2997, variable, longPicture,
                                  nearlyEven, stillMp4, stillMkv, twoFrames, clip, outroLonger,
                                  outroMuchLonger, intro, stopped, cutPicture, heldTooLong})
        ASSERT_FALSE(source.isEmpty());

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
        render::ClipRenderRequest request = clipRequest(source, out(), start, end);
        render::exportClip(request);
        return request.outputPath;
    };

    const struct {
        const char* name;  // the plan and its source
        std::function<QString()> road;
        std::optional<std::string> refused = std::nullopt;  // the sentence; none: saved
        double picture = 0.0;  // the saved picture's length; 0: unchecked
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
        } catch (const FFmpegError& error) {
            EXPECT_TRUE(row.refused)
                << error.userMessage().toStdString() << " — " << error.detail().toStdString();
            if (!row.refused) continue;
            EXPECT_EQ(error.userMessage().toStdString(), *row.refused);
        }
    }
}

}  // namespace vantorel::app
