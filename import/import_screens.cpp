#include "import/import_screens.h"

#include "app/root_screens.h"

namespace vantorel::import {

void registerScreens(app::RootScreens& screens) {
    (void)screens;
}

}  // namespace vantorel::import
