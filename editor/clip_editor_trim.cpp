#include "editor/clip_editor_view_model.h"

#include <QUndoCommand>

namespace vantorel::editor {

namespace {

// One named trim step. The range is already in place when the step is pushed,
// so the stack's first redo does nothing.
class TrimStep : public QUndoCommand {
public:
    TrimStep(QPointer<ClipEditorViewModel> model, const QString& name, TrimRange before,
             TrimRange after)
        : QUndoCommand(name), model_(std::move(model)), before_(before), after_(after) {}

    void undo() override {
        if (model_) model_->applyTrimRange(before_.start, before_.end);
    }
    void redo() override {
        if (pushed_) {
            if (model_) model_->applyTrimRange(after_.start, after_.end);
        }
        pushed_ = true;
    }

private:
    QPointer<ClipEditorViewModel> model_;
    TrimRange before_;
    TrimRange after_;
    bool pushed_ = false;
};

}  // namespace

QUndoStack* ClipEditorViewModel::trimUndoStack() {
    return windowUndoStack_ ? windowUndoStack_.data() : &ownedUndoStack_;
}

void ClipEditorViewModel::setWindowUndoStack(QUndoStack* stack) {
    windowUndoStack_ = stack;
}

void ClipEditorViewModel::assignRange(TrimRange range) {
    startTime_ = range.start;
    endTime_ = range.end;
    emit rangeChanged();
}

void ClipEditorViewModel::trimChanged(TrimRange before, TrimRange after, const QString& action,
                                      TrimPlayheadAction playhead) {
    assignRange(after);
    if (rangeMoved(before, after))
        trimUndoStack()->push(
            new TrimStep(QPointer<ClipEditorViewModel>(this), action, before, after));
    trimDidChange(playhead);
}

void ClipEditorViewModel::setTrimDuration(double duration) {
    const TrimRange before{startTime_, endTime_};
    const auto next = rangeForDuration(before, duration, project_.duration);
    if (!next) return;
    trimChanged(before, *next, QStringLiteral("Set Duration"), TrimPlayheadAction::seekToStart);
}

void ClipEditorViewModel::nudgeInPoint(double delta) {
    const TrimRange before{startTime_, endTime_};
    trimChanged(before, {clampedInPoint(before, startTime_ + delta), endTime_},
                QStringLiteral("Nudge In Point"), TrimPlayheadAction::keep);
}

void ClipEditorViewModel::nudgeOutPoint(double delta) {
    const TrimRange before{startTime_, endTime_};
    trimChanged(before, {startTime_, clampedOutPoint(before, endTime_ + delta, project_.duration)},
                QStringLiteral("Nudge Out Point"), TrimPlayheadAction::keep);
}

void ClipEditorViewModel::setInPoint(double time) {
    const TrimRange before{startTime_, endTime_};
    trimChanged(before, {clampedInPoint(before, time), endTime_}, QStringLiteral("Set In Point"),
                TrimPlayheadAction::seekToStart);
}

void ClipEditorViewModel::setOutPoint(double time) {
    const TrimRange before{startTime_, endTime_};
    trimChanged(before, {startTime_, clampedOutPoint(before, time, project_.duration)},
                QStringLiteral("Set Out Point"), TrimPlayheadAction::keep);
}

void ClipEditorViewModel::setInPointAtWord(const TrimWordItem& word) {
    setInPoint(word.absoluteStart);
}

void ClipEditorViewModel::setOutPointAtWord(const TrimWordItem& word) {
    setOutPoint(word.absoluteEnd);
}

void ClipEditorViewModel::expandTrimToWord(const TrimWordItem& word) {
    const TrimRange before{startTime_, endTime_};
    const auto [next, playhead] = rangeExpandedToWord(before, word, project_.duration);
    trimChanged(before, next, QStringLiteral("Expand Trim"), playhead);
    seek(word.absoluteStart);
}

void ClipEditorViewModel::resetTrim() {
    trimChanged({startTime_, endTime_}, {originalStart_, originalEnd_},
                QStringLiteral("Reset Trim"), TrimPlayheadAction::seekToStart);
}

void ClipEditorViewModel::selectTrimWord(const TrimWordItem& word) {
    if (startTime_ < word.absoluteEnd && endTime_ > word.absoluteStart) {
        if (wordTrimMode_ == WordTrimMode::setEnd)
            setOutPointAtWord(word);
        else
            setInPointAtWord(word);
    } else {
        expandTrimToWord(word);
    }
}

void ClipEditorViewModel::applyTrimRange(double start, double end) {
    assignRange({start, end});
    trimDidChange(TrimPlayheadAction::keep);
}

void ClipEditorViewModel::trimDidChange(TrimPlayheadAction playhead) {
    // A new range invalidates the cut plan, which is measured from the old start.
    keepSegments_.clear();
    fillerCutJSON_.reset();
    uncutCaptions_.clear();
    // The transcript in memory is the stored one: every word edit reloads it.
    ++captionGeneration_;
    rebuildCaptionsFromTranscript();
    if (playhead == TrimPlayheadAction::seekToStart) seek(startTime_);
    markEdited();
}

}  // namespace vantorel::editor
