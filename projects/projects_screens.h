#pragma once

namespace vantorel::app {
struct RootScreens;
}

namespace vantorel::projects {

// Installs this area's screens into the shell's root screens.
void registerScreens(app::RootScreens& screens);

}  // namespace vantorel::projects
