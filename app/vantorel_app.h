#pragma once

#include "app/launch_options.h"
#include "core/background_work.h"

#include <QObject>
#include <QStringList>
#include <QUrl>

#include <memory>

namespace vantorel::app {

class AppDelegate;
class MainWindow;

// The application: owns the delegate and the main window, applies the
// appearance, and runs the launch work when the window is first shown
// (build line, supported-hardware check, store set-up, fixtures, notices).
class VantorelApp : public QObject {
    Q_OBJECT
public:
    explicit VantorelApp(const LaunchOptions& options, QObject* parent = nullptr);
    ~VantorelApp() override;

    // Creates and shows the main window; opened files and URLs of this launch
    // are routed once the window is up.
    void start(const QList<QUrl>& openedUrls = {});
    // Items another launch forwarded (URL texts).
    void handleForwarded(const QStringList& items);

    MainWindow* window() const { return window_.get(); }
    AppDelegate& delegate() { return *delegate_; }

    // The line printed first at launch.
    static QString buildAuditLine();

signals:
    void launchTasksFinished();

private:
    void performLaunchTasks();
    void finishDatabaseSetUp(const QString& error);

    LaunchOptions options_;
    AppDelegate* delegate_ = nullptr;
    std::unique_ptr<MainWindow> window_;
    // Last: the store's set-up ends before the application goes.
    core::BackgroundRequests launchWork_{this};
    core::BackgroundRequests proxyRemaking_{this};
};

}  // namespace vantorel::app
