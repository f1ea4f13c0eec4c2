#include "app/customclip_wiring.h"

#include "customclip/custom_clip_service.h"
#include "customclip/views/custom_clip_grid_command.h"
#include "transcript/project_transcript_view_model.h"

#include <QEventLoop>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>

namespace vantorel::app {

namespace {

// The transcript sheet waits for its clip; the window keeps painting while
// the range is transcribed and scored on the thread pool.
core::Clip makeClipWhileWaiting(core::DatabaseService& store, const core::Project& project,
                                double start, double end) {
    customclip::CustomClipServices services = customclip::views::presentingReports({});
    services.store = &store;
    QFutureWatcher<void> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
    core::Clip clip;
    std::exception_ptr failure;
    watcher.setFuture(QtConcurrent::run([&] {
        try {
            clip = customclip::CustomClipService(services).createCustomClip(project, start, end);
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    if (!watcher.isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
    watcher.waitForFinished();
    if (failure) std::rethrow_exception(failure);
    return clip;
}

}  // namespace

void addCustomClipTools(clips::ClipGridActions& actions) {
    actions.commands.push_back(customclip::views::customClipGridCommand());
    actions.onHeatmapMoment = [](clips::ClipGridView& grid, double seconds) {
        customclip::views::openCustomClipCreator(grid, customclip::CreatorTab::timeline, seconds);
    };
    transcript::ProjectTranscriptViewModel::storeClipCreator() = makeClipWhileWaiting;
}

}  // namespace vantorel::app
