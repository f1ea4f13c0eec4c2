#pragma once

#include "editor/editor_values.h"

#include <QObject>

namespace vantorel::editor {

class ClipEditorViewModel;

// The Trim tab's edits of the open clip's range. The range itself is the
// draft's (it is saved with the clip and the other tabs read it); every
// change here is one named step on the draft's one undo stack. Main thread only.
class EditorTrimModel : public QObject {
    Q_OBJECT
public:
    explicit EditorTrimModel(ClipEditorViewModel& draft);

    WordTrimMode wordTrimMode() const { return wordTrimMode_; }
    void setWordTrimMode(WordTrimMode mode) { wordTrimMode_ = mode; }
    void setTrimDuration(double duration);
    void nudgeInPoint(double delta);
    void nudgeOutPoint(double delta);
    void setInPoint(double time);
    void setOutPoint(double time);
    void setInPointAtWord(const TrimWordItem& word);
    void setOutPointAtWord(const TrimWordItem& word);
    void expandTrimToWord(const TrimWordItem& word);
    void resetTrim();
    void selectTrimWord(const TrimWordItem& word);
    // Undo and redo land here.
    void applyTrimRange(double start, double end);

    // ---- live trim drag ---------------------------------------------------------
    // The range while a handle or the band is being dragged: it follows the
    // pointer at once; captions, the cut plan and the undo step wait for the
    // drag's end.
    void setTrimRangeLive(double start, double end);
    // The drag's end: captions and the cut plan follow the range once, and a
    // range that moved from `before` is one "Trim Range" undo step.
    void finishTrimRangeLive(TrimRange before);

private:
    TrimRange range() const;
    void trimChanged(TrimRange before, TrimRange after, const QString& action,
                     TrimPlayheadAction playhead);

    ClipEditorViewModel& draft_;
    WordTrimMode wordTrimMode_ = WordTrimMode::setStart;
};

}  // namespace vantorel::editor
