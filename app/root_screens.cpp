/*
 * Creates the process-wide RootScreens on first use, with its entries empty.
 */
#include "app/root_screens.h"

namespace vantorel::app {

RootScreens& RootScreens::registry() {
    static RootScreens screens;
    return screens;
}

}  // namespace vantorel::app
