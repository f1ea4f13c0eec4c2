#pragma once

#include "editor/editor_values.h"

#include <QObject>

#include <functional>

class QUndoStack;

namespace vantorel::editor {

// What the trim model reads of the open clip, as it is at the moment it
// reads it. Every member is set.
struct TrimDraft {
    // The editor's one undo stack.
    std::function<QUndoStack*()> undoStack;
    // The length of the clip's source, which the range stays inside.
    std::function<double()> sourceDuration;
    // The preview goes to a time on the source.
    std::function<void(double time)> seek;
};

// The Trim tab's edits of the open clip's range, and the range itself (saved
// with the clip; the other tabs read it). Every change here is one named step
// on the editor's one undo stack. rangeChanged tells of every move of the
// range (a live drag's too), rangeFinished of a finished change, which the
// cut plan and the captions follow. Main thread only.
class EditorTrimModel : public QObject {
    Q_OBJECT
public:
    explicit EditorTrimModel(TrimDraft draft, QObject* parent = nullptr);

    // The stored clip's range, which is also the range the editor opened with.
    void load(TrimRange range);
    TrimRange range() const { return range_; }
    TrimRange originalRange() const { return original_; }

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

signals:
    void rangeChanged();
    void rangeFinished(TrimPlayheadAction playhead);

private:
    // The range moves (the live drag stops here).
    void assignRange(TrimRange range);
    void trimChanged(TrimRange before, TrimRange after, const QString& action,
                     TrimPlayheadAction playhead);

    TrimDraft draft_;
    TrimRange range_;
    TrimRange original_;
    WordTrimMode wordTrimMode_ = WordTrimMode::setStart;
};

}  // namespace vantorel::editor
