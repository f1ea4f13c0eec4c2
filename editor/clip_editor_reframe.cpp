#include "editor/clip_editor_view_model.h"
#include "editor/reframe_outcome_text.h"

#include "treatments/model/timeline_reframe_resolver.h"
#include "treatments/reframing_service.h"
#include "treatments/timeline_reframe_service.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrent>

#include <algorithm>
#include <cmath>

namespace vantorel::editor {

void ClipEditorViewModel::refitSpeakerMaxSizes() {
    std::tie(speakerMaxWidth_, speakerMaxHeight_) = speakerMaxSize(
        layoutMode_ == core::ReframeLayoutMode::single ? core::ReframeLayoutMode::stackedInterview
                                                       : layoutMode_,
        sourceAspect_);
}

core::ReframeTimelineSegment* ClipEditorViewModel::shotUnderPlayhead() {
    if (!sceneAwareEnabled_ || timelineSegments_.empty()) return nullptr;
    const auto shot =
        treatments::TimelineReframeResolver::segmentAt(timelineSegments_, currentTime_);
    if (!shot) return nullptr;
    for (auto& segment : timelineSegments_)
        if (segment.id == shot->id) return &segment;
    return nullptr;
}

void ClipEditorViewModel::setCropRect(const core::CropRect& crop) {
    ++framingGeneration_;
    baseAspectCrop_ = crop;
    zoomLevel_ = 1.0;
    cropRect_ = crop;
    staticPrimaryCrop_ = crop;
    // Moving the window reframes the shot under the playhead; whether the
    // next analysis may replace it stays the lock's decision.
    if (auto* shot = shotUnderPlayhead()) shot->crop = crop;
    emit framingChanged();
    markEdited();
}

void ClipEditorViewModel::applyAspectRatio(double width, double height) {
    if (!(width > 0.0) || !(height > 0.0)) return;
    targetWidth_ = width;
    targetHeight_ = height;
    setCropRect(fittedCrop(width, height, sourceAspect_, focusX_, focusY_));
}

void ClipEditorViewModel::setZoomLevel(double zoom) {
    if (!std::isfinite(zoom)) return;
    ++framingGeneration_;
    zoomLevel_ = zoom;
    // The unzoomed window of the target shape around what is shown now (the
    // shot under the playhead, or the clip's window), so that zooming never
    // zooms an already zoomed window again nor jumps to another place.
    const double cx = cropRect_.x + cropRect_.width / 2.0;
    const double cy = cropRect_.y + cropRect_.height / 2.0;
    baseAspectCrop_ = fittedCrop(targetWidth_, targetHeight_, sourceAspect_, cx, cy);
    cropRect_ = baseAspectCrop_.zoomed(zoom);
    staticPrimaryCrop_ = cropRect_;
    // The shot keeps the zoomed window, so it survives the next seek and
    // reaches the saved framing and the export.
    if (auto* shot = shotUnderPlayhead()) shot->crop = cropRect_;
    emit framingChanged();
    markEdited();
}

void ClipEditorViewModel::setFocus(double x, double y) {
    focusX_ = std::isfinite(x) ? std::clamp(x, 0.0, 1.0) : 0.5;
    focusY_ = std::isfinite(y) ? std::clamp(y, 0.0, 1.0) : 0.5;
}

void ClipEditorViewModel::setSceneAwareFraming(bool enabled) {
    if (enabled && layoutMode_ != core::ReframeLayoutMode::single) return;
    ++framingGeneration_;
    sceneAwareEnabled_ = enabled;
    if (enabled && timelineSegments_.empty()) {
        analyzeSceneFraming(false);
    } else if (enabled) {
        applyTimelineCropForPlayhead();
    } else {
        cropRect_ = baseAspectCrop_ = staticPrimaryCrop_;
        focusX_ = cropRect_.x + cropRect_.width * 0.5;
        focusY_ = cropRect_.y + cropRect_.height * 0.5;
    }
    emit framingChanged();
    markEdited();
}

void ClipEditorViewModel::applyTimelineCropForPlayhead() {
    if (!sceneAwareEnabled_ || timelineSegments_.empty() ||
        layoutMode_ != core::ReframeLayoutMode::single)
        return;
    const core::CropRect crop = treatments::TimelineReframeResolver::cropAt(
        timelineSegments_, currentTime_, easeDuration_, staticPrimaryCrop_);
    const auto moved = [](double a, double b) { return std::abs(a - b) > 0.0005; };
    if (!moved(crop.x, cropRect_.x) && !moved(crop.y, cropRect_.y) &&
        !moved(crop.width, cropRect_.width) && !moved(crop.height, cropRect_.height))
        return;
    cropRect_ = crop;
    focusX_ = crop.x + crop.width * 0.5;
    focusY_ = crop.y + crop.height * 0.5;
    emit framingChanged();
}

void ClipEditorViewModel::toggleCurrentShotLock() {
    const auto shot =
        treatments::TimelineReframeResolver::segmentAt(timelineSegments_, currentTime_);
    if (!shot) return;
    for (auto& segment : timelineSegments_)
        if (segment.id == shot->id) segment.isLocked = !segment.isLocked;
    emit framingChanged();
    markEdited();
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

void ClipEditorViewModel::setReframeMessage(const QString& message) {
    if (message == reframeMessage_) return;
    reframeMessage_ = message;
    emit analysisChanged();
}

void ClipEditorViewModel::analyzeSceneFraming(bool preserveLocked) {
    if (isReframing_) return;
    isReframing_ = true;
    setReframeMessage({});
    emit analysisChanged();
    const quint64 generation = framingGeneration_;
    treatments::TimelineReframeService::AnalysisRequest request;
    request.videoPath = playbackMediaPath();
    request.startTime = startTime_;
    request.endTime = endTime_;
    request.targetWidth = targetWidth_;
    request.targetHeight = targetHeight_;
    request.sourceAspect = sourceAspect_;
    if (preserveLocked)
        for (const auto& shot : timelineSegments_)
            if (shot.isLocked) request.preserveLocked.push_back(shot);
    const core::CancellationToken token = backgroundWork_;
    using Outcome = std::pair<std::vector<core::ReframeTimelineSegment>, QString>;
    auto* watcher = new QFutureWatcher<Outcome>(this);
    connect(watcher, &QFutureWatcher<Outcome>::finished, this, [=, this] {
        const auto [shots, error] = watcher->result();
        watcher->deleteLater();
        if (token.isCancelled()) return;
        isReframing_ = false;
        if (!error.isEmpty()) {
            qWarning().noquote() << "[SceneReframe] Analysis failed:" << error;
            setReframeMessage(reframeFailureText(error));
            sceneAwareEnabled_ = false;
            cropRect_ = staticPrimaryCrop_;
        } else if (generation == framingGeneration_ && sceneAwareEnabled_) {
            if (sameShots(shots, timelineSegments_)) {
                setReframeMessage(kFramingUnchangedMessage);
            } else {
                setReframeMessage(shotsFoundText(static_cast<int>(shots.size())));
                timelineSegments_ = shots;
                // Where no shot applies the clip is framed as its first shot.
                if (!shots.empty()) staticPrimaryCrop_ = baseAspectCrop_ = shots.front().crop;
                applyTimelineCropForPlayhead();
                markEdited();
            }
        }
        emit framingChanged();
        emit analysisChanged();
    });
    watcher->setFuture(QtConcurrent::run([request, token]() -> Outcome {
        try {
            return {treatments::TimelineReframeService::shared().analyze(request, token), {}};
        } catch (const std::exception& error) {
            return {{}, QString::fromUtf8(error.what())};
        }
    }));
}

void ClipEditorViewModel::setReframeLayoutMode(core::ReframeLayoutMode mode) {
    ++framingGeneration_;
    const bool changed = mode != layoutMode_;
    layoutMode_ = mode;
    if (mode != core::ReframeLayoutMode::single) {
        sceneAwareEnabled_ = false;
        if (speakerAColor_.isEmpty()) speakerAColor_ = QStringLiteral("#00D9FF");
        if (speakerBColor_.isEmpty()) speakerBColor_ = QStringLiteral("#FF738C");
        targetWidth_ = 9.0;
        targetHeight_ = 16.0;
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
    markEdited();
    // The first split layout of a clip whose speakers were never placed
    // looks for them; placed panels only change shape.
    if (changed && mode != core::ReframeLayoutMode::single && !speakerPositionsKnown_)
        detectSpeakers();
}

const core::CropRect& ClipEditorViewModel::speakerCropRect(SpeakerLayer layer) const {
    return layer == SpeakerLayer::a ? speakerA_ : speakerB_;
}

double ClipEditorViewModel::speakerZoom(SpeakerLayer layer) const {
    return layer == SpeakerLayer::a ? speakerAZoom_ : speakerBZoom_;
}

const QString& ClipEditorViewModel::speakerColorHex(SpeakerLayer layer) const {
    return layer == SpeakerLayer::a ? speakerAColor_ : speakerBColor_;
}

void ClipEditorViewModel::setSpeakerColorHex(SpeakerLayer layer, const QString& hex) {
    (layer == SpeakerLayer::a ? speakerAColor_ : speakerBColor_) = hex;
    emit framingChanged();
    markEdited();
}

void ClipEditorViewModel::setSelectedSpeakerZoom(double zoom) {
    if (!std::isfinite(zoom)) return;
    ++framingGeneration_;
    speakerPositionsKnown_ = true;
    const double z = std::clamp(zoom, 1.0, 5.0);
    const bool a = selectedSpeaker_ == SpeakerLayer::a;
    core::CropRect& crop = a ? speakerA_ : speakerB_;
    (a ? speakerAZoom_ : speakerBZoom_) = z;
    crop = speakerCrop(speakerMaxWidth_, speakerMaxHeight_, z, crop.x + crop.width / 2.0,
                       crop.y + crop.height / 2.0);
    emit framingChanged();
    markEdited();
}

void ClipEditorViewModel::nudgeSelectedSpeakerCrop(double dx, double dy) {
    ++framingGeneration_;
    speakerPositionsKnown_ = true;
    core::CropRect& crop = selectedSpeaker_ == SpeakerLayer::a ? speakerA_ : speakerB_;
    if (std::isfinite(dx)) crop.x = std::clamp(crop.x + dx, 0.0, std::max(1.0 - crop.width, 0.0));
    if (std::isfinite(dy)) crop.y = std::clamp(crop.y + dy, 0.0, std::max(1.0 - crop.height, 0.0));
    emit framingChanged();
    markEdited();
}

void ClipEditorViewModel::swapSpeakers() {
    ++framingGeneration_;
    speakerPositionsKnown_ = true;
    std::swap(speakerA_, speakerB_);
    std::swap(speakerAZoom_, speakerBZoom_);
    std::swap(speakerAName_, speakerBName_);
    std::swap(speakerAColor_, speakerBColor_);
    emit framingChanged();
    markEdited();
}

void ClipEditorViewModel::detectSpeakers() {
    if (layoutMode_ == core::ReframeLayoutMode::single) return;
    const quint64 framing = framingGeneration_;
    const quint64 generation = ++speakerGeneration_;
    const core::ReframeLayoutMode layout = layoutMode_;
    const double panelHeight = layout == core::ReframeLayoutMode::sideBySide ? 16.0 : 8.0;
    const QString path = playbackMediaPath();
    const double from = startTime_;
    const double to = endTime_;
    const core::CancellationToken token = backgroundWork_;
    isDetectingSpeakers_ = true;
    emit analysisChanged();

    using Outcome = std::pair<std::optional<treatments::SpeakerCrops>, QString>;
    auto* watcher = new QFutureWatcher<Outcome>(this);
    connect(watcher, &QFutureWatcher<Outcome>::finished, this,
            [this, watcher, framing, generation, token] {
                const auto [speakers, error] = watcher->result();
                watcher->deleteLater();
                if (token.isCancelled() || generation != speakerGeneration_) return;
                isDetectingSpeakers_ = false;
                if (!speakers) {
                    qWarning().noquote() << "[DualSpeaker] Detection failed:" << error;
                } else if (framing != framingGeneration_ ||
                           layoutMode_ == core::ReframeLayoutMode::single) {
                    // The user placed a panel or changed the layout meanwhile.
                    qInfo().noquote() << "[DualSpeaker] Framing changed meanwhile; result dropped.";
                } else {
                    // Centred on the speakers, in the panels' shape, at the
                    // zooms the user chose.
                    ++framingGeneration_;
                    speakerPositionsKnown_ = true;
                    speakerA_ = speakerCrop(speakerMaxWidth_, speakerMaxHeight_, speakerAZoom_,
                                            speakers->focusA.x, speakers->focusA.y);
                    speakerB_ = speakerCrop(speakerMaxWidth_, speakerMaxHeight_, speakerBZoom_,
                                            speakers->focusB.x, speakers->focusB.y);
                    emit framingChanged();
                    markEdited();
                }
                emit analysisChanged();
            });
    watcher->setFuture(QtConcurrent::run([=]() -> Outcome {
        try {
            return {treatments::ReframingService::shared().detectSpeakerCrops(path, from, to, 9.0,
                                                                              panelHeight, token),
                    {}};
        } catch (const std::exception& error) {
            return {std::nullopt, QString::fromUtf8(error.what())};
        }
    }));
}

core::ClipReframeData ClipEditorViewModel::makeReframeData() const {
    core::ClipReframeData data;
    const bool split = layoutMode_ != core::ReframeLayoutMode::single;
    const bool shots = !split && sceneAwareEnabled_ && !timelineSegments_.empty();
    data.primaryCrop = shots ? timelineSegments_.front().crop : cropRect_;
    data.layoutMode = layoutMode_;
    data.speakerA = speakerA_;
    data.speakerB = speakerB_;
    data.speakerAName = speakerAName_;
    data.speakerBName = speakerBName_;
    data.speakerAZoom = std::clamp(speakerAZoom_, 1.0, 5.0);
    data.speakerBZoom = std::clamp(speakerBZoom_, 1.0, 5.0);
    data.speakerAColorHex = core::parseHexColor(speakerAColor_, QStringLiteral("#00D9FF"));
    data.speakerBColorHex = core::parseHexColor(speakerBColor_, QStringLiteral("#FF738C"));
    data.sceneAwareEnabled = !split && sceneAwareEnabled_;
    if (!split) data.timelineSegments = timelineSegments_;
    data.easeDuration = std::clamp(easeDuration_, 0.2, 0.35);
    return data;
}

}  // namespace vantorel::editor
