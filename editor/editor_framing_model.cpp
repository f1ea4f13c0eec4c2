#include "editor/editor_framing_model.h"

#include "core/background_work.h"
#include "editor/clip_editor_view_model.h"
#include "editor/reframe_outcome_text.h"
#include "treatments/model/timeline_reframe_resolver.h"
#include "treatments/reframing_service.h"
#include "treatments/timeline_reframe_service.h"

#include <algorithm>
#include <cmath>

namespace vantorel::editor {

EditorFramingModel::EditorFramingModel(ClipEditorViewModel& draft) : draft_(draft) {}

const core::CropRect& EditorFramingModel::cropRect() const {
    return draft_.cropRect_;
}

double EditorFramingModel::zoomLevel() const {
    return draft_.zoomLevel_;
}

std::pair<double, double> EditorFramingModel::reframeTarget() const {
    return {draft_.targetWidth_, draft_.targetHeight_};
}

core::ReframeLayoutMode EditorFramingModel::reframeLayoutMode() const {
    return draft_.layoutMode_;
}

bool EditorFramingModel::isSceneAwareFraming() const {
    return draft_.sceneAwareEnabled_;
}

const std::vector<core::ReframeTimelineSegment>& EditorFramingModel::timelineSegments() const {
    return draft_.timelineSegments_;
}

void EditorFramingModel::refitSpeakerMaxSizes() {
    std::tie(draft_.speakerMaxWidth_, draft_.speakerMaxHeight_) =
        speakerMaxSize(draft_.layoutMode_ == core::ReframeLayoutMode::single
                           ? core::ReframeLayoutMode::stackedInterview
                           : draft_.layoutMode_,
                       draft_.sourceAspect_);
}

core::ReframeTimelineSegment* EditorFramingModel::shotUnderPlayhead() {
    if (!draft_.sceneAwareEnabled_ || draft_.timelineSegments_.empty()) return nullptr;
    const auto shot = treatments::TimelineReframeResolver::segmentAt(
        draft_.timelineSegments_, draft_.playback().currentTime());
    if (!shot) return nullptr;
    for (auto& segment : draft_.timelineSegments_)
        if (segment.id == shot->id) return &segment;
    return nullptr;
}

void EditorFramingModel::setCropRect(const core::CropRect& crop) {
    ++draft_.framingGeneration_;
    draft_.baseAspectCrop_ = crop;
    draft_.zoomLevel_ = 1.0;
    draft_.cropRect_ = crop;
    draft_.staticPrimaryCrop_ = crop;
    // Moving the window reframes the shot under the playhead; whether the
    // next analysis may replace it stays the lock's decision.
    if (auto* shot = shotUnderPlayhead()) shot->crop = crop;
    emit draft_.framingChanged();
    draft_.markEdited();
}

void EditorFramingModel::applyAspectRatio(double width, double height) {
    if (!(width > 0.0) || !(height > 0.0)) return;
    draft_.targetWidth_ = width;
    draft_.targetHeight_ = height;
    setCropRect(fittedCrop(width, height, draft_.sourceAspect_, draft_.focusX_, draft_.focusY_));
}

void EditorFramingModel::setZoomLevel(double zoom) {
    if (!std::isfinite(zoom)) return;
    ++draft_.framingGeneration_;
    draft_.zoomLevel_ = zoom;
    // The unzoomed window of the target shape around what is shown now (the
    // shot under the playhead, or the clip's window), so that zooming never
    // zooms an already zoomed window again nor jumps to another place.
    const double cx = draft_.cropRect_.x + draft_.cropRect_.width / 2.0;
    const double cy = draft_.cropRect_.y + draft_.cropRect_.height / 2.0;
    draft_.baseAspectCrop_ =
        fittedCrop(draft_.targetWidth_, draft_.targetHeight_, draft_.sourceAspect_, cx, cy);
    draft_.cropRect_ = draft_.baseAspectCrop_.zoomed(zoom);
    draft_.staticPrimaryCrop_ = draft_.cropRect_;
    // The shot keeps the zoomed window, so it survives the next seek and
    // reaches the saved framing and the export.
    if (auto* shot = shotUnderPlayhead()) shot->crop = draft_.cropRect_;
    emit draft_.framingChanged();
    draft_.markEdited();
}

void EditorFramingModel::setFocus(double x, double y) {
    draft_.focusX_ = std::isfinite(x) ? std::clamp(x, 0.0, 1.0) : 0.5;
    draft_.focusY_ = std::isfinite(y) ? std::clamp(y, 0.0, 1.0) : 0.5;
}

void EditorFramingModel::setSceneAwareFraming(bool enabled) {
    if (enabled && draft_.layoutMode_ != core::ReframeLayoutMode::single) return;
    ++draft_.framingGeneration_;
    draft_.sceneAwareEnabled_ = enabled;
    if (enabled && draft_.timelineSegments_.empty()) {
        analyzeSceneFraming(false);
    } else if (enabled) {
        applyTimelineCropForPlayhead();
    } else {
        draft_.cropRect_ = draft_.baseAspectCrop_ = draft_.staticPrimaryCrop_;
        draft_.focusX_ = draft_.cropRect_.x + draft_.cropRect_.width * 0.5;
        draft_.focusY_ = draft_.cropRect_.y + draft_.cropRect_.height * 0.5;
    }
    emit draft_.framingChanged();
    draft_.markEdited();
}

void EditorFramingModel::applyTimelineCropForPlayhead() {
    if (!draft_.sceneAwareEnabled_ || draft_.timelineSegments_.empty() ||
        draft_.layoutMode_ != core::ReframeLayoutMode::single)
        return;
    const core::CropRect crop = treatments::TimelineReframeResolver::cropAt(
        draft_.timelineSegments_, draft_.playback().currentTime(), draft_.easeDuration_,
        draft_.staticPrimaryCrop_);
    const auto moved = [](double a, double b) { return std::abs(a - b) > 0.0005; };
    if (!moved(crop.x, draft_.cropRect_.x) && !moved(crop.y, draft_.cropRect_.y) &&
        !moved(crop.width, draft_.cropRect_.width) && !moved(crop.height, draft_.cropRect_.height))
        return;
    draft_.cropRect_ = crop;
    draft_.focusX_ = crop.x + crop.width * 0.5;
    draft_.focusY_ = crop.y + crop.height * 0.5;
    emit draft_.framingChanged();
}

void EditorFramingModel::toggleCurrentShotLock() {
    const auto shot = treatments::TimelineReframeResolver::segmentAt(
        draft_.timelineSegments_, draft_.playback().currentTime());
    if (!shot) return;
    for (auto& segment : draft_.timelineSegments_)
        if (segment.id == shot->id) segment.isLocked = !segment.isLocked;
    emit draft_.framingChanged();
    draft_.markEdited();
}

namespace {

// Two shot lists that frame the clip alike (ids aside).
bool sameShots(const std::vector<core::ReframeTimelineSegment>& a,
               const std::vector<core::ReframeTimelineSegment>& b) {
    const auto close = [](double x, double y) { return std::abs(x - y) <= 0.0005; };
    const auto sameCrop = [&](const core::CropRect& p, const core::CropRect& q) {
        return close(p.x, q.x) && close(p.y, q.y) && close(p.width, q.width) &&
               close(p.height, q.height);
    };
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [&](const auto& s, const auto& t) {
        return close(s.startTime, t.startTime) && close(s.endTime, t.endTime) &&
               sameCrop(s.crop, t.crop) && s.isLocked == t.isLocked;
    });
}

}  // namespace

void EditorFramingModel::setReframeMessage(const QString& message) {
    if (message == reframeMessage_) return;
    reframeMessage_ = message;
    emit draft_.analysisChanged();
}

void EditorFramingModel::analyzeSceneFraming(bool preserveLocked) {
    if (isReframing_) return;
    isReframing_ = true;
    setReframeMessage({});
    emit draft_.analysisChanged();
    const quint64 generation = draft_.framingGeneration_;
    treatments::TimelineReframeService::AnalysisRequest request;
    request.videoPath = draft_.playback().playbackMediaPath();
    request.startTime = draft_.startTime_;
    request.endTime = draft_.endTime_;
    request.targetWidth = draft_.targetWidth_;
    request.targetHeight = draft_.targetHeight_;
    request.sourceAspect = draft_.sourceAspect_;
    if (preserveLocked)
        for (const auto& shot : draft_.timelineSegments_)
            if (shot.isLocked) request.preserveLocked.push_back(shot);
    const core::CancellationToken token = draft_.backgroundWork_;
    using Outcome = std::pair<std::vector<core::ReframeTimelineSegment>, QString>;
    core::runInBackground(
        this,
        [request, token]() -> Outcome {
            try {
                return {treatments::TimelineReframeService::shared().analyze(request, token), {}};
            } catch (const std::exception& error) {
                return {{}, QString::fromUtf8(error.what())};
            }
        },
        [=, this](const Outcome& result) {
            const auto& [shots, error] = result;
            if (token.isCancelled()) return;
            isReframing_ = false;
            if (!error.isEmpty()) {
                qWarning().noquote() << "[SceneReframe] Analysis failed:" << error;
                setReframeMessage(reframeFailureText(error));
                draft_.sceneAwareEnabled_ = false;
                draft_.cropRect_ = draft_.staticPrimaryCrop_;
            } else if (generation == draft_.framingGeneration_ && draft_.sceneAwareEnabled_) {
                if (sameShots(shots, draft_.timelineSegments_)) {
                    setReframeMessage(kFramingUnchangedMessage);
                } else {
                    setReframeMessage(shotsFoundText(static_cast<int>(shots.size())));
                    draft_.timelineSegments_ = shots;
                    // Where no shot applies the clip is framed as its first shot.
                    if (!shots.empty())
                        draft_.staticPrimaryCrop_ = draft_.baseAspectCrop_ = shots.front().crop;
                    applyTimelineCropForPlayhead();
                    draft_.markEdited();
                }
            }
            emit draft_.framingChanged();
            emit draft_.analysisChanged();
        });
}

void EditorFramingModel::setReframeLayoutMode(core::ReframeLayoutMode mode) {
    ++draft_.framingGeneration_;
    const bool changed = mode != draft_.layoutMode_;
    draft_.layoutMode_ = mode;
    if (mode != core::ReframeLayoutMode::single) {
        draft_.sceneAwareEnabled_ = false;
        if (draft_.speakerAColor_.isEmpty()) draft_.speakerAColor_ = QStringLiteral("#00D9FF");
        if (draft_.speakerBColor_.isEmpty()) draft_.speakerBColor_ = QStringLiteral("#FF738C");
        draft_.targetWidth_ = 9.0;
        draft_.targetHeight_ = 16.0;
        refitSpeakerMaxSizes();
        if (changed) {
            const auto refit = [this](core::CropRect& crop, double zoom) {
                crop = speakerCrop(draft_.speakerMaxWidth_, draft_.speakerMaxHeight_, zoom,
                                   crop.x + crop.width / 2.0, crop.y + crop.height / 2.0);
            };
            refit(draft_.speakerA_, draft_.speakerAZoom_);
            refit(draft_.speakerB_, draft_.speakerBZoom_);
        }
    }
    emit draft_.framingChanged();
    draft_.markEdited();
    // Every move into a split layout (or to the other one) looks for the
    // speakers in the new panels' shape; the same layout again does not.
    if (changed && mode != core::ReframeLayoutMode::single) detectSpeakers();
}

const core::CropRect& EditorFramingModel::speakerCropRect(SpeakerLayer layer) const {
    return layer == SpeakerLayer::a ? draft_.speakerA_ : draft_.speakerB_;
}

double EditorFramingModel::speakerZoom(SpeakerLayer layer) const {
    return layer == SpeakerLayer::a ? draft_.speakerAZoom_ : draft_.speakerBZoom_;
}

const QString& EditorFramingModel::speakerColorHex(SpeakerLayer layer) const {
    return layer == SpeakerLayer::a ? draft_.speakerAColor_ : draft_.speakerBColor_;
}

void EditorFramingModel::setSpeakerColorHex(SpeakerLayer layer, const QString& hex) {
    (layer == SpeakerLayer::a ? draft_.speakerAColor_ : draft_.speakerBColor_) = hex;
    emit draft_.framingChanged();
    draft_.markEdited();
}

void EditorFramingModel::setSelectedSpeakerZoom(double zoom) {
    if (!std::isfinite(zoom)) return;
    ++draft_.framingGeneration_;
    const double z = std::clamp(zoom, 1.0, 5.0);
    const bool a = selectedSpeaker_ == SpeakerLayer::a;
    core::CropRect& crop = a ? draft_.speakerA_ : draft_.speakerB_;
    (a ? draft_.speakerAZoom_ : draft_.speakerBZoom_) = z;
    crop = speakerCrop(draft_.speakerMaxWidth_, draft_.speakerMaxHeight_, z,
                       crop.x + crop.width / 2.0, crop.y + crop.height / 2.0);
    emit draft_.framingChanged();
    draft_.markEdited();
}

void EditorFramingModel::nudgeSelectedSpeakerCrop(double dx, double dy) {
    ++draft_.framingGeneration_;
    core::CropRect& crop =
        selectedSpeaker_ == SpeakerLayer::a ? draft_.speakerA_ : draft_.speakerB_;
    if (std::isfinite(dx)) crop.x = std::clamp(crop.x + dx, 0.0, std::max(1.0 - crop.width, 0.0));
    if (std::isfinite(dy)) crop.y = std::clamp(crop.y + dy, 0.0, std::max(1.0 - crop.height, 0.0));
    emit draft_.framingChanged();
    draft_.markEdited();
}

void EditorFramingModel::moveSelectedSpeakerCrop(double x, double y) {
    ++draft_.framingGeneration_;
    core::CropRect& crop =
        selectedSpeaker_ == SpeakerLayer::a ? draft_.speakerA_ : draft_.speakerB_;
    if (std::isfinite(x)) crop.x = std::max(std::min(x, 1.0 - crop.width), 0.0);
    if (std::isfinite(y)) crop.y = std::max(std::min(y, 1.0 - crop.height), 0.0);
    emit draft_.framingChanged();
}

void EditorFramingModel::swapSpeakers() {
    ++draft_.framingGeneration_;
    std::swap(draft_.speakerA_, draft_.speakerB_);
    std::swap(draft_.speakerAZoom_, draft_.speakerBZoom_);
    std::swap(draft_.speakerAName_, draft_.speakerBName_);
    std::swap(draft_.speakerAColor_, draft_.speakerBColor_);
    emit draft_.framingChanged();
    draft_.markEdited();
}

void EditorFramingModel::detectSpeakers() {
    if (draft_.layoutMode_ == core::ReframeLayoutMode::single) return;
    const quint64 framing = draft_.framingGeneration_;
    const core::ReframeLayoutMode layout = draft_.layoutMode_;
    const double panelHeight = layout == core::ReframeLayoutMode::sideBySide ? 16.0 : 8.0;
    const QString path = draft_.playback().playbackMediaPath();
    const double from = draft_.startTime_;
    const double to = draft_.endTime_;
    const core::CancellationToken editorWork = draft_.backgroundWork_;
    isDetectingSpeakers_ = true;
    emit draft_.analysisChanged();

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
            const auto& [speakers, error] = result;
            if (editorWork.isCancelled()) return;
            isDetectingSpeakers_ = false;
            if (!speakers) {
                qWarning().noquote() << "[DualSpeaker] Detection failed:" << error;
            } else if (framing != draft_.framingGeneration_ ||
                       draft_.layoutMode_ == core::ReframeLayoutMode::single) {
                // The user placed a panel or changed the layout meanwhile.
                qInfo().noquote() << "[DualSpeaker] Framing changed meanwhile; result dropped.";
            } else {
                // Centred on the speakers, in the panels' shape, at the
                // zooms the user chose.
                ++draft_.framingGeneration_;
                draft_.speakerA_ =
                    speakerCrop(draft_.speakerMaxWidth_, draft_.speakerMaxHeight_,
                                draft_.speakerAZoom_, speakers->focusA.x, speakers->focusA.y);
                draft_.speakerB_ =
                    speakerCrop(draft_.speakerMaxWidth_, draft_.speakerMaxHeight_,
                                draft_.speakerBZoom_, speakers->focusB.x, speakers->focusB.y);
                emit draft_.framingChanged();
                draft_.markEdited();
            }
            emit draft_.analysisChanged();
        });
}

core::ClipReframeData EditorFramingModel::makeReframeData() const {
    core::ClipReframeData data;
    const bool split = draft_.layoutMode_ != core::ReframeLayoutMode::single;
    const bool shots = !split && draft_.sceneAwareEnabled_ && !draft_.timelineSegments_.empty();
    data.primaryCrop = shots ? draft_.timelineSegments_.front().crop : draft_.cropRect_;
    data.layoutMode = draft_.layoutMode_;
    data.speakerA = draft_.speakerA_;
    data.speakerB = draft_.speakerB_;
    data.speakerAName = draft_.speakerAName_;
    data.speakerBName = draft_.speakerBName_;
    data.speakerAZoom = std::clamp(draft_.speakerAZoom_, 1.0, 5.0);
    data.speakerBZoom = std::clamp(draft_.speakerBZoom_, 1.0, 5.0);
    data.speakerAColorHex = core::parseHexColor(draft_.speakerAColor_, QStringLiteral("#00D9FF"));
    data.speakerBColorHex = core::parseHexColor(draft_.speakerBColor_, QStringLiteral("#FF738C"));
    data.sceneAwareEnabled = !split && draft_.sceneAwareEnabled_;
    if (!split) data.timelineSegments = draft_.timelineSegments_;
    data.easeDuration = std::clamp(draft_.easeDuration_, 0.2, 0.35);
    return data;
}

// ---- automatic framing -----------------------------------------------------------------------

void EditorFramingModel::autoReframe() {
    if (isReframing_) return;
    // With per-shot framing the shots are found again; locked shots stay.
    if (draft_.layoutMode_ == core::ReframeLayoutMode::single && draft_.sceneAwareEnabled_) {
        analyzeSceneFraming(true);
        return;
    }
    isReframing_ = true;
    setReframeMessage({});
    emit draft_.analysisChanged();
    const quint64 generation = draft_.framingGeneration_;
    const QString path = draft_.playback().playbackMediaPath();
    const double from = draft_.startTime_;
    const double to = draft_.endTime_;
    const core::ReframeLayoutMode layout = draft_.layoutMode_;
    const double targetW = draft_.targetWidth_;
    const double targetH = draft_.targetHeight_;
    const double sourceAspect = draft_.sourceAspect_;
    std::optional<treatments::FocusPoint> fallback;
    if (draft_.clip_.salientX && draft_.clip_.salientY)
        fallback = {{*draft_.clip_.salientX, *draft_.clip_.salientY}};
    const core::CancellationToken token = draft_.backgroundWork_;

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
            const bool current =
                generation == draft_.framingGeneration_ && layout == draft_.layoutMode_;
            if (!outcome.error.isEmpty()) {
                qWarning().noquote() << "[AutoReframe] Failed:" << outcome.error;
                setReframeMessage(reframeFailureText(outcome.error));
            } else if (!current) {
                qInfo().noquote() << "[AutoReframe] Framing changed meanwhile; result dropped.";
            } else if (outcome.crop) {
                // The subject's window at the zoom in use (at least 1).
                const core::CropRect& found = *outcome.crop;
                const double zoom = std::max(draft_.zoomLevel_, 1.0);
                const core::CropRect shown = found.zoomed(zoom);
                const auto close = [](double a, double b) { return std::abs(a - b) <= 0.0005; };
                if (close(shown.x, draft_.cropRect_.x) && close(shown.y, draft_.cropRect_.y) &&
                    close(shown.width, draft_.cropRect_.width) &&
                    close(shown.height, draft_.cropRect_.height)) {
                    setReframeMessage(kFramingUnchangedMessage);
                } else {
                    setReframeMessage(reframeOutcomeText(draft_.cropRect_, shown));
                    ++draft_.framingGeneration_;
                    draft_.baseAspectCrop_ = found;
                    draft_.zoomLevel_ = zoom;
                    draft_.cropRect_ = draft_.staticPrimaryCrop_ = shown;
                    draft_.focusX_ = found.x + found.width * 0.5;
                    draft_.focusY_ = found.y + found.height * 0.5;
                    emit draft_.framingChanged();
                    draft_.markEdited();
                }
            } else if (outcome.speakers) {
                ++draft_.framingGeneration_;
                const auto fit = [this](core::CropRect& crop, double zoom,
                                        const treatments::FocusPoint& focus) {
                    crop = speakerCrop(draft_.speakerMaxWidth_, draft_.speakerMaxHeight_, zoom,
                                       focus.x, focus.y);
                };
                fit(draft_.speakerA_, draft_.speakerAZoom_, outcome.speakers->focusA);
                fit(draft_.speakerB_, draft_.speakerBZoom_, outcome.speakers->focusB);
                emit draft_.framingChanged();
                draft_.markEdited();
            }
            emit draft_.analysisChanged();
        });
}

ApplyToAllResult EditorFramingModel::applyReframeToAllClips() {
    const core::CropRect crop = makeReframeData().primaryCrop;
    return draft_.copyToOtherClips(
        core::Clip::Column::cropRectJSON,
        [&crop](core::Clip& other) {
            auto framing = core::ClipReframeData::fromJSON(other.cropRectJSON);
            framing.primaryCrop = crop;
            framing.sceneAwareEnabled = false;
            framing.timelineSegments.clear();
            other.cropRectJSON = framing.toJsonText();
        },
        QStringLiteral("the framing"));
}

}  // namespace vantorel::editor
