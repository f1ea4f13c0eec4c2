#include "editor/clip_editor_view_model.h"

#include "editor/editor_cuts_model.h"

namespace vantorel::editor {

QUndoStack* ClipEditorViewModel::undoStack() {
    return windowUndoStack_ ? windowUndoStack_.data() : &ownedUndoStack_;
}

void ClipEditorViewModel::setWindowUndoStack(QUndoStack* stack) {
    windowUndoStack_ = stack;
}

void ClipEditorViewModel::rangeDidChange(TrimPlayheadAction playhead) {
    // A new range invalidates the cut plan, which is measured from the old start,
    // and the line that told of it.
    keepSegments_.clear();
    fillerCutJSON_.reset();
    if (!cuts_->isApplyingFillerCut()) cuts_->clearFillerMessage();
    uncutCaptions_.clear();
    // The transcript in memory is the stored one: every word edit reloads it.
    ++captionGeneration_;
    captionText_->preciseRefreshTried_ = false;
    captionText_->rebuildCaptionsFromTranscript();
    if (playhead == TrimPlayheadAction::seekToStart) playback_->seek(startTime());
    markEdited();
}

}  // namespace vantorel::editor
