/*
 * Turns a chosen time range of a project's video into a saved clip with title, hook, score and
 * cached transcript. Creation checks the range and the source, saves a placeholder row, then
 * transcribes, titles and scores the range and updates that row. The slow stages have fallbacks: a
 * failed transcription leaves the cached transcript in use, and scoring goes from the language
 * model to the stored moments to local heuristics. Cancellation passes through these fallbacks,
 * and once the row exists it causes the row to be deleted. An unset store, model or scanner is
 * replaced by its shared instance.
 */
#include "customclip/custom_clip_service.h"

#include "analysis/heuristic_scanner_service.h"
#include "brandkit/brand_kit_store.h"
#include "captions/caption_timing_checks.h"
#include "captions/export_caption_lines.h"
#include "core/app_paths.h"
#include "core/clip_rationale.h"
#include "core/database_service.h"
#include "core/transcript_checks.h"
#include "core/transcript_quality_filter.h"
#include "customclip/custom_clip_logging.h"
#include "language/clip_metadata_generator.h"
#include "language/clip_titles.h"
#include "language/llm_service.h"
#include "language/title_quality_gate.h"
#include "media/audio_service.h"
#include "transcription/core_transcription_service.h"
#include "transcription/project_transcription_preferences.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace vantorel::customclip {

using core::ClipCategory;
using core::TranscriptSegment;
using core::TranscriptSegments;
using core::WordTiming;

namespace {

const QString kRangeLabel = QStringLiteral("custom-clip-range");

// Fits a value on a 0 to 100 scale to a whole score from 1 to 100. NaN and infinity give 1,
// because converting them to an integer is undefined; 0.4 rounds to 0 and is raised to 1.
qint64 roundedScore(double value) {
    if (!std::isfinite(value)) return 1;
    return std::clamp<qint64>(qint64(std::round(value)), 1, 100);
}

// A zero or negative duration becomes 0.1, so later window arithmetic has a positive end to clamp
// to.
double projectLength(const core::Project& project) {
    return std::max(project.duration, 0.1);
}

// Not empty, not gibberish, and some segment has measured word timings.
bool isPreciseTranscript(const TranscriptSegments& segments) {
    // The empty and gibberish tests judge the transcript as a whole; after them a single segment
    // with measured timings is enough.
    if (segments.empty() || core::TranscriptQualityFilter::transcriptLooksGibberish(segments))
        return false;
    return std::any_of(segments.begin(), segments.end(), [](const TranscriptSegment& s) {
        return core::TranscriptChecks::hasMeasuredTimings(s.wordTimings);
    });
}

// Needs four texts, highest tier first. Lower bounds are inclusive: 0.6 picks the second text,
// 0.59 the third.
QString tierText(double score, const QStringList& texts) {
    if (score >= 0.8) return texts.at(0);
    if (score >= 0.6) return texts.at(1);
    if (score >= 0.4) return texts.at(2);
    return texts.at(3);
}

}  // namespace

CustomClipService::CustomClipService(CustomClipServices services)
    : services_(std::move(services)) {}

core::DatabaseService& CustomClipService::store() const {
    return services_.store ? *services_.store : core::DatabaseService::shared();
}

const language::LLMService& CustomClipService::llm() const {
    return services_.llm ? *services_.llm : language::LLMService::shared();
}

const analysis::HeuristicScannerService& CustomClipService::scanner() const {
    return services_.scanner ? *services_.scanner : analysis::HeuristicScannerService::shared();
}

// The wording relies on createCustomClip() saving the row before transcription starts. The warning
// is logged even when no callback is set.
void CustomClipService::reportCaptionFailure(const QString& message) const {
    const QString text =
        QStringLiteral("Custom clip saved, but caption transcription failed: ") + message;
    qCWarning(lcCustomClip).noquote() << "[CustomClip]" << text;
    if (services_.onCaptionFailure) services_.onCaptionFailure(text);
}

// ---- Pure helpers -----------------------------------------------------------

std::optional<QString> CustomClipService::rangeError(double start, double end,
                                                     double projectDuration) {
    // Comes first because NaN would otherwise fail the length test and get the wrong message,
    // while an infinite end would pass that test.
    if (!std::isfinite(start) || !std::isfinite(end)) return QStringLiteral("Invalid time range.");
    // A reversed range such as 5 to 3 has length -2 and is refused here, with the length message.
    if (!(end - start >= kMinimumLength)) return QStringLiteral("Clip must be at least 1 second.");
    if (start < 0.0 || start >= end) return QStringLiteral("Invalid time range.");
    // Allows a hundredth of a second for rounding: with a duration of 60, an end of 60.005 passes
    // and 60.02 does not.
    if (end > std::max(projectDuration, 0.1) + 0.01)
        return QStringLiteral("End time exceeds video duration.");
    return std::nullopt;
}

// Moves a segment's words from audio time to project time and trims them to the range. With offset
// 9 and range start 10, a word at 0.8 to 1.3 becomes 9.8 to 10.3 and is kept as 10 to 10.3.
std::optional<TranscriptSegment> CustomClipService::clipSegmentToRange(
    const TranscriptSegment& segment, double offset, double start, double end) {
    std::vector<WordTiming> kept;
    for (const WordTiming& word : segment.wordTimings) {
        const double from = offset + word.start;
        const double to = offset + word.end;
        // A word that only touches an edge is dropped. The negated form also drops words whose
        // times are NaN.
        if (!(to > start && from < end)) continue;
        // The kept word gets a new id, and its speakerID stays unset.
        kept.push_back(WordTiming::make(word.word, std::max(from, start), std::min(to, end),
                                        word.isWordStart));
    }
    // A segment without word timings ends here too, whatever its text holds.
    if (kept.empty()) return std::nullopt;
    QStringList texts;
    for (const WordTiming& word : kept) texts << word.word;
    // The new bounds and text come from the kept words, not from the old segment, so they can't
    // describe speech outside the range. This relies on the words being in time order.
    const double first = kept.front().start;
    const double last = kept.back().end;
    return TranscriptSegment::make(first, last, texts.join(QLatin1Char(' ')), segment.confidence,
                                   std::move(kept));
}

QString CustomClipService::rangeTranscriptText(const TranscriptSegments& segments, double start,
                                               double end) {
    return core::TranscriptChecks::rangeText(segments, start, end);
}

// Decides whether cached words are good enough to skip a new transcription. Each test can only
// refuse, and a refusal costs one more transcription of the range.
bool CustomClipService::rangeTimingsUsable(const std::vector<WordTiming>& words, double length) {
    length = std::max(length, 0.1);
    if (words.empty() || !core::TranscriptChecks::hasMeasuredTimings(words)) return false;
    // At least 8 words, or one for every three seconds once the range is longer than 24 seconds:
    // 60 seconds need 20 words.
    if (double(words.size()) < std::max(8.0, length / 3.0)) return false;
    std::vector<WordTiming> sorted = words;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const WordTiming& a, const WordTiming& b) { return a.start < b.start; });
    // Holds the latest end seen so far, not the previous word's end, so a short word lying inside
    // a longer one does not make a false gap.
    double lastEnd = sorted.front().end;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        const WordTiming& w = sorted[i];
        // A single word lasting over 4 seconds is taken as a sign of bad timing and refuses the
        // whole set.
        if (w.end - w.start > 4.0) return false;
        // The allowed silence grows with the range: 2 seconds for short ranges, 3.6 seconds for a
        // 30-second one.
        if (i > 0 && w.start - lastEnd > std::max(2.0, 0.12 * length)) return false;
        lastEnd = std::max(lastEnd, w.end);
    }
    // The gap test sees only silence between words. This one catches words bunched in one part of
    // the range: 30 seconds need a spread of at least 18.
    if (lastEnd - sorted.front().start < 0.6 * length) return false;
    const QString text = core::TranscriptChecks::joinedWordText(sorted).trimmed();
    if (text.size() < 13) return false;
    if (core::TranscriptQualityFilter::isGibberishText(text) ||
        core::TranscriptQualityFilter::isNoiseText(text) ||
        core::TranscriptQualityFilter::isHallucinationPhrase(text))
        return false;
    return true;
}

// Cues are matched as plain substrings and the first matching group wins, so "the story of how to
// bake" is a tutorial. The scores count only when no cue is found: quiet sound with strong visuals
// gives emotion, and everything else is insight.
ClipCategory CustomClipService::heuristicCategory(const QString& text, double visualScore,
                                                  double audioScore) {
    const QString lower = text.toLower();
    const auto has = [&lower](const char* cue) { return lower.contains(QLatin1String(cue)); };
    if (has("how to") || has("step") || has("tip")) return ClipCategory::tutorial;
    if (has("story") || has("when i") || has("remember")) return ClipCategory::story;
    if (audioScore < 0.35 && visualScore > 0.7) return ClipCategory::emotion;
    return ClipCategory::insight;
}

// The start is cut to whole seconds, so 12.1 and 12.9 give the same name for one project. A
// negative or non-finite start counts as 0.
QString CustomClipService::rangeAudioFileName(const QUuid& projectId, double start) {
    const qint64 seconds = std::isfinite(start) ? qint64(std::trunc(std::max(start, 0.0))) : 0;
    return projectId.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral("_custom_") +
           QString::number(seconds) + QStringLiteral(".wav");
}

// Either result may be empty. The caller then keeps the placeholder title, or takes the hook that
// came with the score.
std::pair<QString, QString> CustomClipService::titleAndHook(const QString& text,
                                                            const QString& projectTitle) {
    QString title;
    QString hook;
    if (text.isEmpty()) return {title, hook};
    const QStringList titles = language::ClipTitles::offlineCandidates(
        text, projectTitle.isEmpty() ? std::nullopt : std::optional<QString>(projectTitle), 0);
    if (!titles.isEmpty()) title = titles.front();
    const QString trimmed = text.trimmed();
    // These tests guard the hook only; the title has already been chosen from the untrimmed text.
    if (trimmed.size() >= 9 && !core::TranscriptQualityFilter::isHallucinationPhrase(trimmed)) {
        for (const QString& sentence :
             language::ClipMetadataGenerator::candidateSentences(trimmed, 1)) {
            // A fragment is passed over and the next sentence tried, so the hook is the first one
            // that stands by itself.
            if (language::isDanglingFragment(sentence)) continue;
            hook = sentence;
            break;
        }
    }
    return {title, hook};
}

// ---- Transcription ------------------------------------------------------------

TranscriptSegments CustomClipService::transcribeRangeForCaptions(
    const core::Project& project, const core::SourceVideoHandle& handle, double start, double end,
    double duration, const core::CancellationToken& token) const {
    TranscriptSegments cached;
    try {
        // A closed store or a failed read leaves the cache empty, which leads to a new
        // transcription rather than an error.
        if (store().isOpen())
            cached = store().loadLatestTranscript(project.id).value_or(TranscriptSegments{});
    } catch (const std::exception& error) {
        qCWarning(lcCustomClip).noquote()
            << "[CustomClip] Cached transcript unreadable:" << core::userMessage(error);
    }
    const auto inRange = captions::CaptionTimingRepair::wordTimingsInRange(cached, start, end);
    // Returns the whole cached transcript, not just the range; the caller cuts out the words it
    // needs.
    if (rangeTimingsUsable(inRange, std::max(end - start, 0.1))) return cached;

    // In the temporary folder under this process's lease, so another
    // instance's start-up sweep leaves the range audio alone while it is used.
    const QString folder =
        services_.workFolder.isEmpty() ? core::AppPaths::tempDir() : services_.workFolder;
    const QString wav = services_.workFolder.isEmpty()
                            ? core::AppPaths::scratchPath(rangeAudioFileName(project.id, start))
                            : QDir(folder).filePath(rangeAudioFileName(project.id, start));
    // The padding gives the recogniser sound on both sides of each cut, within the limits of the
    // video. Words heard only in the padding are dropped later by clipSegmentToRange().
    const double from = std::max(start - kAudioPad, 0.0);
    const double to = std::min(end + kAudioPad, duration);
    transcription::TranscriptionJobResult job;
    try {
        // Thrown inside the try block so that a missing folder is reported as a caption failure
        // and the clip survives.
        if (!QDir().mkpath(folder))
            throw CustomClipError(
                QStringLiteral("The temporary folder %1 could not be created.").arg(folder));
        if (QFile::exists(wav)) QFile::remove(wav);
        // Clamping to the video's end can leave a very short window, so the length has a floor.
        const double length = std::max(to - from, kMinimumAudioWindow);
        if (services_.extractAudio)
            services_.extractAudio(handle.path(), wav, from, length, token);
        else
            media::extractAudio(handle.path(), wav, from, length, token);
        // Stops here when cancellation came during extraction, before the costly transcription
        // begins; the handler below then removes the audio file.
        token.throwIfCancelled();
        if (services_.transcribe)
            job = services_.transcribe(wav, token);
        else
            job = transcription::CoreTranscriptionService::shared().transcribeJob(
                wav, transcription::TranscriptionLanguage::autoDetect, {}, token);
        // The range audio stays in the temporary folder once used (the next run
        // for the same start replaces it; the start-up sweep empties the folder).
    } catch (const core::CancelledError&) {
        // A cancelled extraction may have left a partial file.
        QFile::remove(wav);
        // Passed on rather than reported as a caption failure, so that createCustomClip() can
        // delete the row.
        throw;
    } catch (const std::exception& error) {
        reportCaptionFailure(core::userMessage(error));
        // The clip goes on with whatever words the cache holds, possibly none.
        return cached;
    }
    if (services_.savePreferences)
        transcription::ProjectTranscriptionPreferences::save(job, project.id);

    TranscriptSegments rangeSegments;
    // The offset is the padded beginning of the audio, not the start of the range, because the
    // recogniser's times count from the first sample of the file.
    for (const TranscriptSegment& segment : job.segments)
        if (auto clipped = clipSegmentToRange(segment, from, start, end))
            rangeSegments.push_back(std::move(*clipped));
    // With no new words in the range there is nothing to merge, and the stored transcript is left
    // untouched.
    if (rangeSegments.empty()) return cached;

    // Cached segments that straddle an edge keep their words outside the range.
    const TranscriptSegments merged = core::TranscriptQualityFilter::cleanTranscriptSegments(
        captions::mergeClipTranscript(cached, rangeSegments, start, end));
    // A failed save is only logged: the merged transcript is still returned, so this clip gets its
    // words either way.
    try {
        if (store().isOpen()) {
            // Stored for the whole project under one of two grades. Measured word timings earn the
            // precise grade and a label naming the engine; other meaningful speech gets the import
            // grade, and anything else is not stored.
            if (isPreciseTranscript(merged))
                store().saveTranscriptSegments(
                    project.id, merged,
                    kRangeLabel + QLatin1Char('-') + transcription::rawValue(job.engine),
                    core::TranscriptCacheSource::whisperPrecise);
            else if (core::TranscriptChecks::hasMeaningfulSpeech(merged))
                store().saveTranscriptSegments(project.id, merged, kRangeLabel,
                                               core::TranscriptCacheSource::whisperImport);
        }
    } catch (const std::exception& error) {
        qCWarning(lcCustomClip).noquote()
            << "[CustomClip] Range transcript not cached:" << core::userMessage(error);
    }
    return merged;
}

// ---- Scoring --------------------------------------------------------------------

CustomClipScore CustomClipService::scoreRange(const core::Project& project, const QString& text,
                                              double start, double end,
                                              const core::CancellationToken& token) const {
    // The model judges words alone, so a range without text goes straight to the fallbacks.
    if (!text.isEmpty() && llm().isAvailable()) {
        try {
            const auto results = llm().scoreChunk({core::ScoringCandidate{start, end, text}},
                                                  std::nullopt, std::nullopt, token);
            // An empty answer is not an error; it falls through to the moment pool without a log
            // line.
            if (!results.empty()) {
                const core::ClipResult& r = results.front();
                CustomClipScore score;
                score.score = std::clamp<qint64>(r.score, 1, 100);
                score.category = r.category;
                score.reason = r.reason.isEmpty() ? QStringLiteral("Scored from transcript content")
                                                  : r.reason;
                score.rationaleJSON = r.rationaleJSON;
                score.hookText = r.hookText;
                score.title = r.title;
                return score;
            }
        } catch (const core::CancelledError&) {
            // Without this handler a cancelled request could be taken for a failed one and scored
            // by the fallbacks.
            throw;
        } catch (const std::exception& error) {
            qCWarning(lcCustomClip).noquote()
                << "[CustomClip] LLM scoring failed, using fallback:" << error.what();
        }
    }
    // Moments from the project's earlier analysis come before a fresh estimate; the heuristics run
    // only when none of them covers enough of the range.
    if (auto pooled = scoreFromMomentPool(project.id, start, end)) return *pooled;
    return heuristicScore(text, start, end, project.id.toString(QUuid::WithoutBraces));
}

std::optional<CustomClipScore> CustomClipService::scoreFromMomentPool(const QUuid& projectId,
                                                                      double start,
                                                                      double end) const {
    std::vector<core::ScoredMoment> pool;
    try {
        if (!store().isOpen()) return std::nullopt;
        pool = store().loadMomentPool(projectId);
    } catch (const std::exception& error) {
        qCWarning(lcCustomClip).noquote()
            << "[CustomClip] Moment pool unreadable:" << core::userMessage(error);
        return std::nullopt;
    }
    // Points into the pool, so the pool must not change while this is in use.
    const core::ScoredMoment* best = nullptr;
    double bestWeight = 0.0;
    for (const core::ScoredMoment& moment : pool) {
        // Negative when the moment and the range lie apart; the test below then skips the moment.
        const double overlap =
            std::min(moment.segment.endTime, end) - std::max(moment.segment.startTime, start);
        // Measured against the range, not the moment. For a range of 10 to 30, a moment at 25 to
        // 45 covers 5 of 20 seconds, or 0.25, and is skipped; one at 20 to 50 covers 0.5 and
        // counts.
        const double ratio = overlap / std::max(end - start, 0.1);
        if (!(overlap > 0.5) || !(ratio >= 0.35)) continue;
        // Coverage and strength count together: 0.8 coverage at virality 0.6 gives 0.48 and beats
        // 0.5 coverage at 0.9, which gives 0.45. On a tie the earlier moment stays.
        const double weight = ratio * moment.viralityScore;
        if (!best || weight > bestWeight) {
            best = &moment;
            bestWeight = weight;
        }
    }
    if (!best) return std::nullopt;
    CustomClipScore score;
    // Coverage only chooses the moment. The score is the moment's own virality, so 0.6 gives 60
    // however much of the range it covers.
    score.score = roundedScore(best->viralityScore * 100.0);
    score.category = ClipCategory::insight;
    const QString phrases = best->rationale.highlightPhrases();
    score.reason = phrases.isEmpty()
                       ? QStringLiteral("Scored from project analysis for this time range")
                       : phrases;
    score.rationaleJSON = best->rationale.toJsonText();
    return score;
}

// The last fallback: it needs no model and no stored moments, so it gives a score even for a
// silent range.
CustomClipScore CustomClipService::heuristicScore(const QString& text, double start, double end,
                                                  const QString& key) const {
    const double visual = std::clamp(scanner().averageVisualScore(start, end, key), 0.0, 1.0);
    const double audio = std::clamp(scanner().averageAudioScore(start, end, key), 0.0, 1.0);
    // Five characters a second count as full density: 25 characters over 10 seconds give 0.5.
    const double density = std::min(1.0, double(text.size()) / (5.0 * std::max(end - start, 0.1)));
    // The weights add up to 1, which keeps the sum between 0 and 1. Visual 0.8, audio 0.4 and
    // density 0.5 give 0.36 + 0.1 + 0.15 = 0.61, a score of 61.
    double raw = 0.45 * visual + 0.25 * audio + 0.3 * density;
    // Missing or noise-like speech cuts the total to about a third, so 0.61 falls to 0.2135 and
    // scores 21.
    if (text.isEmpty() || core::TranscriptQualityFilter::isNoiseText(text)) raw *= 0.35;

    core::ClipRationale::Signal sight{
        QStringLiteral("Visual Saliency"), visual,
        tierText(visual, {QStringLiteral("Extremely high visual attention — dominant on-screen "
                                         "subject"),
                          QStringLiteral("Strong visual saliency with clear focal point"),
                          QStringLiteral("Moderate visual interest"),
                          QStringLiteral("Low visual saliency — background or static frame")}),
        QString::fromUtf8("\U0001F441"), 0.25};
    core::ClipRationale::Signal sound{
        QStringLiteral("Audio Energy"), audio,
        tierText(
            audio,
            {QStringLiteral("High audio energy — strong vocal presence or dynamic sound"),
             QStringLiteral("Notable audio moment with clear speaker engagement"),
             QStringLiteral("Moderate audio activity"), QStringLiteral("Quiet audio section")}),
        QString::fromUtf8("\U0001F50A"), 0.2};
    // Density has no entry among these signals. Their weights, 0.25 and 0.2, are separate from the
    // ones used for the score above.
    core::ClipRationale rationale;
    rationale.signalList = {sight, sound};
    // Puts the larger contribution first, not the larger score: audio 0.6 gives 0.12 and goes
    // before visual 0.4, which gives 0.1. On a tie the visual signal stays in front.
    std::stable_sort(
        rationale.signalList.begin(), rationale.signalList.end(),
        [](const auto& a, const auto& b) { return a.score * a.weight > b.score * b.weight; });
    rationale.contentType = core::ClipRationale::ContentType::mixed;

    CustomClipScore score;
    score.score = roundedScore(raw * 100.0);
    score.category = heuristicCategory(text, visual, audio);
    score.reason = QStringLiteral(
        "Estimated from visual energy, audio, and speech density in "
        "this range");
    score.rationaleJSON = rationale.toJsonText();
    return score;
}

// ---- Creation -------------------------------------------------------------------

QString CustomClipService::titleOfItsOwn(const core::Clip& clip, const QString& title,
                                         const QString& text) const {
    // A clip made over words another clip of the project already covers
    // would otherwise take that clip's title.
    QStringList others;
    try {
        // The clip's own row is already stored by now, so it has to be left out of the comparison.
        for (const core::Clip& c : store().fetchClips(clip.projectId))
            if (c.id != clip.id) others << c.title;
    } catch (const std::exception& error) {
        qCWarning(lcCustomClip).noquote()
            << "[CustomClip] Sibling titles unreadable:" << core::userMessage(error);
    }
    // The wanted title leads, followed by alternatives drawn from the text. If the sibling titles
    // could not be read, the list of taken titles is empty.
    QStringList candidates{title};
    candidates << language::ClipTitles::offlineCandidates(text, std::nullopt, 0);
    return language::ClipTitles::uniqueTitle(candidates, text,
                                             language::ClipTitles::takenKeys(others));
}

// A refused range, a closed library or a source that can't be opened unchanged throws before
// anything is stored. From the first save on, cancellation during transcription or scoring removes
// the row, while other errors leave it in place.
core::Clip CustomClipService::createCustomClip(const core::Project& project, double start,
                                               double end, const core::ProgressCallback& progress,
                                               const core::CancellationToken& token) const {
    const auto report = [&progress](const QString& message, double fraction) {
        if (progress) progress(core::Progress{QStringLiteral("customClip"), message, fraction});
    };
    if (const auto refusal = rangeError(start, end, project.duration))
        throw CustomClipError(*refusal);
    // Without a library the clip would exist nowhere; say so instead of
    // reporting it as made.
    if (!store().isOpen())
        throw CustomClipError(
            QStringLiteral("The clip could not be saved because the project library is not "
                           "open."));
    token.throwIfCancelled();
    // Before the clip's row is saved: a video written over since its analysis
    // would give the clip another video's words, merged into the transcript.
    core::SourceVideoHandle handle = core::SourceVideoHandle::openUnchanged(project);
    // Declared after the handle and so destroyed before it; it lasts until the function returns,
    // which covers the audio extraction.
    core::SourceVideoAccessScope access(handle);

    core::Clip clip;
    clip.id = QUuid::createUuid();
    clip.projectId = project.id;
    // Also serves as a marker: if it is still there after the transcript step, the title that came
    // with the score may replace it.
    clip.title = kPlaceholderTitle;
    clip.viralityScore = 0;
    clip.category = ClipCategory::insight;
    clip.aiReason = QStringLiteral("Manually created clip");
    clip.startTime = start;
    clip.endTime = end;
    clip.isCustom = true;
    clip.createdAt = QDateTime::currentDateTimeUtc();
    // Styles are optional. An error while reading the caption style also skips the border style,
    // and the clip is still created.
    try {
        if (services_.captionStyleJSON) {
            clip.captionStyleJSON = services_.captionStyleJSON();
        } else {
            clip.captionStyleJSON = brandkit::BrandKitStore::shared().captionStyleJSONForNewClip();
        }
        if (services_.borderStyleJSON) {
            clip.borderStyleJSON = services_.borderStyleJSON();
        } else {
            clip.borderStyleJSON = brandkit::BrandKitStore::shared().borderStyleJSONForNewClip();
        }
    } catch (const std::exception& error) {
        qCWarning(lcCustomClip).noquote()
            << "[CustomClip] Brand styles unreadable:" << core::userMessage(error);
    }

    report(QStringLiteral("Saving clip…"), 0.05);
    // Saved before the slow steps, so the cut is already stored if one of them fails.
    store().saveClip(clip);
    qCInfo(lcCustomClip).noquote()
        << "[CustomClip] Saved" << clip.id.toString(QUuid::WithoutBraces) << start << "-" << end;

    try {
        report(QStringLiteral("Transcribing captions…"), 0.15);
        const TranscriptSegments segments =
            transcribeRangeForCaptions(project, handle, start, end, projectLength(project), token);
        // Needed because a usable cached transcript is returned without a look at the token.
        token.throwIfCancelled();

        const QString text = rangeTranscriptText(segments, start, end);
        const auto [title, hook] = titleAndHook(text, project.title);
        // An empty title means the text gave no candidate, and the placeholder stays for now.
        if (!title.isEmpty()) clip.title = titleOfItsOwn(clip, title, text);
        clip.hookText = hook;

        report(QStringLiteral("Scoring clip…"), 0.75);
        const CustomClipScore score = scoreRange(project, text, start, end, token);
        // The moment pool and the heuristics don't take the token, so a cancellation during them
        // is noticed here.
        token.throwIfCancelled();
        clip.viralityScore = score.score;
        clip.category = score.category;
        clip.aiReason = score.reason;
        if (score.rationaleJSON) clip.rationaleJSON = score.rationaleJSON;
        // A hook found in the transcript wins over the one that came with the score.
        if (clip.hookText.isEmpty() && !score.hookText.isEmpty()) clip.hookText = score.hookText;
        if (clip.title == kPlaceholderTitle && !score.title.isEmpty())
            clip.title = titleOfItsOwn(clip, score.title, text);
    } catch (const core::CancelledError&) {
        // The user no longer wants the clip: the placeholder row goes with it.
        try {
            // A failed delete is only logged, so the caller still receives the cancellation and
            // not a store error.
            store().deleteClip(clip.id);
        } catch (const std::exception& error) {
            qCWarning(lcCustomClip).noquote()
                << "[CustomClip] Cancelled clip not removed:" << core::userMessage(error);
        }
        throw;
    }
    // A failed update is thrown as the store's error; the row keeps the range
    // as first saved, so the cut itself is not lost.
    store().updateClip(clip);
    // Reached only after the update succeeded, so full progress means that the finished row is
    // stored.
    report(QStringLiteral("Clip created"), 1.0);
    return clip;
}

}  // namespace vantorel::customclip
