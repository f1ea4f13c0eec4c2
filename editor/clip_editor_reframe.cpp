#include "editor/clip_editor_view_model.h"

#include <algorithm>
#include <cmath>

namespace vantorel::editor {

void ClipEditorViewModel::refitSpeakerMaxSizes() {
    std::tie(speakerMaxWidth_, speakerMaxHeight_) = speakerMaxSize(
        layoutMode_ == core::ReframeLayoutMode::single ? core::ReframeLayoutMode::stackedInterview
                                                       : layoutMode_,
        sourceAspect_);
}

void ClipEditorViewModel::setCropRect(const core::CropRect& crop) {
    baseAspectCrop_ = crop;
    zoomLevel_ = 1.0;
    cropRect_ = crop;
    staticPrimaryCrop_ = crop;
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
    zoomLevel_ = zoom;
    cropRect_ = baseAspectCrop_.zoomed(zoom);
    staticPrimaryCrop_ = cropRect_;
    emit framingChanged();
    markEdited();
}

void ClipEditorViewModel::setFocus(double x, double y) {
    focusX_ = std::isfinite(x) ? std::clamp(x, 0.0, 1.0) : 0.5;
    focusY_ = std::isfinite(y) ? std::clamp(y, 0.0, 1.0) : 0.5;
}

void ClipEditorViewModel::setSceneAwareFraming(bool enabled) {
    if (enabled && layoutMode_ != core::ReframeLayoutMode::single) return;
    sceneAwareEnabled_ = enabled;
    emit framingChanged();
    markEdited();
}

void ClipEditorViewModel::setReframeLayoutMode(core::ReframeLayoutMode mode) {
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
    core::CropRect& crop = selectedSpeaker_ == SpeakerLayer::a ? speakerA_ : speakerB_;
    if (std::isfinite(dx)) crop.x = std::clamp(crop.x + dx, 0.0, std::max(1.0 - crop.width, 0.0));
    if (std::isfinite(dy)) crop.y = std::clamp(crop.y + dy, 0.0, std::max(1.0 - crop.height, 0.0));
    emit framingChanged();
    markEdited();
}

void ClipEditorViewModel::swapSpeakers() {
    std::swap(speakerA_, speakerB_);
    std::swap(speakerAZoom_, speakerBZoom_);
    std::swap(speakerAName_, speakerBName_);
    std::swap(speakerAColor_, speakerBColor_);
    emit framingChanged();
    markEdited();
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
