#pragma once

namespace vantorel::app {
struct RootScreens;
}

namespace vantorel::import {

// Installs this area's screens into the shell's root screens.
void registerScreens(app::RootScreens& screens);

}  // x
