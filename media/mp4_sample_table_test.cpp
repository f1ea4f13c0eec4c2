#include "media/mp4_sample_table.h"
#include "media/media_probes.h"
#include "testing/file_bytes.h"
#include "testing/media_fixtures.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace vantorel::media;
namespace fx = vantorel::testing;

namespace {

// Two seconds of H.264 with B-frames (samples out of presentation order) and
// sound, written with the extra arguments.
QString makeFile(const QString& path, int fps, const QStringList& extra) {
    return fx::makeVideo(
        path, {.seconds = 2.0, .fps = fps, .preset = "veryfast", .outputArguments = extra});
}

std::vector<qint64> fromFirst(std::vector<qint64> times) {
    const qint64 first = times.empty() ? 0 : times.front();
    for (qint64& t : times) t -= first;
    return times;
}

}  // namespace

// The index gives the times ffprobe reads from every packet (up to the shift
// of the file's edit list), in MP4 and QuickTime files, with the index before
// or after the media data, on fine and coarse time bases, evenly timed or not.
TEST(MP4SampleTable, GivesThePacketsTimesFromTheIndexAlone) {
    QTemporaryDir dir;
    struct Case {
        const char* name;
        int fps;
        QStringList extra;
    };
    const Case cases[] = {
        {"index_last.mp4", 30, {}},
        {"index_first.mp4", 60, {"-movflags", "+faststart"}},
        {"millisecond_ticks.mp4", 30, {"-video_track_timescale", "1000"}},
        {"uneven.mov", 30, {"-vf", "select='not(eq(mod(n\\,5)\\,2))'", "-fps_mode", "passthrough"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = makeFile(dir.filePath(c.name), c.fps, c.extra);
        const auto fromIndex = readMP4VideoTrackTiming(path);
        const auto fromPackets = probeVideoPacketTimingFromPackets(path);
        ASSERT_TRUE(fromIndex);
        ASSERT_TRUE(fromPackets);
        EXPECT_EQ(fromPackets->timeBaseNumerator, 1);
        EXPECT_EQ(fromIndex->timescale, fromPackets->timeBaseDenominator);
        EXPECT_EQ(fromFirst(fromIndex->presentationTimes),
                  fromFirst(fromPackets->presentationTimes));
        EXPECT_EQ(fromIndex->tracks.video, 1);
        EXPECT_EQ(fromIndex->tracks.sound, 1);
        EXPECT_EQ(fromIndex->tracks.other, 0);
        EXPECT_GT(fromIndex->tracks.samplesInAllTracks,
                  qint64(fromIndex->presentationTimes.size()));  // the sound's samples too
        EXPECT_GT(fromIndex->indexBytes, 0);

        const auto road = probeVideoPacketTiming(path);
        ASSERT_TRUE(road);
        EXPECT_EQ(road->codec, fromPackets->codec);
        EXPECT_EQ(road->pixelFormat, fromPackets->pixelFormat);
        EXPECT_EQ(isEvenlySpaced(*road, c.fps), isEvenlySpaced(*fromPackets, c.fps));
    }
}

// Files whose index does not hold their samples' times, or cannot be
// trusted, give nothing; the packet pass still times the first two.
TEST(MP4SampleTable, RefusesWhatItCannotReadWhole) {
    QTemporaryDir dir;
    const QString matroska = makeFile(dir.filePath("talk.mkv"), 30, {});
    const QString fragmented =
        makeFile(dir.filePath("fragments.mp4"), 30, {"-movflags", "frag_keyframe+empty_moov"});
    for (const QString& path : {matroska, fragmented}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_FALSE(readMP4VideoTrackTiming(path));
        const auto timing = probeVideoPacketTiming(path);
        ASSERT_TRUE(timing);
        EXPECT_TRUE(isEvenlySpaced(*timing, 30));
    }

    const QByteArray whole = fx::fileBytes(makeFile(dir.filePath("whole.mp4"), 30, {}));
    ASSERT_FALSE(whole.isEmpty());
    QByteArray manySamples = whole;  // the first duration entry claims 2^32 - 1 samples
    const qsizetype stts = manySamples.indexOf("stts");
    ASSERT_GT(stts, 0);
    manySamples.replace(stts + 12, 4, QByteArray(4, '\xff'));
    QByteArray oversized = whole;  // the first box runs past the end of the file
    oversized.replace(0, 4, QByteArray("\x7f\xff\xff\xff", 4));
    const std::pair<const char*, QByteArray> damaged[] = {
        {"cut short", whole.left(whole.size() - 200)},
        {"too many samples", manySamples},
        {"box past the end", oversized},
        {"empty", {}},
        {"text", "not a video at all, just some words in a file\n"},
    };
    for (const auto& [name, bytes] : damaged) {
        SCOPED_TRACE(name);
        const QString path = dir.filePath(QStringLiteral("damaged.mp4"));
        fx::writeFileBytes(path, bytes);
        EXPECT_FALSE(readMP4VideoTrackTiming(path));
    }
    EXPECT_FALSE(readMP4VideoTrackTiming(dir.filePath("absent.mp4")));
}
