#pragma once

#include "captions/caption_line.h"
#include "captions/caption_style.h"
#include "captions/caption_sync_chunks.h"
#include "captions/clip_border_style.h"
#include "captions/emoji_reactions.h"
#include "captions/translation_provider.h"
#include "captions/word_insertion_timing.h"
#include "core/cancellation.h"
#include "core/clip.h"
#include "core/clip_framing.h"
#include "core/project.h"
#include "core/transcript_segment.h"
#include "editor/editor_captions_model.h"
#include "editor/editor_framing_model.h"
#include "editor/editor_titles_model.h"
#include "editor/editor_trim_model.h"
#include "editor/editor_values.h"
#include "editor/editor_voice_over_model.h"
#include "editor/player_backend.h"
#include "export/model/export_settings.h"
#include "language/title_generation.h"
#include "transcription/transcription_types.h"
#include "treatments/auto_grade_service.h"
#include "treatments/model/audio_adjustments.h"
#include "treatments/model/video_adjustments.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUndoStack>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vantorel::core {
class DatabaseService;
}
namespace vantorel::treatments {
class VoiceOverService;
class ClipAudioViewModel;
}  // namespace vantorel::treatments
namespace vantorel::language {
class LLMService;
}
namespace vantorel::brandkit {
struct BrandKit;
}

namespace vantorel::editor {

class EditorAudioModel;

// What the editor needs from the rest of the application.
struct ClipEditorServices {
    core::DatabaseService* store = nullptr;  // required
    // The preview player; without one the editor edits without playing.
    std::shared_ptr<PlayerBackend> player;
    // A failure the user must hear of (a save, a word edit, a copy to all clips).
    std::function<void(const QString&)> showError;
    // A passing notice (an automatic caption sync that failed).
    std::function<void(const QString&)> showBanner;
    // The speech engine for re-transcribing the clip: a 16 kHz mono WAV in,
    // segments on that file's timeline out. Called off the main thread.
    std::function<core::TranscriptSegments(const QString& wav, const core::CancellationToken&)>
        transcribe;
    // Where the clip's audio is cut for pause detection and re-transcription;
    // the application's temp folder when empty.
    QString workFolder;
    // The microphone recorder for voice-overs; none disables recording.
    treatments::VoiceOverService* voiceOver = nullptr;
    // The language model for hook lines and titles; the rules alone without one.
    language::LLMService* llm = nullptr;
    // Makes the title suggestions (called off the main thread); the title
    // machinery over `llm` (its offline road without one) when empty.
    std::function<QList<language::GeneratedTitle>(const language::TitleRequest&,
                                                  const core::CancellationToken&)>
        generateTitles;
    // The active brand kit's border, used when the clip stores none.
    captions::ClipBorderStyle defaultBorder;
    // Display aspect of the source when already known; else it is probed.
    std::optional<double> sourceAspectRatio;
    // The shape the export gives the clip (the stored export settings, or the
    // brand kit's when it applies to all clips). An uncropped clip is
    // previewed in it, placed as the export places it.
    exporting::ExportAspectRatio exportAspectRatio = exporting::ExportSettings{}.aspectRatio;
    int autoSaveDelayMs = 3000;
    int savedBadgeMs = 2000;
    int trackingResumeMs = 50;
    int voiceOverCountdownStepMs = 1000;
    // Asked when a suggestion found the language model unavailable: it tells
    // the user why (and what to do) in the application's banner.
    std::function<void()> checkLanguageModel;
    // How long a hook-line request to the language model may take.
    double hookRequestTimeoutSeconds = 45.0;
    // Seconds on a steady clock, for the playback clock's quiet windows; the
    // process's steady clock when empty.
    std::function<double()> clock;
};

// How a copy to every other clip of the project went.
struct ApplyToAllResult {
    int written = 0;
    int failed = 0;
};

// The whole editing state of one clip while the editor is open, and every
// edit of it: trim with undo steps, captions from the project transcript and
// word edits of that transcript, filler and pause cuts, framing, caption
// style and colour, translation, re-transcription. Edits autosave the clip
// row after a pause; closing flushes a pending save. Main thread only.
class ClipEditorViewModel : public QObject {
    Q_OBJECT
public:
    ClipEditorViewModel(const core::Clip& clip, const core::Project& project,
                        ClipEditorServices services, QObject* parent = nullptr);
    ~ClipEditorViewModel() override;

    // ---- state ----------------------------------------------------------------
    const core::Clip& clip() const { return clip_; }
    const core::Project& project() const { return project_; }
    double startTime() const { return startTime_; }
    double endTime() const { return endTime_; }
    const QString& title() const { return title_; }
    void setTitle(const QString& title);
    double sourceVideoAspectRatio() const { return sourceAspect_; }
    bool isPreviewGeometryReady() const { return previewGeometryReady_; }
    void updateSourceAspectRatio(double ratio);
    // Width over height of the preview: the crop's shape, or for an uncropped
    // clip the export's frame (the whole picture fits inside it, as exported).
    double previewAspectRatio() const;
    // The picture at the in point, grabbed when the editor opens, for the
    // preview until the player has shown a frame of its own; null until then.
    const QImage& inPointFrame() const { return inPointFrame_; }
    // Kept length after filler cuts, else max(end − start, 0.1).
    double effectiveDuration() const;
    QString effectiveHookText() const;
    const QString& hookText() const { return hookText_; }
    void setHookText(const QString& hook);

    // ---- saving ----------------------------------------------------------------
    bool hasUnsavedChanges() const { return hasUnsavedChanges_; }
    bool showSavedConfirmation() const { return showSavedConfirmation_; }
    bool isAutoSavePending() const { return autoSaveTimer_.isActive(); }
    // Records an edit: unsaved, badge hidden, autosave scheduled.
    void markEdited();
    // Writes the clip row now. False (and the editor stays unsaved, the error
    // reported) when the write failed.
    bool saveNow();
    // Runs a pending autosave or unsaved edits at once; true when nothing is
    // left unsaved. Every way of closing the editor calls it first.
    bool flushPendingSave();
    // Flushes, then stops playback and timers. Returns the flush's result.
    bool close();
    // Back to the stored clip, dropping unsaved edits.
    void revertChanges();
    // While the user is asked what to do with the unsaved edits (the close
    // dialog), the autosave waits: a pending one is stopped and edits that
    // arrive meanwhile start none, so "Discard" still finds them unsaved.
    // Releasing restarts the wait for edits still unsaved.
    void holdAutoSave();
    void releaseAutoSave();
    bool isAutoSaveHeld() const { return autoSaveHeld_; }
    // The clip row the editor would write.
    core::Clip buildEditedClip() const;

    // ---- trim ----------------------------------------------------------------
    // The Trim tab's edits of the range.
    EditorTrimModel& trim() const { return *trim_; }
    // The editor's one undo stack: the window's when one is set and alive,
    // else the model's own. Every trim is one step on it.
    QUndoStack* undoStack();
    void setWindowUndoStack(QUndoStack* stack);
    // The range the editor opened with.
    TrimRange originalRange() const { return {originalStart_, originalEnd_}; }

    // ---- captions ---------------------------------------------------------------
    const captions::CaptionLines& captions() const { return captions_; }
    bool captionsAreFromFallbackPlaceholder() const { return captionsArePlaceholder_; }
    const core::TranscriptSegments& fullTranscriptSegments() const { return transcript_; }
    // Rebuilds the clip's captions from the project transcript.
    void reloadCaptions();
    // Clip time of the chunk shown at `clipTime`, for the live preview.
    int activeCaptionLineIndex(double clipTime) const;

    // ---- caption style ----------------------------------------------------------
    const captions::CaptionStyle& captionStyle() const { return captionStyle_; }
    bool isCaptionsEnabled() const { return captionsEnabled_; }
    // The Captions tab's edits of the look.
    EditorCaptionsModel& captionLook() const { return *captionLook_; }
    const captions::ClipBorderStyle& borderStyle() const { return borderStyle_; }
    void setBorderStyle(const captions::ClipBorderStyle& style);

    // ---- colour and sound ------------------------------------------------------
    const treatments::VideoAdjustments& colorAdjustments() const { return colorAdjustments_; }
    void setColorAdjustments(const treatments::VideoAdjustments& adjustments);
    void resetColorAdjustments();
    const treatments::AudioAdjustments& audioAdjustments() const;
    void setAudioAdjustments(const treatments::AudioAdjustments& adjustments);
    void resetAudioAdjustments();
    // The player's volume for the settings: 0 when muted, else
    // min(max(volume, 0) × 10^(gain/20), 1).
    static double playerVolume(const treatments::AudioAdjustments& adjustments);
    // Copy to every other clip of the project, writing only that column.
    ApplyToAllResult applyCaptionStyleToAllClips();
    ApplyToAllResult applyColorAdjustmentsToAllClips();

    // ---- word edits of the project transcript ---------------------------------
    const std::vector<TrimWordItem>& wordTrimWords() const { return wordTrimWords_; }
    bool isProcessingEdit() const { return isProcessingEdit_; }
    // Each returns false (state unchanged, error reported) when the edit could
    // not be stored.
    bool correctWord(const TrimWordItem& word, const QString& text);
    bool insertWord(const TrimWordItem& anchor,
                    captions::CaptionTimingRepair::WordInsertPlacement placement,
                    const QString& text);
    bool deleteWord(const TrimWordItem& word);
    int countWordMatches(const QString& search, bool caseSensitive) const;
    // Number of words changed (0 when nothing matched or the write failed).
    int replaceAllWords(const QString& search, const QString& replacement, bool caseSensitive);

    // ---- speaker labels of transcript words (clip_editor_speakers.cpp) --------
    // Gives one word the speaker number; false (error reported) when the
    // change could not be stored.
    bool assignSpeaker(const TrimWordItem& word, qint64 speaker);
    // Gives every word that overlaps the clip's range the speaker number.
    bool assignSpeakerToEntireClip(qint64 speaker);

    // ---- filler cuts and time measures -----------------------------------------
    const std::vector<TimeRange>& fillerKeepSegments() const { return keepSegments_; }
    // Cuts filler words and quiet pauses and saves the clip; the message says
    // what happened.
    void removeFillers();
    // Drops the cut; the next save stores none.
    void clearFillerCut();
    // Masks the listed swear words of the clip's range in the transcript;
    // returns how many.
    int censorProfanity();
    const QString& fillerMessage() const { return fillerMessage_; }
    // Playhead on the clip's playing timeline (cut timeline when cut).
    double clipPlaybackTime() const;
    // Source time of a time on the playing timeline.
    double sourceTimeForClipTime(double clipTime) const;

    // ---- framing ------------------------------------------------------------------
    // The Reframe tab's edits of the framing.
    EditorFramingModel& framing() const { return *framing_; }
    // Copies this clip's crop (and so its aspect ratio and zoom) to every other
    // clip; their per-shot framing, which belongs to their own range, is turned off.
    ApplyToAllResult applyReframeToAllClips();

    // ---- playback ------------------------------------------------------------------
    double currentTime() const { return currentTime_; }
    bool isPlaying() const { return isPlaying_; }
    bool loopsPreview() const { return loopsPreview_; }
    void setLoopsPreview(bool loops);
    void play();
    void pause();
    void seek(double sourceTime);
    // Both pause first: a jump is a place to look at, not to play from.
    void jumpToStart();
    void jumpToEnd();
    // Back to the clip's first kept moment, playing on; a "loop" restart plays
    // on only while looping is on and playback still runs.
    void restartLoop(const QString& reason);
    // One step of the playback clock (60 times a second while playing):
    // reads the player, skips cut gaps, stops or loops at the end.
    void playbackTick();

    // ---- translation and re-transcription ----------------------------------------
    // Translates every caption line; applied only when the captions did not
    // change meanwhile. Editor-only: not stored with the clip.
    void translateCaptions(std::shared_ptr<captions::TranslationSession> session);
    bool isTranslating() const { return isTranslating_; }
    // Transcribes the clip's audio again and merges the words into the project
    // transcript.
    void retranscribeClip() { retranscribe(true); }
    bool isTranscribing() const { return isTranscribing_; }
    const std::optional<QString>& transcribeStatusMessage() const { return transcribeStatus_; }

    // ---- automatic grade and framing ------------------------------------------------------
    // Grades the clip from its own frames; the error text says why not.
    void autoGrade(treatments::AutoGradeService::Scope scope);
    bool isAutoGrading() const { return isAutoGrading_; }
    const std::optional<QString>& autoGradeError() const { return autoGradeError_; }
    // ---- playback media -------------------------------------------------------------------
    PlaybackMediaPreference playbackMediaPreference() const { return mediaPreference_; }
    void setPlaybackMediaPreference(PlaybackMediaPreference preference);
    // The editing proxy when preferred and usable, else the source.
    QString playbackMediaPath() const;
    // "proxy" or "original": what the player was last given.
    const QString& currentPlaybackMediaType() const { return mediaType_; }
    // The player could not decode its media: a failed proxy is deleted and
    // marked failed (only the editing-media columns of the project), and the
    // source plays instead.
    void handlePlaybackFailure(const QString& message);

    // ---- caption display ----------------------------------------------------------------
    // The shown captions (edited, cut, masked, translated) in display chunks.
    const std::vector<captions::CaptionTimingRepair::SyncChunk>& captionChunks() const {
        return captionChunks_;
    }
    // The chunk visible at a time of the playing timeline, or −1.
    int activeChunkIndex(double clipTime) const;

    // ---- hook lines and title suggestions ------------------------------------------
    EditorTitlesModel& titles() const { return *titles_; }

    // ---- voice-over ----------------------------------------------------------------------
    EditorVoiceOverModel& voiceOver() const { return *voiceOver_; }

    // ---- audio model: the mix and the voice-over as the Audio tab edits them ----------
    // The one holder of the clip's audio mix and take; the voice-over model
    // and the Audio tab's panels all go through it.
    treatments::ClipAudioViewModel& audioModel() const;
    // A filler and pause cut is being planned: the clip's audio is measured
    // off the GUI thread meanwhile, and a second request is refused.
    bool isApplyingFillerCut() const { return isRemovingFillers_; }

signals:
    void fillerCutStateChanged();

private:
    friend class EditorAudioModel;
    void setupAudioModel();
    void finishFillerCut(const std::vector<core::WordTiming>& words,
                         const std::vector<TimeRange>& quiet, double duration);
    // Without a recorder the Audio tab lists no microphone.
    std::unique_ptr<treatments::VoiceOverService> ownRecorder_;
    std::unique_ptr<EditorAudioModel> audio_;
    quint64 fillerCutGeneration_ = 0;

public:
    // ---- hook frame and brand kit (clip_editor_brand.cpp) -----------------------
    // Whether the clip opens with the hook card, and for how long (1…2 s in
    // tenths). Both are the clip's own choices: an edit, saved with the clip.
    bool hookFrameEnabled() const { return hookFrameEnabled_; }
    double hookFrameDuration() const { return hookFrameDuration_; }
    void setHookFrameEnabled(bool enabled);
    void setHookFrameDuration(double seconds);
    // The kit's caption look, border and (when its headline is on) hook card
    // with the headline's duration clamped to 1…2 s.
    void applyBrandKit(const brandkit::BrandKit& kit);
    // Captions back to the clean look at large size and on, no border, no
    // hook card; the hook card's duration stays.
    void resetClipBranding();
    // The settings key that keeps a clip's hook card choices.
    static QString hookFrameSettingsKey(const QUuid& clipId);
    // The stored hook card choices of a clip (off, 1.5 s when none).
    static std::pair<bool, double> storedHookFrame(const QUuid& clipId);

signals:
    void hookFrameChanged();

private:
    void loadHookFrame(const QUuid& clipId);
    void storeHookFrame() const;
    bool hookFrameEnabled_ = false;
    double hookFrameDuration_ = 1.5;

public:
    // ---- captions panel and live caption preview ------------------------------
    // Position of the spoken word within the chunk at the playhead, −1 when none.
    int currentCaptionWordIndex() const;
    // Emoji reactions timed to the shown captions' words on the playing timeline.
    std::vector<captions::EmojiTimelineEvent> emojiReactTimeline() const;
    // The project's transcription language, stored for the project at once.
    transcription::TranscriptionLanguage transcriptionLanguage() const;
    void setTranscriptionLanguage(transcription::TranscriptionLanguage language);
    // Drops the filler cut, puts the captions back on the uncut timing and
    // saves the clip now; false when the save failed (the error is reported).
    bool restoreFillerWords();

signals:
    void inPointFrameReady();
    void analysisChanged();
    void voiceOverChanged();
    void hookOptionsChanged();
    void rangeChanged();
    void titleChanged();
    void captionsChanged();
    void captionStyleChanged();
    void framingChanged();
    void adjustmentsChanged();
    void wordTrimWordsChanged();
    void saveStateChanged();
    void playbackChanged();
    void fillerMessageChanged();
    void transcriptionStateChanged();
    void translationFinished(bool applied);
    void errorOccurred(const QString& message);

private:
    void loadState(const core::Clip& clip);
    void reportError(const QString& message);
    void flashSavedConfirmation();
    void setUnsaved(bool unsaved);
    friend class EditorTrimModel;
    friend class EditorTitlesModel;
    friend class EditorFramingModel;
    friend class EditorVoiceOverModel;
    friend class EditorCaptionsModel;
    // The range moves (the trim's live drag stops here).
    void assignRange(TrimRange range);
    // After a finished range change: the cut plan and the captions follow it.
    void rangeDidChange(TrimPlayheadAction playhead);
    void rebuildCaptionsFromTranscript();
    void setCaptions(captions::CaptionLines lines);
    void reloadWordTrimWords();
    bool storeTranscriptEdit(const std::function<bool(core::TranscriptSegments&)>& change);
    void restoreFillerCut();
    void storeFillerCutPlan(const std::optional<core::FillerCutPlan>& plan);
    void applyAudioToPlayer();
    void updatePreviewGeometryReady();
    void loadInPointFrame();
    QString clipAudioPath() const;
    QString workFolder() const;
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
    void setupPlayerSource();
    void buildCaptionChunks();
    void loadVoiceOverCaptions();
    // Deletes this session's takes and `previous` (with their captions),
    // except the take `keep` names.
    void dropTakes(const std::optional<QString>& previous, const std::optional<QString>& keep);

    ClipEditorServices services_;
    core::Clip clip_;
    core::Project project_;
    double startTime_ = 0.0;
    double endTime_ = 0.0;
    double originalStart_ = 0.0;
    double originalEnd_ = 0.0;
    QString title_;

    bool editTrackingEnabled_ = false;
    bool suspendEditTracking_ = false;
    bool hasUnsavedChanges_ = false;
    bool showSavedConfirmation_ = false;
    QTimer autoSaveTimer_;
    bool autoSaveHeld_ = false;
    QTimer savedBadgeTimer_;

    QUndoStack ownedUndoStack_;
    QPointer<QUndoStack> windowUndoStack_;
    std::unique_ptr<EditorTrimModel> trim_;
    std::unique_ptr<EditorTitlesModel> titles_;
    std::unique_ptr<EditorFramingModel> framing_;
    std::unique_ptr<EditorVoiceOverModel> voiceOver_;
    std::unique_ptr<EditorCaptionsModel> captionLook_;

    core::TranscriptSegments transcript_;
    captions::CaptionLines captions_;
    captions::CaptionLines uncutCaptions_;
    bool captionsArePlaceholder_ = false;
    quint64 captionGeneration_ = 0;
    std::vector<TrimWordItem> wordTrimWords_;
    bool isProcessingEdit_ = false;

    captions::CaptionStyle captionStyle_;
    bool captionsEnabled_ = true;
    captions::ClipBorderStyle borderStyle_;
    treatments::VideoAdjustments colorAdjustments_;

    std::vector<TimeRange> keepSegments_;
    std::optional<QString> fillerCutJSON_;
    QString fillerMessage_;
    bool isRemovingFillers_ = false;

    core::CropRect cropRect_;
    core::CropRect baseAspectCrop_;
    core::CropRect staticPrimaryCrop_;
    double zoomLevel_ = 1.0;
    double targetWidth_ = 16.0;
    double targetHeight_ = 9.0;
    double focusX_ = 0.5;
    double focusY_ = 0.5;
    core::ReframeLayoutMode layoutMode_ = core::ReframeLayoutMode::single;
    core::CropRect speakerA_;
    core::CropRect speakerB_;
    QString speakerAName_;
    QString speakerBName_;
    QString speakerAColor_;
    QString speakerBColor_;
    double speakerAZoom_ = 1.0;
    double speakerBZoom_ = 1.0;
    double speakerMaxWidth_ = 1.0;
    double speakerMaxHeight_ = 1.0;
    bool sceneAwareEnabled_ = false;
    std::vector<core::ReframeTimelineSegment> timelineSegments_;
    double easeDuration_ = 0.25;

    double sourceAspect_ = 16.0 / 9.0;
    bool hasProbedSourceAspect_ = false;
    bool previewGeometryReady_ = false;
    QImage inPointFrame_;

    double currentTime_ = 0.0;
    bool isPlaying_ = false;
    bool loopsPreview_ = false;
    quint64 playGeneration_ = 0;
    QTimer syncTimer_;
    // Until then (steady-clock seconds) the playback clock neither reads the
    // playing state from the player nor stops or loops at the end: after a
    // restart or a scrub the player may still report where it was.
    double ignorePlaybackEndUntil_ = 0.0;
    double nowSeconds() const;

    bool isTranslating_ = false;
    bool isTranscribing_ = false;
    // A re-transcription (asked for or automatic) is running.
    bool captionRefreshRunning_ = false;
    std::optional<QString> transcribeStatus_;
    QTimer preciseRefreshTimer_;
    quint64 preciseRefreshGeneration_ = 0;
    bool preciseRefreshTried_ = false;
    QString hookText_;
    bool isAutoGrading_ = false;
    std::optional<QString> autoGradeError_;
    quint64 framingGeneration_ = 0;
    PlaybackMediaPreference mediaPreference_ = PlaybackMediaPreference::proxyPreferred;
    QString mediaType_ = QStringLiteral("original");
    std::vector<captions::CaptionTimingRepair::SyncChunk> captionChunks_;
    QStringList sessionTakes_;
    captions::CaptionLines voiceOverCaptions_;
    QTimer voStopTimer_;
    core::CancellationToken backgroundWork_;

    // ---- playback media: waveform, editing proxy, scrubbing, spliced preview,
    // ---- speaker detection ----------------------------------------------------------
public:
    // Peak levels (0…1) of the source's sound between waveformStart() and
    // waveformEnd(), in source seconds: the clip with a margin either side.
    // Loaded in the background when the editor opens and again when the trim
    // range leaves the covered stretch; empty until then and for a silent source.
    const std::vector<float>& waveformPeaks() const { return waveformPeaks_; }
    double waveformStart() const { return waveformStart_; }
    double waveformEnd() const { return waveformEnd_; }

    // One step of a drag on the source ruler: the playhead follows every
    // step, the player gets at most one seek per 1/30 s, and the last position
    // asked for is always reached.
    void scrubToSourceTime(double sourceTime);
    // One step of a drag on the trim bar, in seconds along the clip as it plays.
    void scrubToClipOffset(double clipOffset);
    // End of a drag: an exact seek to `sourceTime`, or to the playhead.
    void endScrub(std::optional<double> sourceTime = std::nullopt);
    bool isScrubbing() const { return isScrubbing_; }

    // A cut clip previews continuously: its kept stretches, rendered end to
    // end into a small file, play in place of the source. `currentTime()`
    // stays a source time; the player runs on the cut timeline.
    bool isSplicedPreviewActive() const { return splicedPreviewActive_; }
    bool splicedPreviewFailed() const { return splicedPreviewFailed_; }
    // Builds the preview for the current cut, or leaves it when there is none.
    void scheduleSplicedPreviewRebuild();
    // Index of the kept stretch under a cut-timeline time.
    int compressedSegmentIndex(double cutTime) const;

    // A ready editing proxy that waits for playback to stop before it swaps in.
    bool isProxySwapPending() const { return pendingProxyReload_; }

signals:
    void waveformChanged();
    void splicedPreviewChanged();

private:
    void startPlaybackMedia();
    void loadWaveform();
    void startProxyGeneration();
    void reloadPlayerForReadyProxy();
    void seekPlayer(double sourceTime);
    double playerPositionFor(double sourceTime) const;
    double sourceTimeForPlayerPosition(double position) const;
    void issueScrubSeek();
    void rebuildSplicedPreview();
    void deactivateSplicedPreview();
    void installSplicedPreview(const QString& path, const QString& key);
    QString spliceKey() const;

    std::vector<float> waveformPeaks_;
    double waveformStart_ = 0.0;
    double waveformEnd_ = 0.0;
    quint64 waveformGeneration_ = 0;
    bool waveformLoading_ = false;
    bool isScrubbing_ = false;
    double lastScrubSeekAt_ = 0.0;
    std::optional<double> pendingScrubTarget_;
    quint64 pendingScrubTicket_ = 0;
    QTimer scrubSeekTimer_;
    quint64 seekTicket_ = 0;
    bool pendingProxyReload_ = false;
    bool proxyGenerationStarted_ = false;
    bool splicedPreviewActive_ = false;
    bool splicedPreviewFailed_ = false;
    QString splicedPreviewPath_;
    QString activeSpliceKey_;
    QString pendingSpliceKey_;
    QString failedSpliceKey_;
    quint64 spliceGeneration_ = 0;
    core::CancellationToken spliceWork_;
    QTimer spliceCheckTimer_;
};

}  // namespace vantorel::editor
