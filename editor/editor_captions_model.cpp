#include "editor/editor_captions_model.h"

#include "brandkit/brand_kit.h"
#include "editor/clip_editor_view_model.h"

#include <algorithm>

namespace vantorel::editor {

EditorCaptionsModel::EditorCaptionsModel(ClipEditorViewModel& draft) : draft_(draft) {}

void EditorCaptionsModel::setCaptionsEnabled(bool enabled) {
    draft_.captionsEnabled_ = enabled;
    emit draft_.captionStyleChanged();
    draft_.markEdited();
}

void EditorCaptionsModel::updateCaptionStyle(
    const std::function<void(captions::CaptionStyle&)>& change) {
    captions::CaptionStyle next = draft_.captionStyle_;
    change(next);
    if (next == draft_.captionStyle_) return;
    draft_.captionStyle_ = next;
    draft_.buildCaptionChunks();
    emit draft_.captionStyleChanged();
    draft_.markEdited();
}

void EditorCaptionsModel::setWordsPerLine(int words) {
    updateCaptionStyle(
        [words](captions::CaptionStyle& style) { style.wordsPerRow = std::clamp(words, 1, 4); });
}

void EditorCaptionsModel::setLinesPerScreen(int lines) {
    const int rows = std::clamp(lines, 1, 3);
    updateCaptionStyle([rows](captions::CaptionStyle& style) {
        style.linesPerScreen = rows;
        style.stackedDuoEnabled = rows > 1;
        if (rows > 1) style.wordsPerRow = 4;
    });
}

void EditorCaptionsModel::setCaptionTextColor(const QString& hex) {
    updateCaptionStyle([&hex](captions::CaptionStyle& style) {
        style.textColorHex = hex;
        style.topRowTextColorHex =
            style.stackedDuoEnabled ? std::optional<QString>(hex) : std::nullopt;
    });
}

void EditorCaptionsModel::setCaptionInactiveTextColor(const QString& hex) {
    updateCaptionStyle([&hex](captions::CaptionStyle& style) { style.inactiveTextColorHex = hex; });
}

void EditorCaptionsModel::setCaptionEdgeColor(const QString& hex) {
    updateCaptionStyle([&hex](captions::CaptionStyle& style) {
        const double stroke = style.strokeWidth;
        style.setTextEffect(style.textEffect);
        style.strokeWidth = stroke;
        switch (style.textEffect) {
            case captions::CaptionTextEffect::glow:
            case captions::CaptionTextEffect::neon:
            case captions::CaptionTextEffect::outline:
            case captions::CaptionTextEffect::echo:
            case captions::CaptionTextEffect::glitch:
                style.outlineColorHex = hex;
                break;
            case captions::CaptionTextEffect::shadow:
                style.shadowColorHex = hex;
                break;
            default:
                break;
        }
    });
}

ApplyToAllResult EditorCaptionsModel::applyCaptionStyleToAllClips() {
    captions::CaptionStyle style = draft_.captionStyle_;
    style.isEnabled = draft_.captionsEnabled_;
    const QString text = style.toJsonText();
    return draft_.copyToOtherClips(
        core::Clip::Column::captionStyleJSON,
        [&text](core::Clip& other) { other.captionStyleJSON = text; },
        QStringLiteral("the caption style"));
}

void EditorCaptionsModel::applyBrandKitCaptionStyle(const brandkit::BrandKit& kit) {
    updateCaptionStyle(
        [&kit](captions::CaptionStyle& style) { style = kit.makeCaptionStyle(style); });
}

}  // namespace vantorel::editor
