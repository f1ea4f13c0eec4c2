#pragma once

#include "core/clip.h"

#include <functional>
#include <vector>

namespace vantorel::clips {
class ClipGridView;
}  // namespace vantorel::clips

namespace vantorel::app {

struct LaunchOptions;

// What the launch hooks for automated interface tests open over a clip grid,
// and how they see what is already open. Empty members take the
// application's own: the clip editor and the export sheet over the grid.
struct AuditLaunchOpeners {
    std::function<bool(clips::ClipGridView&)> isEditing;
    std::function<bool(clips::ClipGridView&)> isExporting;
    std::function<void(clips::ClipGridView&, const core::Clip&)> openEditor;
    std::function<void(clips::ClipGridView&, const std::vector<core::Clip>&)> openExport;
};

// The decision when the hooks fire: the editor on the first clip when asked
// and nothing is open; then the export sheet for every clip when asked and
// still nothing is open (so with both asked only the editor opens).
struct AuditLaunchChoice {
    bool openEditor = false;
    bool openExport = false;
};
AuditLaunchChoice chooseAuditLaunch(bool wantEditor, bool wantExport, bool editing, bool exporting);

// The pause between the grid showing its clips and the hooks firing, so the
// grid has settled; the hooks look at what is open when they fire.
inline constexpr int kAuditLaunchDelayMs = 1200;

// Arms the hooks of `options` on a grid: when it comes on screen, and each
// time the number of clips it shows changes to more than none, they fire
// once after kAuditLaunchDelayMs with the shown clips (all of the project's
// when a filter hides every one). Without either flag nothing is armed and
// it returns false.
bool installAuditLaunchHooks(clips::ClipGridView& grid, const LaunchOptions& options,
                             AuditLaunchOpeners openers = {});

}  // namespace vantorel::app
