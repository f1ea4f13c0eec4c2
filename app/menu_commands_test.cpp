#include "app/menu_commands.h"

#include "core/app_paths.h"
#include "export/model/export_settings.h"

#include <QSettings>

#include <gtest/gtest.h>

using namespace vantorel;
using vantorel::exporting::ExportSettings;

// "Open Exports Folder" opens the folder exports are written to, which is what
// the stored settings say once read the way the exports read them: a folder
// an older build used (and no longer writes to) is not it.
TEST(MenuCommandsTest, ExportsFolderIsTheOneExportsUse) {
    struct Case {
        const char* name;
        std::optional<QString> storedFolder;  // none: nothing stored
        QByteArray rawDocument;               // stored as is when not empty
        QString expected;
    };
    const QString defaults = core::AppPaths::exportsDir();
    const Case cases[] = {
        {"nothing stored", std::nullopt, {}, defaults},
        {"a chosen folder",
         QStringLiteral("/home/x/Videos/Shorts"),
         {},
         QStringLiteral("/home/x/Videos/Shorts")},
        {"the retired folder", QStringLiteral("/home/x/Movies/Vantorel Exports"), {}, defaults},
        {"inside the retired folder",
         QStringLiteral("/home/x/Movies/Vantorel Exports/Shorts"),
         {},
         defaults},
        {"a damaged document", std::nullopt, "{\"outputFolder\": \"/home/x/Old\", ", defaults},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QSettings().remove(ExportSettings::settingsKey());
        if (c.storedFolder) {
            ExportSettings settings = ExportSettings::defaults();
            settings.outputFolder = *c.storedFolder;
            settings.save();
        } else if (!c.rawDocument.isEmpty()) {
            QSettings().setValue(ExportSettings::settingsKey(), c.rawDocument);
        }
        EXPECT_EQ(app::MenuCommands::exportsFolder().toStdString(), c.expected.toStdString());
        EXPECT_EQ(app::MenuCommands::exportsFolder(), ExportSettings::load().outputFolder);
    }
    QSettings().remove(ExportSettings::settingsKey());
}
