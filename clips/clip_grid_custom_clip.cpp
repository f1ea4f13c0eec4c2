// The grid's part in making a clip by hand: the clip is made off the GUI
// thread, then the grid reloads.
#include "clips/clip_grid_logging.h"
#include "clips/clip_grid_view_model.h"
#include "core/background_work.h"
#include "core/error.h"

namespace vantorel::clips {

bool ClipGridViewModel::createCustomClip(double start, double end, CustomClipMaker maker,
                                         std::function<void(bool created)> done) {
    if (isCreatingCustomClip_ || !maker) return false;
    isCreatingCustomClip_ = true;
    emit stateChanged();
    struct Outcome {
        bool created = false;
        QString error;
    };
    const core::Project project = project_;
    // The maker saves to the store and touches nothing of the grid; a grid
    // closed meanwhile does not wait for it.
    core::runInBackground(
        this,
        [maker = std::move(maker), project, start, end] {
            Outcome outcome;
            try {
                maker(project, start, end);
                outcome.created = true;
            } catch (const std::exception& error) {
                outcome.error = core::userMessage(error);
            }
            return outcome;
        },
        [this, done = std::move(done)](const Outcome& outcome) {
            isCreatingCustomClip_ = false;
            if (outcome.created) {
                // The new clip shows first, whatever order was chosen.
                sortOrder_ = SortOrder::dateCreated;
                reloadClips();
            } else {
                qCWarning(lcClipGrid).noquote()
                    << "[ClipGrid] Custom clip failed:" << outcome.error;
                reportError(outcome.error);
            }
            emit stateChanged();
            if (done) done(outcome.created);
        });
    return true;
}

}  // namespace vantorel::clips
