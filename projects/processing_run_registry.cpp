#include "projects/processing_run_registry.h"

#include "projects/projects_logging.h"

namespace vantorel::projects {

ProcessingRunRegistry& ProcessingRunRegistry::shared() {
    static ProcessingRunRegistry* registry =
        new ProcessingRunRegistry();  // lives for the application
    return *registry;
}

ProcessingRunRegistry::ProcessingRunRegistry(QObject* parent) : QObject(parent) {}

ProcessingRunRegistry::~ProcessingRunRegistry() = default;  // children end their runs

pipeline::ProcessingViewModel* ProcessingRunRegistry::find(const QUuid& projectId,
                                                           core::ExportMode mode) const {
    return runs_.value(Key{projectId, int(mode)}, nullptr);
}

QList<core::Job*> ProcessingRunRegistry::jobs() const {
    QList<core::Job*> out;
    for (pipeline::ProcessingViewModel* run : runs_) out << &run->job();
    return out;
}

pipeline::ProcessingViewModel* ProcessingRunRegistry::runFor(
    const core::Project& project, const pipeline::ProcessingOptions& options,
    const pipeline::ProcessingServices& services) {
    if (auto* running = find(project.id, options.exportMode)) return running;
    auto* run = new pipeline::ProcessingViewModel(project, options, services, this);
    const Key key{project.id, int(options.exportMode)};
    runs_.insert(key, run);
    const QUuid id = project.id;
    connect(run, &pipeline::ProcessingViewModel::finished, this, [this, key, id, run] {
        if (runs_.value(key) != run) return;
        runs_.remove(key);
        run->deleteLater();
        qCInfo(lcProjects) << "[Projects] Run finished for" << id.toString(QUuid::WithoutBraces);
        emit runFinished(id);
    });
    return run;
}

}  // namespace vantorel::projects
