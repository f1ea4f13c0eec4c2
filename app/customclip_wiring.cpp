#include "app/customclip_wiring.h"

#include "core/background_work.h"
#include "customclip/custom_clip_service.h"
#include "customclip/views/custom_clip_grid_command.h"
#include "transcript/project_transcript_view_model.h"

namespace vantorel::app {

namespace {

// The transcript sheet waits for its clip; the window keeps painting while
// the range is transcribed and scored on the thread pool.
core::Clip makeClipWhileWaiting(core::DatabaseService& store, const core::Project& project,
                                double start, double end) {
    customclip::CustomClipServices services = customclip::views::presentingReports({});
    services.store = &store;
    return core::runWhileWaiting([&] {
        return customclip::CustomClipService(services).createCustomClip(project, start, end);
    });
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
