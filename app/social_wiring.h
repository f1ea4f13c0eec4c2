#pragma once

#include "social/export_social_pane_model.h"

namespace vantorel::exporting::views {
class ExportSheet;
}

namespace vantorel::app {

class UrlRouter;

// Hooks the social accounts into the shell: the settings window's "Social"
// tab, the Instagram sign-in redirect from the router, the confirmation after
// a sign-in, and the reminders of scheduled posts (restored from the stored
// schedules and shown while the application runs).
void installSocial(UrlRouter& router);

// The posting screens: the clip editor's Social tab and the export sheet's
// Social face. Called by installSocial; safe to call more than once.
void installSocialScreens();

// What the export sheet's posting pane posts: the sheet's clips, project,
// settings, caption style and lines, and the title it shows.
social::ExportSocialPaneInput exportSocialPaneInput(exporting::views::ExportSheet& sheet);

}  // namespace vantorel::app
