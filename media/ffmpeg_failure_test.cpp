/*
 * Feeds sample ffmpeg and ffprobe output to the FFmpegFailure functions and compares what they
 * make of it. The first test judges single lines; the second takes whole logs, with the arguments
 * of their runs, through file detection, cause and final sentence. Both walk a table, so a new
 * case is a new row, and SCOPED_TRACE names the row when a check fails. No tool is started and the
 * media paths need not exist.
 */
#include "media/ffmpeg_failure.h"

#include <gtest/gtest.h>

using namespace vantorel::media;

// Lines as ffmpeg 5.1 prints them, taken from real runs (a 200 KB tmpfs as the
// output folder, a 0-byte logo, a 20000 x 20000 PNG).
TEST(FFmpegFailure, TellsAFailedWriteAndAFullDiskFromOtherFailures) {
    // Two flags, because a full disk is one kind of write failure: diskFull without writeFailure
    // cannot occur. The "Input/output error" row is the one that tells them apart. The progress
    // and size lines are ordinary output and must raise neither flag, although the last one
    // contains the word "muxing".
    const struct {
        const char* line;
        bool writeFailure;
        // Also true for "Disk quota exceeded": a used-up quota is treated like a full disk.
        bool diskFull;
    } cases[] = {
        {"frame=   56 fps=0.0 q=29.0 size=       0kB time=00:00:00.00 bitrate=N/A speed=   0x    "
         "av_interleaved_write_frame(): No space left on device",
         true, true},
        {"Error writing trailer of /tmp/dfx/out.mp4: No space left on device", true, true},
        {"Error closing file /tmp/dfx/out.mp4: No space left on device", true, true},
        {"Error writing trailer of /mnt/usb/out.mp4: Input/output error", true, false},
        {"av_interleaved_write_frame(): Disk quota exceeded", true, true},
        {"empty.png: Invalid data found when processing input", false, false},
        {"[png @ 0x557f77e68840] [IMGUTILS @ 0x7ffe442ad410] Picture size 20000x20000 is invalid",
         false, false},
        {"Conversion failed!", false, false},
        {"frame=  125 fps= 61 q=-1.0 Lsize=     489kB time=00:00:05.00 bitrate= 801.4kbits/s "
         "speed=2.44x",
         false, false},
        {"video:480kB audio:80kB subtitle:0kB other streams:0kB global headers:0kB muxing "
         "overhead: 1.602%",
         false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // A row goes in as a single line, the way runFFmpeg checks the tool's output while the run
        // is still going on.
        const QString line = QString::fromUtf8(c.line);
        // EXPECT rather than ASSERT, so a mismatch in one row does not keep the later rows from
        // being checked.
        EXPECT_EQ(FFmpegFailure::namesWriteFailure(line), c.writeFailure);
        EXPECT_EQ(FFmpegFailure::saysDiskFull(line), c.diskFull);
    }
}

// Failed runs' logs as ffmpeg 5.1 and ffprobe print them (a full 200 KB tmpfs,
// a brand intro that is a text file, a crop outside the frame, a folder that
// may not be written, a damaged source kept only from the middle of a line)
// become one sentence in the application's words naming the file or folder
// that is the matter; none of ffmpeg's own lines reaches it.
TEST(FFmpegFailure, ARunsLogBecomesTheSentenceForItsCause) {
    using Cause = FFmpegFailure::Cause;
    // The two damaged rows differ in how their kept log begins. "sing picture in access unit"
    // matches no phrase and is passed over. ":0: Invalid data ..." reads as unreadableInput with
    // the path ":0", which would outrank the damage lines after it; since the run names no such
    // file, it is turned into damagedInput.
    const struct {
        const char* name;
        // Real newlines separate the lines, since findCause splits on them. In the full-disk row
        // the first error follows a progress report on the same line, which must not hide it.
        const char* log;
        // The arguments decide which files the run names. The logs of the damaged rows mention no
        // file, so "phone.mp4" in their sentence can only come from the value after "-i".
        QStringList arguments;
        // Checked apart from the sentence, so a failure shows whether the reading of the log or
        // the wording is at fault.
        Cause cause;
        // Compared word for word: a change of wording in sentence() has to be made here too.
        const char* sentence;
    } cases[] = {
        {"a full disk under the audio master",
         "Input #0, mov,mp4,m4a,3gp,3g2,mj2, from '/home/ana/talk.mp4':\n"
         "  Metadata:\n    major_brand     : isom\n"
         "  Stream #0:1[0x2](und): Audio: aac (LC) (mp4a / 0x6134706D), 44100 Hz, mono, fltp\n"
         "Output #0, wav, to '/data/temp/master.wav':\n"
         "size=       1kB time=00:00:00.02 bitrate= 284.1kbits/s speed= 419x    Error writing "
         "trailer of /data/temp/master.wav: No space left on device\n"
         "video:0kB audio:188kB subtitle:0kB other streams:0kB global headers:0kB muxing "
         "overhead: 0.040530%\n"
         "Error closing file /data/temp/master.wav: No space left on device",
         {"-i", "/home/ana/talk.mp4", "-vn", "-f", "wav", "-y", "/data/temp/master.wav"},
         Cause::diskFull,
         "Extracting the audio stopped because the drive that holds \"/data/temp\" is full; "
         "free some space there and try again."},
        {"a brand intro that is no video",
         "[mov,mp4,m4a,3gp,3g2,mj2 @ 0x5582a716cd40] moov atom not found\n"
         "/kit/brandkit/A1/intro.mp4: Invalid data found when processing input",
         {"-v", "error", "-show_format", "/kit/brandkit/A1/intro.mp4"},
         Cause::unreadableInput,
         "Reading the media file stopped because \"intro.mp4\" can't be read: it may be "
         "incomplete, damaged or not a video at all. Try a copy that plays in a video player."},
        {"a damaged stretch of the source",
         "sing picture in access unit with size 5112\n"
         "[h264 @ 0x55d4c1a2e840] missing picture in access unit with size 3871\n"
         "[h264 @ 0x55d4c1a2e840] Error splitting the input into NAL units.\n"
         "Error while decoding stream #0:0: Invalid data found when processing input\n"
         "Conversion failed!",
         {"-ss", "12.5", "-i", "/videos/phone.mp4", "-y", "/exports/.vantorel-part-1.mp4"},
         Cause::damagedInput,
         "Exporting the clip stopped because \"phone.mp4\" is damaged where it was being read; "
         "try a copy that plays through in a video player, or choose another part of it."},
        {"a damaged stretch whose kept log begins inside a line",
         ":0: Invalid data found when processing input\n"
         "[h264 @ 0x55d4c1a2e840] error while decoding MB 28 16, bytestream 2020\n"
         "[h264 @ 0x55d4c1a2e840] concealing 301 DC, 301 AC, 301 MV errors in P frame\n"
         "Error while decoding stream #0:0: Invalid data found when processing input\n"
         "Conversion failed!",
         {"-ss", "12.5", "-i", "/videos/phone.mp4", "-y", "/exports/.vantorel-part-1.mp4"},
         Cause::damagedInput,
         "Exporting the clip stopped because \"phone.mp4\" is damaged where it was being read; "
         "try a copy that plays through in a video player, or choose another part of it."},
        {"an export folder that may not be written",
         "/media/usb/ro/.vantorel-part-1.mp4: Permission denied",
         {"-i", "/videos/talk.mp4", "-y", "/media/usb/ro/.vantorel-part-1.mp4"},
         Cause::accessDenied,
         "Exporting the clip stopped because the folder \"/media/usb/ro\" may not be written to; "
         "choose another folder or change its permissions, then try again."},
        {"a source that is gone",
         "/videos/gone.mp4: No such file or directory",
         {"-i", "/videos/gone.mp4", "-y", "/exports/a.mp4"},
         Cause::missingInput,
         "Exporting the clip stopped because \"gone.mp4\" cannot be found; put the file back or "
         "reconnect it, then try again."},
        {"a drive that fails while written",
         "Error writing trailer of /media/usb/a.mp4: Input/output error",
         {"-i", "/videos/talk.mp4", "-y", "/media/usb/a.mp4"},
         Cause::writeFailed,
         "Exporting the clip stopped because \"a.mp4\" could not be written to its end; check "
         "that the drive that holds \"/media/usb\" works, then try again."},
        {"a filter graph ffmpeg refuses",
         "[Parsed_crop_0 @ 0x55a8e020b3c0] Invalid too big or non positive size for width '0' "
         "or height '-720'\n"
         "[Parsed_crop_0 @ 0x55a8e020b3c0] Failed to configure input pad on Parsed_crop_0\n"
         "Error reinitializing filters!\n"
         "Failed to inject frame into filter network: Invalid argument\n"
         "Conversion failed!",
         {"-i", "/videos/talk.mp4", "-y", "/exports/a.mp4"},
         Cause::other,
         "Exporting the clip failed because FFmpeg stopped with an error; try again, and if it "
         "fails again, start Vantorel from a terminal to read FFmpeg's report."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString log = QString::fromUtf8(c.log);
        // Only the ffprobe row has "-show_format". ffmpegFiles would find no "-i" there and take
        // "intro.mp4" for the output, so that row needs probeFiles.
        const bool probe = c.arguments.contains("-show_format");
        const auto files = probe ? FFmpegFailure::probeFiles(c.arguments)
                                 : FFmpegFailure::ffmpegFiles(c.arguments);
        // The files matter here: without them the cut line ":0: Invalid data ..." would stay
        // unreadableInput.
        EXPECT_EQ(FFmpegFailure::causeOf(log, files), c.cause);
        // The activity is derived from the arguments, "-vn" marking the audio row, and has to
        // equal the opening words of the expected sentence.
        const QString activity = probe ? QStringLiteral("Reading the media file")
                                 : c.arguments.contains("-vn")
                                     ? QStringLiteral("Extracting the audio")
                                     : QStringLiteral("Exporting the clip");
        // For the full-disk row this asks for free space on the machine that runs the test. The
        // output's folder is named if it looks full or if neither folder does, which is what the
        // row expects.
        const QString sentence = FFmpegFailure::sentence(log, activity, files);
        // Converted to std::string so that gtest prints both texts in readable form when they
        // differ.
        EXPECT_EQ(sentence.toStdString(), std::string(c.sentence));
        EXPECT_FALSE(sentence.contains('\n'));
        for (const QString& line : log.split('\n')) {
            // Lines of up to 12 characters are skipped, since so short a text could turn up in a
            // sentence by chance. "Conversion failed!" has 18 and is checked.
            if (line.trimmed().size() > 12) {
                EXPECT_FALSE(sentence.contains(line.trimmed())) << line.toStdString();
            }
        }
    }
}
