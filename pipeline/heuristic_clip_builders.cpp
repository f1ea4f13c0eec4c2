#include "pipeline/clip_generation_service.h"

#include "core/transcript_checks.h"
#include "core/transcript_quality_filter.h"
#include "language/clip_metadata_generator.h"

#include <algorithm>
#include <cmath>

namespace vantorel::pipeline {

namespace {

QString firstCandidateSentence(const QString& text) {
    const QStringList sentences = language::ClipMetadataGenerator::candidateSentences(text, 3);
    return sentences.isEmpty() ? QString() : sentences.first();
}

QString capitaliseWords(const QString& text) {
    QStringList words = text.split(QLatin1Char(' '));
    for (QString& word : words)
        if (!word.isEmpty()) word = word.left(1).toUpper() + word.mid(1).toLower();
    return words.join(QLatin1Char(' '));
}

core::ClipRationale::Signal speechContentSignal() {
    return {QStringLiteral("Speech Content"), 0.8,
            QStringLiteral("Contains captionable spoken content"), QString::fromUcs4(U"\U0001F4AC"),
            0.1};
}

}  // namespace

QString ClipGenerationService::transcriptText(const core::TranscriptSegments& transcript,
                                              double start, double end) {
    const QString text = core::TranscriptChecks::rangeText(transcript, start, end);
    if (core::TranscriptQualityFilter::isNoiseText(text) ||
        core::TranscriptQualityFilter::isGibberishText(text) ||
        core::TranscriptQualityFilter::isHallucinationPhrase(text))
        return {};
    return text;
}

QString ClipGenerationService::describeHeuristicMoment(bool hasSpeech, double visual,
                                                       double audio) {
    QStringList phrases;
    if (visual > 0.7)
        phrases << QStringLiteral("High visual engagement");
    else if (visual > 0.4)
        phrases << QStringLiteral("Moderate visual activity");
    if (audio > 0.7)
        phrases << QStringLiteral("strong audio energy spike");
    else if (audio > 0.4)
        phrases << QStringLiteral("notable audio moment");
    phrases << (hasSpeech ? QStringLiteral("dense spoken content")
                          : QStringLiteral("visual-only moment (faceless-friendly)"));
    return capitaliseWords(phrases.join(QStringLiteral(", "))) +
           QStringLiteral(
               ". Virality score based on OpenCV visual saliency + audio energy analysis.");
}

ClipResult ClipGenerationService::makeWindowClip(const core::ScoredTimeRange& window,
                                                 const QString& text, int index) {
    const double length = std::max(window.endTime - window.startTime, 1.0);
    const double density = std::min(1.0, double(text.size()) / length / 5.0);
    double raw = (window.visualScore * 0.8 + window.audioScore * 0.2) * 0.7 + density * 0.3;
    if (text.isEmpty() || core::TranscriptQualityFilter::isNoiseText(text)) raw *= 0.2;
    ClipResult r;
    r.startTime = window.startTime;
    r.endTime = window.endTime;
    r.score = std::max<qint64>(1, qint64(std::trunc(raw * 100.0)));
    r.hookText = firstCandidateSentence(text);
    r.title = QStringLiteral("Clip %1").arg(index + 1);
    r.reason = describeHeuristicMoment(!text.isEmpty(), window.visualScore, window.audioScore);
    r.category = classifyCategory(text);
    r.suggestedHashtags = suggestHashtags(r.category, text);
    r.transcriptText = text;
    r.salientX = window.salientX;
    r.salientY = window.salientY;
    r.hookEnergy = 0.0;
    r.coherencePenalty = 1.0;
    return r;
}

std::vector<ClipResult> ClipGenerationService::makeWindowClips(
    const std::vector<core::ScoredTimeRange>& windows, const core::TranscriptSegments& transcript,
    const core::ProgressCallback& progress) {
    std::vector<ClipResult> out;
    const int n = int(windows.size());
    for (int i = 0; i < n; ++i) {
        core::reportFraction(progress, 0.3 + 0.7 * double(i) / double(std::max(n, 1)));
        const auto& w = windows[size_t(i)];
        out.push_back(makeWindowClip(w, transcriptText(transcript, w.startTime, w.endTime), i));
    }
    return out;
}

ClipResult ClipGenerationService::makeMomentClip(const core::ScoredMoment& moment,
                                                 const core::TranscriptSegments& transcript) {
    const auto& seg = moment.segment;
    const QString text = transcriptText(transcript, seg.startTime, seg.endTime);
    ClipResult r;
    r.startTime = seg.startTime;
    r.endTime = seg.endTime;
    r.score = std::clamp<qint64>(qint64(std::trunc(moment.viralityScore * 100.0)), 1, 100);
    core::ClipRationale rationale = moment.rationale;
    if (!text.isEmpty()) {
        const bool has = std::any_of(rationale.signalList.begin(), rationale.signalList.end(),
                                     [](const auto& s) { return s.name == "Speech Content"; });
        if (!has) rationale.signalList.push_back(speechContentSignal());
    }
    r.rationaleJSON = rationale.toJsonText();
    r.hookText = firstCandidateSentence(text);
    r.title = (seg.activityLabel && text.isEmpty()) ? *seg.activityLabel : QStringLiteral("Clip 0");
    const QString phrases = rationale.highlightPhrases();
    if (!phrases.isEmpty()) {
        r.reason = phrases;
    } else {
        double visual = 0.5;
        double audio = 0.5;
        for (const auto& s : rationale.signalList)
            if (s.name == QLatin1String("Visual Saliency")) {
                visual = s.score;
                break;
            }
        for (const auto& s : rationale.signalList)
            if (s.name.contains(QLatin1String("Audio"))) {
                audio = s.score;
                break;
            }
        r.reason = describeHeuristicMoment(!text.isEmpty(), visual, audio);
    }
    r.category = classifyCategory(text, rationale.contentType);
    r.suggestedHashtags = suggestHashtags(r.category, text, seg.activityLabel);
    r.transcriptText = text;
    r.hookEnergy = 0.0;
    r.coherencePenalty = 1.0;
    return r;
}

std::vector<ClipResult> ClipGenerationService::makeMomentClips(
    const std::vector<core::ScoredMoment>& moments, const core::TranscriptSegments& transcript) {
    std::vector<ClipResult> out;
    for (const auto& m : moments) out.push_back(makeMomentClip(m, transcript));
    return out;
}

std::vector<ClipResult> ClipGenerationService::openingSegmentFallback(
    double duration, const core::TranscriptSegments& transcript) {
    QStringList parts;
    for (const auto& s : transcript) parts << s.text;
    const QString full = parts.join(QLatin1Char(' '));
    ClipResult r;
    r.startTime = 0.0;
    r.endTime = std::min(duration, 45.0);
    r.score = 50;
    r.hookText = firstCandidateSentence(full);
    r.title = QStringLiteral("Clip 1");
    r.reason = QStringLiteral("No strong moments detected. Showing opening segment.");
    r.category = core::ClipCategory::insight;
    r.transcriptText = full;
    r.hookEnergy = 0.0;
    r.coherencePenalty = 1.0;
    return {r};
}

void ClipGenerationService::sortByScore(std::vector<ClipResult>& clips) {
    std::stable_sort(clips.begin(), clips.end(),
                     [](const ClipResult& a, const ClipResult& b) { return a.score > b.score; });
}

}  // namespace vantorel::pipeline
