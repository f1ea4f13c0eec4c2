/*
 * Each edit works out a new range from the current one and hands it to trimChanged, which stores
 * it, pushes an undo step if the range moved, and then announces the finished change. Undo and
 * redo come back through applyTrimRange, which stores and announces but pushes nothing, so
 * replaying a step can't record another. A live drag only stores and emits rangeChanged until
 * finishTrimRangeLive sends it down the common path.
 */
#include "editor/editor_trim_model.h"

#include <QPointer>
#include <QUndoCommand>
#include <QUndoStack>

#include <cmath>
#include <utility>

namespace vantorel::editor {

namespace {

// One named trim step. The range is already in place when the step is pushed,
// so the stack's first redo does nothing.
class TrimStep : public QUndoCommand {
public:
    TrimStep(QPointer<EditorTrimModel> model, const QString& name, TrimRange before,
             TrimRange after)
        : QUndoCommand(name), model_(std::move(model)), before_(before), after_(after) {}

    void undo() override {
        if (model_) model_->applyTrimRange(before_.start, before_.end);
    }
    void redo() override {
        // QUndoStack::push calls redo at once, so without this flag the range would be assigned
        // and both signals emitted a second time for one edit.
        if (pushed_) {
            if (model_) model_->applyTrimRange(after_.start, after_.end);
        }
        pushed_ = true;
    }

private:
    // Becomes null when the model is destroyed, so a step still on the stack then does nothing.
    QPointer<EditorTrimModel> model_;
    TrimRange before_;
    TrimRange after_;
    bool pushed_ = false;
};

}  // namespace

EditorTrimModel::EditorTrimModel(TrimDraft draft, QObject* parent)
    : QObject(parent), draft_(std::move(draft)) {}

void EditorTrimModel::load(TrimRange range) {
    // Emits no signal and pushes no step; it also sets the range that resetTrim returns to.
    range_ = original_ = range;
}

void EditorTrimModel::assignRange(TrimRange range) {
    range_ = range;
    emit rangeChanged();
}

void EditorTrimModel::trimChanged(TrimRange before, TrimRange after, const QString& action,
                                  TrimPlayheadAction playhead) {
    assignRange(after);
    // An edit that leaves the range where it was adds no step, yet rangeFinished below still
    // fires, after the stack is up to date.
    if (rangeMoved(before, after))
        draft_.undoStack()->push(
            new TrimStep(QPointer<EditorTrimModel>(this), action, before, after));
    emit rangeFinished(playhead);
}

void EditorTrimModel::setTrimDuration(double duration) {
    const TrimRange before = range();
    const auto next = rangeForDuration(before, duration, draft_.sourceDuration());
    // With no resulting range, nothing is stored, pushed or emitted.
    if (!next) return;
    trimChanged(before, *next, QStringLiteral("Set Duration"), TrimPlayheadAction::seekToStart);
}

void EditorTrimModel::nudgeInPoint(double delta) {
    const TrimRange before = range();
    trimChanged(before, {clampedInPoint(before, before.start + delta), before.end},
                QStringLiteral("Nudge In Point"), TrimPlayheadAction::keep);
}

void EditorTrimModel::nudgeOutPoint(double delta) {
    const TrimRange before = range();
    trimChanged(
        before,
        {before.start, clampedOutPoint(before, before.end + delta, draft_.sourceDuration())},
        QStringLiteral("Nudge Out Point"), TrimPlayheadAction::keep);
}

void EditorTrimModel::setInPoint(double time) {
    const TrimRange before = range();
    trimChanged(before, {clampedInPoint(before, time), before.end}, QStringLiteral("Set In Point"),
                TrimPlayheadAction::seekToStart);
}

void EditorTrimModel::setOutPoint(double time) {
    const TrimRange before = range();
    trimChanged(before, {before.start, clampedOutPoint(before, time, draft_.sourceDuration())},
                QStringLiteral("Set Out Point"), TrimPlayheadAction::keep);
}

void EditorTrimModel::setInPointAtWord(const TrimWordItem& word) {
    setInPoint(word.absoluteStart);
}

void EditorTrimModel::setOutPointAtWord(const TrimWordItem& word) {
    setOutPoint(word.absoluteEnd);
}

void EditorTrimModel::expandTrimToWord(const TrimWordItem& word) {
    const TrimRange before = range();
    const auto [next, playhead] = rangeExpandedToWord(before, word, draft_.sourceDuration());
    trimChanged(before, next, QStringLiteral("Expand Trim"), playhead);
    // Comes after trimChanged, so this seek follows whatever directly connected rangeFinished
    // slots do with the playhead.
    draft_.seek(word.absoluteStart);
}

void EditorTrimModel::resetTrim() {
    trimChanged(range(), original_, QStringLiteral("Reset Trim"), TrimPlayheadAction::seekToStart);
}

void EditorTrimModel::selectTrimWord(const TrimWordItem& word) {
    const TrimRange now = range();
    // Touching edges don't count as overlap: with a range of 2 to 5, a word at 4.5 to 5.5 moves
    // one edge, while a word at 5 to 6 expands the range.
    if (now.start < word.absoluteEnd && now.end > word.absoluteStart) {
        if (wordTrimMode_ == WordTrimMode::setEnd)
            setOutPointAtWord(word);
        else
            setInPointAtWord(word);
    } else {
        expandTrimToWord(word);
    }
}

void EditorTrimModel::applyTrimRange(double start, double end) {
    assignRange({start, end});
    emit rangeFinished(TrimPlayheadAction::keep);
}

void EditorTrimModel::setTrimRangeLive(double start, double end) {
    // NaN compares false with everything, so `end < start` alone would let it in; an empty range
    // with equal ends is accepted.
    if (!std::isfinite(start) || !std::isfinite(end) || end < start) return;
    if (start == range_.start && end == range_.end) return;
    assignRange({start, end});
}

void EditorTrimModel::finishTrimRangeLive(TrimRange before) {
    // The caller supplies `before` because the live updates have already overwritten range_.
    trimChanged(before, range(), QStringLiteral("Trim Range"), TrimPlayheadAction::keep);
}

}  // namespace vantorel::editor
