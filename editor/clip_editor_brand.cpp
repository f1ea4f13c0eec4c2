#include "brandkit/brand_kit.h"
#include "editor/clip_editor_view_model.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

#include <algorithm>
#include <cmath>

// The clip's hook card choices and the brand kit's application to the clip.
namespace vantorel::editor {

namespace {

constexpr double kDefaultHookDuration = 1.5;

// 1…2 s in tenths; anything unreadable is the default.
double clampHookDuration(double seconds) {
    if (!std::isfinite(seconds)) return kDefaultHookDuration;
    return std::round(std::clamp(seconds, 1.0, 2.0) * 10.0) / 10.0;
}

}  // namespace

QString ClipEditorViewModel::hookFrameSettingsKey(const QUuid& clipId) {
    return QStringLiteral("vantorel.clip.hookFrame.") +
           clipId.toString(QUuid::WithoutBraces).toUpper();
}

std::pair<bool, double> ClipEditorViewModel::storedHookFrame(const QUuid& clipId) {
    const QByteArray data = QSettings().value(hookFrameSettingsKey(clipId)).toByteArray();
    const QJsonObject o = QJsonDocument::fromJson(data).object();
    const bool enabled = o.value(QStringLiteral("enabled")).toBool(false);
    const double duration =
        clampHookDuration(o.value(QStringLiteral("duration")).toDouble(kDefaultHookDuration));
    return {enabled, duration};
}

void ClipEditorViewModel::loadHookFrame(const QUuid& clipId) {
    std::tie(hookFrameEnabled_, hookFrameDuration_) = storedHookFrame(clipId);
    emit hookFrameChanged();
}

void ClipEditorViewModel::storeHookFrame() const {
    const QJsonObject o{{QStringLiteral("enabled"), hookFrameEnabled_},
                        {QStringLiteral("duration"), hookFrameDuration_}};
    QSettings().setValue(hookFrameSettingsKey(clip_.id),
                         QJsonDocument(o).toJson(QJsonDocument::Compact));
}

void ClipEditorViewModel::setHookFrameEnabled(bool enabled) {
    if (hookFrameEnabled_ == enabled) return;
    hookFrameEnabled_ = enabled;
    emit hookFrameChanged();
    markEdited();
}

void ClipEditorViewModel::setHookFrameDuration(double seconds) {
    const double duration = clampHookDuration(seconds);
    if (duration == hookFrameDuration_) return;
    hookFrameDuration_ = duration;
    emit hookFrameChanged();
    markEdited();
}

void ClipEditorViewModel::applyBrandKit(const brandkit::BrandKit& kit) {
    captionLook_->applyBrandKitCaptionStyle(kit);
    if (!(borderStyle_ == kit.defaultBorderStyle)) setBorderStyle(kit.defaultBorderStyle);
    if (kit.autoHeadlineEnabled) {
        const double d = kit.headlineStyle.duration;
        setHookFrameEnabled(true);
        setHookFrameDuration(std::isfinite(d) ? std::clamp(d, 1.0, 2.0) : 1.0);
    }
}

void ClipEditorViewModel::resetClipBranding() {
    // Through the style update, so the caption rows, emphasis and emoji
    // timeline follow the new look and the edit is recorded.
    captionLook_->updateCaptionStyle([](captions::CaptionStyle& style) {
        style = captions::CaptionStyle::preset(captions::CaptionPreset::clean);
        style.size = captions::CaptionSize::large;
    });
    if (!captionsEnabled_) captionLook_->setCaptionsEnabled(true);
    const captions::ClipBorderStyle plain;
    if (!(borderStyle_ == plain)) setBorderStyle(plain);
    setHookFrameEnabled(false);
}

}  // namespace vantorel::editor
