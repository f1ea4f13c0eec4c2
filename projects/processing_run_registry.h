#pragma once

#include "core/project.h"
#include "pipeline/processing_view_model.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QUuid>

#include <memory>
#include <utility>

namespace vantorel::projects {

// Owns every running analysis for the whole application, keyed by project id
// and export mode (a captions-only run and a full analysis of one project are
// different runs), so a screen that shows a run (the processing screen, the clip grid after
// early results) can go away and come back without orphaning or ending it.
// A run is kept until it has finished. GUI thread only.
class ProcessingRunRegistry : public QObject {
    Q_OBJECT
public:
    static ProcessingRunRegistry& shared();
    explicit ProcessingRunRegistry(QObject* parent = nullptr);
    ~ProcessingRunRegistry() override;

    // The run of this project in the options' export mode: the running one
    // when there is one, else a new one made from the options (not started yet).
    pipeline::ProcessingViewModel* runFor(const core::Project& project,
                                          const pipeline::ProcessingOptions& options,
                                          const pipeline::ProcessingServices& services = {});
    // The running (or not yet finished) run of a project in that mode; null
    // when none.
    pipeline::ProcessingViewModel* find(
        const QUuid& projectId, core::ExportMode mode = core::ExportMode::fullPipeline) const;
    int count() const { return int(runs_.size()); }
    // The jobs of the runs not yet finished, one per run.
    QList<core::Job*> jobs() const;

signals:
    // A run has finished and left the registry (deleted later).
    void runFinished(const QUuid& projectId);

private:
    using Key = std::pair<QUuid, int>;
    QHash<Key, pipeline::ProcessingViewModel*> runs_;
};

}  // namespace vantorel::projects
