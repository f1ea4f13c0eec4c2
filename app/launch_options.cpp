#include "app/launch_options.h"

namespace vantorel::app {

LaunchOptions LaunchOptions::parse(const QStringList& arguments) {
    LaunchOptions options;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments.at(i);
        if (arg == kEndOfOptions) break;  // the rest are files, whatever they look like
        if (arg == kSkipOnboarding) {
            options.skipOnboarding = true;
        } else if (arg == kSkipSplash) {
            options.skipSplash = true;
        } else if (arg == kForceImport) {
            options.forceImport = true;
        } else if (arg == kOpenAuditGrid) {
            options.openAuditGrid = true;
        } else if (arg == kSeedAuditFixtures) {
            options.seedAuditFixtures = true;
        } else if (arg == kOpenAuditEditor) {
            options.openAuditEditor = true;
        } else if (arg == kOpenAuditExport) {
            options.openAuditExport = true;
        } else if (arg == kAuditVideo && i + 1 < arguments.size()) {
            options.auditVideo = arguments.at(++i);
        }
    }
    return options;
}

}  // namespace vantorel::app
