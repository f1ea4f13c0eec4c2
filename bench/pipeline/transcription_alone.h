#pragma once

#include <QDir>
#include <QString>

#include <cstddef>
#include <optional>

namespace vantorel::bench {

// The speech of the video transcribed on its own, the way the run's
// transcription does it (speech detection, windows on one thread per core),
// with nothing beside it and no stored transcript to reuse.
struct TranscriptionAlone {
    double masterSeconds = 0.0;  // the audio master it starts from
    double wall = 0.0;
    double cpu = 0.0;
    size_t segments = 0;
};

// Nothing when it failed (said on stdout).
std::optional<TranscriptionAlone> transcribeAlone(const QString& video, double duration,
                                                  const QDir& work);

}  // namespace vantorel::bench
