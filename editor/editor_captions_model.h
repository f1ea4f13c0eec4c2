#pragma once

#include "captions/caption_style.h"
#include "core/clip.h"
#include "model/clip_look.h"

#include <QObject>
#include <QString>

#include <functional>

namespace vantorel::brandkit {
struct BrandKit;
}

namespace vantorel::editor {

class ClipEditorViewModel;
struct ApplyToAllResult;

// The Captions tab's edits of the open clip's caption look: the style and
// whether captions show (saved with the clip, read by the preview and the
// export); captionStyleChanged tells of changes. Main thread only.
class EditorCaptionsModel : public QObject {
    Q_OBJECT
public:
    explicit EditorCaptionsModel(ClipEditorViewModel& draft);

    const captions::CaptionStyle& captionStyle() const { return style_; }
    bool isCaptionsEnabled() const { return enabled_; }
    // The stored clip's look, not an edit. A clip that stores no look (or one
    // that no longer reads) keeps the look on screen: clean at large size
    // when the editor opens, and on a revert whatever the user had chosen,
    // which the next save then stores.
    void load(const model::ClipLook& look);
    // The look with whether captions show, as the clip row stores it.
    QString storedStyleJSON() const;

    void setCaptionsEnabled(bool enabled);
    // Applies the change; records an edit only when the style changed.
    void updateCaptionStyle(const std::function<void(captions::CaptionStyle&)>& change);
    // Words in a row, 1…4.
    void setWordsPerLine(int words);
    // Rows on screen, 1…3; more than one row stacks them four words wide.
    void setLinesPerScreen(int lines);
    void setCaptionTextColor(const QString& hex);
    void setCaptionInactiveTextColor(const QString& hex);
    void setCaptionEdgeColor(const QString& hex);
    // The kit's caption look over the current style (size, position,
    // animation and offset kept); an edit only when it changes something.
    void applyBrandKitCaptionStyle(const brandkit::BrandKit& kit);
    // Copies the look (and whether captions show) to every other clip of the
    // project, writing only that column.
    ApplyToAllResult applyCaptionStyleToAllClips();

signals:
    void captionStyleChanged();

private:
    ClipEditorViewModel& draft_;
    captions::CaptionStyle style_;
    bool enabled_ = true;
};

}  // namespace vantorel::editor
