#pragma once

// One ffmpeg run of a benchmark, reported on standard error.
#include "media/ffmpeg_runner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

#include <cstdio>
#include <exception>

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

}  // namespace vantorel::bench
