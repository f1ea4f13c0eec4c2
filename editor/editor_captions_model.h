#pragma once

#include "captions/caption_style.h"

#include <QObject>
#include <QString>

#include <functional>

namespace vantorel::brandkit {
struct BrandKit;
}

namespace vantorel::editor {

class ClipEditorViewModel;
struct ApplyToAllResult;

// The Captions tab's edits of the open clip's caption look. The style and
// whether captions show are the draft's (saved with the clip, read by the
// preview and the export); the draft's captionStyleChanged tells of changes.
// Main thread only.
class EditorCaptionsModel : public QObject {
    Q_OBJECT
public:
    explicit EditorCaptionsModel(ClipEditorViewModel& draft);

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

private:
    ClipEditorViewModel& draft_;
};

}  // namespace vantorel::editor
