#pragma once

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

}  // namespace vantorel::app
