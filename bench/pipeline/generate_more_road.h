#pragma once

#include "core/database_service.h"
#include "pipeline/analysis_run.h"

#include <QDir>

#include <vector>

namespace vantorel::bench {

// Two clips saved on the bench project, for Generate More without an analysis.
std::vector<core::Clip> twoExistingClips(core::DatabaseService& store,
                                         const core::Project& project);

// Generate More on the bench project around its existing clips; prints its
// figures and returns the program's exit code.
int benchGenerateMore(core::DatabaseService& store, const core::Project& project,
                      const std::vector<core::Clip>& existing,
                      const pipeline::ProcessingOptions& options,
                      const pipeline::ProcessingServices& services, const QDir& work);

}  // namespace vantorel::bench
