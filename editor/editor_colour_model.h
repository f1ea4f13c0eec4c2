#pragma once

#include "treatments/auto_grade_service.h"
#include "treatments/model/video_adjustments.h"

#include <QObject>
#include <QString>

#include <optional>

namespace vantorel::editor {

class ClipEditorViewModel;
struct ApplyToAllResult;

// The Adjust tab's edits of the open clip's colour. The adjustments are the
// draft's (saved with the clip, read by the preview and the export); the
// draft's adjustmentsChanged tells of changes and its analysisChanged of the
// automatic grade. Main thread only.
class EditorColourModel : public QObject {
    Q_OBJECT
public:
    explicit EditorColourModel(ClipEditorViewModel& draft);

    void setColorAdjustments(const treatments::VideoAdjustments& adjustments);
    void resetColorAdjustments();
    // Copies the adjustments to every other clip of the project, writing only
    // that column.
    ApplyToAllResult applyColorAdjustmentsToAllClips();

    // Grades the clip from its own frames; the error text says why not.
    void autoGrade(treatments::AutoGradeService::Scope scope);
    bool isAutoGrading() const { return isAutoGrading_; }
    const std::optional<QString>& autoGradeError() const { return autoGradeError_; }

private:
    ClipEditorViewModel& draft_;
    bool isAutoGrading_ = false;
    std::optional<QString> autoGradeError_;
};

}  // namespace vantorel::editor
