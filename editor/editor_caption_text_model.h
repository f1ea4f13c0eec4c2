#pragma once

#include "captions/ass_caption_timing.h"
#include "captions/caption_line.h"
#include "captions/caption_sync_chunks.h"
#include "captions/translation_provider.h"
#include "captions/word_insertion_timing.h"
#include "core/background_work.h"
#include "core/transcript_segment.h"
#include "editor/editor_values.h"
#include "transcription/transcription_types.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vantorel::editor {

class ClipEditorViewModel;

// The words of the open clip's captions: read from the project transcript,
// corrected, inserted, deleted, replaced and given speakers there (for every
// clip of the stretch), translated for the session, and transcribed again
// from the clip's audio; and the captions they make as shown (edited, cut,
// masked, translated), with their display chunks. captionsChanged tells of
// new captions. Main thread only.
class EditorCaptionTextModel : public QObject {
    Q_OBJECT
public:
    explicit EditorCaptionTextModel(ClipEditorViewModel& draft);

    // ---- the captions as shown ---------------------------------------------------------
    const captions::CaptionLines& captions() const { return captions_; }
    bool captionsAreFromFallbackPlaceholder() const { return captionsArePlaceholder_; }
    // The captions before a filler cut, which the cut is planned on.
    const captions::CaptionLines& uncutCaptions() const { return uncutCaptions_; }
    // Every change of the shown captions: work begun on older captions drops
    // its result.
    const core::StateChanges& captionChanges() const { return captionChanges_; }
    // Shows the lines (a cut, mask or translation of the uncut ones).
    void showCaptions(captions::CaptionLines lines);
    // Shows the lines as the uncut captions of real speech.
    void showUncutCaptions(captions::CaptionLines lines);
    const std::vector<captions::CaptionTimingRepair::SyncChunk>& captionChunks() const {
        return captionChunks_;
    }
    // The display chunks follow the shown lines and the caption look.
    void rebuildCaptionChunks();
    captions::CoreASSGenerator::ActivePosition activeCaptionPosition(double clipTime) const;
    int activeCaptionLineIndex(double clipTime) const;
    // The take's own captions, which stand in for the transcript's.
    void setVoiceOverCaptions(captions::CaptionLines lines);
    void loadVoiceOverCaptions(const std::optional<QString>& take);
    // A finished change of the range: the captions are rebuilt for it.
    void rangeChanged();
    // A re-transcription (asked for or automatic) is running.
    bool isRefreshingCaptions() const { return captionRefreshRunning_; }
    // Where the editor's own re-transcription of captions whose timings do
    // not cover the clip stands; each change is told by
    // transcriptionStateChanged.
    enum class CaptionSync {
        none,     // not planned: the captions' timings cover the clip
        waiting,  // planned, to start shortly
        running,
        // Ran, or was given up when its time came (the transcript already
        // held measured words, the video may not be read, the captions
        // changed meanwhile).
        ended,
    };
    CaptionSync captionSync() const { return captionSync_; }
    void reloadWordTrimWords();
    // Runs on the thread pool with the stored transcript (read afresh); false
    // when it changed nothing. Takes its inputs by value.
    using TranscriptChange = std::function<bool(core::TranscriptSegments&)>;
    // On this thread once the change is stored and shown.
    using Applied = std::function<void()>;
    // Starts storing `change` in the background; false when refused.
    bool storeTranscriptEdit(TranscriptChange change, Applied applied = {});

    // ---- captions from the project transcript --------------------------------------
    const core::TranscriptSegments& fullTranscriptSegments() const { return transcript_; }
    // Rebuilds the clip's captions from the project transcript. Only the
    // opening's reload may plan a re-transcription of coarse timings.
    void reloadCaptions(bool allowPreciseRefresh = false);

    // ---- word edits of the project transcript --------------------------------------
    // Every word of the transcript in time order, for the word-trim list.
    const std::vector<TrimWordItem>& wordTrimWords() const { return wordTrimWords_; }
    // A word edit is being stored in the background; the next waits for it.
    bool isProcessingEdit() const { return isProcessingEdit_; }
    // Each starts the edit and returns at once: true when it was started,
    // false when it changes nothing or another edit is still being stored.
    // The change reaches the list and the captions once it is stored; a
    // write that fails is reported and changes nothing (wordEditFinished).
    bool correctWord(const TrimWordItem& word, const QString& text);
    bool insertWord(const TrimWordItem& anchor,
                    captions::CaptionTimingRepair::WordInsertPlacement placement,
                    const QString& text);
    bool deleteWord(const TrimWordItem& word);
    int countWordMatches(const QString& search, bool caseSensitive) const;
    // Number of words of the list that match, when the edit was started; else 0.
    int replaceAllWords(const QString& search, const QString& replacement, bool caseSensitive);
    // Gives one word the speaker number; false (error reported) when the
    // change could not be stored.
    bool assignSpeaker(const TrimWordItem& word, qint64 speaker);
    // Gives every word that overlaps the clip's range the speaker number.
    bool assignSpeakerToEntireClip(qint64 speaker);

    // ---- translation and re-transcription ------------------------------------------
    // Translates every caption line; applied only when the captions did not
    // change meanwhile. Editor-only: not stored with the clip.
    void translateCaptions(std::shared_ptr<captions::TranslationSession> session);
    bool isTranslating() const { return isTranslating_; }
    // Transcribes the clip's audio again and merges the words into the project
    // transcript.
    void retranscribeClip() { retranscribe(true); }
    // A transcription the user asked for (of the clip or of its voice-over)
    // is running; the status line says how the last one went.
    bool isTranscribing() const { return isTranscribing_; }
    const std::optional<QString>& transcribeStatusMessage() const { return transcribeStatus_; }
    // The voice-over's transcription reports through the same state and line.
    void setTranscribing(bool transcribing) { isTranscribing_ = transcribing; }
    void setTranscribeStatus(const QString& status) { transcribeStatus_ = status; }
    // The project's transcription language, stored for the project at once.
    transcription::TranscriptionLanguage transcriptionLanguage() const;
    void setTranscriptionLanguage(transcription::TranscriptionLanguage language);

signals:
    void captionsChanged();
    void wordTrimWordsChanged();
    // A word edit began to be stored / ended, stored or failed.
    void wordEditStarted();
    void wordEditFinished(bool stored);
    void transcriptionStateChanged();
    void translationFinished(bool applied);

private:
    // The frame rate caption lines are snapped to.
    static constexpr double kCaptionFrameRate = 30.0;
    // The captions for the range, from the voice-over's words when the clip
    // has a transcribed take, else from the transcript in memory.
    void rebuildCaptionsFromTranscript();
    // The word-trim list of a transcript: every word of the segments that
    // end after 0 and start before the project's duration, in time order.
    static std::vector<TrimWordItem> trimWordItems(const core::TranscriptSegments& transcript,
                                                   double duration);
    // An empty word-trim list takes the caption words instead.
    void fillWordTrimFromCaptions();
    void retranscribe(bool userInitiated);
    // Shows a re-transcription's words: stored into the project transcript
    // when their timings are measured and the cache takes them, else shown
    // for this session only. Either way the filler cut goes.
    void installRetranscription(const core::TranscriptSegments& fresh, double clipStart,
                                double clipEnd, bool userInitiated);
    // When the captions' word timings do not cover the clip (or are a
    // placeholder), transcribes the clip once, shortly after, unless the
    // captions changed again meanwhile.
    void schedulePreciseCaptionRefresh();
    void setCaptionSync(CaptionSync state);

    ClipEditorViewModel& draft_;
    captions::CaptionLines captions_;
    captions::CaptionLines uncutCaptions_;
    bool captionsArePlaceholder_ = false;
    core::StateChanges captionChanges_;
    std::vector<captions::CaptionTimingRepair::SyncChunk> captionChunks_;
    captions::CaptionLines captionChunkLines_;
    captions::CaptionLines voiceOverCaptions_;
    core::TranscriptSegments transcript_;
    std::vector<TrimWordItem> wordTrimWords_;
    bool isProcessingEdit_ = false;
    bool isTranslating_ = false;
    bool isTranscribing_ = false;
    // A re-transcription (asked for or automatic) is running.
    bool captionRefreshRunning_ = false;
    std::optional<QString> transcribeStatus_;
    QTimer preciseRefreshTimer_;
    // The captions when the refresh was planned: a refresh of captions that
    // have changed since is not run.
    core::StateChanges::Mark preciseRefreshWanted_;
    bool preciseRefreshTried_ = false;
    CaptionSync captionSync_ = CaptionSync::none;

    // Last: they cancel and wait for a re-transcription or a word edit before
    // the state their results land in goes.
    core::BackgroundRequests captionRefreshes_{this};
    core::BackgroundRequests wordEdits_{this, core::BackgroundRequests::Keep::every};
};

}  // namespace vantorel::editor
