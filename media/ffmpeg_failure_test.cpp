#include "media/ffmpeg_failure.h"

#include <gtest/gtest.h>

using namespace vantorel::media;

// Lines as ffmpeg 5.1 prints them, taken from real runs (a 200 KB tmpfs as the
// output folder, a 0-byte logo, a 20000 x 20000 PNG).
TEST(FFmpegFailure, TellsAFailedWriteAndAFullDiskFromOtherFailures) {
    const struct {
        const char* line;
        bool writeFailure;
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
        const QString line = QString::fromUtf8(c.line);
        EXPECT_EQ(FFmpegFailure::namesWriteFailure(line), c.writeFailure);
        EXPECT_EQ(FFmpegFailure::saysDiskFull(line), c.diskFull);
    }
}
