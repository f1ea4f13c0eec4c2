/*
 * Joins the models that make up one clip's editor: it builds them, loads a clip's stored look into
 * them, and gathers their state back into a clip record for the store. Edits reach markEdited,
 * which restarts a single-shot timer whose timeout calls saveNow; close and the destructor write
 * whatever that timer has not. The record in clip_ is the baseline: saveNow replaces it after a
 * successful write, and revertChanges reloads from it. Some models hold a reference to this
 * object, while others get a draft, a struct of callbacks through which they reach their
 * neighbours. Once the clip is deleted from the store, nothing more is marked or written.
 */
#include "editor/clip_editor_view_model.h"

#include "core/app_paths.h"
#include "core/background_work.h"
#include "core/database_service.h"
#include "core/logging.h"
#include "core/source_video_access.h"
#include "core/temporary_folder_lease.h"
#include "editor/editor_audio_model.h"
#include "editor/editor_logging.h"
#include "editor/voice_over_take_files.h"
#include "language/clip_metadata_generator.h"
#include "language/offline_title_upgrade_service.h"
#include "media/media_probes.h"
#include "treatments/model/voice_over_paths.h"
#include "treatments/voice_over_service.h"

#include <QDir>

#include <algorithm>
#include <cmath>

namespace vantorel::editor {

namespace {

// The recorder of an editor opened without one: no microphones to offer.
class NoMicrophones : public treatments::AudioCaptureBackend {
public:
    QList<treatments::MicrophoneInfo> microphones() override { return {}; }
    // Fails on every call with a null capture. The error pointer is optional, so it is checked
    // before the reason is written.
    std::unique_ptr<treatments::AudioCapture> open(const treatments::MicrophoneInfo&,
                                                   QString* error) override {
        if (error) *error = QStringLiteral("No microphone is available.");
        return nullptr;
    }
};

}  // namespace

// Members are built in the order the class declares them, not in the order of this list. cutsDraft
// copies the ids out of project_ and clip_ at once, so both must be declared ahead of cuts_. The
// audio and voice-over models are missing here because setupAudioModel makes them in the body.
ClipEditorViewModel::ClipEditorViewModel(const core::Clip& clip, const core::Project& project,
                                         ClipEditorServices services, QObject* parent)
    : QObject(parent),
      services_(std::move(services)),
      clip_(clip),
      project_(project),
      trim_(std::make_unique<EditorTrimModel>(trimDraft())),
      titles_(std::make_unique<EditorTitlesModel>(*this)),
      framing_(std::make_unique<EditorFramingModel>(*this)),
      captionLook_(std::make_unique<EditorCaptionsModel>(*this)),
      captionText_(std::make_unique<EditorCaptionTextModel>(*this)),
      cuts_(std::make_unique<EditorCutsModel>(cutsDraft())),
      colour_(std::make_unique<EditorColourModel>(colourDraft())),
      brand_(std::make_unique<EditorBrandModel>(*this)),
      playback_(std::make_unique<EditorPlaybackModel>(*this)) {
    openVideo();
    // Every edit restarts this timer, so a run of quick changes is written once, a full delay
    // after the last of them.
    autoSaveTimer_.setSingleShot(true);
    autoSaveTimer_.setInterval(services_.autoSaveDelayMs);
    connect(&autoSaveTimer_, &QTimer::timeout, this, [this] {
        if (saveNow()) flashSavedConfirmation();
    });
    savedBadgeTimer_.setSingleShot(true);
    savedBadgeTimer_.setInterval(services_.savedBadgeMs);
    connect(&savedBadgeTimer_, &QTimer::timeout, this, [this] {
        showSavedConfirmation_ = false;
        emit saveStateChanged();
    });
    // Must come before loadState, which loads into audio_ and pushes its settings to the player.
    setupAudioModel();
    // The chunks are rebuilt before the signal goes out, so a listener that reads the captions
    // finds them already laid out for the new style.
    connect(captionLook_.get(), &EditorCaptionsModel::captionStyleChanged, this, [this] {
        captionText_->rebuildCaptionChunks();
        emit captionStyleChanged();
    });
    // The border has no signal of its own here: views that redraw on captionStyleChanged pick it
    // up as well.
    connect(brand_.get(), &EditorBrandModel::borderStyleChanged, this,
            &ClipEditorViewModel::captionStyleChanged);
    connect(trim_.get(), &EditorTrimModel::rangeChanged, this, &ClipEditorViewModel::rangeChanged);
    // rangeChanged is only passed on, while rangeFinished does the costly part: it drops the cut
    // plan, refreshes the captions and marks the clip as edited.
    connect(trim_.get(), &EditorTrimModel::rangeFinished, this,
            &ClipEditorViewModel::rangeDidChange);
    connect(titles_.get(), &EditorTitlesModel::titleChanged, this,
            &ClipEditorViewModel::titleChanged);
    connect(titles_.get(), &EditorTitlesModel::hookOptionsChanged, this,
            &ClipEditorViewModel::hookOptionsChanged);
    connect(framing_.get(), &EditorFramingModel::framingChanged, this,
            &ClipEditorViewModel::framingChanged);
    connect(framing_.get(), &EditorFramingModel::analysisChanged, this,
            &ClipEditorViewModel::analysisChanged);
    connect(captionText_.get(), &EditorCaptionTextModel::captionsChanged, this,
            &ClipEditorViewModel::captionsChanged);
    connect(colour_.get(), &EditorColourModel::adjustmentsChanged, this,
            &ClipEditorViewModel::adjustmentsChanged);
    // Grading shares analysisChanged with the framing analysis, so a slot on that signal cannot
    // tell which of the two moved.
    connect(colour_.get(), &EditorColourModel::gradingChanged, this,
            &ClipEditorViewModel::analysisChanged);

    if (services_.player) {
        playback_->setupPlayerSource();
        connect(services_.player.get(), &PlayerBackend::failed, playback_.get(),
                &EditorPlaybackModel::handlePlaybackFailure);
    }
    loadState(model::ClipLook::of(clip_), true);
    captionText_->reloadWordTrimWords();
    if (services_.store)
        connect(services_.store, &core::DatabaseService::clipsDeleted, this,
                [this](const core::DeletedClips& clips) {
                    // The return ends the loop at the first match, since one deletion may name
                    // many clips and this editor has to react once.
                    for (const auto& deleted : clips)
                        if (deleted.id == clip_.id) return clipWasDeleted();
                });

    // A ratio handed in by the caller is used directly and spares the probe.
    if (services_.sourceAspectRatio) {
        updateSourceAspectRatio(*services_.sourceAspectRatio);
    } else if (const std::optional<QString> video = playback_->playbackMediaPath()) {
        // The probe runs off the main thread; its answer only sets the
        // source shape, it never refits or records the stored framing. A
        // refused video is not probed.
        core::runInBackground(
            this,
            [path = *video] {
                // The picture as shown (turned by its rotation), else the stored size.
                try {
                    // The displayed size takes rotation into account: a picture stored as 1920 by
                    // 1080 and turned by a quarter is 1080 by 1920, so the ratio is 0.5625 and not
                    // 1.78.
                    const auto shown = media::probeMedia(path).displaySize();
                    // A side of 0 or 1 is no usable picture size; such an answer falls through to
                    // the stored size below, just as an exception does.
                    if (shown.width > 1 && shown.height > 1)
                        return double(shown.width) / double(shown.height);
                } catch (const std::exception& error) {
                    qCWarning(lcEditor).noquote()
                        << "[ClipEditor] Probing the picture's shape failed; using "
                           "its stored size:"
                        << error.what();
                }
                try {
                    const auto size = media::probeVideoSize(path);
                    return size.height > 0 ? double(size.width) / double(size.height) : 0.0;
                } catch (const std::exception&) {
                    // 0.0 means that no shape was found. The callback then changes nothing, and
                    // the exception does not leave the worker.
                    return 0.0;
                }
            },
            [this](double ratio) {
                if (ratio > 0.0) updateSourceAspectRatio(ratio);
            });
    }
    playback_->startPlaybackMedia();
    playback_->loadInPointFrame();
    // Switched on after the stored values are in place, because markEdited returns early while
    // this is false and loading is not an edit.
    editTrackingEnabled_ = true;
}

// Writes pending edits as a last resort. The take is finished before the clip is built, so its
// path can be part of the record. For a deleted clip, clipWasDeleted has already stopped the timer
// and cleared the flag, so nothing is written. A failed write is only logged, and the takes are
// then cleaned up against the clip as it is still stored.
ClipEditorViewModel::~ClipEditorViewModel() {
    backgroundWork_.cancel();
    voiceOver_->finishVoiceOverTake();
    // An editor that goes away without being closed (its window destroyed,
    // the application quitting) still writes what the autosave would have.
    if ((autoSaveTimer_.isActive() || hasUnsavedChanges_) && services_.store) {
        const core::Clip edited = buildEditedClip();
        try {
            services_.store->updateClip(edited);
            // Runs after the update has gone through, so the replaced take is removed only when
            // the stored record no longer names it.
            dropTakes(clip_.voiceOverPath, edited.voiceOverPath);
            return;
        } catch (const std::exception& error) {
            qCWarning(lcEditor).noquote()
                << "[ClipEditor] Saving the clip on close failed:" << error.what();
        }
    }
    // Takes of this session that no stored clip names would be left behind.
    dropTakes(std::nullopt, clip_.voiceOverPath);
}

// ---- opening --------------------------------------------------------------------

void ClipEditorViewModel::openVideo() {
    // A video written over since its analysis would show another picture and
    // sound under the clip's captions: said once as the editor opens (its
    // exports and posts are refused with the same sentence).
    video_.open(project_);
}

void ClipEditorViewModel::sayVideoRefused(const QString& sentence) {
    qCWarning(lcEditor).noquote() << "[ClipEditor]" << sentence;
    reportError(sentence);
}

// The callbacks look members up when they are called, not when the draft is made. They must not
// run during construction: seek, for one, needs playback_, which does not exist yet when trim_ is
// built.
TrimDraft ClipEditorViewModel::trimDraft() {
    TrimDraft d;
    d.undoStack = [this] { return undoStack(); };
    d.sourceDuration = [this] { return project_.duration; };
    d.seek = [this](double time) { playback_->seek(time); };
    return d;
}

// The two ids are copied once, as they stay fixed for the editor's life. The rest is asked for at
// each call, so the cuts model sees the current range, captions and layout without keeping copies.
CutsDraft ClipEditorViewModel::cutsDraft() {
    CutsDraft d;
    d.projectId = project_.id;
    d.clipId = clip_.id;
    d.range = [this] { return trim_->range(); };
    d.sourceMedia = [this] { return readableVideo(); };
    d.videoRefusal = [this] { return video_.refusal(); };
    d.workFolder = [this] { return workFolder(); };
    // Fetched anew for each job because close cancels the token and puts a fresh one in its place;
    // a copy taken once would not follow that change.
    d.backgroundToken = [this] { return backgroundWork_; };
    d.isSingleSpeaker = [this] {
        return framing_->reframeLayoutMode() == core::ReframeLayoutMode::single;
    };
    // The return type is spelt out because a lambda without it would return a copy of all the
    // lines on each call.
    d.uncutCaptions = [this]() -> const captions::CaptionLines& {
        return captionText_->uncutCaptions();
    };
    d.shownCaptions = [this]() -> const captions::CaptionLines& { return captions(); };
    d.captionsArePlaceholder = [this] { return captionsAreFromFallbackPlaceholder(); };
    d.isRefreshingCaptions = [this] { return captionText_->isRefreshingCaptions(); };
    d.captionChanges = [this]() -> const core::StateChanges& {
        return captionText_->captionChanges();
    };
    d.showCaptions = [this](captions::CaptionLines lines) {
        captionText_->showCaptions(std::move(lines));
    };
    d.markEdited = [this] { markEdited(); };
    d.saveNow = [this] { return saveNow(); };
    d.isPreviewPlaying = [this] { return playback_->isPlaying(); };
    d.playPreviewFrom = [this](double time) {
        playback_->seek(time);
        playback_->play();
    };
    return d;
}

// Puts a look into every model, both on opening and on revert. The models are filled first, then
// the player, captions and playhead are refreshed from them, and the signals come last, so that a
// listener never reads a mix of old and new values.
void ClipEditorViewModel::loadState(const model::ClipLook& look, bool opening) {
    emojis_ = look.emojis;
    trim_->load({look.startTime, look.endTime});
    // The title is not part of the look, so it comes from the clip record; buildEditedClip
    // likewise takes it from the titles model.
    titles_->load(clip_.title, look.hookText);
    audio_->load(look.audio, look.voiceOverPath);
    brand_->load(look, services_.defaultBorder);
    // Needs the path that audio_ has just been given, so it has to follow the audio load.
    captionText_->loadVoiceOverCaptions(audio_->voiceOverPath());
    colour_->load(look.colour);
    // The plan's own text goes back as it was stored; the look holds only
    // the stretches it keeps.
    cuts_->load(look.keepSegments, clip_.fillerCutJSON);
    framing_->load(look.framing);
    captionLook_->load(look);

    // From here on the steps read what the models now hold, so they must stay below all the loads.
    applyAudioToPlayer();
    captionText_->reloadCaptions(opening);
    playback_->resetToStart();
    updatePreviewGeometryReady();
    emit rangeChanged();
    emit titleChanged();
    emit hookOptionsChanged();
    emit captionStyleChanged();
    emit framingChanged();
    emit adjustmentsChanged();
}

void ClipEditorViewModel::updateSourceAspectRatio(double ratio) {
    // Written as a negated comparison so that NaN is refused along with zero and negative values;
    // infinity is caught by the second test.
    if (!(ratio > 0.0) || !std::isfinite(ratio)) return;
    // Differences up to 0.01 count as the same shape: 1.7778 against 1.78 leaves the framing
    // alone, while 1.7778 against 0.5625 updates it.
    if (std::abs(ratio - sourceAspect_) > 0.01) {
        sourceAspect_ = ratio;
        framing_->sourceShapeChanged();
        emit framingChanged();
    }
    // Set even if the ratio did not change, since an answer that confirms the assumed shape must
    // still make the preview geometry ready.
    hasProbedSourceAspect_ = true;
    updatePreviewGeometryReady();
}

void ClipEditorViewModel::updatePreviewGeometryReady() {
    // A cut clip plays at once, jumping its removed gaps, while its spliced
    // preview is rendered; so the picture stays laid out meanwhile.
    const bool ready = hasProbedSourceAspect_;
    // Called on every load as well as after the probe, so the signal is sent only when the state
    // really flips.
    if (ready == previewGeometryReady_) return;
    previewGeometryReady_ = ready;
    emit framingChanged();
}

// Gives width divided by height, and the first case that applies wins: a layout other than single,
// then a crop, then the export's own frame, then the source picture. The fallback of 0.5625 is 9
// divided by 16.
double ClipEditorViewModel::previewAspectRatio() const {
    if (framing_->reframeLayoutMode() != core::ReframeLayoutMode::single) return 0.5625;
    if (!isFullFrame(framing_->cropRect())) {
        const auto [width, height] = framing_->reframeTarget();
        // The floor on the height avoids a division by zero. A target 9 wide and 16 high gives
        // 0.5625.
        return width / std::max(height, 0.001);
    }
    // Uncropped, the export fits the whole picture into its own frame.
    if (const auto frame = exportFrameAspect(services_.exportAspectRatio)) return *frame;
    if (!hasProbedSourceAspect_) return 0.5625;
    return std::max(sourceAspect_, 0.05);
}

double ClipEditorViewModel::captionPlayhead() const {
    // While playing the captions trail the picture by a moment, so a word is
    // not lit before it is heard.
    const double t = playback_->clipPlaybackTime();
    // Right after the start this is below zero while playing: a time of 0.02 gives -0.03. Code
    // that looks up a word must accept a time ahead of the first one.
    return playback_->isPlaying() ? t - 0.05 : t;
}

int ClipEditorViewModel::currentCaptionWordIndex() const {
    return activeCaptionPosition(captionPlayhead()).word;
}

std::vector<captions::EmojiTimelineEvent> ClipEditorViewModel::emojiReactTimeline() const {
    // The reactions the export burns: the shown captions' words with the
    // language model's suggestions for the clip.
    return captions::emojiReactionsForCaptionLines(captions(), emojis_);
}

double ClipEditorViewModel::effectiveDuration() const {
    // With a cut plan the length comes from the stretches that are kept, so it can be shorter than
    // the trimmed range.
    if (const auto& kept = cuts_->keepSegments(); !kept.empty())
        return core::FillerCutPlan::keptDuration(kept);
    // The floor keeps the result above zero for an empty or reversed range: start 12.0 and end
    // 12.0 give 0.1, so a caller may divide by it.
    return std::max(endTime() - startTime(), 0.1);
}

// The user's hook wins, and one made of blanks counts as none. The generated text is a stand-by
// for display and is not saved: look() stores what the titles model holds.
QString ClipEditorViewModel::effectiveHookText() const {
    const QString hook = titles_->hookText().trimmed();
    if (!hook.isEmpty()) return hook;
    QStringList texts;
    for (const auto& line : captions()) texts << line.text;
    return language::ClipMetadataGenerator::generateHooks(titles_->title(), texts);
}

// ---- edit tracking and saving ---------------------------------------------------

void ClipEditorViewModel::markEdited() {
    // Changes made while a look is being reloaded, or after the clip was deleted, are not edits to
    // save.
    if (!editTrackingEnabled_ || suspendEditTracking_ || clipDeleted_) return;
    hasUnsavedChanges_ = true;
    showSavedConfirmation_ = false;
    savedBadgeTimer_.stop();
    // While autosave is held the change is still flagged above, so releaseAutoSave knows that it
    // has to start the timer.
    if (!autoSaveHeld_) autoSaveTimer_.start();
    emit saveStateChanged();
}

// Stops only the timed save. saveNow does not look at this flag, so an explicit save or a close
// still writes.
void ClipEditorViewModel::holdAutoSave() {
    autoSaveHeld_ = true;
    autoSaveTimer_.stop();
}

// Holds do not nest: one release ends any number of holds. Pending edits then wait a full delay
// again.
void ClipEditorViewModel::releaseAutoSave() {
    if (!autoSaveHeld_) return;
    autoSaveHeld_ = false;
    if (hasUnsavedChanges_) autoSaveTimer_.start();
}

void ClipEditorViewModel::setUnsaved(bool unsaved) {
    hasUnsavedChanges_ = unsaved;
    emit saveStateChanged();
}

// With 7 written and 1 failed this reads "Applied to 7 of 8 other clips; 1 could not be written."
QString applyToAllShortfallText(const ApplyToAllResult& result) {
    return QStringLiteral("Applied to %1 of %2 other clips; %3 could not be written.")
        .arg(result.written)
        .arg(result.written + result.failed)
        .arg(result.failed);
}

model::ClipLook ClipEditorViewModel::look() const {
    model::ClipLook look;
    look.startTime = startTime();
    look.endTime = endTime();
    // Left unset when there is no plan, so a clip without cuts differs from one with an empty list
    // of stretches.
    if (!cuts_->keepSegments().empty()) look.keepSegments = cuts_->keepSegments();
    look.framing = framing_->makeReframeData();
    look.captionsOn = captionLook_->isCaptionsEnabled();
    look.captionStyle = captionLook_->captionStyle();
    // The switch is also kept inside the style, so both copies are brought into line here.
    look.captionStyle->isEnabled = look.captionsOn;
    look.border = brand_->borderStyle();
    look.colour = colour_->colorAdjustments();
    look.audio = audio_->audioAdjustments();
    look.voiceOverPath = audio_->storedVoiceOverPath();
    look.hookText = titles_->hookText();
    look.hookCard = brand_->hookCard();
    look.emojis = emojis_;
    return look;
}

// Starts from the stored clip, so columns that the editor does not handle keep their values. Title
// and cut plan come from the models, the rest from the look that is passed in.
core::Clip ClipEditorViewModel::buildEditedClip(const model::ClipLook& look) const {
    core::Clip edited = clip_;
    edited.title = titles_->title();
    edited.startTime = look.startTime;
    edited.endTime = look.endTime;
    // The plan itself: the look holds only the stretches it keeps.
    edited.fillerCutJSON = cuts_->fillerCutJSON();
    edited.hookText = look.hookText;
    edited.voiceOverPath = look.voiceOverPath;
    edited.cropRectJSON = look.framing.toJsonText();
    // A look without a caption style falls back to the default one, and captionsOn then decides
    // the enabled flag whatever the style says.
    captions::CaptionStyle style = look.captionStyleOr(model::ClipLook::defaultCaptionStyle());
    style.isEnabled = look.captionsOn;
    edited.captionStyleJSON = style.toJsonText();
    // A look that carries no border takes the one the editor shows now.
    edited.borderStyleJSON = look.border.value_or(brand_->borderStyle()).toJsonText();
    edited.colorAdjustmentsJSON = look.colour.toJSONText();
    edited.audioAdjustmentsJSON = look.audio.toJSONText();
    edited.hookCardJSON = look.hookCard.toJSONText();
    return edited;
}

// Returns true only once the store has taken the clip. On failure the edits stay flagged as
// unsaved but the timer is not restarted, so the next attempt comes with another edit, a flush on
// close or the destructor.
bool ClipEditorViewModel::saveNow() {
    autoSaveTimer_.stop();
    // A clip that is gone has nowhere to be saved; closing drops the edits.
    if (clipDeleted_) return false;
    const core::Clip edited = buildEditedClip();
    try {
        // A missing store is thrown as an error so that it takes the same path as a failed write:
        // logged, remembered and shown.
        if (!services_.store) throw core::Error(QStringLiteral("The project store is not open."));
        services_.store->updateClip(edited);
    } catch (const std::exception& error) {
        qCWarning(lcEditor).noquote() << "[ClipEditor] Saving the clip failed:" << error.what();
        // Both values go into one arg call, which fills the markers in a single pass. With chained
        // calls a title containing "%2" would be taken for a marker.
        saveFailure_ = QStringLiteral("Couldn’t save your changes to “%1”: %2")
                           .arg(edited.title, QString::fromUtf8(error.what()));
        setUnsaved(true);
        reportError(*saveFailure_);
        return false;
    }
    saveFailure_.reset();
    // Copied now because clip_ is overwritten further down, and the old path is needed afterwards
    // to remove the replaced take.
    const std::optional<QString> previousTake = clip_.voiceOverPath;
    // A title the user wrote is never replaced by a later automatic title.
    // Under the queue's lock, so a worker claiming or putting back another
    // clip meanwhile keeps its change.
    if (edited.title != clip_.title)
        language::OfflineTitleUpgradeService::removeAfterUserEdit(edited.id);
    // The new baseline for later saves and reverts. It has to follow the title comparison above,
    // which needs the old title.
    clip_ = edited;
    // Files go only after the store names the new take; removed earlier, a failed write would
    // leave the record pointing at a file that is gone.
    dropTakes(previousTake, edited.voiceOverPath);
    setUnsaved(false);
    flashSavedConfirmation();
    return true;
}

// True also covers having nothing to write and a clip that was deleted, so false means that a
// write was tried and failed.
bool ClipEditorViewModel::flushPendingSave() {
    if (clipDeleted_ || (!autoSaveTimer_.isActive() && !hasUnsavedChanges_)) return true;
    return saveNow();
}

bool ClipEditorViewModel::close() {
    // A take still being written lands first, so the flush saves it.
    voiceOver_->finishVoiceOverTake();
    const bool saved = flushPendingSave();
    // Cancelled after the flush. The fresh token lets this object start background work again,
    // which the cancelled one would stop.
    backgroundWork_.cancel();
    backgroundWork_ = core::CancellationToken();
    savedBadgeTimer_.stop();
    playback_->stop();
    return saved;
}

void ClipEditorViewModel::flashSavedConfirmation() {
    showSavedConfirmation_ = true;
    // Starting a running timer restarts it, so the badge stays for its full time after the latest
    // save.
    savedBadgeTimer_.start();
    emit saveStateChanged();
}

// Goes back to the stored clip. The timer is stopped first, as a timeout on the way would write
// the very edits that are being dropped.
void ClipEditorViewModel::revertChanges() {
    autoSaveTimer_.stop();
    // A take still being written is one of the edits dropped here.
    voiceOver_->finishVoiceOverTake();
    // Removes the takes recorded in this session except the one the stored clip uses, which the
    // reload below needs.
    dropTakes(std::nullopt, clip_.voiceOverPath);
    // Must be off before loadState, otherwise putting the old values back would itself count as an
    // edit and start the autosave.
    editTrackingEnabled_ = false;
    suspendEditTracking_ = true;
    loadState(model::ClipLook::of(clip_), false);
    captionText_->reloadWordTrimWords();
    hasUnsavedChanges_ = false;
    showSavedConfirmation_ = false;
    emit saveStateChanged();
    // Tracking resumes after a pause, so changes reported late in answer to the reload do not mark
    // the clip as edited. With this object as context, the call is dropped if the editor is
    // destroyed first.
    QTimer::singleShot(services_.trackingResumeMs, this, [this] {
        suspendEditTracking_ = false;
        editTrackingEnabled_ = true;
    });
}

void ClipEditorViewModel::clipWasDeleted() {
    if (clipDeleted_) return;
    // Set before anything else, so markEdited and saveNow refuse from here on, even if a slot of
    // the signals below calls them.
    clipDeleted_ = true;
    autoSaveTimer_.stop();
    hasUnsavedChanges_ = false;
    saveFailure_.reset();
    playback_->pause();
    emit saveStateChanged();
    // Members are still read after this signal, so a slot must not destroy the editor on the spot;
    // deleteLater is the way to do it.
    emit clipDeleted();
    const QString title = buildEditedClip().title.trimmed();
    const QString notice = title.isEmpty()
                               ? QStringLiteral(
                                     "The clip was deleted, so its editor closed without "
                                     "saving.")
                               : QStringLiteral(
                                     "The clip “%1” was deleted, so its editor closed "
                                     "without saving.")
                                     .arg(title);
    qCInfo(lcEditor).noquote() << "[ClipEditor]" << notice;
    if (services_.showError) services_.showError(notice);
}

// Reports through two channels. While the constructor runs nothing can be connected to
// errorOccurred yet, so an error raised then is seen only through showError.
void ClipEditorViewModel::reportError(const QString& message) {
    emit errorOccurred(message);
    if (services_.showError) services_.showError(message);
}

// Creates the folder if needed on each call, so a folder removed while the editor is open comes
// back. The lease is taken only for the shared temporary folder, not for one the caller chose.
QString ClipEditorViewModel::workFolder() const {
    const QString folder =
        services_.workFolder.isEmpty() ? core::AppPaths::tempDir() : services_.workFolder;
    QDir().mkpath(folder);
    // Another instance's start-up sweep leaves the temporary folder alone
    // while this process holds its lease.
    if (services_.workFolder.isEmpty()) core::TemporaryFolderLease::hold();
    return folder;
}

// ---- the audio model -------------------------------------------------------------------

void ClipEditorViewModel::setupAudioModel() {
    treatments::VoiceOverService* recorder = services_.voiceOver;
    // Without a recorder from outside, the editor owns one that offers no microphones, so the
    // audio model can always be given a valid reference. That recorder has to outlive audio_.
    if (!recorder) {
        ownRecorder_ =
            std::make_unique<treatments::VoiceOverService>(std::make_unique<NoMicrophones>());
        recorder = ownRecorder_.get();
    }
    audio_ = std::make_unique<EditorAudioModel>(*this, *recorder);
    audio_->setCountdownInterval(services_.voiceOverCountdownStepMs);
    EditorAudioModel* audio = audio_.get();
    // Built after audio_, to which it holds on for its whole life.
    voiceOver_ = std::make_unique<EditorVoiceOverModel>(*audio, voiceOverDraft());
    connect(audio, &treatments::ClipAudioViewModel::audioAdjustmentsChanged, this,
            &ClipEditorViewModel::adjustmentsChanged);
    connect(captionText_.get(), &EditorCaptionTextModel::transcriptionStateChanged,
            voiceOver_.get(), &EditorVoiceOverModel::captionTranscriptionChanged);
    connect(captionText_.get(), &EditorCaptionTextModel::transcriptionStateChanged, audio,
            &treatments::ClipAudioViewModel::transcriptionChanged);
    connect(this, &ClipEditorViewModel::saveStateChanged, audio,
            &treatments::ClipAudioViewModel::unsavedChangesChanged);
    connect(audio, &treatments::ClipAudioViewModel::errorChanged, this, [this] {
        // An empty text means that the error was cleared, which is not worth a message.
        if (!audio_->lastError().isEmpty()) reportError(audio_->lastError());
    });
}

ColourDraft ClipEditorViewModel::colourDraft() {
    ColourDraft d;
    d.mediaPath = [this] { return playback_->playbackMediaPath(); };
    d.videoRefusal = [this] { return video_.refusal(); };
    d.range = [this] { return trim_->range(); };
    d.backgroundToken = [this] { return backgroundWork_; };
    d.markEdited = [this] { markEdited(); };
    // The setter holds text by reference, which works because copyToOtherClips calls it before
    // returning and does not keep it.
    d.copyToOtherClips = [this](const std::optional<QString>& text) {
        return copyToOtherClips(
            core::Clip::Column::colorAdjustmentsJSON,
            [&text](core::Clip& other) { other.colorAdjustmentsJSON = text; },
            QStringLiteral("the colour settings"));
    };
    return d;
}

VoiceOverDraft ClipEditorViewModel::voiceOverDraft() {
    VoiceOverDraft d;
    d.clipId = clip_.id;
    d.range = [this] { return trim_->range(); };
    d.workFolder = [this] { return workFolder(); };
    d.backgroundToken = [this] { return backgroundWork_; };
    d.transcribe = services_.transcribe;
    d.playFromStart = [this] {
        playback_->seek(startTime());
        playback_->play();
    };
    d.pausePreview = [this] { playback_->pause(); };
    // Gives no time when there is no player or it is paused, so the caller can tell "not playing"
    // from a position of 0.
    d.playingTime = [this]() -> std::optional<double> {
        if (!services_.player || !playback_->isPlaying()) return std::nullopt;
        return playback_->currentTime();
    };
    d.isSyncingCaptions = [this] { return captionText_->isRefreshingCaptions(); };
    d.isTranscribing = [this] { return captionText_->isTranscribing(); };
    d.setTranscribing = [this](bool running) { captionText_->setTranscribing(running); };
    d.setTranscribeStatus = [this](const QString& status) {
        captionText_->setTranscribeStatus(status);
    };
    // Sends the caption model's own signal on its behalf, so listeners of that model also hear of
    // changes made by the voice-over side.
    d.transcriptionStateChanged = [this] { emit captionText_->transcriptionStateChanged(); };
    d.showTakeCaptions = [this](const captions::CaptionLines& lines) {
        // The take's words replace the clip's: a cut planned on the old
        // ones goes, and the titles follow the new words.
        captionText_->setVoiceOverCaptions(lines);
        cuts_->dropCut();
        captionText_->showUncutCaptions(lines);
        titles_->regenerateMetadataForNewWords();
        markUnsaved();
    };
    return d;
}

treatments::ClipAudioViewModel& ClipEditorViewModel::audioModel() const {
    return *audio_;
}

void ClipEditorViewModel::applyAudioToPlayer() {
    audio_->applyAudioAdjustmentsToPlayer();
}

// ---- the range and the undo stack ---------------------------------------------------

QUndoStack* ClipEditorViewModel::undoStack() {
    return windowUndoStack_ ? windowUndoStack_.data() : &ownedUndoStack_;
}

// Null switches back to the editor's own stack. The trim model asks for the stack through its
// callback, so the change takes effect with its next command.
void ClipEditorViewModel::setWindowUndoStack(QUndoStack* stack) {
    windowUndoStack_ = stack;
}

// Runs when a trim is finished. Kept stretches count from the clip's start: with a start of 10, a
// stretch from 2 to 5 is 12 to 15 in the source. If the start moves to 12, the same numbers would
// mean 14 to 17, so the plan has to go.
void ClipEditorViewModel::rangeDidChange(TrimPlayheadAction playhead) {
    // A new range invalidates the cut plan, which is measured from the old start,
    // and the line that told of it.
    cuts_->dropCut();
    // A range change that comes from applying a cut keeps the message, as it tells of that very
    // cut.
    if (!cuts_->isApplyingFillerCut()) cuts_->clearFillerMessage();
    captionText_->rangeChanged();
    if (playhead == TrimPlayheadAction::seekToStart) playback_->seek(startTime());
    markEdited();
}

// ---- voice-over takes -----------------------------------------------------------------

void ClipEditorViewModel::dropTakes(const std::optional<QString>& previous,
                                    const std::optional<QString>& keep) {
    // Deletes this session's takes and the previous one, except the take to keep. With session
    // takes A and B, previous P and B kept, A and P are removed. Paths are resolved first so that
    // they can be compared with the session's list.
    const auto kept = treatments::VoiceOverPaths::resolve(keep);
    QStringList doomed = sessionTakes_;
    if (const auto old = treatments::VoiceOverPaths::resolve(previous)) doomed << *old;
    sessionTakes_.clear();
    for (const QString& take : doomed) {
        if (kept && take == *kept) {
            // The kept take stays on the list, so a later call can remove it once another take has
            // replaced it.
            sessionTakes_ << take;
            continue;
        }
        removeVoiceOverTakeFiles(take);
    }
}

// ---- copies to the other clips --------------------------------------------------------

ApplyToAllResult ClipEditorViewModel::copyToOtherClips(core::Clip::Column column,
                                                       const std::function<void(core::Clip&)>& set,
                                                       const QString& what, CopyWrites writes) {
    ApplyToAllResult result;
    std::vector<core::Clip> others;
    try {
        if (!services_.store || !services_.store->isOpen())
            throw core::Error(QStringLiteral("The project store is not open."));
        for (auto& other : services_.store->fetchClips(clip_.projectId))
            if (other.id != clip_.id) others.push_back(std::move(other));
    } catch (const std::exception& failure) {
        // The number of other clips is unknown at this point, so a single failure stands for the
        // whole attempt.
        result.failed = 1;
        result.error = QString::fromUtf8(failure.what());
        reportError(QStringLiteral("Couldn’t apply %1 to the other clips: %2")
                        .arg(what, QString::fromUtf8(failure.what())));
        return result;
    }
    if (writes == CopyWrites::allOrNone) {
        try {
            // An exception from any update leaves the callback and lands in the catch below, where
            // all clips count as failed and none as written.
            services_.store->write([&](core::SqlConnection&) {
                for (core::Clip& other : others) {
                    set(other);
                    // Only the one column is written, so the rest of the fetched copy does not
                    // overwrite what was stored in the meantime.
                    services_.store->updateClipColumns(other, {column});
                }
            });
            result.written = int(others.size());
        } catch (const std::exception& failure) {
            result.failed = int(others.size());
            result.error = QString::fromUtf8(failure.what());
            reportError(QStringLiteral("Couldn’t apply %1 to the other clips: %2")
                            .arg(what, QString::fromUtf8(failure.what())));
        }
        return result;
    }
    // Each clip is written on its own: one that cannot be written leaves the
    // others as they are written.
    QString lastError;
    for (core::Clip& other : others) {
        set(other);
        try {
            services_.store->updateClipColumns(other, {column});
            // Reached only if the update did not throw, so the two counters always add up to the
            // number of clips tried.
            ++result.written;
        } catch (const std::exception& failure) {
            ++result.failed;
            lastError = QString::fromUtf8(failure.what());
            qCWarning(lcEditor).noquote() << "[ClipEditor] Applying" << what << "to clip"
                                          << other.id.toString() << "failed:" << lastError;
        }
    }
    result.error = lastError;
    // The message carries only the last error; the earlier ones are in the log. The store's text
    // is filled in last, so a "%1" inside it is not taken for a marker.
    if (result.failed > 0)
        reportError(
            QStringLiteral("Applied %1 to %2 of %3 other clips; %4 could not be written: %5")
                .arg(what)
                .arg(result.written)
                .arg(result.written + result.failed)
                .arg(result.failed)
                .arg(lastError));
    return result;
}

}  // namespace vantorel::editor
