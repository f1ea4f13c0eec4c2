#include "app/social_wiring.h"
#include "app/settings_view.h"
#include "app/url_router.h"
#include "editor/views/clip_editor_window.h"
#include "export/views/export_sheet.h"

#include <gtest/gtest.h>

namespace vantorel::app {
namespace {

TEST(SocialWiring, SettingsWindowGetsOneSocialTab) {
    UrlRouter router;
    installSocial(router);
    installSocial(router);  // a second launch step adds nothing
    int social = 0;
    for (const SettingsTab& tab : SettingsTab::registry())
        if (tab.title == "Social") ++social;
    EXPECT_EQ(social, 1);
    // The editor's Social tab and the export sheet's Social face are provided too.
    EXPECT_TRUE(editor::ClipEditorExtensions::shared().makePanel);
    EXPECT_TRUE(exporting::views::ExportSheet::destinationPages());
}

}  // namespace
}  // namespace vantorel::app
