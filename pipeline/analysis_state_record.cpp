#include "pipeline/analysis_state_record.h"

#include "core/database_service.h"
#include "core/temporary_folder_lease.h"
#include "pipeline/pipeline_logging.h"

#include <QHash>

#include <mutex>

namespace vantorel::pipeline {

namespace {

// Projects with a run in this process, counted (a project may be run by the
// processing screen and a bench or test at once).
std::mutex& liveMutex() {
    static std::mutex mutex;
    return mutex;
}

QHash<QUuid, int>& liveRuns() {
    static QHash<QUuid, int> runs;
    return runs;
}

}  // namespace

bool AnalysisStateRecord::anyRunningHere() {
    std::lock_guard lock(liveMutex());
    return !liveRuns().isEmpty();
}

AnalysisStateRecord::AnalysisStateRecord(core::DatabaseService& store, const QUuid& projectId)
    : store_(store), projectId_(projectId) {
    core::TemporaryFolderLease::hold();  // its files live in the temporary folder
    try {
        before_ = store_.projectAnalysisState(projectId_);
        store_.setProjectAnalysisState(projectId_, core::ProjectAnalysisState::running);
        recorded_ = true;
    } catch (const core::DatabaseError& e) {
        // A full disk would lose the run's clips as well: stop now. A project
        // the store does not hold (a bench's or a closed store's) runs unrecorded.
        if (e.isDiskFull()) throw;
        qCWarning(lcPipeline).noquote()
            << "[Pipeline] Analysis state not recorded:" << e.userMessage();
    }
    std::lock_guard lock(liveMutex());
    ++liveRuns()[projectId_];
}

AnalysisStateRecord::~AnalysisStateRecord() {
    std::lock_guard lock(liveMutex());
    if (--liveRuns()[projectId_] <= 0) liveRuns().remove(projectId_);
}

void AnalysisStateRecord::finish(Ending ending, const QString& error) {
    if (finished_ || !recorded_) return;
    finished_ = true;
    try {
        switch (ending) {
            case Ending::completed:
                store_.setProjectAnalysisState(projectId_, core::ProjectAnalysisState::complete);
                break;
            case Ending::failed:
                store_.setProjectAnalysisState(projectId_, core::ProjectAnalysisState::failed,
                                               error);
                break;
            case Ending::cancelled:
                // A stopped run changes nothing about the project's own state;
                // a fresh import that was stopped is removed with its record.
                store_.setProjectAnalysisState(projectId_, before_.state, before_.error);
                break;
        }
    } catch (const std::exception& e) {
        qCWarning(lcPipeline).noquote()
            << "[Pipeline] Analysis state not recorded:" << core::userMessage(e);
    }
}

bool AnalysisStateRecord::isRunningHere(const QUuid& projectId) {
    std::lock_guard lock(liveMutex());
    return liveRuns().value(projectId) > 0;
}

}  // namespace vantorel::pipeline
