/*
 * Keeps the clip's border and hook card choices and reports changes to the draft. The setters
 * store the value, emit a signal and then mark the draft edited, while load fills the same fields
 * without marking. Applying a kit or resetting the branding goes through these setters and the
 * draft's caption model, so both count as ordinary edits.
 */
#include "editor/editor_brand_model.h"

#include "brandkit/brand_kit.h"
#include "editor/clip_editor_view_model.h"

#include <algorithm>
#include <cmath>

namespace vantorel::editor {

namespace {

// 1…2 s in tenths; anything unreadable is the default.
double clampHookDuration(double seconds) {
    return model::HookCard::clampDuration(seconds);
}

}  // namespace

EditorBrandModel::EditorBrandModel(ClipEditorViewModel& draft) : draft_(draft) {}

QString EditorBrandModel::hookFrameSettingsKey(const QUuid& clipId) {
    return QStringLiteral("vantorel.clip.hookFrame.") +
           clipId.toString(QUuid::WithoutBraces).toUpper();
}

void EditorBrandModel::load(const model::ClipLook& look,
                            const captions::ClipBorderStyle& defaultBorder) {
    border_ = look.border.value_or(defaultBorder);
    hookFrameEnabled_ = look.hookCard.enabled;
    hookFrameDuration_ = look.hookCard.duration;
    emit hookFrameChanged();
}

void EditorBrandModel::setHookFrameEnabled(bool enabled) {
    if (hookFrameEnabled_ == enabled) return;
    hookFrameEnabled_ = enabled;
    emit hookFrameChanged();
    draft_.markEdited();
}

void EditorBrandModel::setHookFrameDuration(double seconds) {
    const double duration = clampHookDuration(seconds);
    // Compared after clamping, so asking for 1.26 when 1.3 is already kept is no edit.
    if (duration == hookFrameDuration_) return;
    hookFrameDuration_ = duration;
    emit hookFrameChanged();
    draft_.markEdited();
}

// Marks the draft even when the style is the same; callers that may pass an equal style compare
// first.
void EditorBrandModel::setBorderStyle(const captions::ClipBorderStyle& style) {
    border_ = style;
    emit borderStyleChanged();
    draft_.markEdited();
}

void EditorBrandModel::applyBrandKit(const brandkit::BrandKit& kit) {
    draft_.captionLook().applyBrandKitCaptionStyle(kit);
    if (!(border_ == kit.defaultBorderStyle)) setBorderStyle(kit.defaultBorderStyle);
    // A kit without a headline leaves the hook card as it is and does not switch it off.
    if (kit.autoHeadlineEnabled) {
        const double d = kit.headlineStyle.duration;
        setHookFrameEnabled(true);
        // A NaN or infinite duration becomes 1.0 here, before the setter could turn it into the
        // card's own default. A kit's 4.0 becomes 2.0.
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
