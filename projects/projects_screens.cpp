#include "projects/projects_screens.h"

#include "app/root_screens.h"

namespace vantorel::projects {

void registerScreens(app::RootScreens& screens) {
    (void)screens;
}

}  // namespace vantorel::projects
