#pragma once

#include "core/cancellation.h"
#include "editor/editor_values.h"
#include "treatments/auto_grade_service.h"
#include "treatments/model/video_adjustments.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace vantorel::editor {

// What the colour model reads of the open clip, as it is at the moment it
// reads it, and what it asks of the editor. Every member is set.
struct ColourDraft {
    // The media the preview plays, which the grade samples (checked as it is
    // handed over; nothing when the project's video is refused), and the
    // clip's range on it.
    std::function<std::optional<QString>()> mediaPath;
    // Why the project's video may not be read, once it is refused.
    std::function<std::optional<QString>()> videoRefusal;
    std::function<TrimRange()> range;
    // The token of the editor's background work: cancelled when it closes.
    std::function<core::CancellationToken()> backgroundToken;
    // An edit of the clip (autosaved after a pause).
    std::function<void()> markEdited;
    // Writes the stored adjustments' text into every other clip of the project.
    std::function<ApplyToAllResult(const std::optional<QString>& text)> copyToOtherClips;
};

// The Adjust tab's edits of the open clip's colour: the adjustments (saved
// with the clip, read by the preview and the export) and the automatic
// grade. adjustmentsChanged tells of a change of the adjustments,
// gradingChanged of the grade's progress. Main thread only.
class EditorColourModel : public QObject {
    Q_OBJECT
public:
    explicit EditorColourModel(ColourDraft draft, QObject* parent = nullptr);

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
    ColourDraft draft_;
    treatments::VideoAdjustments adjustments_;
    bool isAutoGrading_ = false;
    std::optional<QString> autoGradeError_;
};

}  // namespace vantorel::editor
