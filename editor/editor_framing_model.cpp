/*
 * Holds the open clip's framing as the editor shows it and turns it into the data a clip stores:
 * one crop window with its zoom, a list of per-shot crops, or two speaker panels. User changes
 * update the members, emit framingChanged and, once they are to be kept, call markEdited on the
 * view model. Searches for shots, subjects and speakers run in the background on copied values.
 * They take a mark of framingChanges_ at the start, and a found result is used only while that
 * mark still holds, so a framing the user changed meanwhile wins. Cancelling the editor's
 * background token makes late results return before they touch a member.
 */
#include "editor/editor_framing_model.h"

#include "core/background_work.h"
#include "editor/clip_editor_view_model.h"
#include "editor/editor_logging.h"
#include "editor/reframe_outcome_text.h"
#include "treatments/model/timeline_reframe_resolver.h"
#include "treatments/reframing_service.h"
#include "treatments/timeline_reframe_service.h"

#include <algorithm>
#include <cmath>

namespace vantorel::editor {

// Only the reference is kept, so the view model has to outlive this object.
EditorFramingModel::EditorFramingModel(ClipEditorViewModel& draft) : draft_(draft) {}

// Loading is not an edit: nothing is counted in framingChanges_, emitted or marked. The stored
// crop becomes the shown, the unzoomed and the clip's own window at once, and zoom starts again at
// 1. The layout has to be set before the panel sizes are worked out, and the crop before the
// target shape is inferred from it.
void EditorFramingModel::load(const core::ClipReframeData& framing) {
    cropRect_ = baseAspectCrop_ = staticPrimaryCrop_ = framing.primaryCrop;
    zoomLevel_ = 1.0;
    layoutMode_ = framing.layoutMode;
    speakerA_ = framing.speakerA;
    speakerB_ = framing.speakerB;
    speakerAZoom_ = framing.speakerAZoom;
    speakerBZoom_ = framing.speakerBZoom;
    speakerAName_ = framing.speakerAName;
    speakerBName_ = framing.speakerBName;
    speakerAColor_ = framing.speakerAColorHex;
    speakerBColor_ = framing.speakerBColorHex;
    sceneAwareEnabled_ = framing.sceneAwareEnabled;
    timelineSegments_ = framing.timelineSegments;
    easeDuration_ = framing.easeDuration;
    refitSpeakerMaxSizes();
    std::tie(targetWidth_, targetHeight_) =
        inferredReframeTarget(cropRect_, draft_.sourceVideoAspectRatio());
}

void EditorFramingModel::sourceShapeChanged() {
    // The stored crop stays as it is: only the target shape is read again
    // against the real source, and nothing is recorded as an edit. A shape
    // the user already chose stays.
    if (!framingChanges_.hasChanged())
        std::tie(targetWidth_, targetHeight_) =
            inferredReframeTarget(cropRect_, draft_.sourceVideoAspectRatio());
    // The largest panel size depends on the source's shape, so it is worked out again even when
    // the chosen target stays. The panels' crops themselves are not touched here.
    refitSpeakerMaxSizes();
}

const core::CropRect& EditorFramingModel::cropRect() const {
    return cropRect_;
}

double EditorFramingModel::zoomLevel() const {
    return zoomLevel_;
}

std::pair<double, double> EditorFramingModel::reframeTarget() const {
    return {targetWidth_, targetHeight_};
}

core::ReframeLayoutMode EditorFramingModel::reframeLayoutMode() const {
    return layoutMode_;
}

bool EditorFramingModel::isSceneAwareFraming() const {
    return sceneAwareEnabled_;
}

const std::vector<core::ReframeTimelineSegment>& EditorFramingModel::timelineSegments() const {
    return timelineSegments_;
}

// The single layout has no panels of its own, so the stacked layout's size stands in for it and
// the two maxima hold a usable size in every layout.
void EditorFramingModel::refitSpeakerMaxSizes() {
    std::tie(speakerMaxWidth_, speakerMaxHeight_) = speakerMaxSize(
        layoutMode_ == core::ReframeLayoutMode::single ? core::ReframeLayoutMode::stackedInterview
                                                       : layoutMode_,
        draft_.sourceVideoAspectRatio());
}

// Gives the stored shot itself, for callers that write its crop. The resolver's answer is matched
// by id to reach the element in the list, so the pointer holds only until the list is replaced. It
// is null when per-shot framing is off, there are no shots, or none applies at the playhead.
core::ReframeTimelineSegment* EditorFramingModel::shotUnderPlayhead() {
    if (!sceneAwareEnabled_ || timelineSegments_.empty()) return nullptr;
    const auto shot = treatments::TimelineReframeResolver::segmentAt(
        timelineSegments_, draft_.playback().currentTime());
    if (!shot) return nullptr;
    for (auto& segment : timelineSegments_)
        if (segment.id == shot->id) return &segment;
    return nullptr;
}

// Takes the window as a new unzoomed base, so the zoom goes back to 1. Outside a drag it is stored
// at once; during one neither the shot, the clip's own window nor the edited state changes until
// finishCropEditing.
void EditorFramingModel::setCropRect(const core::CropRect& crop) {
    framingChanges_.changed();
    baseAspectCrop_ = crop;
    zoomLevel_ = 1.0;
    cropRect_ = crop;
    if (isUserEditingCrop_) {
        // A drag shows the window as it goes; its end stores it once.
        emit framingChanged();
        return;
    }
    storeShownCrop();
}

void EditorFramingModel::storeShownCrop() {
    staticPrimaryCrop_ = cropRect_;
    // Moving the window reframes the shot under the playhead; whether the
    // next analysis may replace it stays the lock's decision. The shot keeps
    // a zoomed window too, so it survives the next seek and reaches the saved
    // framing and the export.
    if (auto* shot = shotUnderPlayhead()) shot->crop = cropRect_;
    emit framingChanged();
    draft_.markEdited();
}

// While the flag is set, setCropRect and setZoomLevel show their window without storing it, and an
// unforced playhead update leaves the window alone.
void EditorFramingModel::beginCropEditing() {
    isUserEditingCrop_ = true;
}

void EditorFramingModel::finishCropEditing() {
    // An end without a begin does nothing, so it cannot mark the clip as edited.
    if (!isUserEditingCrop_) return;
    isUserEditingCrop_ = false;
    // The drag reframes the shot under the playhead, or else the clip's own
    // window: the one per-shot framing falls back to where no shot applies.
    if (auto* shot = shotUnderPlayhead())
        shot->crop = cropRect_;
    else
        staticPrimaryCrop_ = cropRect_;
    emit framingChanged();
    draft_.markEdited();
}

void EditorFramingModel::applyAspectRatio(double width, double height) {
    // Written as a negated comparison so that NaN is refused along with zero and negative sizes.
    if (!(width > 0.0) || !(height > 0.0)) return;
    targetWidth_ = width;
    targetHeight_ = height;
    setCropRect(fittedCrop(width, height, draft_.sourceVideoAspectRatio(), focusX_, focusY_));
}

// Zoom is absolute, not a step on the last one: going from 2 to 3 rebuilds the full window and
// zooms that by 3, not by 6. An infinite or NaN zoom is ignored before anything changes.
void EditorFramingModel::setZoomLevel(double zoom) {
    if (!std::isfinite(zoom)) return;
    framingChanges_.changed();
    zoomLevel_ = zoom;
    // The unzoomed window of the target shape around what is shown now (the
    // shot under the playhead, or the clip's window), so that zooming never
    // zooms an already zoomed window again nor jumps to another place.
    const double cx = cropRect_.x + cropRect_.width / 2.0;
    // The centre is taken from the shown window before it is replaced. A window at y 0.3 with
    // height 0.4 has its centre at 0.5, and the new base is fitted around that point.
    const double cy = cropRect_.y + cropRect_.height / 2.0;
    baseAspectCrop_ =
        fittedCrop(targetWidth_, targetHeight_, draft_.sourceVideoAspectRatio(), cx, cy);
    cropRect_ = baseAspectCrop_.zoomed(zoom);
    if (isUserEditingCrop_) {
        emit framingChanged();
        return;
    }
    storeShownCrop();
}

// Only remembers the point, as fractions of the picture; the window does not move and nothing is
// emitted. applyAspectRatio uses it for the next fit. A coordinate that is not finite becomes the
// middle, 0.5, and others are clamped into the picture.
void EditorFramingModel::setFocus(double x, double y) {
    focusX_ = std::isfinite(x) ? std::clamp(x, 0.0, 1.0) : 0.5;
    focusY_ = std::isfinite(y) ? std::clamp(y, 0.0, 1.0) : 0.5;
}

void EditorFramingModel::setSceneAwareFraming(bool enabled) {
    // Per-shot framing belongs to the single layout; turning it off is accepted in any layout.
    if (enabled && layoutMode_ != core::ReframeLayoutMode::single) return;
    // Counted before analyzeSceneFraming takes its mark; counted after it, this very change would
    // make the analysis out of date. The flag below has to be set by then too, because the result
    // is used only while it is on.
    framingChanges_.changed();
    sceneAwareEnabled_ = enabled;
    if (enabled && timelineSegments_.empty()) {
        analyzeSceneFraming(false);
    } else if (enabled) {
        // Shots from an earlier analysis or from the stored clip are used again without a new
        // analysis.
        applyTimelineCropForPlayhead(true);
    } else {
        // Back to the clip's own window, with the focus at its centre. The shots stay in the list,
        // so turning the option on again finds them.
        cropRect_ = baseAspectCrop_ = staticPrimaryCrop_;
        focusX_ = cropRect_.x + cropRect_.width * 0.5;
        focusY_ = cropRect_.y + cropRect_.height * 0.5;
    }
    emit framingChanged();
    draft_.markEdited();
}

// Moves the shown window to what the shots give at the playhead. The clip's own window, the shots
// and the change count stay as they are, so following the playhead neither marks the clip as
// edited nor outdates a running search. With force the window is updated even during a drag.
void EditorFramingModel::applyTimelineCropForPlayhead(bool force) {
    if (!sceneAwareEnabled_ || timelineSegments_.empty() ||
        layoutMode_ != core::ReframeLayoutMode::single)
        return;
    // The window being dragged stays under the pointer.
    if (!force && isUserEditingCrop_) return;
    const core::CropRect crop = treatments::TimelineReframeResolver::cropAt(
        timelineSegments_, draft_.playback().currentTime(), easeDuration_, staticPrimaryCrop_);
    // Smaller moves are ignored to spare needless signals: 0.0005 of a picture 1920 pixels wide is
    // 0.96 pixel.
    const auto moved = [](double a, double b) { return std::abs(a - b) > 0.0005; };
    if (!moved(crop.x, cropRect_.x) && !moved(crop.y, cropRect_.y) &&
        !moved(crop.width, cropRect_.width) && !moved(crop.height, cropRect_.height))
        return;
    cropRect_ = crop;
    focusX_ = crop.x + crop.width * 0.5;
    focusY_ = crop.y + crop.height * 0.5;
    emit framingChanged();
}

// A locked shot is handed to the next analysis that autoReframe starts, as one to preserve. The
// resolver's answer is matched by id so that the flag is flipped in the list itself.
void EditorFramingModel::toggleCurrentShotLock() {
    const auto shot = treatments::TimelineReframeResolver::segmentAt(
        timelineSegments_, draft_.playback().currentTime());
    if (!shot) return;
    for (auto& segment : timelineSegments_)
        if (segment.id == shot->id) segment.isLocked = !segment.isLocked;
    emit framingChanged();
    draft_.markEdited();
}

namespace {

// Two shot lists that frame the clip alike (ids aside).
bool sameShots(const std::vector<core::ReframeTimelineSegment>& a,
               const std::vector<core::ReframeTimelineSegment>& b) {
    // One tolerance serves the crops' fractions and the shots' times, so rounding alone does not
    // make two lists differ.
    const auto close = [](double x, double y) { return std::abs(x - y) <= 0.0005; };
    const auto sameCrop = [&](const core::CropRect& p, const core::CropRect& q) {
        return close(p.x, q.x) && close(p.y, q.y) && close(p.width, q.width) &&
               close(p.height, q.height);
    };
    // With both ends given, lists of different lengths compare as unequal instead of being read
    // past the shorter one. The lock counts as well: the same crops with another lock state are a
    // different list.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [&](const auto& s, const auto& t) {
        return close(s.startTime, t.startTime) && close(s.endTime, t.endTime) &&
               sameCrop(s.crop, t.crop) && s.isLocked == t.isLocked;
    });
}

}  // namespace

// A repeated message emits nothing, so callers that also change a busy flag emit analysisChanged
// themselves.
void EditorFramingModel::setReframeMessage(const QString& message) {
    if (message == reframeMessage_) return;
    reframeMessage_ = message;
    emit analysisChanged();
}

bool EditorFramingModel::refusedVideo(const std::optional<QString>& path) {
    // A video written over since its analysis is not looked at: its picture
    // is another video's. The framing stays as it was, and the line says why.
    if (path) return false;
    // The callers set the flag before they ask for the video, so it has to be cleared here; left
    // on, each later request would return at its isReframing_ check. True tells the caller to
    // stop.
    isReframing_ = false;
    setReframeMessage(draft_.videoRefusal().value_or(QString()));
    emit analysisChanged();
    return true;
}

// Finds the clip's shots and replaces the list with them. One search runs at a time, sharing
// isReframing_ with autoReframe. The request copies the range, target shape and source aspect, so
// the background work reads no member that could change under it.
void EditorFramingModel::analyzeSceneFraming(bool preserveLocked) {
    if (isReframing_) return;
    isReframing_ = true;
    setReframeMessage({});
    emit analysisChanged();
    const auto generation = framingChanges_.mark();
    treatments::TimelineReframeService::AnalysisRequest request;
    const std::optional<QString> video = draft_.playback().playbackMediaPath();
    if (refusedVideo(video)) return;
    request.videoPath = *video;
    request.startTime = draft_.startTime();
    request.endTime = draft_.endTime();
    request.targetWidth = targetWidth_;
    request.targetHeight = targetHeight_;
    request.sourceAspect = draft_.sourceVideoAspectRatio();
    // setSceneAwareFraming passes false because it calls this only with an empty list, where there
    // is no locked shot to keep.
    if (preserveLocked)
        for (const auto& shot : timelineSegments_)
            if (shot.isLocked) request.preserveLocked.push_back(shot);
    const core::CancellationToken token = draft_.backgroundToken();
    using Outcome = std::pair<std::vector<core::ReframeTimelineSegment>, QString>;
    core::runInBackground(
        this,
        [request, token]() -> Outcome {
            // The exception is carried over as text, and that text is what marks a failure: an
            // empty list with no error is a finished search that found no shots.
            try {
                return {treatments::TimelineReframeService::shared().analyze(request, token), {}};
            } catch (const std::exception& error) {
                return {{}, QString::fromUtf8(error.what())};
            }
        },
        [=, this](const Outcome& result) {
            const auto& [shots, error] = result;
            if (token.isCancelled()) return;
            // Cleared ahead of the branches, so a failed or outdated search also allows the next
            // one.
            isReframing_ = false;
            if (!error.isEmpty()) {
                qCWarning(lcEditor).noquote() << "[SceneReframe] Analysis failed:" << error;
                setReframeMessage(reframeFailureText(error));
                // Switched off before the window is fitted: storing a window writes it into the
                // shot under the playhead while per-shot framing is on, and with the flag off the
                // shots keep their crops.
                sceneAwareEnabled_ = false;
                // The clip is framed again at the target shape around the focus.
                applyAspectRatio(request.targetWidth, request.targetHeight);
            } else if (framingChanges_.stillWanted(generation) && sceneAwareEnabled_) {
                // A search that finds what is already there changes only the message, and the clip
                // is not marked as edited.
                if (sameShots(shots, timelineSegments_)) {
                    setReframeMessage(kFramingUnchangedMessage);
                } else {
                    setReframeMessage(shotsFoundText(static_cast<int>(shots.size())));
                    timelineSegments_ = shots;
                    // Where no shot applies the clip is framed as its first shot.
                    if (!shots.empty()) staticPrimaryCrop_ = baseAspectCrop_ = shots.front().crop;
                    // The new list and the fallback window have to be in place first, as the shown
                    // window is worked out from both.
                    applyTimelineCropForPlayhead(true);
                    draft_.markEdited();
                }
            }
            emit framingChanged();
            emit analysisChanged();
        });
}

void EditorFramingModel::setReframeLayoutMode(core::ReframeLayoutMode mode) {
    // Counted before detectSpeakers takes its mark at the end, so the switch outdates earlier
    // searches but not the one it starts.
    framingChanges_.changed();
    // Compared before the member is overwritten. Choosing the same split layout again keeps the
    // panels where they are and starts no detection.
    const bool changed = mode != layoutMode_;
    layoutMode_ = mode;
    if (mode != core::ReframeLayoutMode::single) {
        sceneAwareEnabled_ = false;
        if (speakerAColor_.isEmpty()) speakerAColor_ = QStringLiteral("#00D9FF");
        if (speakerBColor_.isEmpty()) speakerBColor_ = QStringLiteral("#FF738C");
        targetWidth_ = 9.0;
        targetHeight_ = 16.0;
        // The new layout's maxima are needed before the panels are refitted, since each crop is
        // built from them. Each panel keeps its centre and zoom: one at x 0.2 with width 0.4 is
        // rebuilt around 0.4.
        refitSpeakerMaxSizes();
        if (changed) {
            const auto refit = [this](core::CropRect& crop, double zoom) {
                crop = speakerCrop(speakerMaxWidth_, speakerMaxHeight_, zoom,
                                   crop.x + crop.width / 2.0, crop.y + crop.height / 2.0);
            };
            refit(speakerA_, speakerAZoom_);
            refit(speakerB_, speakerBZoom_);
        }
    }
    emit framingChanged();
    draft_.markEdited();
    // Every move into a split layout (or to the other one) looks for the
    // speakers in the new panels' shape; the same layout again does not.
    if (changed && mode != core::ReframeLayoutMode::single) detectSpeakers();
}

const core::CropRect& EditorFramingModel::speakerCropRect(SpeakerLayer layer) const {
    return layer == SpeakerLayer::a ? speakerA_ : speakerB_;
}

double EditorFramingModel::speakerZoom(SpeakerLayer layer) const {
    return layer == SpeakerLayer::a ? speakerAZoom_ : speakerBZoom_;
}

const QString& EditorFramingModel::speakerColorHex(SpeakerLayer layer) const {
    return layer == SpeakerLayer::a ? speakerAColor_ : speakerBColor_;
}

// A colour is no framing change, so framingChanges_ is not counted and a running speaker detection
// can still land.
void EditorFramingModel::setSpeakerColorHex(SpeakerLayer layer, const QString& hex) {
    (layer == SpeakerLayer::a ? speakerAColor_ : speakerBColor_) = hex;
    emit framingChanged();
    draft_.markEdited();
}

void EditorFramingModel::setSelectedSpeakerZoom(double zoom) {
    if (!std::isfinite(zoom)) return;
    framingChanges_.changed();
    // The same range that makeReframeData stores: a zoom of 7 becomes 5 and one of 0.5 becomes 1.
    // The panel is then rebuilt around its present centre.
    const double z = std::clamp(zoom, 1.0, 5.0);
    const bool a = selectedSpeaker_ == SpeakerLayer::a;
    core::CropRect& crop = a ? speakerA_ : speakerB_;
    (a ? speakerAZoom_ : speakerBZoom_) = z;
    crop = speakerCrop(speakerMaxWidth_, speakerMaxHeight_, z, crop.x + crop.width / 2.0,
                       crop.y + crop.height / 2.0);
    emit framingChanged();
    draft_.markEdited();
}

// Moves the panel by a step and stops it at the picture's edge: with width 0.4, x 0.55 moved by
// 0.1 ends at 0.6. A step that is not finite leaves its axis alone while the other still moves.
void EditorFramingModel::nudgeSelectedSpeakerCrop(double dx, double dy) {
    framingChanges_.changed();
    core::CropRect& crop = selectedSpeaker_ == SpeakerLayer::a ? speakerA_ : speakerB_;
    // The upper bound is kept from going below 0, because std::clamp is undefined when its bounds
    // cross, as they would for a crop slightly wider than 1.
    if (std::isfinite(dx)) crop.x = std::clamp(crop.x + dx, 0.0, std::max(1.0 - crop.width, 0.0));
    if (std::isfinite(dy)) crop.y = std::clamp(crop.y + dy, 0.0, std::max(1.0 - crop.height, 0.0));
    emit framingChanged();
    draft_.markEdited();
}

// Places the panel at a position instead of moving it by a step, and emits without calling
// markEdited. The limit at 0 is applied last, so a crop wider than the picture starts at 0 and not
// at a negative position.
void EditorFramingModel::moveSelectedSpeakerCrop(double x, double y) {
    framingChanges_.changed();
    core::CropRect& crop = selectedSpeaker_ == SpeakerLayer::a ? speakerA_ : speakerB_;
    if (std::isfinite(x)) crop.x = std::max(std::min(x, 1.0 - crop.width), 0.0);
    if (std::isfinite(y)) crop.y = std::max(std::min(y, 1.0 - crop.height), 0.0);
    emit framingChanged();
}

// The zoom has to travel with its crop, because a later zoom or refit rebuilds the crop from it.
// The selection stays on its layer, so it then points at the other speaker's panel.
void EditorFramingModel::swapSpeakers() {
    framingChanges_.changed();
    std::swap(speakerA_, speakerB_);
    std::swap(speakerAZoom_, speakerBZoom_);
    std::swap(speakerAName_, speakerBName_);
    std::swap(speakerAColor_, speakerBColor_);
    emit framingChanged();
    draft_.markEdited();
}

void EditorFramingModel::detectSpeakers() {
    if (layoutMode_ == core::ReframeLayoutMode::single) return;
    const auto framing = framingChanges_.mark();
    const core::ReframeLayoutMode layout = layoutMode_;
    // Stacked panels are 9 by 8, so two of them fill a 9 by 16 picture; side by side, each is
    // searched for as 9 by 16.
    const double panelHeight = layout == core::ReframeLayoutMode::sideBySide ? 16.0 : 8.0;
    const std::optional<QString> video = draft_.playback().playbackMediaPath();
    if (!video) {
        // The panels keep their crops; the line says why no speakers are looked for.
        setReframeMessage(draft_.videoRefusal().value_or(QString()));
        // The busy flag is not set yet at this point, so there is none to clear.
        return;
    }
    const QString path = *video;
    const double from = draft_.startTime();
    const double to = draft_.endTime();
    const core::CancellationToken editorWork = draft_.backgroundToken();
    isDetectingSpeakers_ = true;
    emit analysisChanged();

    using Outcome = std::pair<std::optional<treatments::SpeakerCrops>, QString>;
    // A newer detection (the layout changed again) supersedes this one.
    speakerDetections_.run(
        [=](const core::CancellationToken& token) -> Outcome {
            // Closing the editor stops the detection too.
            const core::CancelHandlerScope link(editorWork, [token] { token.cancel(); });
            try {
                return {treatments::ReframingService::shared().detectSpeakerCrops(
                            path, from, to, 9.0, panelHeight, token),
                        {}};
            } catch (const std::exception& error) {
                return {std::nullopt, QString::fromUtf8(error.what())};
            }
        },
        [this, framing, editorWork](const Outcome& result) {
            // A failed detection is only logged: the panels keep their crops, and the busy flag
            // goes off as it does for a dropped result.
            const auto& [speakers, error] = result;
            if (editorWork.isCancelled()) return;
            isDetectingSpeakers_ = false;
            if (!speakers) {
                qCWarning(lcEditor).noquote() << "[DualSpeaker] Detection failed:" << error;
            } else if (!framingChanges_.stillWanted(framing) ||
                       layoutMode_ == core::ReframeLayoutMode::single) {
                // The user placed a panel or changed the layout meanwhile.
                qCInfo(lcEditor).noquote()
                    << "[DualSpeaker] Framing changed meanwhile; result dropped.";
            } else {
                // Centred on the speakers, in the panels' shape, at the
                // zooms the user chose.
                framingChanges_.changed();
                // The maxima still belong to the layout that was searched, since a layout switch
                // would have been counted and the result dropped above.
                speakerA_ = speakerCrop(speakerMaxWidth_, speakerMaxHeight_, speakerAZoom_,
                                        speakers->focusA.x, speakers->focusA.y);
                speakerB_ = speakerCrop(speakerMaxWidth_, speakerMaxHeight_, speakerBZoom_,
                                        speakers->focusB.x, speakers->focusB.y);
                emit framingChanged();
                draft_.markEdited();
            }
            emit analysisChanged();
        });
}

// Builds the stored form from the present members, including edits not saved yet, and changes none
// of them.
core::ClipReframeData EditorFramingModel::makeReframeData() const {
    core::ClipReframeData data;
    const bool split = layoutMode_ != core::ReframeLayoutMode::single;
    const bool shots = !split && sceneAwareEnabled_ && !timelineSegments_.empty();
    // With shots in use the first one's crop is stored, not the shown window, so the saved value
    // does not depend on where the playhead stands.
    data.primaryCrop = shots ? timelineSegments_.front().crop : cropRect_;
    data.layoutMode = layoutMode_;
    data.speakerA = speakerA_;
    data.speakerB = speakerB_;
    data.speakerAName = speakerAName_;
    data.speakerBName = speakerBName_;
    // load takes the stored zooms as they are, so the range is enforced here on the way out.
    data.speakerAZoom = std::clamp(speakerAZoom_, 1.0, 5.0);
    data.speakerBZoom = std::clamp(speakerBZoom_, 1.0, 5.0);
    data.speakerAColorHex = core::parseHexColor(speakerAColor_, QStringLiteral("#00D9FF"));
    data.speakerBColorHex = core::parseHexColor(speakerBColor_, QStringLiteral("#FF738C"));
    data.sceneAwareEnabled = !split && sceneAwareEnabled_;
    // A split layout stores no shots, though they stay in memory for a return to the single
    // layout. In the single layout they are stored even with per-shot framing off, so it can be
    // turned on later without an analysis.
    if (!split) data.timelineSegments = timelineSegments_;
    // Kept between 0.2 and 0.35 on saving: 0.5 is stored as 0.35.
    data.easeDuration = std::clamp(easeDuration_, 0.2, 0.35);
    return data;
}

// ---- automatic framing -----------------------------------------------------------------------

void EditorFramingModel::autoReframe() {
    if (isReframing_) return;
    // With per-shot framing the shots are found again; locked shots stay.
    if (layoutMode_ == core::ReframeLayoutMode::single && sceneAwareEnabled_) {
        // Handed over before isReframing_ is set below; with the flag already on,
        // analyzeSceneFraming would return at once.
        analyzeSceneFraming(true);
        return;
    }
    isReframing_ = true;
    setReframeMessage({});
    emit analysisChanged();
    const auto generation = framingChanges_.mark();
    const std::optional<QString> video = draft_.playback().playbackMediaPath();
    if (refusedVideo(video)) return;
    const QString path = *video;
    const double from = draft_.startTime();
    const double to = draft_.endTime();
    const core::ReframeLayoutMode layout = layoutMode_;
    const double targetW = targetWidth_;
    const double targetH = targetHeight_;
    const double sourceAspect = draft_.sourceVideoAspectRatio();
    std::optional<treatments::FocusPoint> fallback;
    // Used only when both coordinates are known, and passed only to the subject search, not to the
    // speaker search.
    if (draft_.clip().salientX && draft_.clip().salientY)
        fallback = {{*draft_.clip().salientX, *draft_.clip().salientY}};
    const core::CancellationToken token = draft_.backgroundToken();

    // One of the three is filled for a search that ends with a result or a failure: the crop in
    // the single layout, the speakers in a split one, or the error text.
    struct Outcome {
        std::optional<core::CropRect> crop;
        std::optional<treatments::SpeakerCrops> speakers;
        QString error;
    };
    core::runInBackground(
        this,
        [=]() -> Outcome {
            try {
                const auto& service = treatments::ReframingService::shared();
                if (layout != core::ReframeLayoutMode::single) {
                    const double panelH =
                        layout == core::ReframeLayoutMode::sideBySide ? 16.0 : 8.0;
                    return {std::nullopt,
                            service.detectSpeakerCrops(path, from, to, 9.0, panelH, token),
                            {}};
                }
                return {service.detectSubjectFocus(path, from, to, targetW, targetH, sourceAspect,
                                                   fallback, token),
                        std::nullopt,
                        {}};
            } catch (const std::exception& error) {
                return {std::nullopt, std::nullopt, QString::fromUtf8(error.what())};
            }
        },
        [=, this](const Outcome& outcome) {
            if (token.isCancelled()) return;
            isReframing_ = false;
            const bool current = framingChanges_.stillWanted(generation) && layout == layoutMode_;
            // The error is looked at first, so a failure is told even when the framing changed
            // meanwhile; only a found result is dropped for that.
            if (!outcome.error.isEmpty()) {
                qCWarning(lcEditor).noquote() << "[AutoReframe] Failed:" << outcome.error;
                setReframeMessage(reframeFailureText(outcome.error));
            } else if (!current) {
                qCInfo(lcEditor).noquote()
                    << "[AutoReframe] Framing changed meanwhile; result dropped.";
            } else if (outcome.crop) {
                // The subject's window at the zoom in use (at least 1).
                const core::CropRect& found = *outcome.crop;
                // The user's zoom is kept: at 2 the found window is shown zoomed by 2, while a
                // zoom of 0.8 is raised to 1.
                const double zoom = std::max(zoomLevel_, 1.0);
                const core::CropRect shown = found.zoomed(zoom);
                const auto close = [](double a, double b) { return std::abs(a - b) <= 0.0005; };
                if (close(shown.x, cropRect_.x) && close(shown.y, cropRect_.y) &&
                    close(shown.width, cropRect_.width) && close(shown.height, cropRect_.height)) {
                    setReframeMessage(kFramingUnchangedMessage);
                } else {
                    // The text compares the old window with the new one, so it has to be made
                    // before cropRect_ is overwritten.
                    setReframeMessage(reframeOutcomeText(cropRect_, shown));
                    framingChanges_.changed();
                    // The base keeps the unzoomed window, while the shown and the clip's own
                    // window take the zoomed one. The focus is the found window's centre, where
                    // the next aspect ratio is fitted.
                    baseAspectCrop_ = found;
                    zoomLevel_ = zoom;
                    cropRect_ = staticPrimaryCrop_ = shown;
                    focusX_ = found.x + found.width * 0.5;
                    focusY_ = found.y + found.height * 0.5;
                    emit framingChanged();
                    draft_.markEdited();
                }
            } else if (outcome.speakers) {
                // Counting this as a change makes a speaker detection that is still running out of
                // date, so it cannot replace these panels later.
                framingChanges_.changed();
                const auto fit = [this](core::CropRect& crop, double zoom,
                                        const treatments::FocusPoint& focus) {
                    crop = speakerCrop(speakerMaxWidth_, speakerMaxHeight_, zoom, focus.x, focus.y);
                };
                fit(speakerA_, speakerAZoom_, outcome.speakers->focusA);
                fit(speakerB_, speakerBZoom_, outcome.speakers->focusB);
                emit framingChanged();
                draft_.markEdited();
            }
            emit analysisChanged();
        });
}

ApplyToAllResult EditorFramingModel::applyReframeToAllClips() {
    // The whole framing but the shots: they hold this clip's source times,
    // which lie outside another clip's range, so per-shot framing goes off
    // there and the first shot's crop is the primary one.
    core::ClipReframeData framing = makeReframeData();
    framing.timelineSegments.clear();
    framing.sceneAwareEnabled = false;
    const QString text = framing.toJsonText();
    // All the copies or none: a failed write changes no clip.
    const ApplyToAllResult result = draft_.copyToOtherClips(
        core::Clip::Column::cropRectJSON, [&text](core::Clip& other) { other.cropRectJSON = text; },
        QStringLiteral("the framing"), ClipEditorViewModel::CopyWrites::allOrNone);
    // The failure is logged here, and the result goes back to the caller as well.
    if (result.failed > 0)
        qCWarning(lcEditor).noquote() << "Failed to apply reframe to all clips:" << result.error;
    return result;
}

}  // namespace vantorel::editor
