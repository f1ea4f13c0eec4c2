#pragma once

// What the render and export benchmarks share: one ffmpeg run reported on
// stderr, and a minute of four-word caption lines.
#include "captions/caption_line.h"
#include "media/ffmpeg_runner.h"

#include <QStringList>

#include <cstdio>

namespace vantorel::bench {

inline bool runFFmpeg(const QStringList& arguments) {
    media::ToolRun tool;
    tool.purpose = {QStringLiteral("Running the benchmark"), {}};
    tool.arguments = arguments;
    try {
        const auto result = media::runTool(media::MediaTool::ffmpeg, tool);
        if (!result.succeeded()) {
            std::fprintf(stderr, "ffmpeg failed: %s\n",
                         result.standardError.right(2000).constData());
        }
        return result.succeeded();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "ffmpeg failed: %s\n", error.what());
        return false;
    }
}

inline captions::CaptionLines minuteOfCaptionLines() {
    static const char* words[] = {"Here", "is",    "what",  "nobody", "tells",
                                  "you",  "about", "short", "clips"};
    captions::CaptionLines lines;
    for (int i = 0; i < 20; ++i) {
        const double start = i * 3.0;
        std::vector<core::WordTiming> timings;
        QStringList text;
        for (int w = 0; w < 4; ++w) {
            core::WordTiming word;
            word.word = words[(i + w) % 9];
            word.start = start + w * 0.7;
            word.end = word.start + 0.6;
            timings.push_back(word);
            text << word.word;
        }
        lines.push_back(captions::CaptionLine::make(text.join(' '), start, start + 2.9, timings));
    }
    return lines;
}

}  // namespace vantorel::bench
