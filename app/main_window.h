#pragma once

#include <optional>

#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include "app/launch_options.h"
#include "app/settings_view.h"

class QStackedWidget;

namespace vantorel::app {

class ContentView;
class MenuCommands;
class OnboardingView;

class UpdateChecker;

// The application's one main window: onboarding on first use, then the root
// content view (or the unsupported-hardware screen), with the menus.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(const LaunchOptions& options, QWidget* parent = nullptr);
    ~MainWindow() override;

    OnboardingView* onboarding() const { return onboarding_; }
    ContentView* content() const { return content_; }
    QWidget* blocker() const { return blocker_; }
    MenuCommands* menus() const { return menus_; }
    UpdateChecker* updates() const { return updates_; }
    SettingsView* settingsWindow() const { return settings_; }

    // Opens (or raises) the settings window, optionally at the language model.
    SettingsView* showSettings(bool atLanguageModel = false);
    // Switches from onboarding to the main content.
    void showMainContent();

signals:
    // The root was shown for the first time (the launch work starts here).
    void rootShown();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void showBlockerIfNeeded();
    void presentBatchQueue(bool shown);
    void showAbout();

    LaunchOptions options_;
    QStackedWidget* stack_ = nullptr;
    OnboardingView* onboarding_ = nullptr;
    ContentView* content_ = nullptr;
    QWidget* blocker_ = nullptr;
    MenuCommands* menus_ = nullptr;
    UpdateChecker* updates_ = nullptr;
    QPointer<SettingsView> settings_;
    bool shownOnce_ = false;
    std::optional<QString> completionBanner_;  // the finished run's banner shown now
};

}  // namespace vantorel::app
