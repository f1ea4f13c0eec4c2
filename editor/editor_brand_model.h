#pragma once

#include "captions/clip_border_style.h"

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
// The border is the draft's (saved with the clip row); the hook card's
// choices live here and are stored for the clip whenever the draft saves.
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
    void setBorderStyle(const captions::ClipBorderStyle& style);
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

private:
    friend class ClipEditorViewModel;
    void loadHookFrame(const QUuid& clipId);
    void storeHookFrame(const QUuid& clipId) const;

    ClipEditorViewModel& draft_;
    bool hookFrameEnabled_ = false;
    double hookFrameDuration_ = 1.5;
};

}  // namespace vantorel::editor
