/*
 * Stores how far each project's analysis got, one row per project, and reads it back singly or for
 * all projects at once. States travel as their raw value text, and both reads share readStatus to
 * turn a row into a status. A write ends by emitting projectChanged.
 */
#include "core/project_analysis_state.h"

#include "core/database_service.h"
#include "core/record_coding.h"

namespace vantorel::core {

QString rawValue(ProjectAnalysisState value) {
    switch (value) {
        case ProjectAnalysisState::running:
            return QStringLiteral("running");
        case ProjectAnalysisState::failed:
            return QStringLiteral("failed");
        case ProjectAnalysisState::complete:
            return QStringLiteral("complete");
    }
    return {};
}

template <>
std::optional<ProjectAnalysisState> fromRawValue<ProjectAnalysisState>(const QString& text) {
    // A case left out of this list would read as unknown, and readStatus would then show it as
    // complete.
    return caseWithRawValue(std::array{ProjectAnalysisState::running, ProjectAnalysisState::failed,
                                       ProjectAnalysisState::complete},
                            text);
}

// ---- The store's side --------------------------------------------------------------------

void DatabaseService::setProjectAnalysisState(const QUuid& projectId, ProjectAnalysisState state,
                                              const QString& error) {
    // A second write for the same project replaces its row. The error is kept for a failed state
    // only, so going from failed to running also clears the old text.
    write([&](SqlConnection& c) {
        c.execute(QStringLiteral("INSERT INTO projectAnalysis (projectId, state, error, updatedAt) "
                                 "VALUES (?, ?, ?, ?) ON CONFLICT(projectId) DO UPDATE SET "
                                 "state = excluded.state, error = excluded.error, "
                                 "updatedAt = excluded.updatedAt"),
                  {storedUuid(projectId), rawValue(state),
                   state == ProjectAnalysisState::failed ? SqlValue(error) : SqlValue{},
                   storedDate(QDateTime::currentDateTimeUtc())});
    });
    // Comes after write has returned; if write throws, no signal is sent.
    emit projectChanged(projectId);
}

namespace {

// Reads by position, so both queries must select projectId, state, error, updatedAt in this order.
ProjectAnalysisStatus readStatus(SqlCursor& cursor) {
    ProjectAnalysisStatus status;
    const QString raw = cursor.text(1);
    // An unknown state (written by a later version) is shown as finished.
    status.state = fromRawValue<ProjectAnalysisState>(raw).value_or(ProjectAnalysisState::complete);
    if (!cursor.isNull(2)) status.error = cursor.text(2);
    // A date that can't be parsed becomes an invalid QDateTime and does not fail the read.
    status.updatedAt = coding::parseStoredDate(cursor.text(3)).value_or(QDateTime());
    return status;
}

}  // namespace

ProjectAnalysisStatus DatabaseService::projectAnalysisState(const QUuid& projectId) {
    // A closed store answers like a missing row: complete, with no error and an invalid date.
    if (!isOpen()) return {};
    return read([&](SqlConnection& c) {
        auto cursor = c.query(QStringLiteral("SELECT projectId, state, error, updatedAt FROM "
                                             "projectAnalysis WHERE projectId = ?"),
                              {storedUuid(projectId)});
        return cursor.next() ? readStatus(cursor) : ProjectAnalysisStatus{};
    });
}

QHash<QUuid, ProjectAnalysisStatus> DatabaseService::fetchProjectAnalysisStates() {
    if (!isOpen()) return {};
    return read([](SqlConnection& c) {
        // Projects without a row are absent here; QHash::value then gives the default status,
        // which is complete.
        QHash<QUuid, ProjectAnalysisStatus> states;
        auto cursor = c.query(
            QStringLiteral("SELECT projectId, state, error, updatedAt FROM projectAnalysis"));
        while (cursor.next())
            states.insert(readUuid(cursor.value(0), QStringLiteral("projectId")),
                          readStatus(cursor));
        return states;
    });
}

}  // namespace vantorel::core
