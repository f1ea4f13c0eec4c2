/*
 * Keeps the clip's colour adjustments and runs the automatic grade in the background. Manual
 * changes, resets and finished grades all pass through setColorAdjustments, which stores, signals
 * and marks the edit, while load only stores. A grade takes its path, range and token before the
 * work starts, and comes back with either new adjustments or an error text.
 */
#include "editor/editor_colour_model.h"

#include "core/background_work.h"

#include <utility>

namespace vantorel::editor {

EditorColourModel::EditorColourModel(ColourDraft draft, QObject* parent)
    : QObject(parent), draft_(std::move(draft)) {}

void EditorColourModel::load(const treatments::VideoAdjustments& adjustments) {
    adjustments_ = adjustments;
}

// There is no check for equal values: resetting adjustments that are already at their defaults
// still signals and marks an edit.
void EditorColourModel::setColorAdjustments(const treatments::VideoAdjustments& adjustments) {
    adjustments_ = adjustments;
    emit adjustmentsChanged();
    draft_.markEdited();
}

void EditorColourModel::resetColorAdjustments() {
    setColorAdjustments(treatments::VideoAdjustments{});
}

ApplyToAllResult EditorColourModel::applyColorAdjustmentsToAllClips() {
    return draft_.copyToOtherClips(adjustments_.toJSONText());
}

void EditorColourModel::autoGrade(treatments::AutoGradeService::Scope scope) {
    // A second request during a grade is dropped, not queued.
    if (isAutoGrading_) return;
    isAutoGrading_ = true;
    autoGradeError_.reset();
    emit gradingChanged();
    const std::optional<QString> media = draft_.mediaPath();
    // A video written over since its analysis is not sampled: its frames are
    // another video's, and the grade says why instead of blaming the clip.
    if (!media) {
        isAutoGrading_ = false;
        // videoRefusal may be left unset, and calling an empty std::function throws, so it is
        // tested first. The general text stands in when no reason is given.
        autoGradeError_ = (draft_.videoRefusal ? draft_.videoRefusal() : std::nullopt)
                              .value_or(QStringLiteral("Couldn’t sample frames from this clip."));
        emit gradingChanged();
        return;
    }
    const QString path = *media;
    const auto current = adjustments_;
    const TrimRange range = draft_.range();
    const double from = range.start;
    const double to = range.end;
    const core::CancellationToken token = draft_.backgroundToken();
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
            // A cancelled grade is dropped whole: no adjustments, no error text, no signal.
            if (token.isCancelled()) return;
            // Cleared before the result is stored, so listeners to adjustmentsChanged already see
            // the grade as finished.
            isAutoGrading_ = false;
            if (graded)
                setColorAdjustments(*graded);
            else
                autoGradeError_ = error;
            emit gradingChanged();
        });
}

}  // namespace vantorel::editor
