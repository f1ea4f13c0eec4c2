#pragma once

#include "core/app_paths.h"
#include "core/project.h"
#include "core/source_video_access.h"

#include <QElapsedTimer>
#include <QString>

namespace vantorel::pipeline {

// The working values of one run, owned by the worker thread.
struct ProcessingRunContext {
    core::Project project;
    QString sourcePath;
    QString masterPath;  // removed when the run ends
    QString windowFolder;
    double duration = 0.0;
    QElapsedTimer clock;
};

}  // namespace vantorel::pipeline
