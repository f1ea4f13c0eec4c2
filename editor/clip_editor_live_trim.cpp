#include "editor/clip_editor_view_model.h"

#include <cmath>

namespace vantorel::editor {

void ClipEditorViewModel::setTrimRangeLive(double start, double end) {
    if (!std::isfinite(start) || !std::isfinite(end) || end < start) return;
    if (start == startTime_ && end == endTime_) return;
    assignRange({start, end});
}

}  // namespace vantorel::editor
