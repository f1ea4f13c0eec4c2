/*
 * Checks the choice between reading a source's sound and making silence, then the filter text each
 * choice turns into. The first test varies one 12-second source and compares the plans field by
 * field; the second hands plans straight to the text builder, so neither needs a media file.
 */
#include "media/sound_read.h"

#include <gtest/gtest.h>

using namespace vantorel::media;

namespace {

// A 12-s picture whose sound (48 kHz stereo) stops at 6 s.
MediaInfo soundStopsHalfWay() {
    MediaInfo info;
    info.hasVideo = true;
    info.hasAudio = true;
    info.duration = 12.023;
    info.videoDuration = 12.023;
    info.audioDuration = 6.0;
    info.audioSampleRate = 48000;
    info.audioChannels = 2;
    return info;
}

}  // namespace

// A read is silence only where the source's sound has ended before it starts,
// as long as the source lasts past its start.
TEST(SoundRead, SilenceOnlyWhereTheSoundHasEndedBeforeTheRead) {
    MediaInfo mono = soundStopsHalfWay();
    mono.audioChannels = 1;
    mono.audioSampleRate = 44100;
    MediaInfo silent = soundStopsHalfWay();
    silent.hasAudio = false;
    // A sound length of 0 counts as unknown, not as sound that has already ended, so the plan
    // stays the default one and reads the track.
    MediaInfo unstated = soundStopsHalfWay();
    unstated.audioDuration = 0.0;
    // The sound ends at 6.0 s and the sliver is 0.05 s: a start of 5.96 reaches 6.01 and gives
    // silence, while 5.9 reaches only 5.95 and reads the track. A start of 20 leaves less than
    // nothing of the source, so the length is raised to 0.001.
    const struct {
        const char* name;
        MediaInfo info;
        double start;
        double seconds;
        SoundRead expected;
    } cases[] = {
        {"wholly past the sound, to the picture's end",
         soundStopsHalfWay(),
         10.0,
         10.0,
         {true, 12.023 - 10.0, 48000, 2}},
        {"past the sound, inside the picture",
         soundStopsHalfWay(),
         7.0,
         3.0,
         {true, 3.0, 48000, 2}},
        {"starting in the sound's last block",
         soundStopsHalfWay(),
         5.96,
         2.0,
         {true, 2.0, 48000, 2}},
        {"starting before the sound ends", soundStopsHalfWay(), 5.9, 2.0, {}},
        {"inside the sound", soundStopsHalfWay(), 1.0, 4.0, {}},
        {"mono at 44.1 kHz", mono, 8.0, 2.0, {true, 2.0, 44100, 1}},
        {"a source without sound", silent, 8.0, 2.0, {}},
        {"a sound whose length the source does not state", unstated, 8.0, 2.0, {}},
        {"wholly past the source's end", soundStopsHalfWay(), 20.0, 5.0, {true, 0.001, 48000, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SoundRead plan = planSoundRead(c.info, c.start, c.seconds);
        EXPECT_EQ(plan.silent, c.expected.silent);
        EXPECT_NEAR(plan.seconds, c.expected.seconds, 1e-9);
        EXPECT_EQ(plan.sampleRate, c.expected.sampleRate);
        EXPECT_EQ(plan.channels, c.expected.channels);
    }
}

TEST(SoundRead, TheChainReadsTheSourceOrMakesSilence) {
    EXPECT_EQ(soundReadFilters({}), "[0:a]atrim=start=0,asetpts=PTS-STARTPTS");
    EXPECT_EQ(soundReadFilters({}, 3), "[3:a]atrim=start=0,asetpts=PTS-STARTPTS");
    // Silence reads no input, so the 3 leaves no trace in the chain.
    EXPECT_EQ(soundReadFilters({true, 2.023, 48000, 2}, 3),
              "anullsrc=r=48000:cl=stereo,atrim=duration=2.023000");
    EXPECT_EQ(soundReadFilters({true, 1.5, 44100, 1}),
              "anullsrc=r=44100:cl=mono,atrim=duration=1.500000");
}
