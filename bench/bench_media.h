#pragma once

// One ffmpeg run of a benchmark, reported on standard error.
#include "media/ffmpeg_runner.h"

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

}  // namespace vantorel::bench
