#pragma once

// What the render and export benchmarks share: one ffmpeg run reported on
// stderr, the generated 1920x1080 source, the bare crop-and-encode they are
// measured against, and a minute of four-word caption lines.
#include "bench/bench_media.h"
#include "captions/caption_line.h"
#include "core/clip_framing.h"
#include "media/encoder_profile.h"
#include "media/ffmpeg_runner.h"
#include "render/filter_graph_builders.h"

#include <QElapsedTimer>
#include <QStringList>

#include <optional>

#include <cstdio>

namespace vantorel::bench {

// A `seconds`-long 1920x1080 30 fps test picture with a tone.
inline bool makeSource(const QString& path, double seconds) {
    std::printf("Making a %.0f s 1920x1080 30 fps source...\n", seconds);
    return runFFmpeg(
        {"-hide_banner", "-v",
         "error",        "-y",
         "-f",           "lavfi",
         "-i",           QString("testsrc2=size=1920x1080:rate=30:duration=%1").arg(seconds),
         "-f",           "lavfi",
         "-i",           QString("sine=frequency=330:sample_rate=48000:duration=%1").arg(seconds),
         "-c:v",         "libx264",
         "-preset",      "veryfast",
         "-pix_fmt",     "yuv420p",
         "-c:a",         "aac",
         "-shortest",    path});
}

// The encoder both runs use (the software encoder: set VANTOREL_DISABLE_HW_ENCODE).
inline media::EncoderProfile encoderProfile() {
    return media::encoderProfile(media::VideoCodec::h264, media::EncodePurpose::high);
}

// The 9:16 crop of the source scaled to 1080x1920 and encoded as the clip
// render encodes, in one plain ffmpeg run; its wall time in seconds.
inline std::optional<double> bareVerticalEncode(const QString& source, const core::CropRect& crop,
                                                const QString& output) {
    const media::EncoderProfile profile = encoderProfile();
    QElapsedTimer timer;
    timer.start();
    QStringList bare{
        "-hide_banner",
        "-v",
        "error",
        "-y",
        "-i",
        source,
        "-vf",
        render::cropFilter(crop, 1920, 1080) + ",scale=1080:1920:flags=lanczos,format=yuv420p"};
    bare << profile.codecArguments << "-threads"
         << "0"
         << "-c:a"
         << "aac"
         << "-b:a"
         << "192k" << output;
    if (!runFFmpeg(bare)) return std::nullopt;
    return timer.elapsed() / 1000.0;
}

// The floor a clip render is measured against: the source encoded as it is,
// with the clip render's encoder settings and no filter at all. Its 1920x1080
// frames have as many pixels as a 1080x1920 clip's. Wall time in seconds.
inline std::optional<double> bareEncode(const QString& source, const QString& output) {
    const media::EncoderProfile profile = encoderProfile();
    QElapsedTimer timer;
    timer.start();
    QStringList bare{"-hide_banner", "-v", "error", "-y", "-i", source};
    bare << profile.codecArguments << "-threads"
         << "0"
         << "-c:a"
         << "aac"
         << "-b:a"
         << "192k" << output;
    if (!runFFmpeg(bare)) return std::nullopt;
    return timer.elapsed() / 1000.0;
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
