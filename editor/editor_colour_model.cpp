#include "editor/editor_colour_model.h"

#include "core/background_work.h"
#include "editor/clip_editor_view_model.h"

namespace vantorel::editor {

EditorColourModel::EditorColourModel(ClipEditorViewModel& draft) : draft_(draft) {}

void EditorColourModel::setColorAdjustments(const treatments::VideoAdjustments& adjustments) {
    draft_.colorAdjustments_ = adjustments;
    emit draft_.adjustmentsChanged();
    draft_.markEdited();
}

void EditorColourModel::resetColorAdjustments() {
    setColorAdjustments(treatments::VideoAdjustments{});
}

ApplyToAllResult EditorColourModel::applyColorAdjustmentsToAllClips() {
    const auto text = draft_.colorAdjustments_.toJSONText();
    return draft_.copyToOtherClips(
        core::Clip::Column::colorAdjustmentsJSON,
        [&text](core::Clip& other) { other.colorAdjustmentsJSON = text; },
        QStringLiteral("the colour settings"));
}

void EditorColourModel::autoGrade(treatments::AutoGradeService::Scope scope) {
    if (isAutoGrading_) return;
    isAutoGrading_ = true;
    autoGradeError_.reset();
    emit draft_.analysisChanged();
    const QString path = draft_.playback().playbackMediaPath();
    const auto current = draft_.colorAdjustments_;
    const double from = draft_.startTime_;
    const double to = draft_.endTime_;
    const core::CancellationToken token = draft_.backgroundWork_;
    using Outcome = std::pair<std::optional<treatments::VideoAdjustments>, QString>;
    core::runInBackground(
        this,
        [=]() -> Outcome {
            try {
                return {
                    treatments::AutoGradeService::autoGrade(path, scope, current, from, to, token),
                    {}};
            } catch (const treatments::AutoGradeService::AutoGradeError& error) {
                return {std::nullopt,
                        error.kind() == treatments::AutoGradeService::GradeError::invalidRange
                            ? QStringLiteral("Clip range is too short to analyze.")
                            : QStringLiteral("Couldn’t sample frames from this clip.")};
            } catch (const std::exception& error) {
                return {std::nullopt, QString::fromUtf8(error.what())};
            }
        },
        [this, token](const Outcome& outcome) {
            const auto& [graded, error] = outcome;
            if (token.isCancelled()) return;
            isAutoGrading_ = false;
            if (graded)
                setColorAdjustments(*graded);
            else
                autoGradeError_ = error;
            emit draft_.analysisChanged();
        });
}

}  // namespace vantorel::editor
