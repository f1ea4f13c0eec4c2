#include "app/vantorel_app.h"

#include "app/app_delegate.h"
#include "app/app_state.h"
#include "app/audit_fixture_seeder.h"
#include "app/content_view.h"
#include "app/language_model_availability.h"
#include "app/main_window.h"
#include "app/supported_hardware.h"
#include "app/url_router.h"
#include "core/database_service.h"
#include "core/logging.h"
#include "core/notification_center.h"
#include "media/editing_media_service.h"
#include "ui/app_error_handler.h"
#include "ui/appearance.h"
#include "ui/keyboard_conventions.h"
#include "ui/scroll_wheel_conventions.h"

#include <QApplication>
#include <QPointer>
#include <QSettings>
#include <QTimer>

#ifndef VANTOREL_GIT_REV
#define VANTOREL_GIT_REV "unknown"
#endif

namespace vantorel::app {

VantorelApp::VantorelApp(const LaunchOptions& options, QObject* parent)
    : QObject(parent), options_(options) {
    delegate_ = new AppDelegate(this);
    AppState::shared();
    // The probe of the application's language-model watch, which an analysis
    // about to score also asks: the banner tells a user without a model that
    // AI scoring is off, and a model that came up since is announced so
    // offline titles are upgraded.
    ui::AppErrorHandler::shared().setAvailabilityProbe(languageModelAvailabilityProbe());
    ui::Theme::shared().applyStored();
    ui::installKeyboardConventions();
    ui::installScrollWheelConventions();
    // While onboarding shows, no root view listens yet: opened files wait in
    // the shared queue for the import screen.
    core::NotificationCenter::shared().observe(
        core::Notice::videoFileOpened, this, [this](const QVariantMap& info, const QVariant&) {
            if (window_ && window_->content()) return;  // the root view takes it
            const QUrl url = info.value(QStringLiteral("url")).toUrl();
            if (url.isValid()) AppState::shared().queueImportFile(url);
        });
}

VantorelApp::~VantorelApp() = default;

QString VantorelApp::buildAuditLine() {
    return QStringLiteral("=== BUILD AUDIT: COMMIT %1 ===").arg(QStringLiteral(VANTOREL_GIT_REV));
}

void VantorelApp::start(const QList<QUrl>& openedUrls) {
    window_ = std::make_unique<MainWindow>(options_);
    connect(window_.get(), &MainWindow::rootShown, this, &VantorelApp::performLaunchTasks);
    delegate_->applicationDidFinishLaunching();
    window_->show();
    if (!openedUrls.isEmpty()) {
        QPointer<VantorelApp> self(this);
        QTimer::singleShot(0, this, [self, openedUrls] {
            if (self) self->delegate_->router().handleOpenedURLs(openedUrls);
        });
    }
}

void VantorelApp::handleForwarded(const QStringList& items) {
    QList<QUrl> urls;
    for (const QString& item : items) urls << QUrl(item, QUrl::StrictMode);
    delegate_->router().handleOpenedURLs(urls);
    if (window_) {
        window_->show();
        window_->raise();
        window_->activateWindow();
    }
}

void VantorelApp::performLaunchTasks() {
    qCInfo(lcApp).noquote() << buildAuditLine();
    if (!isSupportedHardware()) {
        AppState::shared().setShowIntelBlocker(true);
        emit launchTasksFinished();
        return;
    }
    const LaunchOptions options = options_;
    launchWork_.run(
        [options]() -> QString {
            QString error;
            try {
                // The fixture run keeps its own store, away from the user's projects.
                core::DatabaseService::shared().setUp(
                    options.seedAuditFixtures ? core::DatabaseService::auditFixturesDatabasePath()
                                              : core::DatabaseService::databasePath());
            } catch (const std::exception& e) {
                error = core::userMessage(e);
            }
            AuditFixtureSeeder::seedAuditFixturesIfRequested(options);
            return error;
        },
        [this](const QString& error) { finishDatabaseSetUp(error); });
    if (options_.skipOnboarding)
        QSettings().setValue(QStringLiteral("hasCompletedOnboarding"), true);
}

void VantorelApp::finishDatabaseSetUp(const QString& error) {
    if (!error.isEmpty()) {
        // Shown once; analyses stay off because nothing could be saved.
        qCWarning(lcApp).noquote() << "[Vantorel] Project store unavailable:" << error;
        AppState::shared().setStoreAvailable(false);
        // A damaged store is open to read what it can; the sentence says what
        // to do. A newer version's store is open to read only, as it says.
        const auto& store = core::DatabaseService::shared();
        const bool damagedButOpen = store.isOpen() && !store.isReadOnly();
        ui::AppErrorHandler::shared().showError(ui::AppError::generic(
            store.isReadOnly() ? error
            : damagedButOpen
                ? tr("%1\n\nAnalyses are off until the library is mended.").arg(error)
                : tr("Vantorel could not open its project store, so analyses are off until it "
                     "can.\n\n%1")
                      .arg(error)));
    } else {
        // Masters and proxies a killed or closed run left half made are made
        // again, one at a time: masters first, since a proxy is made from
        // the master once it is ready.
        proxyRemaking_.run(
            [](const core::CancellationToken& token) {
                media::EditingMediaService::remakeInterruptedMasters(token);
                return media::EditingMediaService::remakeInterruptedProxies(token);
            },
            [](int) {});
    }
    core::NotificationCenter::shared().post(core::Notice::databaseInitialized);
    if (options_.seedAuditFixtures)
        core::NotificationCenter::shared().post(core::Notice::auditFixturesReady);
    emit launchTasksFinished();
}

}  // namespace vantorel::app
