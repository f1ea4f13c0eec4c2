#pragma once

#include "captions/ass_caption_timing.h"
#include "captions/caption_line.h"
#include "captions/caption_style.h"
#include "captions/caption_sync_chunks.h"
#include "captions/clip_border_style.h"
#include "captions/emoji_reactions.h"
#include "core/cancellation.h"
#include "core/clip.h"
#include "core/clip_framing.h"
#include "core/project.h"
#include "core/source_video_access.h"
#include "core/transcript_segment.h"
#include "editor/clip_editor_services.h"
#include "editor/editor_brand_model.h"
#include "editor/editor_caption_text_model.h"
#include "editor/editor_captions_model.h"
#include "editor/editor_colour_model.h"
#include "editor/editor_cuts_model.h"
#include "editor/editor_framing_model.h"
#include "editor/editor_playback_model.h"
#include "editor/editor_titles_model.h"
#include "editor/editor_trim_model.h"
#include "editor/editor_values.h"
#include "editor/editor_voice_over_model.h"
#include "model/clip_look.h"
#include "treatments/model/video_adjustments.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUndoStack>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vantorel::treatments {
class VoiceOverService;
class ClipAudioViewModel;
}  // namespace vantorel::treatments

namespace vantorel::editor {

class EditorAudioModel;

// What a copy that missed clips did, as the tabs show it: "Applied to 3 of
// 4 other clips; 1 could not be written."
QString applyToAllShortfallText(const ApplyToAllResult& result);

// The draft of one clip while the editor is open: the stored clip and what
// the edits made of it (range, title, hook, captions as shown, caption look,
// border, framing, colour, sound, cut), whether that is saved, and the one
// undo stack. Edits autosave the clip row after a pause; closing flushes a
// pending save. Each tab edits the draft through its own model beside it
// (trim(), captionLook(), framing(), ...), and playback runs in playback().
// Main thread only.
class ClipEditorViewModel : public QObject {
    Q_OBJECT
public:
    ClipEditorViewModel(const core::Clip& clip, const core::Project& project,
                        ClipEditorServices services, QObject* parent = nullptr);
    ~ClipEditorViewModel() override;

    // ---- the clip ----------------------------------------------------------------------
    const core::Clip& clip() const { return clip_; }
    const core::Project& project() const { return project_; }
    double startTime() const { return trim_->range().start; }
    double endTime() const { return trim_->range().end; }
    // The range the editor opened with.
    TrimRange originalRange() const { return trim_->originalRange(); }
    const QString& title() const { return titles_->title(); }
    void setTitle(const QString& title) { titles_->setTitle(title); }
    const QString& hookText() const { return titles_->hookText(); }
    void setHookText(const QString& hook) { titles_->setHookText(hook); }
    QString effectiveHookText() const;
    // Kept length after filler cuts, else max(end − start, 0.1).
    double effectiveDuration() const;
    // The kept stretches of a filler cut (offsets from the start); empty when uncut.
    const std::vector<TimeRange>& fillerKeepSegments() const { return cuts_->keepSegments(); }
    const captions::CaptionStyle& captionStyle() const { return captionLook_->captionStyle(); }
    bool isCaptionsEnabled() const { return captionLook_->isCaptionsEnabled(); }
    const captions::ClipBorderStyle& borderStyle() const { return brand_->borderStyle(); }
    const treatments::VideoAdjustments& colorAdjustments() const {
        return colour_->colorAdjustments();
    }

    // ---- the preview's shape -------------------------------------------------------------
    double sourceVideoAspectRatio() const { return sourceAspect_; }
    bool isPreviewGeometryReady() const { return previewGeometryReady_; }
    void updateSourceAspectRatio(double ratio);
    // Width over height of the preview: the crop's shape, or for an uncropped
    // clip the export's frame (the whole picture fits inside it, as exported).
    double previewAspectRatio() const;

    // ---- the captions as shown (edited, cut, masked, translated) --------------------------
    const captions::CaptionLines& captions() const { return captionText_->captions(); }
    bool captionsAreFromFallbackPlaceholder() const {
        return captionText_->captionsAreFromFallbackPlaceholder();
    }
    // Index of the line shown at a time of the playing timeline, or −1.
    int activeCaptionLineIndex(double clipTime) const {
        return captionText_->activeCaptionLineIndex(clipTime);
    }
    // The shown captions in display chunks, and the one visible at a time of
    // the playing timeline, or −1.
    const std::vector<captions::CaptionTimingRepair::SyncChunk>& captionChunks() const {
        return captionText_->captionChunks();
    }
    int activeChunkIndex(double clipTime) const { return activeCaptionPosition(clipTime).line; }
    // The chunk and the word within it at a time of the playing timeline: the
    // word being spoken, else the last one begun (a pause keeps it lit), else
    // the chunk's first word; (−1, −1) when no chunk is shown.
    captions::CoreASSGenerator::ActivePosition activeCaptionPosition(double clipTime) const {
        return captionText_->activeCaptionPosition(clipTime);
    }
    // The time the shown captions follow: the playhead on the clip's
    // timeline, 0.05 s behind it while playing.
    double captionPlayhead() const;
    // The word index of activeCaptionPosition at captionPlayhead().
    int currentCaptionWordIndex() const;
    // Emoji reactions timed to the shown captions' words on the playing timeline.
    std::vector<captions::EmojiTimelineEvent> emojiReactTimeline() const;

    // ---- saving --------------------------------------------------------------------------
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
    // The sentence of the last save that failed, until a save succeeds.
    const std::optional<QString>& saveFailure() const { return saveFailure_; }
    // The clip's row is gone (the clip or its project was deleted): nothing
    // is saved any more and edits are no longer recorded.
    bool isClipDeleted() const { return clipDeleted_; }
    // The look as edited, composed from the tab models: range and cut plan,
    // framing, caption style and switch, border, colour, audio mix and
    // voice-over, hook text and hook card. No caption lines: the shown ones
    // are captions().
    model::ClipLook look() const;
    // The clip row the editor would write: the title and `look` stored on the clip.
    core::Clip buildEditedClip() const { return buildEditedClip(look()); }
    core::Clip buildEditedClip(const model::ClipLook& look) const;
    // The editor's one undo stack: the window's when one is set and alive,
    // else the draft's own. Every model pushes its steps on it.
    QUndoStack* undoStack();
    void setWindowUndoStack(QUndoStack* stack);

    // ---- what the models beside the draft share ------------------------------------------
    const ClipEditorServices& services() const { return services_; }
    // The token of the draft's background work: cancelled when it closes.
    const core::CancellationToken& backgroundToken() const { return backgroundWork_; }
    // Shows an error the user must see.
    void reportError(const QString& message);
    // The file of the project's video the editor plays and reads, opened
    // through the check that it is the video the clip was made of and checked
    // again in the same call, since the file may be written over while the
    // editor is open. Nothing once that video is refused (written over since
    // its analysis; the sentence is shown the first time): then nothing is
    // played, drawn or heard of it, and the clip's words stay to read.
    std::optional<QString> readableVideo() { return video_.readablePath(); }
    // The sentence the video was refused with, once it was.
    const std::optional<QString>& videoRefusal() const { return video_.refusal(); }
    // The check alone, before a result read earlier is kept. False when the
    // video is refused.
    bool videoStillReadable() { return video_.stillReadable(); }
    // Writes one column of every other clip of the project. Each clip on its
    // own: a clip that cannot be written is counted and the next one follows.
    // All in one write: a failure leaves every clip as it was. A failure is
    // reported with how many clips were written.
    enum class CopyWrites { eachClip, allOrNone };
    ApplyToAllResult copyToOtherClips(core::Clip::Column column,
                                      const std::function<void(core::Clip&)>& set,
                                      const QString& what,
                                      CopyWrites writes = CopyWrites::eachClip);

    // The project's row as read again (its editing media changed).
    void updateProject(const core::Project& project) { project_ = project; }
    // Where the editor's scratch files go (made when missing).
    QString workFolder() const;
    // Unsaved without an autosave: a change the user saves or drops.
    void markUnsaved() { setUnsaved(true); }
    // A take this session recorded: it goes unless a save keeps it.
    void noteSessionTake(const QString& path) { sessionTakes_ << path; }
    // The player follows the audio mix.
    void applyAudioToPlayer();
    // Whether the preview knows its shape (the source's, and a cut's splice).
    void updatePreviewGeometryReady();

    // ---- the models beside the draft -------------------------------------------------------
    // The open clip's audio model as the editor runs it.
    EditorAudioModel& audio() const { return *audio_; }
    EditorTrimModel& trim() const { return *trim_; }
    EditorTitlesModel& titles() const { return *titles_; }
    EditorFramingModel& framing() const { return *framing_; }
    EditorCaptionsModel& captionLook() const { return *captionLook_; }
    EditorCaptionTextModel& captionText() const { return *captionText_; }
    EditorCutsModel& cuts() const { return *cuts_; }
    EditorColourModel& colour() const { return *colour_; }
    EditorBrandModel& brand() const { return *brand_; }
    EditorVoiceOverModel& voiceOver() const { return *voiceOver_; }
    EditorPlaybackModel& playback() const { return *playback_; }
    // The one holder of the clip's audio mix and take; the voice-over model
    // and the Audio tab's panels all go through it.
    treatments::ClipAudioViewModel& audioModel() const;

signals:
    void analysisChanged();
    void hookOptionsChanged();
    void rangeChanged();
    void titleChanged();
    void captionsChanged();
    void captionStyleChanged();
    void framingChanged();
    void adjustmentsChanged();
    void saveStateChanged();
    void errorOccurred(const QString& message);
    // The store deleted the clip, alone or with its project; the editor
    // closes without saving. Emitted once, before the notice is shown.
    void clipDeleted();

private:
    // The stored clip's look (with its title and stored cut plan);
    // `opening` when the editor opens (a revert loads it again).
    void loadState(const model::ClipLook& look, bool opening);
    // What the trim, cuts, colour and voice-over models read of the draft
    // and do to it (the voice-over model beside the audio model that holds
    // the take).
    TrimDraft trimDraft();
    CutsDraft cutsDraft();
    ColourDraft colourDraft();
    VoiceOverDraft voiceOverDraft();
    void setupAudioModel();
    void clipWasDeleted();
    void flashSavedConfirmation();
    void setUnsaved(bool unsaved);
    // After a finished range change: the cut plan and the captions follow it.
    void rangeDidChange(TrimPlayheadAction playhead);
    // Deletes this session's takes and `previous` (with their captions),
    // except the take `keep` names.
    void dropTakes(const std::optional<QString>& previous, const std::optional<QString>& keep);
    // Opens the project's video through the check; a refusal is said once.
    void openVideo();
    void sayVideoRefused(const QString& sentence);

    ClipEditorServices services_;
    core::Clip clip_;
    core::Project project_;

    bool editTrackingEnabled_ = false;
    bool suspendEditTracking_ = false;
    bool hasUnsavedChanges_ = false;
    std::optional<QString> saveFailure_;
    core::HeldVideo video_{[this](const QString& sentence) { sayVideoRefused(sentence); }};
    bool clipDeleted_ = false;
    bool showSavedConfirmation_ = false;
    QTimer autoSaveTimer_;
    bool autoSaveHeld_ = false;
    QTimer savedBadgeTimer_;
    QUndoStack ownedUndoStack_;
    QPointer<QUndoStack> windowUndoStack_;
    core::CancellationToken backgroundWork_;

    // The language model's emoji suggestions the clip opened with.
    std::optional<std::vector<core::ClipRationale::LLMEmoji>> emojis_;

    double sourceAspect_ = 16.0 / 9.0;
    bool hasProbedSourceAspect_ = false;
    bool previewGeometryReady_ = false;

    QStringList sessionTakes_;
    // Without a recorder the Audio tab lists no microphone.
    std::unique_ptr<treatments::VoiceOverService> ownRecorder_;
    std::unique_ptr<EditorAudioModel> audio_;

    // Made in this order, after the state above, except the voice-over
    // model, which is made with the audio model it records through.
    std::unique_ptr<EditorTrimModel> trim_;
    std::unique_ptr<EditorTitlesModel> titles_;
    std::unique_ptr<EditorFramingModel> framing_;
    std::unique_ptr<EditorCaptionsModel> captionLook_;
    std::unique_ptr<EditorCaptionTextModel> captionText_;
    std::unique_ptr<EditorCutsModel> cuts_;
    std::unique_ptr<EditorColourModel> colour_;
    std::unique_ptr<EditorBrandModel> brand_;
    std::unique_ptr<EditorVoiceOverModel> voiceOver_;
    std::unique_ptr<EditorPlaybackModel> playback_;
};

}  // namespace vantorel::editor
