#pragma once

#include "core/project_analysis_state.h"

#include <QString>
#include <QUuid>

namespace vantorel::core {
class DatabaseService;
}

namespace vantorel::pipeline {

// Keeps a project's recorded analysis state in step with one run: "running"
// from its start, then "complete", "failed" with the user's text, or, for a
// cancelled run, what was recorded before it. A run killed with the process
// stays "running" with no run behind it: the projects hub shows that as
// unfinished. Also knows which projects have a run in this process.
class AnalysisStateRecord {
public:
    // Records "running". Throws core::DatabaseError on a full disk (the run
    // would lose its clips too); other refusals are logged and leave the run
    // unrecorded.
    AnalysisStateRecord(core::DatabaseService& store, const QUuid& projectId);
    ~AnalysisStateRecord();
    AnalysisStateRecord(const AnalysisStateRecord&) = delete;
    AnalysisStateRecord& operator=(const AnalysisStateRecord&) = delete;

    enum class Ending { completed, failed, cancelled };
    // Records how the run ended; a refused write is logged (the run's own
    // outcome stands).
    void finish(Ending ending, const QString& error = {});

    // True while a run of this project is going in this process.
    static bool isRunningHere(const QUuid& projectId);
    static bool anyRunningHere();

private:
    core::DatabaseService& store_;
    QUuid projectId_;
    core::ProjectAnalysisStatus before_;
    bool recorded_ = false;
    bool finished_ = false;
};

}  // namespace vantorel::pipeline
