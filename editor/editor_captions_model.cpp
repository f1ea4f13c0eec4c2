/*
 * Holds the open clip's caption look and turns each control's change into an edit of the draft.
 * The setters hand a small function to updateCaptionStyle, which tries it on a copy, drops it when
 * the style comes out equal, and otherwise stores it, signals, and marks the draft edited. Whether
 * captions show lives beside the style in enabled_ and is merged in only when the look is written
 * out as text. Loading goes round that path, so it neither signals nor counts as an edit.
 */
#include "editor/editor_captions_model.h"

#include "brandkit/brand_kit.h"
#include "editor/clip_editor_view_model.h"

#include <algorithm>

namespace vantorel::editor {

EditorCaptionsModel::EditorCaptionsModel(ClipEditorViewModel& draft)
    : draft_(draft), style_(captions::CaptionStyle::preset(captions::CaptionPreset::clean)) {
    style_.size = captions::CaptionSize::large;
}

void EditorCaptionsModel::load(const model::ClipLook& look) {
    // Returns before either assignment, so enabled_ keeps its value along with the style.
    if (!look.captionStyle) return;
    style_ = *look.captionStyle;
    enabled_ = look.captionsOn;
}

QString EditorCaptionsModel::storedStyleJSON() const {
    // The flag goes into a copy: setCaptionsEnabled changes enabled_ alone, so style_.isEnabled
    // can lag behind it.
    captions::CaptionStyle style = style_;
    style.isEnabled = enabled_;
    return style.toJsonText();
}

void EditorCaptionsModel::setCaptionsEnabled(bool enabled) {
    enabled_ = enabled;
    emit captionStyleChanged();
    draft_.markEdited();
}

void EditorCaptionsModel::updateCaptionStyle(
    const std::function<void(captions::CaptionStyle&)>& change) {
    captions::CaptionStyle next = style_;
    change(next);
    if (next == style_) return;
    style_ = next;
    emit captionStyleChanged();
    // A preview that should be playing but stalled plays on.
    const auto& player = draft_.services().player;
    if (draft_.playback().isPlaying() && player && !player->isPlaying()) {
        draft_.applyAudioToPlayer();
        player->play();
    }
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
        // Asking for 5 gives 3 rows, stacked, four words each. Going back to 1 ends the stacking
        // but leaves the words at 4.
        if (rows > 1) style.wordsPerRow = 4;
    });
}

void EditorCaptionsModel::setCaptionTextColor(const QString& hex) {
    updateCaptionStyle([&hex](captions::CaptionStyle& style) {
        style.textColorHex = hex;
        // With a single row the top row's own colour is cleared.
        style.topRowTextColorHex =
            style.stackedDuoEnabled ? std::optional<QString>(hex) : std::nullopt;
    });
}

void EditorCaptionsModel::setCaptionInactiveTextColor(const QString& hex) {
    updateCaptionStyle([&hex](captions::CaptionStyle& style) { style.inactiveTextColorHex = hex; });
}

void EditorCaptionsModel::setCaptionEdgeColor(const QString& hex) {
    updateCaptionStyle([&hex](captions::CaptionStyle& style) {
        // The width is held across setTextEffect so that re-applying the effect cannot replace it;
        // the colour is written after that call for the same reason.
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
    const QString text = storedStyleJSON();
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
