#include "app/launch_options.h"

#include <gtest/gtest.h>

using vantorel::app::LaunchOptions;

TEST(LaunchOptions, EachFlagSetsItsOptionAndOthersAreLeftAlone) {
    struct Case {
        QStringList arguments;
        bool skipOnboarding, skipSplash, forceImport, openAuditGrid, seedAuditFixtures;
        QString auditVideo;
    };
    const Case cases[] = {
        {{}, false, false, false, false, false, {}},
        {{"talk.mp4", "vantorel://open"}, false, false, false, false, false, {}},
        {{"-uitest-skip-onboarding"}, true, false, false, false, false, {}},
        {{"-uitest-skip-splash"}, false, true, false, false, false, {}},
        {{"-uitest-force-import", "-uitest-open-audit-grid"}, false, false, true, true, false, {}},
        {{"-uitest-seed-audit-fixtures", "-uitest-audit-video", "/fixture.mp4", "talk.mp4"},
         false,
         false,
         false,
         false,
         true,
         "/fixture.mp4"},
        // After "--" nothing is a flag.
        {{"-uitest-skip-splash", "--", "-uitest-skip-onboarding", "-uitest-audit-video", "/v.mp4"},
         false,
         true,
         false,
         false,
         false,
         {}},
        {{"--", "-uitest-force-import"}, false, false, false, false, false, {}},
        // The video flag at the end has no value to take.
        {{"-uitest-audit-video"}, false, false, false, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const LaunchOptions options = LaunchOptions::parse(c.arguments);
        EXPECT_FALSE(options.openAuditEditor);
        EXPECT_FALSE(options.openAuditExport);
        EXPECT_EQ(options.skipOnboarding, c.skipOnboarding);
        EXPECT_EQ(options.skipSplash, c.skipSplash);
        EXPECT_EQ(options.forceImport, c.forceImport);
        EXPECT_EQ(options.openAuditGrid, c.openAuditGrid);
        EXPECT_EQ(options.seedAuditFixtures, c.seedAuditFixtures);
        EXPECT_EQ(options.auditVideo, c.auditVideo);
    }
}

TEST(LaunchOptions, TheEditorAndExportHooksAreFlagsOfTheirOwn) {
    struct Case {
        QStringList arguments;
        bool editor, exportSheet, grid;
    };
    const Case cases[] = {
        {{"-uitest-open-audit-editor"}, true, false, false},
        {{"-uitest-open-audit-export"}, false, true, false},
        {{"-uitest-open-audit-grid", "-uitest-open-audit-export", "-uitest-open-audit-editor"},
         true,
         true,
         true},
        {{"--", "-uitest-open-audit-editor"}, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const LaunchOptions options = LaunchOptions::parse(c.arguments);
        EXPECT_EQ(options.openAuditEditor, c.editor);
        EXPECT_EQ(options.openAuditExport, c.exportSheet);
        EXPECT_EQ(options.openAuditGrid, c.grid);
        for (const QString& arg : c.arguments) {
            if (arg != LaunchOptions::kEndOfOptions) {
                EXPECT_TRUE(LaunchOptions::isFlag(arg));
            }
        }
    }
}
