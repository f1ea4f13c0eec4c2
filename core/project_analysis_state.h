#pragma once

#include "core/raw_value.h"

#include <QDateTime>
#include <QString>

namespace vantorel::core {

// How far a project's analysis got, kept beside the project so a run that was
// killed or failed is not shown like a finished one. Stored by raw value
// ("running", "failed", "complete"); a project without a record (every project
// older than the record) reads as complete.
enum class ProjectAnalysisState { running, failed, complete };

QString rawValue(ProjectAnalysisState value);
template <>
std::optional<ProjectAnalysisState> fromRawValue<ProjectAnalysisState>(const QString& text);

struct ProjectAnalysisStatus {
    ProjectAnalysisState state = ProjectAnalysisState::complete;
    QString error;  // the user's text of a failed run
    QDateTime updatedAt;
    bool operator==(const ProjectAnalysisStatus&) const = default;
};

}  // namespace vantorel::core
