// How an export's failure reaches the user, and the read-back that keeps a
// video ffmpeg did not finish from being saved.
#include "render/export_failure.h"

#include "core/app_paths.h"
#include "render/clip_render_service.h"
#include "testing/media_fixtures.h"
#include "testing/small_disk.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace vantorel;
using media::FFmpegError;
namespace fx = vantorel::testing;

namespace {

// Two tests compare this with userMessage() character for character, so a change to the wording
// has to be made here as well. The full data folder has a sentence of its own, spelled out in the
// last test.
const char* kDiskFullSentence =
    "Not enough disk space to finish the export. Free some space on the drive that holds the "
    "export folder and try again.";

// What ffmpeg 5.1 printed when its output folder, a 200 KB tmpfs, filled up
// (exit code 1 here; the same lines can end with exit code 0).
const char* kFullDiskLog =
    "Input #0, mov,mp4,m4a,3gp,3g2,mj2, from '/tmp/src.mp4':\n"
    "  Duration: 00:00:04.00, start: 0.000000, bitrate: 212 kb/s\n"
    "Stream mapping:\n"
    "  Stream #0:0 -> #0:0 (h264 (native) -> h264 (libx264))\n"
    "frame=   63 fps=0.0 q=29.0 size=       0kB time=00:00:00.18 bitrate=   2.1kbits/s "
    "speed=0.315x    av_interleaved_write_frame(): No space left on device\n"
    "Error writing trailer of /tmp/dfx/out.mp4: No space left on device\n"
    "Error closing file /tmp/dfx/out.mp4: No space left on device\n"
    "Conversion failed!";

}  // namespace

// Each case hands translate() a failure and the images laid over the video, then checks the kind
// that comes back and, where one is given, the exact sentence. Failures that neither the disk nor
// an image explains have to come back with their own kind.
TEST(ExportFailure, FfmpegsWordsBecomeTheUsersSentence) {
    QTemporaryDir dir;
    const QString emptyLogo = dir.filePath("logo.png");
    // Opening for writing creates the file, and the temporary QFile closes it at the end of the
    // statement. What stays is a logo that exists but holds zero bytes, so it cannot be decoded.
    QFile(emptyLogo).open(QIODevice::WriteOnly);
    QImage fine(16, 16, QImage::Format_ARGB32);
    fine.fill(Qt::red);
    const QString fineLogo = dir.filePath("fine.png");
    ASSERT_TRUE(fine.save(fineLogo));
    // The complaint carries the path of the empty logo, as ffmpeg prints it, after an input line
    // that names the source video. The sentence expected for it gives only the file name,
    // logo.png, not the folder.
    const QString badInput = "Input #0, mov,mp4,m4a,3gp,3g2,mj2, from '/tmp/src.mp4':\n" +
                             emptyLogo + ": Invalid data found when processing input";

    // The order and contents of the image lists matter. The empty logo comes second, after a
    // usable one, so blaming the first image of the list would fail. The missing tool is paired
    // with the unreadable logo to show that a bad image does not take the blame for a failure of
    // another kind.
    const struct {
        const char* name;
        FFmpegError failure;
        QStringList images;
        FFmpegError::Kind kind;
        QString message;  // empty: only the kind is checked
    } cases[] = {
        {"a full disk",
         FFmpegError::processFailed(kFullDiskLog),
         {},
         FFmpegError::Kind::exportDiskFull,
         kDiskFullSentence},
        {"a failed trailer on a dying drive",
         FFmpegError::processFailed("Error writing trailer of /mnt/usb/a.mp4: Input/output error"),
         {},
         FFmpegError::Kind::exportIncomplete,
         {}},
        {"an empty logo",
         FFmpegError::processFailed(badInput),
         {fineLogo, emptyLogo},
         FFmpegError::Kind::unusableImage,
         "The brand kit image \u201Clogo.png\u201D is not an image that can be read. Choose "
         "another image in the brand kit, or turn it off, and export again."},
        {"another failure with usable images",
         FFmpegError::processFailed("Unknown encoder 'x'"),
         {fineLogo},
         FFmpegError::Kind::processFailed,
         "FFmpeg process failed: Unknown encoder 'x'"},
        {"a missing tool",
         FFmpegError::binaryNotFound(),
         {emptyLogo},
         FFmpegError::Kind::binaryNotFound,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FFmpegError told = render::ExportFailure::translate(c.failure, c.images);
        EXPECT_EQ(told.kind(), c.kind);
        // Cases without a message still have their kind checked above and their length checked
        // below.
        if (!c.message.isEmpty()) {
            EXPECT_EQ(told.userMessage(), c.message);
        }
        // kFullDiskLog alone is longer than 300 characters, so a message that passed the whole log
        // on to the user would fail here.
        EXPECT_LT(told.userMessage().size(), 300) << told.userMessage().toStdString();
    }
}

// The images laid over a video are checked before ffmpeg starts: one that
// is there but is not an image file (a FIFO would hold ffmpeg until its time
// limit, a folder) is refused with the brand-kit sentence; a missing one is
// left to the render, which draws without it.
TEST(ExportFailure, AnOverlayThatIsNoImageFileIsRefusedBeforeFfmpegStarts) {
    QTemporaryDir dir;
    QImage fine(16, 16, QImage::Format_ARGB32);
    fine.fill(Qt::red);
    const QString fineLogo = dir.filePath("fine.png");
    ASSERT_TRUE(fine.save(fineLogo));
    const QString fifo = dir.filePath("stall.png");
    // Opening a FIFO for reading normally blocks until something opens it for writing, and nothing
    // here does. A check that simply opened the image would hang this test instead of failing it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = dir.filePath("folder.png");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString linked = dir.filePath("linked.png");
    // The link has a name of its own, so the case can tell whether the sentence names the path the
    // user chose (linked.png) or what it points to (stall.png). It expects the former.
    ASSERT_TRUE(QFile::link(fifo, linked));

    // The missing logo and the FIFO each share a list with a usable image, so the check has to go
    // on past an image that gives no reason to refuse.
    const struct {
        const char* name;
        QStringList images;
        QString refused;  // the file the sentence names; empty when nothing is refused
    } cases[] = {
        {"a usable logo", {fineLogo}, {}},
        {"a missing logo", {dir.filePath("gone.png"), fineLogo}, {}},
        {"a FIFO", {fineLogo, fifo}, "stall.png"},
        {"a link to a FIFO", {linked}, "linked.png"},
        {"a folder", {folder}, "folder.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            render::ExportFailure::refuseUnusableImages(c.images);
            // Reached only when nothing was thrown, so it fails for a case that names a refused
            // file. The opposite mistake is caught below: a throw where `refused` is empty cannot
            // match, as the sentence would need an empty file name between its quotes.
            EXPECT_TRUE(c.refused.isEmpty()) << "not refused";
        } catch (const FFmpegError& error) {
            EXPECT_EQ(error.kind(), FFmpegError::Kind::unusableImage);
            EXPECT_EQ(error.userMessage(),
                      "The brand kit image \u201C" + c.refused +
                          "\u201D is not an image that can be read. Choose another image in the "
                          "brand kit, or turn it off, and export again.");
        }
    }
}

// The cases fix the tolerance from both sides for a 4 s video: plans of 4.04 s and 3.96 s pass,
// while plans of 8 s and 3 s fail. The files with unequal picture and sound show that the two
// lengths are judged separately, so sound of the right length does not excuse a picture of one
// frame.
TEST(ExportFailure, OnlyAVideoThatReadsBackWholePasses) {
    QTemporaryDir dir;
    const QString whole = fx::makeVideo(dir.filePath("whole.mp4"), {.seconds = 4.0});
    ASSERT_FALSE(whole.isEmpty());
    // The copy must lose the MP4 index for its case to mean anything: without the index a reader
    // cannot find the frames, even though much of their data is still in the file.
    const QString cut = fx::truncatedCopy(whole, dir.filePath("cut.mp4"), 0.5);
    ASSERT_FALSE(cut.isEmpty());
    const QString empty = dir.filePath("empty.mp4");
    QFile(empty).open(QIODevice::WriteOnly);
    // One frame over 4 s of sound, and 4 s of picture over 2 s of sound.
    const QString still = fx::makeVideoWithShortSound(dir.filePath("still.mp4"), 0.04, 4.0);
    const QString shortSound = fx::makeVideoWithShortSound(dir.filePath("short.mp4"), 4.0, 2.0);
    ASSERT_FALSE(still.isEmpty());
    ASSERT_FALSE(shortSound.isEmpty());

    const struct {
        const char* name;
        QString path;
        double expected;
        std::optional<FFmpegError::Kind> failure;
        // Left at 0, it has no effect, because the larger of it and `expected` is taken below.
        double longest = 0.0;  // where the picture may run to the source's end
    } cases[] = {
        {"whole", whole, 4.0, std::nullopt},
        {"whole, a frame short of the plan", whole, 4.04, std::nullopt},
        {"cut off without its index", cut, 4.0, FFmpegError::Kind::exportIncomplete},
        {"empty", empty, 4.0, FFmpegError::Kind::exportIncomplete},
        {"half the length asked for", whole, 8.0, FFmpegError::Kind::exportIncomplete},
        {"a frame past the plan", whole, 3.96, std::nullopt},
        {"a second past the plan", whole, 3.0, FFmpegError::Kind::exportIncomplete},
        {"one frame cut with 4 s of sound", still, 4.0, FFmpegError::Kind::exportIncomplete},
        {"a picture outlasting the sound of its clip", shortSound, 2.0,
         FFmpegError::Kind::exportIncomplete},
        {"a picture running on to the source's end", shortSound, 2.0, std::nullopt, 4.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            render::ExportFailure::ExpectedLength plan =
                render::ExportFailure::ExpectedLength::whole(c.expected);
            // The last two cases use the same file, 4 s of picture over 2 s of sound, and differ
            // only here. With `longest` 0 the picture may last at most max(2, 0) = 2 s and is
            // refused; with 4 it may last anything from 2 to 4 s and passes.
            plan.pictureAtMost = std::max(c.expected, c.longest);
            render::ExportFailure::verifyVideo(c.path, plan);
            EXPECT_FALSE(c.failure);
        } catch (const FFmpegError& error) {
            // A fatal assertion, because the next line dereferences the optional. An unexpected
            // throw therefore ends the whole test with the user's message, and the remaining cases
            // do not run.
            ASSERT_TRUE(c.failure) << error.userMessage().toStdString();
            EXPECT_EQ(error.kind(), *c.failure);
        }
    }
}

// A picture longer than the clip is no clip of the length asked for: one
// sentence of ours with both lengths, ffprobe's reading in the log's detail.
TEST(ExportFailure, APictureLongerThanTheClipIsSaidToBe) {
    QTemporaryDir dir;
    const QString shortSound = fx::makeVideoWithShortSound(dir.filePath("short.mp4"), 4.0, 2.0);
    ASSERT_FALSE(shortSound.isEmpty());
    try {
        // whole(2.0) plans 2 s for picture and sound alike, so the sound fits and only the 4 s
        // picture is at odds with the plan.
        render::ExportFailure::verifyVideo(shortSound,
                                           render::ExportFailure::ExpectedLength::whole(2.0));
        FAIL() << "passed";
    } catch (const FFmpegError& error) {
        // The kind is the same as for a video that came out too short, so callers that look at the
        // kind treat both alike and only the message tells them apart.
        EXPECT_EQ(error.kind(), FFmpegError::Kind::exportIncomplete);
        EXPECT_EQ(error.userMessage().toStdString(),
                  "The exported video came out 4.00 s long where the clip lasts 2.00 s, so it "
                  "was not saved. The source video's picture and sound may not line up there: "
                  "try another part of it, or a copy that plays right in a video player.");
        // The detail gives the measured length with three decimals, while the sentence above
        // rounds both lengths to two.
        EXPECT_TRUE(error.detail().contains("picture 4.000 s")) << error.detail().toStdString();
    }
}

// The unfinished file taken away while ffmpeg wrote it (another Vantorel
// clearing the same export folder): the sentence says so instead of blaming
// the source or the drive.
TEST(ExportFailure, AVideoRemovedWhileItWasMadeIsSaidToBeRemoved) {
    QTemporaryDir dir;
    try {
        // No file of this name is ever created in the fresh folder, which to verifyVideo looks the
        // same as one deleted during the export.
        render::ExportFailure::verifyVideo(dir.filePath(".vantorel-part-p1-a.mp4"),
                                           render::ExportFailure::ExpectedLength::whole(4.0));
        FAIL() << "passed";
    } catch (const FFmpegError& error) {
        EXPECT_EQ(error.kind(), FFmpegError::Kind::exportIncomplete);
        EXPECT_TRUE(error.userMessage().contains("was removed"))
            << error.userMessage().toStdString();
        EXPECT_FALSE(error.userMessage().contains("source"));
    }
}

TEST(ExportFailure, AVideoCutShortOnAFullDiskAsksForRoom) {
    fx::SmallDisk disk(512 * 1024);
    // Where the small disk cannot be mounted the test is skipped with the reason, before any video
    // is made.
    if (!disk.isMounted()) GTEST_SKIP() << disk.whyNot().toStdString();
    QTemporaryDir dir;
    const QString whole = fx::makeVideo(dir.filePath("whole.mp4"), {.seconds = 4.0});
    ASSERT_FALSE(whole.isEmpty());
    // The full-length video is made in an ordinary folder and only the cut copy goes onto the
    // small disk. The copy has to be there before fill(), since afterwards there would be no room
    // for it. The cut file itself is like the one reported as incomplete above; the full drive is
    // what changes the kind.
    const QString cut = fx::truncatedCopy(whole, disk.filePath("cut.mp4"), 0.5);
    ASSERT_FALSE(cut.isEmpty());
    disk.fill();
    try {
        render::ExportFailure::verifyVideo(cut, render::ExportFailure::ExpectedLength::whole(4.0));
        FAIL() << "a cut-off video passed";
    } catch (const FFmpegError& error) {
        EXPECT_EQ(error.kind(), FFmpegError::Kind::exportDiskFull);
        EXPECT_EQ(error.userMessage(), kDiskFullSentence);
    }
    EXPECT_TRUE(QFile::exists(cut)) << "the caller removes it";
}

// The captions script is written to the application's temporary folder in the
// data folder, not to the export folder: when that drive is the full one, the
// sentence names it, and the export folder keeps nothing.
TEST(ExportFailure, AFullDataFolderIsNamedNotTheExportFolder) {
    QTemporaryDir dir;
    const QString source = fx::makeVideo(dir.filePath("src.mp4"), {.seconds = 2.0});
    ASSERT_FALSE(source.isEmpty());
    const QString script = dir.filePath("captions.ass");
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        "[Script Info]\nScriptType: v4.00+\nPlayResX: 360\nPlayResY: 640\n\n[V4+ Styles]\n"
        "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, "
        "BackColour, Bold, Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, "
        "BorderStyle, Outline, Shadow, Alignment, MarginL, MarginR, MarginV, Encoding\n"
        "Style: Default,DejaVu Sans,64,&H00FFFFFF,&H00FFFFFF,&H00000000,&H00000000,-1,0,0,0,100,"
        "100,0,0,1,0,0,2,10,10,60,1\n\n[Events]\nFormat: Layer, Start, End, Style, Name, "
        "MarginL, MarginR, MarginV, Effect, Text\n"
        "Dialogue: 0,0:00:00.00,0:00:01.00,Default,,0,0,0,,CAPTION\n");
    file.close();

    // Source and script are finished before the data folder is filled, so the write that runs out
    // of room belongs to the export and not to this setup.
    fx::FullDataFolder full;
    if (!full.isMounted()) GTEST_SKIP() << full.whyNot().toStdString();
    const QString temp = full.tempDir();

    render::ClipRenderRequest request;
    request.sourcePath = source;
    request.endTime = 1.0;
    // A full-height strip centred across the frame: 0.341796875 + 0.31640625 / 2 = 0.5. Its width
    // is 81/256, which cuts a 9:16 picture out of a 16:9 one.
    request.crop = {0.341796875, 0.0, 0.31640625, 1.0};
    request.outputPath = dir.filePath("exports/clip.mp4");
    QDir().mkpath(dir.filePath("exports"));
    request.settings.maxOutputShortEdge = 360;
    request.captions = {captions::CaptionLine::make("CAPTION", 0, 1)};
    request.captionScriptPath = script;
    // Stays empty if exportClip() returns without throwing, so the comparison below fails in that
    // case too and no separate FAIL() is needed.
    QString message;
    try {
        render::exportClip(request);
    } catch (const FFmpegError& error) {
        EXPECT_EQ(error.kind(), FFmpegError::Kind::exportDiskFull);
        message = error.userMessage();
    }
    EXPECT_EQ(message.toStdString(),
              QStringLiteral("Not enough disk space to finish the export. Free some space on the "
                             "drive that holds \"%1\" (the application's temporary folder) and "
                             "try again.")
                  .arg(temp)
                  .toStdString());
    // The folder was created by the test itself before the export, so being empty means the failed
    // run left no clip behind.
    EXPECT_TRUE(QDir(dir.filePath("exports")).isEmpty());
}
