/*
 * Turns the project transcript into the caption lines, display chunks and word list of the open
 * clip, and writes word edits back to the store. A reload or a stored edit replaces transcript_;
 * rebuildCaptionsFromTranscript derives the uncut lines from it, or takes the voice-over's lines,
 * and showCaptions publishes them together with their chunks. Word edits go through
 * storeTranscriptEdit, which changes and saves a separate copy in the background before the result
 * is swapped in. captionChanges_ is marked at each of these steps, so that slower work such as a
 * translation can tell that its input is gone. Uncut caption times count from the start of the
 * clip, while the word list uses the source timeline.
 */
#include "editor/editor_caption_text_model.h"

#include "captions/caption_sync_chunks.h"
#include "captions/caption_timing_checks.h"
#include "captions/caption_timing_repair.h"
#include "captions/export_caption_lines.h"
#include "captions/voice_over_captions.h"
#include "core/background_work.h"
#include "core/database_service.h"
#include "core/text_units.h"
#include "core/transcript_quality_filter.h"
#include "editor/clip_editor_view_model.h"
#include "editor/editor_logging.h"
#include "editor/transcript_merge.h"
#include "transcription/project_transcription_preferences.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace vantorel::editor {

namespace Repair = captions::CaptionTimingRepair;

namespace {

// A position in the nested segment and word lists. Inserting or erasing a word shifts the later
// indices of that segment, so a reference must not be used across such a change.
struct WordRef {
    size_t segment = 0;
    size_t word = 0;
};

// Edits look a word up by id because they run on a freshly read transcript, where positions known
// from the word list need not hold. The first match in segment order wins.
std::optional<WordRef> findWord(const core::TranscriptSegments& segments, const QUuid& id) {
    for (size_t s = 0; s < segments.size(); ++s)
        for (size_t w = 0; w < segments[s].wordTimings.size(); ++w)
            if (segments[s].wordTimings[w].id == id) return WordRef{s, w};
    return std::nullopt;
}

// Every word in time order (stable), as references.
std::vector<WordRef> wordsInTimeOrder(const core::TranscriptSegments& segments) {
    std::vector<WordRef> refs;
    for (size_t s = 0; s < segments.size(); ++s)
        for (size_t w = 0; w < segments[s].wordTimings.size(); ++w) refs.push_back({s, w});
    // The order runs across segments, so the word next to an anchor may belong to a different
    // segment. Words with equal starts keep their stored order.
    std::stable_sort(refs.begin(), refs.end(), [&](const WordRef& a, const WordRef& b) {
        return segments[a.segment].wordTimings[a.word].start <
               segments[b.segment].wordTimings[b.word].start;
    });
    return refs;
}

// Only ever grows the segment: one spanning 2.0 to 4.0 with a word ending at 4.2 becomes 2.0 to
// 4.2. A segment without words keeps its times.
void widenToWords(core::TranscriptSegment& segment) {
    for (const auto& word : segment.wordTimings) {
        segment.startTime = std::min(segment.startTime, word.start);
        segment.endTime = std::max(segment.endTime, word.end);
    }
}

// Sets the speaker of every stored word whose id is listed; true when one changed.
bool labelWords(core::TranscriptSegments& segments, const QSet<QUuid>& ids, qint64 speaker) {
    bool changed = false;
    for (auto& segment : segments)
        for (auto& word : segment.wordTimings) {
            // A word that already has this speaker does not count as changed, so repeating a label
            // returns false and storeTranscriptEdit skips the save.
            if (!ids.contains(word.id) || word.speakerID == speaker) continue;
            word.speakerID = speaker;
            changed = true;
        }
    return changed;
}

}  // namespace

// The view model is held by reference and must outlive this object.
EditorCaptionTextModel::EditorCaptionTextModel(ClipEditorViewModel& draft) : draft_(draft) {}

// ---- the captions as shown ---------------------------------------------------------

void EditorCaptionTextModel::showCaptions(captions::CaptionLines lines) {
    // The mark moves before anything else, and the chunks are rebuilt before the signal, so a
    // listener of captionsChanged finds lines and chunks that belong together.
    captionChanges_.changed();
    captions_ = std::move(lines);
    rebuildCaptionChunks();
    emit captionsChanged();
}

void EditorCaptionTextModel::showUncutCaptions(captions::CaptionLines lines) {
    captionsArePlaceholder_ = false;
    // Copied here because the call below moves the lines away.
    uncutCaptions_ = lines;
    showCaptions(std::move(lines));
}

void EditorCaptionTextModel::rebuildCaptionChunks() {
    // Always from the lines as shown, so cuts, masks and translations stay
    // in the preview and its times stay on the playing timeline.
    std::vector<core::WordTiming> words;
    for (const auto& line : captions_)
        words.insert(words.end(), line.wordTimings.begin(), line.wordTimings.end());
    // Lines may overlap in time, so joining their words end to end does not by itself give time
    // order.
    std::stable_sort(words.begin(), words.end(),
                     [](const auto& a, const auto& b) { return a.start < b.start; });
    const auto& style = draft_.captionStyle();
    // Clamped while still 64 bits wide, so a huge stored value cannot wrap when narrowed to int: 0
    // gives 1 word per row and 9 gives 4.
    const int perRow = int(std::clamp<qint64>(style.wordsPerRow, 1, 4));
    captionChunks_ = Repair::syncChunks(words, perRow, style, 1080, draft_.effectiveDuration());
    // The chunks as lines over their visible spans, for the playhead lookup.
    captionChunkLines_.clear();
    // One line is made per chunk in the same order, so an index into either list fits the other.
    // The lines carry times and words but no text.
    captionChunkLines_.reserve(captionChunks_.size());
    for (const auto& chunk : captionChunks_) {
        captions::CaptionLine line;
        line.startTime = chunk.visibleStart;
        line.endTime = chunk.visibleEnd;
        line.wordTimings = chunk.words;
        captionChunkLines_.push_back(std::move(line));
    }
}

captions::CoreASSGenerator::ActivePosition EditorCaptionTextModel::activeCaptionPosition(
    double clipTime) const {
    return captions::CoreASSGenerator::activePosition(captionChunkLines_, clipTime);
}

int EditorCaptionTextModel::activeCaptionLineIndex(double clipTime) const {
    for (size_t i = 0; i < captions_.size(); ++i)
        if (clipTime >= captions_[i].startTime && clipTime < captions_[i].endTime) return int(i);
    return -1;
}

// Stores the lines without showing them; they appear at the next rebuild, through rangeChanged or
// reloadCaptions. An empty list hands the captions back to the transcript.
void EditorCaptionTextModel::setVoiceOverCaptions(captions::CaptionLines lines) {
    voiceOverCaptions_ = std::move(lines);
}

void EditorCaptionTextModel::loadVoiceOverCaptions(const std::optional<QString>& take) {
    // Cleared first, so without a take the transcript's captions apply. A take with no readable
    // captions ends the same way, through the empty fallback below.
    voiceOverCaptions_.clear();
    if (!take) return;
    voiceOverCaptions_ =
        captions::VoiceOverCaptions::read(*take).value_or(captions::CaptionLines{});
}

void EditorCaptionTextModel::rangeChanged() {
    uncutCaptions_.clear();
    // The transcript in memory is the stored one: every word edit reloads it.
    captionChanges_.changed();
    rebuildCaptionsFromTranscript();
}

// ---- captions from the transcript ------------------------------------------------

void EditorCaptionTextModel::reloadCaptions(bool allowPreciseRefresh) {
    captionChanges_.changed();
    // Filled locally and moved over afterwards: with no store, or when reading throws, the
    // transcript in memory becomes empty instead of keeping the words of an earlier load.
    core::TranscriptSegments segments;
    if (draft_.services().store) {
        try {
            segments = captions::loadCaptionTranscript(*draft_.services().store, draft_.project());
        } catch (const std::exception& error) {
            qCWarning(lcEditor).noquote()
                << "[ClipEditor] Reading the transcript failed:" << error.what();
        }
    }
    transcript_ = std::move(segments);
    rebuildCaptionsFromTranscript();
    // Must follow the rebuild, which marks the captions as changed; a refresh planned earlier
    // would already count as outdated when its timer fires. Voice-over captions bring their own
    // words, so none is planned for them.
    if (allowPreciseRefresh && voiceOverCaptions_.empty()) schedulePreciseCaptionRefresh();
    draft_.titles().autoGenerateMetadata();
}

void EditorCaptionTextModel::rebuildCaptionsFromTranscript() {
    // Voice-over lines are taken whole. Transcript lines are built for the clip's current range,
    // which is why a range change has to come back through here.
    captions::CaptionLines lines =
        voiceOverCaptions_.empty()
            ? captions::transcriptCaptionLines(transcript_, draft_.startTime(), draft_.endTime(),
                                               kCaptionFrameRate)
            : voiceOverCaptions_;
    captionsArePlaceholder_ = false;
    // Both conditions matter: a range that has transcript but yields no lines stays without
    // captions and does not get the hook.
    if (lines.empty() && !rangeHasTranscript(transcript_, draft_.startTime(), draft_.endTime())) {
        // No speech known here: the hook stands in so the caption look can be
        // judged; it is never stored as transcript.
        const QString hook = draft_.hookText().trimmed();
        // A hook that the quality filter takes for a typical false transcription is not shown as
        // if it were speech.
        if (!hook.isEmpty() && !core::TranscriptQualityFilter::isHallucinationPhrase(hook)) {
            // The lower bound keeps a usable span for very short, empty or reversed ranges: 10.0
            // to 10.1 gives 0.25, not 0.1.
            const double length = std::max(draft_.endTime() - draft_.startTime(), 0.25);
            auto words = Repair::spreadWords(hook, 0.0, length);
            if (!words.empty()) {
                lines.push_back(captions::CaptionLine::make(hook, 0.0, length, words));
                captionsArePlaceholder_ = true;
            }
        }
    }
    // Set before the filler cut is restored, since the cut is planned on the uncut lines. The cut
    // comes after showCaptions so that its shortened lines are not overwritten by the full ones.
    uncutCaptions_ = lines;
    showCaptions(std::move(lines));
    draft_.cuts().restoreFillerCut();
    if (wordTrimWords_.empty()) fillWordTrimFromCaptions();
}

// ---- the word-trim list -------------------------------------------------------------

void EditorCaptionTextModel::reloadWordTrimWords() {
    auto words = trimWordItems(transcript_, draft_.project().duration);
    if (words.empty()) {
        fillWordTrimFromCaptions();
        return;
    }
    wordTrimWords_ = std::move(words);
    emit wordTrimWordsChanged();
}

void EditorCaptionTextModel::fillWordTrimFromCaptions() {
    // Without a transcript the caption words stand in, on the source timeline
    // of the range the editor opened with; a stand-in hook line gives none.
    if (!wordTrimWords_.empty() || captionsArePlaceholder_) return;
    // Caption words count from the start of the clip, so a word at 1.5 in a range opened at 20.0
    // is listed at 21.5.
    const double offset = draft_.originalRange().start;
    std::vector<TrimWordItem> items;
    for (const auto& line : uncutCaptions_)
        for (const auto& word : line.wordTimings) {
            // A word made only of spaces keeps its raw text, so trimming never turns it into an
            // empty entry.
            const QString trimmed = word.word.trimmed();
            items.push_back({word.id, trimmed.isEmpty() ? word.word : trimmed, word.start + offset,
                             word.end + offset, word.speakerID});
        }
    if (items.empty()) return;
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
        return a.absoluteStart < b.absoluteStart;
    });
    wordTrimWords_ = std::move(items);
    emit wordTrimWordsChanged();
}

// Static and working from its arguments alone, so storeTranscriptEdit can call it on a pool thread
// without touching the model.
std::vector<TrimWordItem> EditorCaptionTextModel::trimWordItems(
    const core::TranscriptSegments& transcript, double duration) {
    std::vector<TrimWordItem> items;
    for (const auto& segment : transcript) {
        // The test applies to whole segments, not to words. With a duration of 60, a segment from
        // 58 to 63 keeps all its words, even one starting at 61, while a segment from 60 to 62 is
        // dropped.
        if (!(segment.endTime > 0.0 && segment.startTime < duration)) continue;
        for (const auto& word : segment.wordTimings) {
            const QString trimmed = word.word.trimmed();
            items.push_back({word.id, trimmed.isEmpty() ? word.word : trimmed, word.start, word.end,
                             word.speakerID});
        }
    }
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
        return a.absoluteStart < b.absoluteStart;
    });
    return items;
}

// ---- word edits ------------------------------------------------------------------------

namespace {

// What a word edit's background work hands back: the changed transcript and
// its word list, or nothing when the edit found nothing to change.
struct StoredEdit {
    bool changed = false;
    core::TranscriptSegments segments;
    std::vector<TrimWordItem> words;
};

QString wordEditFailure(const std::exception& error) {
    return QStringLiteral("Couldn’t save the transcript change: %1")
        .arg(QString::fromUtf8(error.what()));
}

}  // namespace

// A true result means the edit was started, not that it was saved; the outcome arrives with
// wordEditFinished. Refusal during a running edit is silent, whereas a closed store is reported to
// the user.
bool EditorCaptionTextModel::storeTranscriptEdit(TranscriptChange change, Applied applied) {
    // Edits run one at a time, each reading the stored transcript afresh, so
    // no edit can write over another.
    if (isProcessingEdit_) return false;
    if (!draft_.services().store) {
        const core::Error error(QStringLiteral("The project store is not open."));
        qCWarning(lcEditor).noquote() << "[ClipEditor] Word edit failed:" << error.what();
        draft_.reportError(wordEditFailure(error));
        return false;
    }
    // Held until one of the two completion handlers runs. Each of them must clear it, or every
    // later edit would be refused.
    isProcessingEdit_ = true;
    // Read here because the background work must not touch draft_ or this object; it receives the
    // store pointer and plain copies.
    core::DatabaseService* store = draft_.services().store;
    const QUuid projectId = draft_.project().id;
    const double duration = draft_.project().duration;
    // The transcript in memory stands in when none is stored for the project.
    wordEdits_.run(
        [store, projectId, duration, fallback = transcript_,
         change = std::move(change)]() mutable -> StoredEdit {
            StoredEdit edit;
            edit.segments = store->loadLatestTranscript(projectId).value_or(std::move(fallback));
            // Returning before the save means an edit that found nothing writes nothing, and
            // whatever the change did to this copy is discarded.
            if (!change(edit.segments)) return edit;
            // An exception here goes to the failure handler, which leaves transcript_, the
            // captions and the word list as they were.
            store->saveTranscriptSegments(projectId, edit.segments,
                                          core::rawValue(core::TranscriptCacheSource::editorEdit),
                                          core::TranscriptCacheSource::editorEdit);
            edit.changed = true;
            // Built and sorted in the background, so the main thread only has to move the list
            // into place.
            edit.words = trimWordItems(edit.segments, duration);
            return edit;
        },
        [this, applied = std::move(applied)](StoredEdit edit) {
            if (edit.changed) {
                captionChanges_.changed();
                transcript_ = std::move(edit.segments);
                // This may fill an empty word list from the captions; the list made from the
                // stored transcript replaces it just below.
                rebuildCaptionsFromTranscript();
                draft_.titles().autoGenerateMetadata();
                wordTrimWords_ = std::move(edit.words);
                emit wordTrimWordsChanged();
                // Runs once captions and word list show the edit, so insertWord can move the
                // playhead to a word that is already there.
                if (applied) applied();
                draft_.markEdited();
            }
            // Cleared before the signal, so a listener may start the next edit from its handler.
            // The signal carries true even when the edit changed nothing.
            isProcessingEdit_ = false;
            emit wordEditFinished(true);
        },
        [this](const std::exception& error) {
            qCWarning(lcEditor).noquote() << "[ClipEditor] Word edit failed:" << error.what();
            isProcessingEdit_ = false;
            draft_.reportError(wordEditFailure(error));
            emit wordEditFinished(false);
        });
    emit wordEditStarted();
    return true;
}

bool EditorCaptionTextModel::correctWord(const TrimWordItem& item, const QString& text) {
    const QString corrected = text.trimmed();
    if (corrected.isEmpty()) return false;
    // A cheap first check against the list. The background change compares again, because the
    // stored word may differ from what the list shows.
    if (corrected == item.text) return false;
    return storeTranscriptEdit([id = item.id, corrected](core::TranscriptSegments& segments) {
        const auto ref = findWord(segments, id);
        if (!ref) return false;
        auto& word = segments[ref->segment].wordTimings[ref->word];
        if (word.word.trimmed() == corrected) return false;
        word.word = storedSpelling(word.word, corrected);
        rejoinSegmentText(segments[ref->segment]);
        return true;
    });
}

bool EditorCaptionTextModel::insertWord(const TrimWordItem& anchorItem,
                                        Repair::WordInsertPlacement placement,
                                        const QString& text) {
    const QString inserted = text.trimmed();
    if (inserted.isEmpty()) return false;
    // The length follows the character count within limits: 1 character gives 0.12 instead of
    // 0.055, 5 give 0.275, and 10 give 0.45 instead of 0.55. It is the length asked for; the
    // timing helper decides the word's final times.
    const double duration =
        std::clamp(double(core::text::characterCount(inserted)) * 0.055, 0.12, 0.45);
    // Where the new word starts, found by the background work.
    auto newWordStart = std::make_shared<std::optional<double>>();
    // Both closures hold the same shared pointer, so the start written on the pool thread can be
    // read by the callback after the save. An unknown anchor ends the edit with no change.
    const auto change = [anchorId = anchorItem.id, placement, inserted, duration,
                         newWordStart](core::TranscriptSegments& segments) {
        const auto order = wordsInTimeOrder(segments);
        const auto at = std::find_if(order.begin(), order.end(), [&](const WordRef& r) {
            return segments[r.segment].wordTimings[r.word].id == anchorId;
        });
        if (at == order.end()) return false;
        const WordRef anchorRef = *at;
        auto wordAt = [&segments](const WordRef& r) -> core::WordTiming& {
            return segments[r.segment].wordTimings[r.word];
        };
        // Anchor and neighbour are handed to the timing helper as copies and written back
        // afterwards, so any room it takes from them reaches the transcript.
        core::WordTiming anchor = wordAt(anchorRef);
        std::optional<WordRef> neighbourRef;
        if (placement == Repair::WordInsertPlacement::before && at != order.begin())
            neighbourRef = *(at - 1);
        if (placement == Repair::WordInsertPlacement::after && at + 1 != order.end())
            neighbourRef = *(at + 1);
        // Stays empty when the anchor is the first word and the insertion goes before it, or the
        // last word and it goes after.
        std::optional<core::WordTiming> neighbour;
        if (neighbourRef) neighbour = wordAt(*neighbourRef);
        // The arguments stand in time order: the neighbour precedes the anchor for an insertion
        // before it and follows it for one after.
        const core::WordTiming word =
            placement == Repair::WordInsertPlacement::before
                ? Repair::insertWordBefore(inserted, neighbour, anchor, duration)
                : Repair::insertWordAfter(inserted, anchor, neighbour, duration);
        // Both write-backs must come before the insertion, which shifts indices. With the anchor
        // at 3 and the neighbour at 4 in one segment, the new word goes in at 4 and the neighbour
        // moves to 5.
        wordAt(anchorRef) = anchor;
        if (neighbourRef && neighbour) {
            wordAt(*neighbourRef) = *neighbour;
            // The neighbour may sit in another segment, which then needs its own bounds and text
            // brought up to date.
            widenToWords(segments[neighbourRef->segment]);
            rejoinSegmentText(segments[neighbourRef->segment]);
        }
        auto& words = segments[anchorRef.segment].wordTimings;
        // The new word joins the anchor's segment, even when its neighbour in time belongs to
        // another one.
        const size_t index =
            anchorRef.word + (placement == Repair::WordInsertPlacement::after ? 1 : 0);
        words.insert(words.begin() + qsizetype(index), word);
        widenToWords(segments[anchorRef.segment]);
        rejoinSegmentText(segments[anchorRef.segment]);
        *newWordStart = word.start;
        return true;
    };
    // Seeks only if the edit was stored, as this callback is not run for a failed or empty edit.
    return storeTranscriptEdit(change, [this, newWordStart] {
        if (*newWordStart) draft_.playback().seek(**newWordStart);
    });
}

bool EditorCaptionTextModel::deleteWord(const TrimWordItem& item) {
    return storeTranscriptEdit([id = item.id](core::TranscriptSegments& segments) {
        const auto ref = findWord(segments, id);
        if (!ref) return false;
        auto& words = segments[ref->segment].wordTimings;
        // The segment stays even when its last word goes, and its start and end times are not
        // narrowed.
        words.erase(words.begin() + qsizetype(ref->word));
        rejoinSegmentText(segments[ref->segment]);
        return true;
    });
}

int EditorCaptionTextModel::countWordMatches(const QString& search, bool caseSensitive) const {
    // Asks only whether a replacement exists, so the empty replacement text plays no part. A word
    // counts once, however often the search text occurs in it.
    return int(std::count_if(wordTrimWords_.begin(), wordTrimWords_.end(), [&](const auto& w) {
        return replacementForWord(w.text, search, QString(), caseSensitive).has_value();
    }));
}

int EditorCaptionTextModel::replaceAllWords(const QString& search, const QString& replacement,
                                            bool caseSensitive) {
    // The answer is how many words of the list match now; the stored
    // transcript is rewritten in the background wherever a word matches.
    if (search.trimmed().isEmpty() || replacement.trimmed().isEmpty() ||
        search.trimmed() == replacement.trimmed())
        return 0;
    // Counted on the list before the edit starts. This can exceed the number of words rewritten: a
    // match that already reads like the replacement is counted here but skipped below.
    const int matched = countWordMatches(search, caseSensitive);
    if (matched == 0) return 0;
    const bool started = storeTranscriptEdit([search, replacement = replacement.trimmed(),
                                              caseSensitive](core::TranscriptSegments& segments) {
        int changed = 0;
        for (auto& segment : segments) {
            bool touched = false;
            for (auto& word : segment.wordTimings) {
                const auto next = replacementForWord(word.word, search, replacement, caseSensitive);
                if (!next || *next == word.word.trimmed()) continue;
                word.word = storedSpelling(word.word, *next);
                touched = true;
                ++changed;
            }
            // Rejoined once per segment, after all its words are done.
            if (touched) rejoinSegmentText(segment);
        }
        return changed > 0;
    });
    // A refused edit reports 0, so the caller does not announce replacements that were never
    // started.
    return started ? matched : 0;
}

// ---- speaker labels ------------------------------------------------------------------------

bool EditorCaptionTextModel::assignSpeaker(const TrimWordItem& word, qint64 speaker) {
    return storeTranscriptEdit([id = word.id, speaker](core::TranscriptSegments& segments) {
        return labelWords(segments, {id}, speaker);
    });
}

bool EditorCaptionTextModel::assignSpeakerToEntireClip(qint64 speaker) {
    // The clip's words as they are at the moment of the request.
    QSet<QUuid> ids;
    // Touching is not overlapping: for a clip starting at 10.0, a word from 9.8 to 10.0 is left
    // out and one from 9.8 to 10.1 is included.
    for (const auto& word : wordTrimWords_)
        if (draft_.startTime() < word.absoluteEnd && draft_.endTime() > word.absoluteStart)
            ids.insert(word.id);
    // With no words in the range this returns true without starting an edit, so no wordEdit
    // signals follow.
    if (ids.isEmpty()) return true;
    return storeTranscriptEdit([ids, speaker](core::TranscriptSegments& segments) {
        return labelWords(segments, ids, speaker);
    });
}

// ---- the transcription language -------------------------------------------------------------

transcription::TranscriptionLanguage EditorCaptionTextModel::transcriptionLanguage() const {
    // Read from the saved preferences on each call, so there is no copy here to keep in step.
    return transcription::ProjectTranscriptionPreferences::savedLanguage(draft_.project().id);
}

void EditorCaptionTextModel::setTranscriptionLanguage(
    transcription::TranscriptionLanguage language) {
    // Choosing the current language neither saves nor signals.
    if (language == transcriptionLanguage()) return;
    transcription::ProjectTranscriptionPreferences::saveLanguage(language, draft_.project().id);
    emit transcriptionStateChanged();
}

// ---- translation -------------------------------------------------------------------------

void EditorCaptionTextModel::translateCaptions(
    std::shared_ptr<captions::TranslationSession> session) {
    // These cases return without translationFinished, so a caller must not wait for the signal
    // after them.
    if (isTranslating_ || !session || captions_.empty()) return;
    isTranslating_ = true;
    // Taken together with the texts on the main thread, so the mark describes exactly the lines
    // being translated.
    const auto generation = captionChanges_.mark();
    QStringList texts;
    for (const auto& line : captions_) texts << line.text;
    using Outcome = std::optional<QStringList>;
    const core::CancellationToken token = draft_.backgroundToken();
    core::runInBackground(
        this,
        [session, texts, token]() -> Outcome {
            // Blank lines are not sent; the rest go in one request, all or nothing.
            QStringList asked;
            // Blank lines keep their place: for "Hello", a blank and "Bye", two texts are sent,
            // and the result is the first answer, the blank as it was, then the second answer.
            for (const QString& text : texts)
                if (!text.trimmed().isEmpty()) asked << text.trimmed();
            QStringList answers;
            try {
                if (!asked.isEmpty()) answers = session->translate(asked, token);
            } catch (const std::exception& error) {
                qCWarning(lcEditor).noquote() << "Translation error:" << error.what();
                return std::nullopt;
            }
            // Answers are matched to lines by position alone, so a differing count would put text
            // on the wrong lines; the whole translation is dropped instead.
            if (answers.size() != asked.size()) return std::nullopt;
            QStringList out;
            qsizetype next = 0;
            for (const QString& text : texts)
                out << (text.trimmed().isEmpty() ? text : answers.at(next++));
            return out;
        },
        [this, generation](const Outcome& translated) {
            // Reset before either signal, so a listener can start another translation at once.
            isTranslating_ = false;
            // A translation of lines that have since changed would bring them back.
            const bool current = captionChanges_.stillWanted(generation);
            // The size check also guards the indexing below, which reads one translated text per
            // caption line.
            if (!translated || !current || translated->size() != qsizetype(captions_.size())) {
                emit translationFinished(false);
                return;
            }
            captions::CaptionLines lines = captions_;
            for (size_t i = 0; i < lines.size(); ++i) {
                auto& line = lines[i];
                // A line whose text came back the same keeps its own word timings instead of
                // evenly invented ones.
                if (line.text == translated->at(qsizetype(i))) continue;
                line.text = translated->at(qsizetype(i));
                // The words of the other language, spread over the line's time.
                line.wordTimings = Repair::spreadWords(line.text, line.startTime, line.endTime);
            }
            // Only the shown lines are replaced. uncutCaptions_ keeps the original language, so
            // the next rebuild from the transcript brings the untranslated captions back.
            showCaptions(std::move(lines));
            emit translationFinished(true);
        });
}

}  // namespace vantorel::editor
