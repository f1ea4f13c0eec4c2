#pragma once

// One ffmpeg run of a benchmark, reported on standard error.
#include "core/scored_moment.h"
#include "media/ffmpeg_runner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

#include <cstdio>
#include <exception>
#include <vector>

namespace vantorel::bench {

// Runs ffmpeg with exactly `arguments` through the one process runner; false,
// with the reason on standard error, when it failed.
inline bool runFFmpeg(const QStringList& arguments) {
    media::ToolRun run;
    run.purpose = {QStringLiteral("Running the benchmark"), {}};
    run.arguments = arguments;
    try {
        const auto result = media::runTool(media::MediaTool::ffmpeg, run);
        if (!result.succeeded())
            std::fprintf(stderr, "ffmpeg failed: %s\n",
                         result.standardError.right(2000).constData());
        return result.succeeded();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "ffmpeg failed: %s\n", error.what());
        return false;
    }
}

// A talk of `minutes` minutes at 1920x1080 and 30 fps with a beeping tone,
// made once into the cache folder.
inline QString cachedTalk(int minutes) {
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + "/vantorel-bench";
    const QString path = folder + QStringLiteral("/talk-%1min-1080p.mp4").arg(minutes);
    if (QFileInfo::exists(path)) return path;
    QDir().mkpath(folder);
    const QString partial = folder + QStringLiteral("/talk-%1min-1080p.partial.mp4").arg(minutes);
    std::printf("making the %d-minute 1080p talk in %s (once)...\n", minutes, qPrintable(folder));
    std::fflush(stdout);
    const QString seconds = QString::number(minutes * 60);
    if (!runFFmpeg({"-y",
                    "-f",
                    "lavfi",
                    "-i",
                    "testsrc2=size=1920x1080:rate=30:duration=" + seconds,
                    "-f",
                    "lavfi",
                    "-i",
                    "sine=frequency=220:beep_factor=4:duration=" + seconds,
                    "-c:v",
                    "libx264",
                    "-preset",
                    "superfast",
                    "-crf",
                    "23",
                    "-g",
                    "300",
                    "-pix_fmt",
                    "yuv420p",
                    "-c:a",
                    "aac",
                    "-b:a",
                    "128k",
                    "-shortest",
                    partial}) ||
        !QFile::rename(partial, path))
        return {};
    return path;
}

// Scored moments of 12 s every 15 s, scored as an analysis might: the best
// near the end, the next best near the start, the rest between.
inline std::vector<core::ScoredMoment> talkMoments(double duration) {
    std::vector<core::ScoredMoment> moments;
    const int count = int((duration - 12.0) / 15.0);
    for (int i = 0; i < count; ++i) {
        core::ScoredMoment m;
        m.segment.startTime = 3.0 + i * 15.0;
        m.segment.endTime = m.segment.startTime + 12.0;
        m.viralityScore = 0.40 + 0.30 * double((i * 7) % 11) / 10.0;
        moments.push_back(m);
    }
    if (count >= 3) {
        moments[size_t(count - 3)].viralityScore = 0.95;
        moments[1].viralityScore = 0.85;
    }
    return moments;
}

}  // namespace vantorel::bench
