/*
 * Turns a clip's words into display lines on the clip's own clock and, when they leave too long a
 * silence, tries once to get better ones from the audio. Editor captions are cleaned and regrouped
 * as they stand, while transcript segments are cut to the clip, shifted to start at zero and
 * passed through the filler-cut plan. Gap filling takes finished lines, sends a new transcription
 * through the same transcript conversion and keeps the result only if its largest gap is smaller.
 * An accepted result is also merged into the stored transcript, which stays in source time.
 */
#include "captions/export_caption_lines.h"

#include "captions/caption_line_builder.h"
#include "captions/caption_sync_chunks.h"
#include "captions/caption_timing_checks.h"
#include "captions/caption_timing_repair.h"
#include "captions/captions_logging.h"
#include "captions/filler_word_removal_service.h"
#include "core/app_paths.h"
#include "core/database_service.h"
#include "core/source_video_access.h"
#include "core/transcript_quality_filter.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <algorithm>
#include <cmath>

namespace vantorel::captions {

namespace {

namespace Filter = core::TranscriptQualityFilter;
using core::TranscriptSegment;
using core::WordTiming;

// Pools the words in start order, so that the gap measurement compares neighbours in time even
// when lines overlap or arrive unordered.
std::vector<WordTiming> allWords(const CaptionLines& lines) {
    std::vector<WordTiming> words;
    for (const auto& line : lines) {
        words.insert(words.end(), line.wordTimings.begin(), line.wordTimings.end());
    }
    std::stable_sort(words.begin(), words.end(),
                     [](const WordTiming& a, const WordTiming& b) { return a.start < b.start; });
    return words;
}

// The sort is stable: segments with equal starts keep the order they were added in, which in
// mergeClipTranscript puts cached ones before new ones.
void sortByStart(core::TranscriptSegments& segments) {
    std::stable_sort(segments.begin(), segments.end(),
                     [](const TranscriptSegment& a, const TranscriptSegment& b) {
                         return a.startTime < b.startTime;
                     });
}

// The words of a straddling segment that lie outside the clip, as segments of
// their own (one before, one after the clip).
core::TranscriptSegments outsidePieces(const TranscriptSegment& s, double clipStart,
                                       double clipEnd) {
    std::vector<WordTiming> before;
    std::vector<WordTiming> after;
    for (const WordTiming& w : s.wordTimings) {
        // A word that crosses an edge of the clip goes to neither side. Equality counts as
        // outside: a word ending exactly at clipStart or starting exactly at clipEnd is kept.
        if (w.end <= clipStart) before.push_back(w);
        if (w.start >= clipEnd) after.push_back(w);
    }
    core::TranscriptSegments pieces;
    for (const auto* words : {&before, &after}) {
        if (words->empty()) continue;
        QStringList texts;
        for (const auto& w : *words) texts << w.word;
        // The piece spans only its own words, so it cannot reach into the clip as the original
        // segment did, and its text is joined from those same words to stay in step with the
        // timings.
        pieces.push_back(TranscriptSegment::make(words->front().start, words->back().end,
                                                 texts.join(' '), s.confidence, *words));
    }
    return pieces;
}

// The UUID keeps two fills of the same clip from sharing a file. The times are cut to whole
// seconds: a clip from 12.7 to 31.2 puts 12 and 31 in the name.
QString fillAudioPath(const core::Clip& clip) {
    const QString name = QStringLiteral("export_fill_%1_%2_%3.wav")
                             .arg(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper())
                             .arg(static_cast<long long>(std::trunc(clip.startTime)))
                             .arg(static_cast<long long>(std::trunc(clip.endTime)));
    return core::AppPaths::scratchPath(name);
}

// The new segments in source time, cut to the clip.
core::TranscriptSegments segmentsInClip(const core::TranscriptSegments& raw, double windowStart,
                                        double S, double E) {
    core::TranscriptSegments out;
    for (const TranscriptSegment& segment : raw) {
        std::vector<WordTiming> kept;
        for (const WordTiming& w : segment.wordTimings) {
            // Word times count from the start of the extracted audio, so windowStart has to be
            // added: with a window from 8 s, a word at 4 s in the file was spoken at 12 s in the
            // source.
            const double start = w.start + windowStart;
            const double end = w.end + windowStart;
            if (!(end > S && start < E)) continue;
            // A word across an edge is kept but shortened: for a clip from 10 s, one at 9.8 to
            // 10.3 becomes 10.0 to 10.3.
            kept.push_back(
                WordTiming::make(w.word, std::max(start, S), std::min(end, E), w.isWordStart));
        }
        // A segment heard only in the margin around the clip has no words left and is dropped.
        if (kept.empty()) continue;
        QStringList texts;
        for (const auto& w : kept) texts << w.word;
        out.push_back(TranscriptSegment::make(kept.front().start, kept.back().end, texts.join(' '),
                                              segment.confidence, kept));
    }
    return out;
}

// Failures to read or write the store are logged and go no further: the new lines have already
// been accepted, and the caller returns them whether or not they were cached.
void saveMergedTranscript(const CaptionGapFillServices& services, const core::Project& project,
                          const core::TranscriptSegments& clipSegments, double S, double E) {
    if (!services.database) return;
    std::optional<core::TranscriptSegments> cached;
    try {
        cached = services.database->loadLatestTranscript(project.id);
    } catch (const std::exception& error) {
        qCWarning(lcCaptions).noquote()
            << "[Export] Cached transcript could not be read; it is left as it was:"
            << core::userMessage(error);
        return;
    }
    // Without the rest of the project's transcript, saving the clip's segments
    // would replace it with this clip alone.
    if (!cached || cached->empty()) return;
    try {
        services.database->saveTranscriptSegments(
            project.id, mergeClipTranscript(*cached, clipSegments, S, E),
            QStringLiteral("speech-analyzer-export-repair"),
            core::TranscriptCacheSource::speechAnalyzerExportRepair);
    } catch (const std::exception& error) {
        qCWarning(lcCaptions).noquote()
            << "[Export] Repaired transcript not cached:" << core::userMessage(error);
    }
}

}  // namespace

// An empty list counts as no captions, so such a clip falls back to the transcript instead of
// showing nothing.
CaptionLinesOrigin exportCaptionLinesOrigin(const std::optional<CaptionLines>& editorCaptions) {
    return editorCaptions && !editorCaptions->empty() ? CaptionLinesOrigin::editor
                                                      : CaptionLinesOrigin::transcript;
}

std::vector<WordTiming> spreadWordsEvenly(const QString& text, double start, double end) {
    const QStringList pieces = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Blank text has to leave here, before the division by the number of words.
    if (pieces.isEmpty()) return {};
    const double step = std::max(end - start, 0.1) / pieces.size();
    std::vector<WordTiming> words;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const double wordStart = start + step * i;
        words.push_back(WordTiming::make(pieces.at(i), wordStart, wordStart + step, true));
    }
    return words;
}

std::optional<std::vector<core::FillerCutPlan::TimeRange>> decodeClipFillerCutPlan(
    const core::Clip& clip) {
    const auto plan = FillerWordRemovalService::decodePlan(clip.fillerCutJSON);
    if (!plan || plan->keepSegments.empty()) return std::nullopt;
    return plan->keepSegments;
}

// Expects lines on the uncut clip timeline and moves them onto the one formed by the plan's keep
// segments, so it must run only once on a set of lines. Without a usable plan the lines come back
// untouched, not even regrouped.
CaptionLines applyFillerCutPlan(const CaptionLines& lines, const core::Clip& clip,
                                double frameRate) {
    const auto plan = FillerWordRemovalService::decodePlan(clip.fillerCutJSON);
    if (!plan || plan->keepSegments.empty()) return lines;
    // Filler words go before the move, while the word times still refer to the timeline the keep
    // segments are measured on. The plan's flag chooses which of the two removal rules applies.
    const CaptionLines cleaned =
        plan->usesEditorLexicon
            ? FillerWordRemovalService::removeFillerWordsEditorLexicon(lines).lines
            : FillerWordRemovalService::removeFillerWords(lines).lines;
    const CaptionLines moved =
        FillerWordRemovalService::remapCaptionLines(cleaned, plan->keepSegments);
    double duration = clip.endTime - clip.startTime;
    if (!moved.empty()) {
        // After the cut the clip runs shorter than its source range, so the length is taken from
        // the latest line end. If no line is left, the uncut length is used.
        duration = std::max_element(moved.begin(), moved.end(), [](const auto& a, const auto& b) {
                       return a.endTime < b.endTime;
                   })->endTime;
    }
    return buildCaptionLines(moved, std::max(duration, 0.1), std::nullopt, frameRate);
}

// An empty transcript of the project's own is treated like a missing one and leads to the lookup
// by source video, which needs a video to be named. Store errors pass through to the caller.
core::TranscriptSegments loadCaptionTranscript(core::DatabaseService& store,
                                               const core::Project& project) {
    auto latest = store.loadLatestTranscript(project.id);
    if ((!latest || latest->empty()) && !project.sourceVideoURL.isEmpty())
        latest = store.loadBestTranscriptForSource(project.sourceVideoURL);
    return latest ? std::move(*latest) : core::TranscriptSegments{};
}

// S and E are source seconds, while the returned lines count from S. The overlap tests are strict,
// so a segment or word that merely touches an edge is left out.
CaptionLines transcriptCaptionLines(const core::TranscriptSegments& segments, double S, double E,
                                    double frameRate) {
    const double L = E - S;
    const double D = std::max(L, 0.1);
    CaptionLines lines;
    for (const TranscriptSegment& segment : Filter::cleanTranscriptSegments(segments)) {
        if (!(segment.endTime > S && segment.startTime < E)) continue;
        if (Filter::isNoiseText(segment.text)) continue;
        std::vector<WordTiming> words;
        for (const WordTiming& w : segment.wordTimings) {
            if (!(w.end > S && w.start < E)) continue;
            // Shifts the word by S and holds it within the clip: for a clip from 100 to 110, a
            // word at 99.8 to 100.3 becomes 0 to 0.3.
            words.push_back(
                WordTiming::make(w.word, std::max(w.start - S, 0.0), std::min(w.end - S, L), true));
        }
        words = CaptionTimingRepair::repairWordTimings(words);
        QString text = CaptionTimingRepair::joinedWordText(words);
        // Joining the remaining words keeps speech from outside the clip out of the text. The
        // segment's full text is used only when that join gives nothing.
        if (text.isEmpty()) text = segment.text;
        const double start = std::max(segment.startTime - S, 0.0);
        const double end = std::min(segment.endTime - S, L);
        // A segment can overlap the clip while none of its timed words does. One spanning 98 to
        // 104 in a clip from 100 then has its text spread over 0 to 4 s.
        if (words.empty()) words = spreadWordsEvenly(segment.text, start, end);
        lines.push_back(CaptionLine::make(text, start, end, words));
    }
    std::stable_sort(lines.begin(), lines.end(), [](const CaptionLine& a, const CaptionLine& b) {
        return a.startTime < b.startTime;
    });
    return buildCaptionLines(lines, D, std::nullopt, frameRate);
}

CaptionLines exportCaptionLines(const core::Clip& clip, const core::TranscriptSegments& segments,
                                const std::optional<CaptionLines>& editorCaptions,
                                double frameRate) {
    const double S = clip.startTime;
    const double E = clip.endTime;
    const double L = E - S;
    const double D = std::max(L, 0.1);

    if (exportCaptionLinesOrigin(editorCaptions) == CaptionLinesOrigin::editor) {
        // Editor captions are taken as being on the output timeline already: they are neither
        // shifted by S nor run through the cut plan.
        const CaptionLines C = Filter::cleanCaptionLines(*editorCaptions);
        double duration = D;
        if (const auto plan = FillerWordRemovalService::decodePlan(clip.fillerCutJSON);
            plan && !plan->keepSegments.empty() && !C.empty()) {
            // With a cut plan the clip's source range is longer than its output, so the captions'
            // own latest end gives the length. The check for an empty C above is what makes
            // front() valid.
            double latest = C.front().endTime;
            for (const auto& line : C) latest = std::max(latest, line.endTime);
            duration = std::max(latest, 0.1);
        }
        return buildCaptionLines(C, duration, std::nullopt, frameRate);
    }

    // The cut plan comes second because it needs lines that already count from the clip's start.
    return applyFillerCutPlan(transcriptCaptionLines(segments, S, E, frameRate), clip, frameRate);
}

// Words of all lines are pooled first, so a silence between two lines counts just like one inside
// a line.
double largestCaptionGap(const CaptionLines& lines) {
    return CaptionTimingRepair::maxWordGap(allWords(lines));
}

// The limit grows with the clip: 60 s allows 7.2 s, while 10 s would give 1.2 s and is raised to 2
// s. The floor applies up to about 16.7 s.
double captionGapLimit(double clipDuration) {
    return std::max(0.12 * std::max(clipDuration, 0.1), 2.0);
}

core::TranscriptSegments mergeClipTranscript(const core::TranscriptSegments& cached,
                                             const core::TranscriptSegments& clipSegments, double S,
                                             double E) {
    core::TranscriptSegments merged;
    for (const TranscriptSegment& segment : cached) {
        // Segments that only touch the clip are kept whole. Of the others, those inside it yield
        // no pieces and so disappear, making room for the new ones.
        if (segment.endTime <= S || segment.startTime >= E) {
            merged.push_back(segment);
            continue;
        }
        const auto pieces = outsidePieces(segment, S, E);
        merged.insert(merged.end(), pieces.begin(), pieces.end());
    }
    merged.insert(merged.end(), clipSegments.begin(), clipSegments.end());
    // The new segments were appended last, so this sort is what places them between the earlier
    // and later cached ones.
    sortByStart(merged);
    return merged;
}

CaptionLines exportCaptionLinesFillingGaps(const CaptionLines& lines, CaptionLinesOrigin origin,
                                           const core::Clip& clip, const core::Project& project,
                                           bool allowRetranscribe, double frameRate,
                                           const CaptionGapFillServices& services) {
    const double S = clip.startTime;
    const double E = clip.endTime;
    const double gapBefore = largestCaptionGap(lines);
    // These checks come before any file or video is touched, so a clip without a long gap costs
    // only the measurement. A gap equal to the limit does not start a fill.
    if (!(gapBefore > captionGapLimit(E - S)) || !allowRetranscribe) return lines;
    if (origin == CaptionLinesOrigin::editor) return lines;
    if (!services.extractAudio || !services.transcribe) return lines;

    QString wavPath;
    std::optional<core::SourceVideoHandle> handle;
    // Runs on every way out of the try block and its handler. It captures by reference and tests
    // what has been set so far, because a failure can come before the file is named or the video
    // is opened.
    auto cleanUp = [&] {
        if (handle) handle->stopAccessing();
        if (!wavPath.isEmpty()) QFile::remove(wavPath);
    };
    try {
        if (!QDir().mkpath(core::AppPaths::tempDir())) {
            throw core::Error(QStringLiteral("The temporary folder could not be created."));
        }
        wavPath = fillAudioPath(clip);
        QFile::remove(wavPath);
        // A video written over since its analysis would give the stored
        // transcript another video's words: the lines stay as they are.
        handle = core::SourceVideoHandle::openUnchanged(project);

        // Reads up to two seconds beyond each edge, less where the video begins: a clip from 10 to
        // 20 asks for 14 s from 8, a clip from 0 to 10 for 12 s from 0.
        const double windowStart = std::max(S - 2.0, 0.0);
        services.extractAudio(handle->path(), wavPath, windowStart,
                              std::max(E + 2.0 - windowStart, 0.5));
        const auto clipSegments = segmentsInClip(services.transcribe(wavPath), windowStart, S, E);

        const CaptionLines fresh = transcriptCaptionLines(clipSegments, S, E, frameRate);
        // An empty result is refused by its own test, since without words it has no gap to
        // compare. The new gap must be strictly smaller, so an equal one keeps the old lines.
        const bool accepted = !fresh.empty() && largestCaptionGap(fresh) < gapBefore;
        if (!accepted) {
            cleanUp();
            return lines;
        }
        // Saving waits for the comparison, so a rejected transcription never reaches the stored
        // transcript.
        saveMergedTranscript(services, project, clipSegments, S, E);
        cleanUp();
        return fresh;
    } catch (const std::exception& error) {
        // The folder, the video check, the extraction and the transcription can each throw. The
        // given lines are still usable, so the failure is logged and not passed on.
        qCWarning(lcCaptions).noquote()
            << "[Export] Coverage-hole fill failed: " + core::userMessage(error);
        cleanUp();
        return lines;
    }
}

}  // namespace vantorel::captions
