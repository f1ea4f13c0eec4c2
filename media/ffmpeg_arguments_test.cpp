#include "media/ffmpeg_arguments.h"

#include <gtest/gtest.h>

#include <utility>

using namespace vantorel::media;

TEST(FFmpegArguments, TimestampsNeverShowSixtySeconds) {
    const std::pair<double, const char*> cases[] = {
        {0, "00:00:00.000"},         {3725.5, "01:02:05.500"}, {59.9, "00:00:59.900"},
        {3600, "01:00:00.000"},      {61.25, "00:01:01.250"},  {59.9996, "00:01:00.000"},
        {3599.9999, "01:00:00.000"}, {-3, "00:00:00.000"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(formatFFmpegTimestamp(seconds), text) << seconds;
}

TEST(FFmpegArguments, QuotesFilterPaths) {
    EXPECT_EQ(quoteFilterPath("/tmp/a b/c:d.ass"), "'/tmp/a\\ b/c\\:d.ass'");
    EXPECT_EQ(quoteFilterPath("C\\x"), "'C\\\\x'");
}

TEST(FFmpegArguments, VoiceOverAndVolumeArguments) {
    EXPECT_EQ(volumeFilterArguments("in.mp4", "out.mp4", 1.001),
              (QStringList{"-i", "in.mp4", "-filter:a", "volume=1.0010", "-c:v", "copy", "-c:a",
                           "aac", "-b:a", "192k", "-y", "out.mp4"}));
    const QStringList silent = voiceOverMixArguments("c.mp4", "v.m4a", "o.mp4", 0, 12.5, 0, 0.8);
    EXPECT_TRUE(silent.contains("[1:a]volume=0.8000[aout]"));
    EXPECT_TRUE(silent.contains("-shortest"));
    EXPECT_EQ(silent.mid(0, 6), (QStringList{"-i", "c.mp4", "-t", "12.500", "-i", "v.m4a"}));
    const QStringList mixed = voiceOverMixArguments("c.mp4", "v.m4a", "o.mp4", 1.5, 0, 0.5, 1);
    EXPECT_TRUE(
        mixed.contains("[0:a]volume=0.5000[a0];[1:a]volume=1.0000[a1];[a0][a1]amix=inputs=2:"
                       "duration=first:dropout_transition=0:normalize=0[aout]"));
    EXPECT_FALSE(mixed.contains("-shortest"));
}
