#pragma once

#include "core/transcript_segment.h"
#include "transcription/word_timing_helpers.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace vantorel::analysis {

using SentenceSpan = transcription::SentenceSpan;
using SpanGroup = std::vector<SentenceSpan>;

// The pauses between the sentences of one segment.
struct PauseProfile {
    double maxPause = 0.0;
    double avgPause = 0.0;
    bool endsWithPause = false;
    bool operator==(const PauseProfile&) const = default;
};

// The user's choices that shape the segments, as the settings hold them (0
// where unset, then the built-in value applies). A run hands in the choices
// it was made with; the functions below read no settings themselves.
struct SegmentationChoices {
    int speechRichnessWordThreshold = 0;  // "speechRichnessWordThreshold"
    double cohesionThreshold = 0.0;       // "semanticCohesionThreshold"
    int maximumDuration = 0;              // "semanticMaxDuration"
    int minimumDuration = 0;              // "semanticMinDuration"

    bool operator==(const SegmentationChoices&) const = default;
};

// One candidate segment: consecutive sentences that hold one train of thought.
struct SemanticSegment {
    double startTime = 0.0;
    double endTime = 0.0;
    std::vector<SentenceSpan> sentences;
    QString fullText;
    QStringList themeKeywords;
    double semanticCohesionScore = 0.0;
    PauseProfile pauseProfile;
    bool isLong = false;
    bool isUnusable = false;
};

// A comparison of meaning between two texts: the cosine distance of their
// sentence embeddings. This platform ships no sentence embedding, so the
// segmentation runs without one (pause grouping, neighbour choice by length,
// cohesion 0.7); tests and a later engine can hand one in.
class SentenceEmbedding {
public:
    virtual ~SentenceEmbedding() = default;
    virtual std::optional<double> distance(const QString& a, const QString& b) const = 0;
};

// Cuts a transcript into sentence-based candidate segments. Pure functions
// (the user's choices come in as SegmentationChoices); safe on any thread.
namespace SemanticSegmentation {

// The English sentence embedding of the platform: none here.
const SentenceEmbedding* platformEmbedding();

bool isSpeechRich(const core::TranscriptSegments& segments, const SegmentationChoices& choices);
std::vector<SentenceSpan> makeSentenceSpans(const core::TranscriptSegments& segments);
std::vector<SpanGroup> groupSpansByPause(const std::vector<SentenceSpan>& spans);
std::vector<SpanGroup> groupSpansByCohesion(
    const std::vector<SentenceSpan>& spans, const SegmentationChoices& choices,
    const SentenceEmbedding* embedding = platformEmbedding());
std::vector<SpanGroup> splitSpansByDuration(const SpanGroup& group, double maximumDuration);
std::vector<SpanGroup> packGroupsIntoSegments(
    const std::vector<SpanGroup>& groups, double minimumDuration,
    const SentenceEmbedding* embedding = platformEmbedding());
QStringList extractThemeKeywords(const QString& text);
double cohesionScore(const SpanGroup& group,
                     const SentenceEmbedding* embedding = platformEmbedding());
PauseProfile makePauseProfile(const SpanGroup& group);
SemanticSegment makeSemanticSegment(const SpanGroup& group, double maximumDuration,
                                    double minimumDuration,
                                    const SentenceEmbedding* embedding = platformEmbedding());
SemanticSegment makeSemanticSegmentWithSettings(const SpanGroup& group,
                                                const SegmentationChoices& choices);

// The choices as the functions use them: unset and out-of-range values
// replaced and clamped.
int speechRichnessWordThreshold(const SegmentationChoices& choices);
double cohesionThreshold(const SegmentationChoices& choices);
double settingsMaximumDuration(const SegmentationChoices& choices);
double settingsMinimumDuration(const SegmentationChoices& choices);

double groupDuration(const SpanGroup& group);
QString groupText(const SpanGroup& group);

}  // namespace SemanticSegmentation
}  // namespace vantorel::analysis
