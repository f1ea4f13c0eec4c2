#pragma once

#include "core/scoring_types.h"
#include "language/llm_schemas.h"

#include <QStringList>

// Turns the model's score sheet into the application's ClipResult.
namespace vantorel::language {

struct ClipScoreBreakdown {
    qint64 score = 0;  // 0…100
    double thoughtCompleteness = 0.0;
    double profundity = 0.0;
    double quotability = 0.0;
    double hookStrength = 0.0;
    double emotionalResonance = 0.0;
    double topicRelevance = 0.0;
    double standaloneClarity = 0.0;
    double narrativeArc = 0.0;
    double informationDensity = 0.0;
    bool operator==(const ClipScoreBreakdown&) const = default;
};

ClipScoreBreakdown makeScoreBreakdown(const ClipResultOutput& answer);
// Cleaned, de-duplicated titles (one or two); logs collapsed duplicates.
QStringList deduplicateTitles(const ClipResultOutput& answer);
core::ClipResult makeClipResult(const ClipResultOutput& answer, const QString& chunkText,
                                double windowStart, double windowEnd);
core::ClipResult makeSemanticClipResult(const ClipResultOutput& answer, const QString& text,
                                        double startTime, double endTime);

// The result a chunk or segment gets when the model could not score it.
core::ClipResult offlineFallbackResult(const QString& text, double start, double end,
                                       const QString& signalDescription);

}  // namespace vantorel::language
