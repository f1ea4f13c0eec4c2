#pragma once

#include "analysis/asmr_audio_analyzer.h"
#include "core/scored_moment.h"
#include "core/transcript_segment.h"

#include <QString>

#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace vantorel::analysis {

// Weighs a moment's signals into a virality score with reason texts.
// Stateless and thread-safe.
class MomentScoringEngine {
public:
    // Visual saliency, audio, motion, transformation, completeness, prompt match.
    struct SignalWeights {
        double visualSaliency = 0.0;
        double audio = 0.0;
        double motion = 0.0;
        double transformation = 0.0;
        double completeness = 0.0;
        double promptMatch = 0.0;
        double sum() const {
            return visualSaliency + audio + motion + transformation + completeness + promptMatch;
        }
        bool operator==(const SignalWeights&) const = default;
    };

    using Preferences = std::map<QString, double>;

    // What the run shares across all segments.
    struct Context {
        std::optional<ASMRAudioAnalyzer::AudioFeatures> audioFeatures;
        std::vector<core::ScoredTimeRange> heuristicWindows;
        std::optional<QString> focusPrompt;
        Preferences learnedPreferences;
        double targetClipDuration = 30.0;
        // The transcript on the source timeline. With no image classifier a
        // segment carries no activity label, so the focus prompt is matched
        // against the words spoken inside the segment instead.
        core::TranscriptSegments transcript;
    };

    static MomentScoringEngine& shared();

    // Every segment scored, highest virality first (stable).
    static std::vector<core::ScoredMoment> scoreMoments(
        const std::vector<core::ActivitySegment>& segments, const Context& context);

    // One segment. `spokenWords` is the segment's transcript text (used only
    // when the segment has no activity label).
    static core::ScoredMoment scoreMoment(
        const core::ActivitySegment& segment,
        const std::optional<ASMRAudioAnalyzer::AudioFeatures>& audioFeatures,
        const std::vector<core::ScoredTimeRange>& heuristicWindows,
        const std::optional<QString>& focusPrompt, bool isLikelyASMR, bool hasPrompt,
        const Preferences& learnedPreferences, double targetClipDuration,
        const std::optional<QString>& spokenWords = std::nullopt);

    static SignalWeights adjustedWeights(const SignalWeights& base, const Preferences& preferences);

    // (reason, score). No word embedding is available on this platform, so
    // this is the keyword match.
    static std::pair<QString, double> matchPrompt(const QString& label, const QString& prompt);
    static std::pair<QString, double> matchKeywords(const QString& label, const QString& prompt);
    // Share of the prompt's words of more than 2 characters that are spoken
    // in the segment (case-insensitive, whole words).
    static std::pair<QString, double> matchSpokenWords(const QString& spokenText,
                                                       const QString& prompt);

    // Completeness of a length ratio (duration ÷ target).
    static double completeness(double ratio);

    // Text of the transcript words whose middle lies in [start, end).
    static QString spokenTextIn(const core::TranscriptSegments& transcript, double start,
                                double end);
};

}  // namespace vantorel::analysis
