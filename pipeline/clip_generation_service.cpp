/*
 * Picks a road from the analysis results to a list of clip candidates and runs it. generateClips
 * sends speech-rich content that is not ASMR to semanticPack, which cuts the transcript into
 * segments, repairs and scores them and ends in the adaptive gate. Other content goes by moments,
 * else highlight windows, else one opening clip, followed by exclusion and the content snap. A
 * language model refines scores where it is available; if it fails, offline scores are used, while
 * a cancel is passed on to the caller. The model pointer is the only state an instance holds.
 */
#include "pipeline/clip_generation_service.h"

#include "core/error.h"
#include "language/llm_service.h"
#include "language/semantic_segment_scoring.h"
#include "media/media_probes.h"
#include "pipeline/pipeline_logging.h"

#include <algorithm>
#include <cmath>

namespace vantorel::pipeline {

namespace Seg = analysis::SemanticSegmentation;
namespace Guard = analysis::ContextCompletenessGuard;

// An integer key avoids looking up a double by exact equality. Starts that round to the same
// hundredth share one entry, and the later write wins.
qint64 completenessKey(double startTime) {
    return qint64(std::llround(startTime * 100.0));
}

// A start without an entry gets the default one, no findings and a score of 1.0, so an unknown
// segment counts as complete.
CompletenessEntry lookupCompleteness(const CompletenessTable& table, double startTime) {
    const auto it = table.find(completenessKey(startTime));
    return it == table.end() ? CompletenessEntry{} : it->second;
}

// The pointer is stored without taking ownership, so a model passed in must outlive the service.
ClipGenerationService::ClipGenerationService(const language::LLMService* llm) : llm_(llm) {}

ClipGenerationService& ClipGenerationService::shared() {
    static ClipGenerationService instance;
    return instance;
}

// Resolved on each call, so the shared model is not touched until a road needs it.
const language::LLMService& ClipGenerationService::llm() const {
    return llm_ ? *llm_ : language::LLMService::shared();
}

// A check that throws counts as "not available". Callers can therefore ask outside their own try
// blocks and go on offline.
bool ClipGenerationService::modelAvailable() const {
    try {
        return llm().isAvailable();
    } catch (const std::exception& e) {
        qCWarning(lcPipeline).noquote() << "[LLM] availability check failed:" << e.what();
        return false;
    }
}

int ClipGenerationService::semanticMaxSetting(const RunSettings& settings) {
    return int(Seg::settingsMaximumDuration(settings.segmentation()));
}

double ClipGenerationService::semanticMinSetting(const RunSettings& settings) {
    return Seg::settingsMinimumDuration(settings.segmentation());
}

// Sets how long a packed segment may grow: an even share of the source plus 5 %, at least 35 s and
// at most the ceiling. A target of 60 s or more can raise the result but not lower it. For 300 s,
// 10 clips and semMax 90, the share of 31.5 becomes 35; a target of 45 leaves 35, a target of 60
// gives 60. Both max calls with 1 keep a zero count or duration out of the division.
double ClipGenerationService::packMaximum(double duration, int maxClips, double targetClipDuration,
                                          int semMax) {
    const double perClip = std::max(duration, 1.0) / double(std::max(maxClips, 1)) * 1.05;
    const double ceiling = std::max(double(semMax), 35.0);
    const double low = std::min(std::max(perClip, 35.0), ceiling);
    const double high = std::min(ceiling, targetClipDuration);
    return targetClipDuration < 60.0 ? low : std::max(low, high);
}

double ClipGenerationService::loadDuration(const QString& path) {
    return media::probeDuration(path);
}

std::vector<ClipResult> ClipGenerationService::generateClips(const ClipGenerationInputs& in) const {
    in.token.throwIfCancelled();
    const bool speechRich = Seg::isSpeechRich(in.transcript, in.settings.segmentation());
    const bool asmr = in.audioFeatures && in.audioFeatures->isLikelyASMR;
    if (speechRich && !asmr) {
        // The inputs are const, so the topic summary is filled in on a copy. A summary the caller
        // already supplied is kept and no request is made.
        ClipGenerationInputs semantic = in;
        if (!semantic.topicSummary && modelAvailable()) {
            try {
                semantic.topicSummary = llm().summarizeTopic(in.transcript, in.token);
            } catch (const core::CancelledError&) {
                // Caught ahead of the general handler, which only logs and goes on without a
                // summary; a cancel has to end the run.
                throw;
            } catch (const std::exception& e) {
                qCWarning(lcPipeline).noquote() << "[TopicSummary] failed:" << e.what();
            }
        }
        // The semantic road selects, sizes and excludes on its own.
        auto packed = semanticPack(semantic);
        // Runs after semanticPack has settled the edges, because the text has to match the words
        // inside them.
        keepOwnWords(packed, in.transcript);
        return packed;
    }
    core::reportFraction(in.progress, 0.3);
    std::vector<ClipResult> result;
    // Moments win over windows, and the opening clip is used only when both lists are empty.
    if (!in.moments.empty()) {
        result = generateHeuristicClips(in);
    } else if (!in.highlightWindows.empty()) {
        const int n = int(in.highlightWindows.size());
        for (int i = 0; i < n; ++i) {
            core::reportFraction(in.progress, double(i) / double(std::max(n, 1)));
            const auto& w = in.highlightWindows[size_t(i)];
            result.push_back(
                makeWindowClip(w, transcriptText(in.transcript, w.startTime, w.endTime), i));
        }
        core::reportFraction(in.progress, 1.0);
        sortByScore(result);
    } else {
        double duration = loadDuration(in.videoPath);
        // Written as a negated comparison so that NaN is replaced too. The known length helps when
        // the probe returns nothing usable; a probe that throws leaves the method.
        if (!(duration > 0.0) && in.knownDuration > 0.0) duration = in.knownDuration;
        result = openingSegmentFallback(duration, in.transcript);
    }
    result = dropExcluded(result, in.excludeRanges);
    // Every surviving moment or window is a candidate: the user picks among
    // them in the grid, so neither the count asked for nor overlaps cut the list.
    result =
        snapToContentBoundaries(result, in.transcript, in.words, in.audioFeatures, in.settings);
    // The snap can move edges, so the words are taken again from the final ones.
    keepOwnWords(result, in.transcript);
    return result;
}

// Builds clips from sentences in a fixed order: group by cohesion, split what is too long, pack,
// repair, score, gate. Each step relies on the sizes left by the one before, and packMax bounds
// the splitting, the packing and the first repair.
std::vector<ClipResult> ClipGenerationService::semanticPack(const ClipGenerationInputs& in) const {
    auto report = [&](double f) { core::reportFraction(in.progress, f); };
    report(0.05);
    const std::vector<SentenceSpan> sentences = sentencesFor(in.transcript, in.words);
    double duration = 0.0;
    try {
        duration = loadDuration(in.videoPath);
    } catch (const std::exception& e) {
        qCWarning(lcPipeline).noquote()
            << "[SemanticPack] The video's length could not be read, the known length is used: " +
                   core::userMessage(e);
        duration = 0.0;
    }
    // The length falls back step by step: probe, known length, end of the last sentence, end of
    // the transcript, and last the size of the request, for example 45 × 10 = 450 s with the
    // default inputs.
    if (!(duration > 0.0)) duration = in.knownDuration;
    if (!(duration > 0.0)) {
        if (!sentences.empty())
            duration = sentences.back().endTime;
        else if (!in.transcript.empty())
            duration = in.transcript.back().endTime;
        else
            duration = in.targetClipDuration * std::max(in.maxClips, 1);
    }
    const int semMax = semanticMaxSetting(in.settings);
    const double packMax = packMaximum(duration, in.maxClips, in.targetClipDuration, semMax);
    qCInfo(lcPipeline).noquote()
        << QStringLiteral("[SemanticPack] video=%1s maxClips=%2 target=%3s packMax=%4s")
               .arg(QString::number(duration, 'f', 0))
               .arg(in.maxClips)
               .arg(QString::number(in.targetClipDuration, 'f', 0),
                    QString::number(packMax, 'f', 0));
    std::vector<SemanticSegment> segments;
    if (!in.transcript.empty()) {
        report(0.07);
        if (!sentences.empty()) {
            report(0.10);
            const auto groups = Seg::groupSpansByCohesion(sentences, in.settings.segmentation());
            report(0.16);
            const double minDuration = semanticMinSetting(in.settings);
            std::vector<analysis::SpanGroup> sized;
            for (const auto& g : groups) {
                // Must come before the length test, since front and back are undefined on an empty
                // group.
                if (g.empty()) continue;
                // Oversized groups are split before packing, so that packing starts from pieces
                // cut to packMax. A group of exactly packMax stays whole.
                if (g.back().endTime - g.front().startTime > packMax) {
                    for (auto& piece : Seg::splitSpansByDuration(g, packMax))
                        sized.push_back(piece);
                } else {
                    sized.push_back(g);
                }
            }
            report(0.19);
            const auto packed = Seg::packGroupsIntoSegments(sized, minDuration);
            report(0.22);
            for (const auto& group : packed)
                segments.push_back(Seg::makeSemanticSegment(group, packMax, minDuration));
            report(0.25);
            std::stable_sort(segments.begin(), segments.end(), [](const auto& a, const auto& b) {
                return a.startTime < b.startTime;
            });
        }
    }
    in.token.throwIfCancelled();
    // No segments means there was no transcript or no sentence to work with. Windows, or else the
    // opening clip, take over and go straight to the sentence snap without the adaptive gate.
    if (segments.empty()) {
        if (!in.highlightWindows.empty()) {
            auto windows = makeWindowClips(in.highlightWindows, in.transcript, in.progress);
            report(1.0);
            sortByScore(windows);
            return snapToSentenceBoundaries(windows, sentences, in.words);
        }
        // This probe has no handler, unlike the one above, so a media error reaches the caller.
        double d = loadDuration(in.videoPath);
        if (!(d > 0.0) && in.knownDuration > 0.0) d = in.knownDuration;
        return snapToSentenceBoundaries(openingSegmentFallback(d, in.transcript), sentences,
                                        in.words);
    }
    CompletenessTable table;
    for (auto& segment : segments) {
        // Repair sees all sentences of the source, not just the segment's own, so it can work with
        // neighbours up to packMax.
        const auto repaired = Guard::repair(segment.sentences, sentences, packMax);
        // The segment is rebuilt only when the number of sentences changed; otherwise the packed
        // one stays as it is.
        if (!repaired.sentences.empty() && repaired.sentences.size() != segment.sentences.size())
            segment = Seg::makeSemanticSegmentWithSettings(repaired.sentences,
                                                           in.settings.segmentation());
        // The key is taken after a possible rebuild. A repair can change the start, and offline
        // scoring looks the entry up by the start the segment has then.
        table[completenessKey(segment.startTime)] = {repaired.findings, repaired.completenessScore};
    }
    report(0.30);
    std::vector<ClipResult> candidates;
    bool scored = false;
    if (modelAvailable()) {
        try {
            // Bounds the model moves are held to the longest clip the user allows.
            auto guard = [semMax](const std::vector<SentenceSpan>& clip,
                                  const std::vector<SentenceSpan>& window) {
                // Uses semMax where the earlier repair used packMax, so a model's choice can run
                // longer than a packed segment when semMax is the larger.
                const auto r = Guard::repair(clip, window, double(semMax));
                QStringList kinds;
                for (const auto& f : r.findings) kinds << Guard::rawValue(f.kind);
                return std::make_pair(r.sentences, kinds);
            };
            const auto pairs = language::scoreSegmentsConcurrently(
                llm(), segments, sentences, in.customPrompt, in.topicSummary, guard, in.token);
            for (const auto& [segment, model] : pairs)
                candidates.push_back(refineScoredSegment(segment, model, sentences, in.transcript,
                                                         in.moments, in.customPrompt,
                                                         in.topicSummary, in.scanKey));
            scored = true;
        } catch (const core::CancelledError&) {
            throw;
        } catch (const std::exception& e) {
            qCWarning(lcPipeline).noquote()
                << "[SemanticPack] model scoring failed, scoring offline:" << e.what();
            // Refining may have failed after some candidates were added. Without the clear,
            // offline scoring would list those segments twice.
            candidates.clear();
        }
    }
    if (!scored)
        for (const auto& segment : segments)
            candidates.push_back(scoreSegmentOffline(segment,
                                                     lookupCompleteness(table, segment.startTime),
                                                     in.transcript, in.customPrompt, in.scanKey));
    report(0.75);
    report(0.80);
    return applyAdaptiveGate(candidates, duration, in.maxClips, in.targetClipDuration,
                             in.excludeRanges, in.customPrompt, in.topicSummary, in.peakWindows,
                             sentences, in.words, in.progress, in.settings);
}

// Gives one chunk per range in the same order and keeps those with empty text, so chunks and
// moments stay aligned by index.
std::vector<TranscriptChunk> ClipGenerationService::transcriptChunks(
    const std::vector<core::ScoredTimeRange>& ranges, const core::TranscriptSegments& transcript) {
    std::vector<TranscriptChunk> out;
    for (const auto& r : ranges)
        out.push_back({r.startTime, r.endTime, transcriptText(transcript, r.startTime, r.endTime)});
    return out;
}

// Combines the model's result with the moment and the heuristic candidate it belongs to. The
// moment must agree at both edges within 0.5 s, the candidate at the start alone, and the first
// match is taken. If either is missing, the model's result is returned as it came.
ClipResult ClipGenerationService::mergeChunkScore(const ClipResult& r,
                                                  const std::vector<core::ScoredMoment>& moments,
                                                  const std::vector<ClipResult>& candidates) {
    const auto moment =
        std::find_if(moments.begin(), moments.end(), [&](const core::ScoredMoment& m) {
            return std::abs(m.segment.startTime - r.startTime) < 0.5 &&
                   std::abs(m.segment.endTime - r.endTime) < 0.5;
        });
    if (moment == moments.end()) return r;
    const auto candidate = std::find_if(
        candidates.begin(), candidates.end(),
        [&](const ClipResult& c) { return std::abs(c.startTime - r.startTime) < 0.5; });
    if (candidate == candidates.end()) return r;
    ClipResult m;
    m.startTime = r.startTime;
    m.endTime = r.endTime;
    // The weights add up to 1, and virality is scaled from 0..1 to the 0..100 of the scores. Model
    // 70, candidate 50 and virality 0.8 give 38.5 + 15 + 12 = 65.5, which is truncated to 65.
    const double blended = double(r.score) * 0.55 + double(candidate->score) * 0.3 +
                           moment->viralityScore * 100.0 * 0.15;
    m.score = std::clamp<qint64>(qint64(std::trunc(blended)), 10, 100);
    m.hookText = r.hookText.isEmpty() ? candidate->hookText : r.hookText;
    // The model's placeholder title is treated like an empty one, so the candidate's title is used
    // instead.
    m.title = (r.title.isEmpty() || r.title == QLatin1String("Untitled Clip")) ? candidate->title
                                                                               : r.title;
    m.reason = r.reason.isEmpty() ? candidate->reason : QStringLiteral("AI: ") + r.reason;
    m.category = r.category;
    m.suggestedHashtags =
        r.suggestedHashtags.isEmpty() ? candidate->suggestedHashtags : r.suggestedHashtags;
    m.transcriptText = r.transcriptText.isEmpty() ? candidate->transcriptText : r.transcriptText;
    m.rationaleJSON = candidate->rationaleJSON;
    m.topicRelevanceScore = r.topicRelevanceScore;
    // Both fields get fixed values here; what the model's result or the candidate held is not
    // carried over.
    m.hookEnergy = 0.0;
    m.coherencePenalty = 1.0;
    return m;
}

// The model's results drive the list: a moment it returned nothing for has no clip in the output.
std::vector<ClipResult> ClipGenerationService::mergeChunkScores(
    const std::vector<ClipResult>& results, const std::vector<core::ScoredMoment>& moments,
    const std::vector<ClipResult>& candidates) {
    std::vector<ClipResult> out;
    for (const auto& r : results) out.push_back(mergeChunkScore(r, moments, candidates));
    return out;
}

// Scores the moments with the model when it can, and otherwise returns the heuristic candidates.
// These are built first because the merge needs them and because they are the answer if the
// request fails.
std::vector<ClipResult> ClipGenerationService::generateHeuristicClips(
    const ClipGenerationInputs& in) const {
    std::vector<core::ScoredTimeRange> ranges;
    for (const auto& m : in.moments) ranges.push_back(m.toScoredTimeRange());
    const auto chunks = transcriptChunks(ranges, in.transcript);
    auto candidates = makeMomentClips(in.moments, in.transcript);
    const bool available = modelAvailable();
    // One chunk of at least 21 characters is enough to ask the model, and then all chunks are
    // sent, the short and empty ones included.
    const bool usable = std::any_of(chunks.begin(), chunks.end(),
                                    [](const TranscriptChunk& c) { return c.text.size() > 20; });
    core::reportFraction(in.progress, 0.3);
    if (usable && available) {
        std::vector<core::ScoringCandidate> request;
        for (const auto& c : chunks) request.push_back({c.start, c.end, c.text});
        try {
            auto merged =
                mergeChunkScores(llm().scoreChunk(request, in.customPrompt, std::nullopt, in.token),
                                 in.moments, candidates);
            core::reportFraction(in.progress, 1.0);
            sortByScore(merged);
            return merged;
        } catch (const core::CancelledError&) {
            throw;
        } catch (const std::exception& e) {
            // After logging, control drops out of the block to the return below, where the
            // untouched candidates are sorted and handed back.
            qCWarning(lcPipeline).noquote() << "[MomentRoad] chunk scoring failed:" << e.what();
        }
    }
    core::reportFraction(in.progress, 1.0);
    sortByScore(candidates);
    return candidates;
}

}  // namespace vantorel::pipeline
