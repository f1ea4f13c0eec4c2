#pragma once

#include <QObject>
#include <QStringList>

class QNetworkAccessManager;
class QWindow;
class QWidget;

namespace vantorel::transcription {
class ModelDownloadService;
}

namespace vantorel::app {

class UrlRouter;

// The application's launch duties that have no screen of their own: the
// notification hook-up, the folder tree under the data folder, the brand-kit
// fonts, the first-open record and the one-time sizing of the main window.
// It also owns the router for opened files, URLs and notification actions.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    explicit AppDelegate(QObject* parent = nullptr);
    ~AppDelegate() override;

    void applicationDidFinishLaunching();

    UrlRouter& router() { return *router_; }

    // The six folders the launch makes, in order.
    static QStringList applicationSupportFolders();
    // Makes each folder where nothing exists yet; failures are skipped silently.
    static void ensureApplicationSupportFolders();
    // Registers the fonts of the stored brand kits with Qt (each file once).
    static void registerBrandKitFonts();
    // With the base speech model here and the medium one neither here nor
    // known to the downloads, starts the medium one in the background.
    // Returns whether it started one.
    static bool queueMediumModelDownloadIfNeeded(transcription::ModelDownloadService& downloads);
    static bool queueMediumModelDownloadIfNeeded();

    // Sizes the first qualifying window (normal, resizable, not full screen)
    // to its screen's available area, once per run. True when it did.
    bool expandMainWindowToScreen(QWidget* window);
    bool didExpandMainWindowToScreen() const { return didExpand_; }

private:
    void logNotificationStatus();

    UrlRouter* router_ = nullptr;
    QNetworkAccessManager* network_ = nullptr;
    bool didExpand_ = false;
};

}  // namespace vantorel::app
