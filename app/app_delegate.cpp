#include "app/app_delegate.h"

#include "app/deleted_clip_wiring.h"
#include "app/export_wiring.h"
#include "app/first_open_logger.h"
#include "app/social_wiring.h"
#include "app/temp_folder_sweep.h"
#include "app/url_router.h"
#include "brandkit/brand_fonts.h"
#include "brandkit/brand_kit_store.h"
#include "core/app_paths.h"
#include "core/database_service.h"
#include "core/logging.h"
#include "platform/notifier.h"
#include "transcription/model_download_service.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace vantorel::app {

namespace {

// The window's frame, the window manager's title bar and borders included,
// laid on `area`: the window's own area is `area` less the frame's margins.
void fitFrame(QWidget* window, const QRect& area) {
    const QMargins frame =
        window->windowHandle() ? window->windowHandle()->frameMargins() : QMargins();
    window->setGeometry(area.marginsRemoved(frame));
}

// A window sized before the window manager framed it knows no margins yet:
// once they are known (the manager has framed it), it is fitted again, once.
class FrameRefit : public QObject {
public:
    FrameRefit(QWidget* window, const QRect& area) : QObject(window), window_(window), area_(area) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_) {
            switch (event->type()) {
                case QEvent::Move:
                case QEvent::Resize:
                case QEvent::Show:
                case QEvent::WindowActivate:
                case QEvent::UpdateRequest:
                    refitOnceFramed();
                    break;
                default:
                    break;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void refitOnceFramed() {
        QWindow* handle = window_->windowHandle();
        if (!handle || handle->frameMargins().isNull()) return;
        window_->removeEventFilter(this);
        // Later, not inside the window's own event.
        QTimer::singleShot(0, window_,
                           [window = window_, area = area_] { fitFrame(window, area); });
        deleteLater();
    }

    QWidget* window_;
    QRect area_;
};

}  // namespace

AppDelegate::AppDelegate(QObject* parent) : QObject(parent) {
    router_ = new UrlRouter(this);
    network_ = new QNetworkAccessManager(this);
}

AppDelegate::~AppDelegate() = default;

QStringList AppDelegate::applicationSupportFolders() {
    const QDir root(core::AppPaths::dataDir());
    return {root.path(),
            root.filePath(QStringLiteral("models/whisper")),
            root.filePath(QStringLiteral("brandkit")),
            root.filePath(QStringLiteral("brandkit/fonts")),
            root.filePath(QStringLiteral("exports")),
            root.filePath(QStringLiteral("temp"))};
}

void AppDelegate::ensureApplicationSupportFolders() {
    for (const QString& path : applicationSupportFolders()) {
        if (QFileInfo::exists(path)) continue;  // an existing file or folder is left alone
        QDir().mkpath(path);
    }
}

void AppDelegate::registerBrandKitFonts() {
    // Only the fonts the kits list: a file left in the folder by a deleted
    // kit or copied there by hand is not the user's brand and stays unloaded.
    brandkit::registerBrandKitFonts(brandkit::BrandKitStore::shared().load());
}

void AppDelegate::applicationDidFinishLaunching() {
    auto& notifier = platform::Notifier::shared();
    connect(&notifier, &platform::Notifier::actionInvoked, router_,
            &UrlRouter::handleNotificationResponse);
    // Off the launch path: asking the bus may take a moment.
    QTimer::singleShot(0, this, &AppDelegate::logNotificationStatus);
    ensureApplicationSupportFolders();
    QTimer::singleShot(0, this, [] { queueMediumModelDownloadIfNeeded(); });
    // What runs killed with an earlier launch left behind.
    TempFolderSweep::sweep({}, TempFolderSweep::exportFolders());
    registerBrandKitFonts();
    installExportSettingsTab();
    installSocial(*router_);
    installDeletedClipCleanup(core::DatabaseService::shared());
    FirstOpenLogger::logFirstOpenIfNeeded(network_);
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* window) {
        if (!window) return;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->windowHandle() == window) expandMainWindowToScreen(w);
    });
    QTimer::singleShot(0, this, [this] {
        QWidget* window = QApplication::activeWindow();
        if (!window) {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->isWindow()) {
                    window = w;
                    break;
                }
        }
        expandMainWindowToScreen(window);
    });
}

bool AppDelegate::queueMediumModelDownloadIfNeeded(transcription::ModelDownloadService& downloads) {
    using Model = transcription::ModelDownloadService::DownloadableModel;
    const QDir models(transcription::ModelDownloadService::modelsDirectory());
    if (!QFileInfo::exists(models.filePath(QStringLiteral("ggml-base.en.bin")))) return false;
    if (QFileInfo::exists(models.filePath(QStringLiteral("ggml-medium.en.bin")))) return false;
    if (downloads.activeDownloads().contains(QStringLiteral("ggml-medium.en"))) return false;
    downloads.startDownload(Model::whisperMediumEn);
    qCInfo(lcApp) << "[Vantorel] Queued background download of Whisper Medium (~769 MB) for "
                     "improved caption sync.";
    return true;
}

bool AppDelegate::queueMediumModelDownloadIfNeeded() {
    return queueMediumModelDownloadIfNeeded(transcription::ModelDownloadService::shared());
}

void AppDelegate::logNotificationStatus() {
    const QString info = platform::Notifier::shared().serverInformation();
    if (info.isEmpty()) {
        qCInfo(lcApp) << "[Vantorel] Notification status: no notification service";
    } else {
        qCInfo(lcApp).noquote() << "[Vantorel] Notification status: available (" + info + ")";
    }
}

bool AppDelegate::expandMainWindowToScreen(QWidget* window) {
    if (didExpand_ || !window) return false;
    const Qt::WindowType type = window->windowType();
    const bool normalWindow = type == Qt::Window;
    const bool resizable = window->minimumSize() != window->maximumSize();
    const bool fullScreen = window->isFullScreen();
    if (!normalWindow || !resizable || fullScreen) return false;
    didExpand_ = true;
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return true;
    const QRect area = screen->availableGeometry();
    fitFrame(window, area);
    if (!window->windowHandle() || window->windowHandle()->frameMargins().isNull())
        new FrameRefit(window, area);
    return true;
}

}  // namespace vantorel::app
