#pragma once

#include "clips/clip_grid_view.h"

namespace vantorel::app {

// Adds the "Custom Clip" tool to the clip grid's Tools menu, and makes the
// transcript sheet's clips through the same custom clip service.
void addCustomClipTools(clips::ClipGridActions& actions);

}  // namespace vantorel::app
