#pragma once

#include "clips/clip_grid_view.h"
#include "customclip/custom_clip_service.h"
#include "customclip/views/custom_clip_creator_view_model.h"

#include <optional>

namespace vantorel::customclip::views {

class CustomClipCreatorView;

inline constexpr const char* kCustomClipCommandName = "clipGrid.customClip";

// The grid's "Custom Clip" tool: opens the creator over the grid; the clip
// is made in the background through the grid, which then reloads and shows
// the new card.
clips::ClipGridCommand customClipGridCommand(CustomClipServices services = {},
                                             CreatorServices creator = {});

// The services with the screen presenting what the service reports back: a
// clip saved without captions shows the application's banner. A presenter the
// caller set already is kept.
CustomClipServices presentingReports(CustomClipServices services);

// Opens the creator for the grid's project (window-modal, deleted on close).
CustomClipCreatorView* openCustomClipCreator(clips::ClipGridView& grid,
                                             CreatorTab initialTab = CreatorTab::timeline,
                                             std::optional<double> initialTime = std::nullopt,
                                             CustomClipServices services = {},
                                             CreatorServices creator = {});

}  // namespace vantorel::customclip::views
