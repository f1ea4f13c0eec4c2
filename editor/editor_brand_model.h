#pragma once

#include "captions/clip_border_style.h"
#include "core/clip.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <utility>

namespace vantorel::brandkit {
struct BrandKit;
}

namespace vantorel::editor {

class ClipEditorViewModel;

// The Brand tab's edits of the open clip: the brand kit's look applied or
// taken off, the border, and the hook card (also switched on the Titles tab).
// The border is saved with the clip row; the hook card's choices are stored
// for the clip whenever the draft saves. Main thread only.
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
    void load(const core::Clip& clip, const captions::ClipBorderStyle& defaultBorder);
    // Stores the hook card choices for the clip (the draft saved it).
    void storeHookFrame(const QUuid& clipId) const;
    // The kit's caption look, border and (when its headline is on) hook card
    // with the headline's duration clamped to 1…2 s.
    void applyBrandKit(const brandkit::BrandKit& kit);
    // Captions back to the clean look at large size and on, no border, no
    // hook card; the hook card's duration stays.
    void resetClipBranding();

    // The settings key that keeps a clip's hook card choices.
    static QString hookFrameSettingsKey(const QUuid& clipId);
    // The stored hook card choices of a clip (off, 1.5 s when none).
    static std::pair<bool, double> storedHookFrame(const QUuid& clipId);

signals:
    void hookFrameChanged();
    void borderStyleChanged();

private:
    void loadHookFrame(const QUuid& clipId);

    ClipEditorViewModel& draft_;
    captions::ClipBorderStyle border_;
    bool hookFrameEnabled_ = false;
    double hookFrameDuration_ = 1.5;
};

}  // namespace vantorel::editor
