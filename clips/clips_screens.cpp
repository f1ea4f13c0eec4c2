#include "clips/clips_screens.h"

#include "app/root_screens.h"

namespace vantorel::clips {

void registerScreens(app::RootScreens& screens) {
    (void)screens;
}

}  // namespace vantorel::clips
