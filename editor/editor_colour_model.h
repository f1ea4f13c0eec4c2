#pragma once

#include "core/clip.h"
#include "treatments/auto_grade_service.h"
#include "treatments/model/video_adjustments.h"

#include <QObject>
#include <QString>

#include <optional>

namespace vantorel::editor {

class ClipEditorViewModel;
struct ApplyToAllResult;

// The Adjust tab's edits of the open clip's colour: the adjustments (saved
// with the clip, read by the preview and the export) and the automatic
// grade. adjustmentsChanged tells of a change of the adjustments,
// gradingChanged of the grade's progress. Main thread only.
class EditorColourModel : public QObject {
    Q_OBJECT
public:
    explicit EditorColourModel(ClipEditorViewModel& draft);

    const treatments::VideoAdjustments& colorAdjustments() const { return adjustments_; }
    // The stored clip's adjustments, not an edit.
    void load(const treatments::VideoAdjustments& adjustments);

    void setColorAdjustments(const treatments::VideoAdjustments& adjustments);
    void resetColorAdjustments();
    // Copies the adjustments to every other clip of the project, writing only
    // that column.
    ApplyToAllResult applyColorAdjustmentsToAllClips();

    // Grades the clip from its own frames; the error text says why not.
    void autoGrade(treatments::AutoGradeService::Scope scope);
    bool isAutoGrading() const { return isAutoGrading_; }
    const std::optional<QString>& autoGradeError() const { return autoGradeError_; }

signals:
    void adjustmentsChanged();
    void gradingChanged();

private:
    ClipEditorViewModel& draft_;
    treatments::VideoAdjustments adjustments_;
    bool isAutoGrading_ = false;
    std::optional<QString> autoGradeError_;
};

}  // namespace vantorel::editor
