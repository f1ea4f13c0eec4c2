#pragma once

#include <QString>
#include <QStringList>

namespace vantorel::app {

// The launch flags for automated interface tests ("-uitest-…"), read once from
// the command line and handed to what needs them. Nothing below the
// application reads the command line for them.
struct LaunchOptions {
    static inline const QString kSkipOnboarding = QStringLiteral("-uitest-skip-onboarding");
    static inline const QString kSkipSplash = QStringLiteral("-uitest-skip-splash");
    static inline const QString kForceImport = QStringLiteral("-uitest-force-import");
    static inline const QString kOpenAuditGrid = QStringLiteral("-uitest-open-audit-grid");
    static inline const QString kSeedAuditFixtures = QStringLiteral("-uitest-seed-audit-fixtures");
    static inline const QString kOpenAuditEditor = QStringLiteral("-uitest-open-audit-editor");
    static inline const QString kOpenAuditExport = QStringLiteral("-uitest-open-audit-export");
    // Takes a value: the fixture video's path.
    static inline const QString kAuditVideo = QStringLiteral("-uitest-audit-video");
    // Ends the flags: every argument after it is an opened file or URL, even
    // one that starts with "-".
    static inline const QString kEndOfOptions = QStringLiteral("--");
    // True for the flags above (what the URL router leaves out).
    static bool isFlag(const QString& argument) {
        return argument.startsWith(QLatin1String("-uitest-"));
    }

    bool skipOnboarding = false;  // start as if onboarding were done, and record it
    bool skipSplash = false;      // no launch splash
    bool forceImport = false;     // open on the import screen
    bool openAuditGrid = false;   // open the seeded fixture project's clip grid
    // Seed the fixture project into the separate fixture store, which the
    // launch then opens instead of the user's.
    bool seedAuditFixtures = false;
    // A clip grid that comes on screen with clips opens the clip editor on its
    // first clip, or the export sheet for all of them (the editor wins).
    bool openAuditEditor = false;
    bool openAuditExport = false;
    QString auditVideo;  // the fixture video given with kAuditVideo; empty if none

    // The flags among the launch arguments (without the program name) up to
    // kEndOfOptions; other arguments (opened files and URLs) are left to the
    // URL router.
    static LaunchOptions parse(const QStringList& arguments);
};

}  // namespace vantorel::app
