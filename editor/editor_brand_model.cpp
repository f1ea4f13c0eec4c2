#include "editor/editor_brand_model.h"

#include "brandkit/brand_kit.h"
#include "editor/clip_editor_view_model.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

#include <algorithm>
#include <cmath>

namespace vantorel::editor {

namespace {

constexpr double kDefaultHookDuration = 1.5;

// 1…2 s in tenths; anything unreadable is the default.
double clampHookDuration(double seconds) {
    if (!std::isfinite(seconds)) return kDefaultHookDuration;
    return std::round(std::clamp(seconds, 1.0, 2.0) * 10.0) / 10.0;
}

}  // namespace

EditorBrandModel::EditorBrandModel(ClipEditorViewModel& draft) : draft_(draft) {}

QString EditorBrandModel::hookFrameSettingsKey(const QUuid& clipId) {
    return QStringLiteral("vantorel.clip.hookFrame.") +
           clipId.toString(QUuid::WithoutBraces).toUpper();
}

std::pair<bool, double> EditorBrandModel::storedHookFrame(const QUuid& clipId) {
    const QByteArray data = QSettings().value(hookFrameSettingsKey(clipId)).toByteArray();
    const QJsonObject o = QJsonDocument::fromJson(data).object();
    const bool enabled = o.value(QStringLiteral("enabled")).toBool(false);
    const double duration =
        clampHookDuration(o.value(QStringLiteral("duration")).toDouble(kDefaultHookDuration));
    return {enabled, duration};
}

void EditorBrandModel::load(const core::Clip& clip,
                            const captions::ClipBorderStyle& defaultBorder) {
    border_ = defaultBorder;
    if (clip.borderStyleJSON)
        if (auto border = captions::ClipBorderStyle::decode(*clip.borderStyleJSON))
            border_ = *border;
    loadHookFrame(clip.id);
}

void EditorBrandModel::loadHookFrame(const QUuid& clipId) {
    std::tie(hookFrameEnabled_, hookFrameDuration_) = storedHookFrame(clipId);
    emit hookFrameChanged();
}

void EditorBrandModel::storeHookFrame(const QUuid& clipId) const {
    const QJsonObject o{{QStringLiteral("enabled"), hookFrameEnabled_},
                        {QStringLiteral("duration"), hookFrameDuration_}};
    QSettings().setValue(hookFrameSettingsKey(clipId),
                         QJsonDocument(o).toJson(QJsonDocument::Compact));
}

void EditorBrandModel::setHookFrameEnabled(bool enabled) {
    if (hookFrameEnabled_ == enabled) return;
    hookFrameEnabled_ = enabled;
    emit hookFrameChanged();
    draft_.markEdited();
}

void EditorBrandModel::setHookFrameDuration(double seconds) {
    const double duration = clampHookDuration(seconds);
    if (duration == hookFrameDuration_) return;
    hookFrameDuration_ = duration;
    emit hookFrameChanged();
    draft_.markEdited();
}

void EditorBrandModel::setBorderStyle(const captions::ClipBorderStyle& style) {
    border_ = style;
    emit borderStyleChanged();
    draft_.markEdited();
}

void EditorBrandModel::applyBrandKit(const brandkit::BrandKit& kit) {
    draft_.captionLook().applyBrandKitCaptionStyle(kit);
    if (!(border_ == kit.defaultBorderStyle)) setBorderStyle(kit.defaultBorderStyle);
    if (kit.autoHeadlineEnabled) {
        const double d = kit.headlineStyle.duration;
        setHookFrameEnabled(true);
        setHookFrameDuration(std::isfinite(d) ? std::clamp(d, 1.0, 2.0) : 1.0);
    }
}

void EditorBrandModel::resetClipBranding() {
    EditorCaptionsModel& look = draft_.captionLook();
    // Through the style update, so the caption rows, emphasis and emoji
    // timeline follow the new look and the edit is recorded.
    look.updateCaptionStyle([](captions::CaptionStyle& style) {
        style = captions::CaptionStyle::preset(captions::CaptionPreset::clean);
        style.size = captions::CaptionSize::large;
    });
    if (!look.isCaptionsEnabled()) look.setCaptionsEnabled(true);
    const captions::ClipBorderStyle plain;
    if (!(border_ == plain)) setBorderStyle(plain);
    setHookFrameEnabled(false);
}

}  // namespace vantorel::editor
