#pragma once

#include "captions/clip_border_style.h"
#include "core/clip.h"
#include "model/clip_look.h"

#include <QObject>
#include <QString>
#include <QUuid>

namespace vantorel::brandkit {
struct BrandKit;
}

namespace vantorel::editor {

class ClipEditorViewModel;

// The Brand tab's edits of the open clip: the brand kit's look applied or
// taken off, the border, and the hook card (also switched on the Titles tab).
// Both are saved with the clip's row whenever the draft saves.
// Main thread only.
class EditorBrandModel : public QObject {
    Q_OBJECT
public:
    explicit EditorBrandModel(ClipEditorViewModel& draft);

    // Whether the clip opens with the hook card, and for how long (1…2 s in
    // tenths). Both are the clip's own choices: an edit, saved with the clip.
    bool hookFrameEnabled() const { return hookFrameEnabled_; }
    double hookFrameDuration() const { return hookFrameDuration_; }
    void setHookFrameEnabled(bool enabled);
    void setHookFrameDuration(double seconds);
    const captions::ClipBorderStyle& borderStyle() const { return border_; }
    void setBorderStyle(const captions::ClipBorderStyle& style);
    // The stored clip's border (else the default one) and hook card choices;
    // not an edit.
    void load(const model::ClipLook& look, const captions::ClipBorderStyle& defaultBorder);
    // The kit's caption look, border and (when its headline is on) hook card
    // with the headline's duration clamped to 1…2 s.
    void applyBrandKit(const brandkit::BrandKit& kit);
    // Captions back to the clean look at large size and on, no border, no
    // hook card; the hook card's duration stays.
    void resetClipBranding();

    // The hook card as the draft saves it with the clip.
    model::HookCard hookCard() const { return {hookFrameEnabled_, hookFrameDuration_}; }

    // The settings key that kept a clip's hook card choices before they moved
    // into its row (the store carried them over once; removed with the clip).
    static QString hookFrameSettingsKey(const QUuid& clipId);

signals:
    void hookFrameChanged();
    void borderStyleChanged();

private:
    ClipEditorViewModel& draft_;
    captions::ClipBorderStyle border_;
    bool hookFrameEnabled_ = false;
    double hookFrameDuration_ = 1.5;
};

}  // namespace vantorel::editor
