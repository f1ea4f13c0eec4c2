/*
 * Turns video segments into moments with a score from 0 to 1 and the reasons for it, best first.
 * scoreMoments settles what holds for the whole run, collects the spoken words where a prompt has
 * no label to match, and hands each segment to scoreMoment. That method gathers the signals, picks
 * one of four weight sets, shifts it by the learned preferences and adds up the weighted signals.
 * The reasons use the same signal values but weights of their own, so changing one set of weights
 * leaves the other untouched.
 */
#include "analysis/moment_scoring_engine.h"

#include "analysis/signal_texts.h"
#include "platform/text_tokenizer.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace vantorel::analysis {

namespace {

using Weights = MomentScoringEngine::SignalWeights;

// The values follow the field order of SignalWeights, and each set sums to 1, which keeps the
// score within 0 to 1 for signals in that range. Without a prompt match the last share is simply
// lost: unadjusted, the prompt set then reaches 0.5 at most and the speech set 0.9.
constexpr Weights kPromptWeights{0.1, 0.1, 0.1, 0.1, 0.1, 0.5};
constexpr Weights kQuietWeights{0.25, 0.3, 0.1, 0.2, 0.1, 0.05};
constexpr Weights kActionWeights{0.2, 0.15, 0.35, 0.15, 0.1, 0.05};
constexpr Weights kSpeechWeights{0.2, 0.25, 0.1, 0.15, 0.2, 0.1};

// Only the space character separates, so punctuation stays on its word and "pasta," does not equal
// "pasta". Dropping empty parts stops double spaces from adding an empty word that two texts could
// share.
QStringList splitAtSpaces(const QString& text) {
    return text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// An unknown name counts as 0, which leaves its weight as it was. Names must match the stored keys
// exactly, including case.
double preference(const MomentScoringEngine::Preferences& preferences, const char* name) {
    const auto it = preferences.find(QString::fromLatin1(name));
    return it == preferences.end() ? 0.0 : it->second;
}

}  // namespace

MomentScoringEngine& MomentScoringEngine::shared() {
    static MomentScoringEngine instance;
    return instance;
}

// Peaks at 1.0 for a ratio of 0.65 and falls by 0.8 per unit on both sides, to 0.72 at 0.3 and at
// 1.0. Longer segments stay at 0.72, and below 0.3 the value runs from 0.7 down to 0, so a ratio
// of 0.15 gives 0.35.
double MomentScoringEngine::completeness(double ratio) {
    if (ratio >= 1.0) return 0.72;
    if (ratio >= 0.3) return 1.0 - 0.8 * std::abs(ratio - 0.65);
    // Below a tenth of the target the same line runs on down to 0.
    return std::max(0.0, ratio / 0.3 * 0.7);
}

// Adds the preferences to three of the weights, then rescales all six so the sum stays that of the
// base. With the speech set and +0.25 for visual saliency, the weights total 1.25 and are
// multiplied by 0.8: saliency goes from 0.2 to 0.36, audio from 0.25 to 0.2. A negative preference
// can push a weight down to 0 but not below.
MomentScoringEngine::SignalWeights MomentScoringEngine::adjustedWeights(
    const SignalWeights& base, const Preferences& preferences) {
    if (preferences.empty()) return base;
    SignalWeights adjusted = base;
    adjusted.visualSaliency =
        std::max(0.0, base.visualSaliency + preference(preferences, "Visual Saliency"));
    adjusted.audio = std::max(0.0, base.audio + preference(preferences, "Audio Texture") +
                                       preference(preferences, "Speech Content"));
    adjusted.motion = std::max(0.0, base.motion + preference(preferences, "Motion Intensity"));
    const double total = adjusted.sum();
    // Guards the division below; written this way round it also catches a total that is not a
    // number.
    if (!(total > 0.0)) return base;
    const double factor = base.sum() / total;
    adjusted.visualSaliency *= factor;
    adjusted.audio *= factor;
    adjusted.motion *= factor;
    adjusted.transformation *= factor;
    adjusted.completeness *= factor;
    adjusted.promptMatch *= factor;
    return adjusted;
}

// Divides the words in both texts by the distinct words of either: "cooking pasta" against "pasta"
// gives 1 of 2, or 0.5. Case matters here, so matchPrompt lowers both texts first. At 0.3 or less
// the reason says there is no match, but the score is still returned and counted.
std::pair<QString, double> MomentScoringEngine::matchKeywords(const QString& label,
                                                              const QString& prompt) {
    const auto labelWords = splitAtSpaces(label);
    const auto promptWords = splitAtSpaces(prompt);
    const QSet<QString> a(labelWords.begin(), labelWords.end());
    const QSet<QString> b(promptWords.begin(), promptWords.end());
    const QSet<QString> shared = QSet<QString>(a).intersect(b);
    const QSet<QString> all = QSet<QString>(a).unite(b);
    const double score = all.isEmpty() ? 0.0 : double(shared.size()) / double(all.size());
    if (score > 0.3)
        return {QStringLiteral("Keyword match for '") + prompt + QStringLiteral("'"), score};
    return {QStringLiteral("No direct keyword match"), score};
}

std::pair<QString, double> MomentScoringEngine::matchPrompt(const QString& label,
                                                            const QString& prompt) {
    // No English word embedding on this platform: the keyword match is the
    // whole comparison.
    return matchKeywords(label.toLower(), prompt.toLower());
}

// Divides by the prompt's words alone, so a long segment is not marked down for all else that is
// said. For "how to cook pasta" the word "to" is too short, and speech with "cook" and "pasta"
// scores 2 of 3. Repeated prompt words count once.
std::pair<QString, double> MomentScoringEngine::matchSpokenWords(const QString& spokenText,
                                                                 const QString& prompt) {
    const QString lowered = prompt.toLower();
    QStringList keywords;
    for (const QString& word : platform::TextTokenizer::wordTexts(lowered)) {
        if (word.size() > 2 && !keywords.contains(word)) keywords << word;
    }
    const QStringList spokenList = platform::TextTokenizer::wordTexts(spokenText.toLower());
    const QSet<QString> spoken(spokenList.begin(), spokenList.end());
    if (keywords.isEmpty() || spoken.isEmpty())
        return {QStringLiteral("No direct keyword match"), 0.0};
    int found = 0;
    for (const QString& keyword : keywords) {
        if (spoken.contains(keyword)) ++found;
    }
    const double score = double(found) / double(keywords.size());
    if (score > 0.3)
        return {QStringLiteral("Keyword match for '") + lowered + QStringLiteral("'"), score};
    return {QStringLiteral("No direct keyword match"), score};
}

QString MomentScoringEngine::spokenTextIn(const core::TranscriptSegments& transcript, double start,
                                          double end) {
    QStringList words;
    for (const auto& segment : transcript) {
        if (segment.endTime <= start || segment.startTime >= end) continue;
        if (segment.wordTimings.empty()) {
            const double middle = (segment.startTime + segment.endTime) / 2.0;
            if (middle >= start && middle < end) words << segment.text.trimmed();
            continue;
        }
        for (const auto& word : segment.wordTimings) {
            // Judging by the middle with an open end gives a word to just one of two adjoining
            // segments: one spoken from 9.8 to 10.4 has its middle at 10.1 and goes to the segment
            // that starts at 10. Segments without word timings are taken or left whole by the same
            // test.
            const double middle = (word.start + word.end) / 2.0;
            if (middle >= start && middle < end) words << word.word.trimmed();
        }
    }
    return words.join(QLatin1Char(' '));
}

core::ScoredMoment MomentScoringEngine::scoreMoment(
    const core::ActivitySegment& segment,
    const std::optional<ASMRAudioAnalyzer::AudioFeatures>& audioFeatures,
    const std::vector<core::ScoredTimeRange>& heuristicWindows,
    const std::optional<QString>& focusPrompt, bool isLikelyASMR, bool hasPrompt,
    const Preferences& learnedPreferences, double targetClipDuration,
    const std::optional<QString>& spokenWords) {
    // 1. The first overlapping highlight window.
    double visual = 0.5;
    // Both values stay at a neutral 0.5 when no window overlaps. The first overlap in list order
    // wins, even if a later window scores higher, and windows that merely touch the segment do not
    // count.
    double audio = 0.5;
    for (const auto& window : heuristicWindows) {
        if (window.startTime < segment.endTime && segment.startTime < window.endTime) {
            visual = window.visualScore;
            audio = window.audioScore;
            break;
        }
    }

    // 2. Texture over the segment's whole seconds.
    std::optional<double> texture;
    if (audioFeatures && !audioFeatures->combinedScore.empty()) {
        const auto& series = audioFeatures->combinedScore;
        const long long lo = std::max(0LL, (long long)std::floor(segment.startTime));
        const long long hi =
            std::min((long long)series.size() - 1, (long long)std::floor(segment.endTime));
        // A segment that starts beyond the end of the series has no seconds to average, so the
        // texture stays unset and the division by zero is avoided.
        if (hi >= lo) {
            double sum = 0.0;
            for (long long i = lo; i <= hi; ++i) sum += series[std::size_t(i)];
            texture = sum / double(hi - lo + 1);
        }
    }

    // 3. Length fit.
    const double duration = segment.endTime - segment.startTime;
    // A target under 1 s is not divided by, which also covers 0; the length in seconds then serves
    // as the ratio. For a target of 30 s, 19.5 s is the ideal length.
    const double ratio = targetClipDuration >= 1.0 ? duration / targetClipDuration : duration;
    const double complete = completeness(ratio);

    // 4. Mode.
    SignalWeights base;
    core::ClipRationale::ContentType contentType;
    // The order decides: a prompt outranks the quiet mode, and that outranks strong motion.
    if (hasPrompt) {
        base = kPromptWeights;
        contentType = isLikelyASMR ? core::ClipRationale::ContentType::asmr
                                   : core::ClipRationale::ContentType::mixed;
    } else if (isLikelyASMR) {
        base = kQuietWeights;
        contentType = core::ClipRationale::ContentType::asmr;
    } else if (segment.motionScore > 0.6) {
        base = kActionWeights;
        contentType = core::ClipRationale::ContentType::action;
    } else {
        base = kSpeechWeights;
        contentType = core::ClipRationale::ContentType::speech;
    }

    // 5. Prompt match: on the label, or on the spoken words without one.
    std::optional<std::pair<QString, double>> match;
    // Stays unset when there is neither a label nor any spoken text. The score then counts 0 for
    // the prompt and no prompt signal is listed, unlike a failed match, which is listed with its
    // low score.
    if (hasPrompt && focusPrompt) {
        if (segment.activityLabel) {
            match = matchPrompt(*segment.activityLabel, *focusPrompt);
        } else if (spokenWords && !spokenWords->trimmed().isEmpty()) {
            match = matchSpokenWords(*spokenWords, *focusPrompt);
        }
    }

    // 6-7. Score.
    const SignalWeights w = adjustedWeights(base, learnedPreferences);
    const double promptScore = match ? match->second : 0.0;
    // The audio term comes from the highlight window; the texture computed above affects only the
    // reasons. In speech mode with no window, motion 0.2, no transformation and an ideal length,
    // the sum is 0.1 + 0.125 + 0.02 + 0.2 = 0.445. The clamp catches signals outside their range.
    const double virality =
        std::clamp(visual * w.visualSaliency + audio * w.audio + segment.motionScore * w.motion +
                       segment.transformationScore * w.transformation + complete * w.completeness +
                       promptScore * w.promptMatch,
                   0.0, 1.0);

    // 8. Signals.
    using namespace SignalTexts;
    std::vector<core::ClipRationale::Signal> signalList;
    signalList.push_back(core::ClipRationale::Signal{QStringLiteral("Visual Saliency"), visual,
                                                     visualSaliency(visual), eyeEmoji(), 0.25});
    const bool showTexture = isLikelyASMR && texture.has_value();
    if (showTexture) {
        signalList.push_back(core::ClipRationale::Signal{QStringLiteral("Audio Texture"), *texture,
                                                         audioTexture(*texture), headphoneEmoji(),
                                                         0.2});
    } else {
        signalList.push_back(core::ClipRationale::Signal{QStringLiteral("Audio Energy"), audio,
                                                         audioEnergy(audio), speakerEmoji(), 0.2});
    }
    if (segment.motionScore > 0.0) {
        signalList.push_back(core::ClipRationale::Signal{
            QStringLiteral("Motion Intensity"), segment.motionScore,
            motionIntensity(segment.motionScore), highVoltageEmoji(), 0.15});
    }
    if (segment.transformationScore > 0.0) {
        signalList.push_back(core::ClipRationale::Signal{
            QStringLiteral("Transformation"), segment.transformationScore,
            transformation(segment.transformationScore), sparklesEmoji(), 0.2});
    }
    // The text function needs its namespace here, because the plain name would find the class's
    // own completeness, which returns a number.
    signalList.push_back(core::ClipRationale::Signal{QStringLiteral("Completeness"), complete,
                                                     SignalTexts::completeness(complete),
                                                     checkMarkEmoji(), 0.1});
    if (match) {
        signalList.push_back(core::ClipRationale::Signal{
            QStringLiteral("Prompt Match"), match->second, match->first, directHitEmoji(), 0.25});
    }
    // Strongest contribution first, by score times listed weight: a saliency of 0.5 at 0.25 comes
    // before a completeness of 1.0 at 0.1. Ties keep the order in which they were added.
    std::stable_sort(signalList.begin(), signalList.end(), [](const auto& a, const auto& b) {
        return a.score * a.weight > b.score * b.weight;
    });

    // 9. Rationale.
    core::ClipRationale rationale;
    rationale.signalList = std::move(signalList);
    rationale.activityLabel = segment.activityLabel;
    if (match) {
        rationale.promptMatchScore = match->second;
        rationale.promptMatchReason = match->first;
    }
    if (segment.transformationScore > 0.0)
        rationale.transformationScore = segment.transformationScore;
    if (segment.motionScore > 0.0) rationale.motionScore = segment.motionScore;
    if (showTexture) rationale.audioTextureScore = texture;
    rationale.completenessScore = complete;
    rationale.contentType = contentType;
    if (segment.internalShotCount >= 1) rationale.internalShotCount = segment.internalShotCount;

    core::ScoredMoment moment;
    moment.segment = segment;
    moment.viralityScore = virality;
    moment.rationale = std::move(rationale);
    return moment;
}

std::vector<core::ScoredMoment> MomentScoringEngine::scoreMoments(
    const std::vector<core::ActivitySegment>& segments, const Context& context) {
    const bool likelyASMR = context.audioFeatures && context.audioFeatures->isLikelyASMR;
    const bool hasPrompt = context.focusPrompt && !context.focusPrompt->isEmpty();
    std::vector<core::ScoredMoment> moments;
    moments.reserve(segments.size());
    for (const auto& segment : segments) {
        std::optional<QString> spoken;
        // The transcript is searched only when scoreMoment can use the result, that is with a
        // prompt and no label. An empty result is fine, as scoreMoment then makes no match.
        if (hasPrompt && !segment.activityLabel && !context.transcript.empty()) {
            spoken = spokenTextIn(context.transcript, segment.startTime, segment.endTime);
        }
        moments.push_back(scoreMoment(
            segment, context.audioFeatures, context.heuristicWindows, context.focusPrompt,
            likelyASMR, hasPrompt, context.learnedPreferences, context.targetClipDuration, spoken));
    }
    std::stable_sort(moments.begin(), moments.end(), [](const auto& a, const auto& b) {
        return a.viralityScore > b.viralityScore;
    });
    return moments;
}

}  // namespace vantorel::analysis
