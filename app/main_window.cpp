#include "app/main_window.h"

#include "app/app_error_handler.h"
#include "app/app_state.h"
#include "app/content_view.h"
#include "app/design_tokens.h"
#include "app/icons.h"
#include "app/intel_blocker_view.h"
#include "app/menu_commands.h"
#include "app/onboarding_view.h"
#include "app/root_screens.h"
#include "app/settings_view.h"
#include "app/update_checker.h"
#include "platform/desktop.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStackedWidget>

namespace vantorel::app {

MainWindow::MainWindow(const QStringList& arguments, QWidget* parent)
    : QMainWindow(parent), arguments_(arguments) {
    setWindowTitle(QStringLiteral("Vantorel"));
    setWindowIcon(QIcon(Icons::logo(256)));
    resize(1280, 860);
    stack_ = new QStackedWidget(this);
    setCentralWidget(stack_);

    updates_ = new UpdateChecker(this);
    menus_ = new MenuCommands(this, updates_);
    connect(menus_, &MenuCommands::settingsRequested, this, [this] { showSettings(); });
    connect(menus_, &MenuCommands::aboutRequested, this, &MainWindow::showAbout);
    connect(updates_, &UpdateChecker::checkFinished, this, [this](const UpdateChecker::Result& r) {
        QMessageBox box(this);
        box.setWindowTitle(tr("Check for Updates"));
        box.setText(r.message);
        QPushButton* download = nullptr;
        if (r.kind == UpdateChecker::Result::Kind::updateAvailable && !r.downloadUrl.isEmpty())
            download = box.addButton(tr("Download"), QMessageBox::AcceptRole);
        box.addButton(QMessageBox::Ok);
        box.exec();
        if (download && box.clickedButton() == download) platform::desktop::openUrl(r.downloadUrl);
    });
    connect(&AppErrorHandler::shared(), &AppErrorHandler::openLanguageModelSettingsRequested, this,
            [this] { showSettings(true); });
    connect(&AppState::shared(), &AppState::showIntelBlockerChanged, this,
            &MainWindow::showBlockerIfNeeded);
    connect(&AppState::shared(), &AppState::showBatchQueueChanged, this,
            &MainWindow::presentBatchQueue);

    const bool onboarded =
        QSettings().value(QStringLiteral("hasCompletedOnboarding"), false).toBool();
    if (!onboarded && !arguments_.contains(QStringLiteral("-uitest-skip-onboarding"))) {
        onboarding_ = new OnboardingView(stack_);
        stack_->addWidget(onboarding_);
        connect(onboarding_, &OnboardingView::completed, this, &MainWindow::showMainContent);
    } else {
        showMainContent();
    }
}

MainWindow::~MainWindow() = default;

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (shownOnce_) return;
    shownOnce_ = true;
    emit rootShown();
}

void MainWindow::showMainContent() {
    if (content_) return;
    content_ = new ContentView(arguments_, stack_);
    stack_->addWidget(content_);
    stack_->setCurrentWidget(content_);
    if (onboarding_) {
        onboarding_->deleteLater();
        onboarding_ = nullptr;
    }
    showBlockerIfNeeded();
}

void MainWindow::showBlockerIfNeeded() {
    if (!AppState::shared().showIntelBlocker() || !content_ || blocker_) return;
    auto* blocker = new IntelBlockerView(stack_);
    connect(blocker, &IntelBlockerView::quitRequested, qApp, &QApplication::quit);
    blocker_ = blocker;
    stack_->addWidget(blocker_);
    stack_->setCurrentWidget(blocker_);
}

SettingsView* MainWindow::showSettings(bool atLanguageModel) {
    if (!settings_) {
        settings_ = new SettingsView(this);
        settings_->setAttribute(Qt::WA_DeleteOnClose);
    }
    if (atLanguageModel) settings_->showSection(SettingsView::Section::languageModel);
    settings_->show();
    settings_->raise();
    settings_->activateWindow();
    return settings_;
}

void MainWindow::presentBatchQueue(bool shown) {
    if (!shown) return;
    auto& screens = RootScreens::registry();
    if (!screens.makeBatchQueue) {
        AppState::shared().setShowBatchQueue(false);
        return;
    }
    QDialog* sheet = screens.makeBatchQueue(this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(sheet, &QDialog::finished, this, [] { AppState::shared().setShowBatchQueue(false); });
    sheet->open();
}

void MainWindow::showAbout() {
    QMessageBox::about(this, tr("About Vantorel"),
                       tr("<b>Vantorel %1</b><br>Turns long videos into short vertical clips.")
                           .arg(QApplication::applicationVersion()));
}

}  // namespace vantorel::app
