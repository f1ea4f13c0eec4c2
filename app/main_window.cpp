#include "app/main_window.h"

#include "app/about_view.h"
#include "app/app_state.h"
#include "app/content_view.h"
#include "app/intel_blocker_view.h"
#include "app/menu_commands.h"
#include "app/onboarding_view.h"
#include "app/settings_view.h"
#include "app/update_checker.h"
#include "import/batch_queue_view.h"
#include "import/batch_queue_view_model.h"
#include "import/import_logging.h"
#include "pipeline/analysis_completion_notice.h"
#include "platform/desktop.h"
#include "platform/notifier.h"
#include "ui/app_error_handler.h"
#include "ui/design_tokens.h"
#include "ui/icons.h"
#include "ui/window_room.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStackedWidget>

namespace vantorel::app {

MainWindow::MainWindow(const LaunchOptions& options, QWidget* parent)
    : QMainWindow(parent), options_(options) {
    setWindowTitle(QStringLiteral("Vantorel"));
    setWindowIcon(QIcon(ui::Icons::logo(256)));
    // As large as a roomy screen wants, never larger than the screen it opens on.
    ui::resizeWithinScreen(this, QSize(1280, 860));
    stack_ = new QStackedWidget(this);
    setCentralWidget(stack_);

    updates_ = new UpdateChecker(this);
    menus_ = new MenuCommands(this, updates_);
    connect(menus_, &MenuCommands::settingsRequested, this, [this] { showSettings(); });
    connect(menus_, &MenuCommands::aboutRequested, this, &MainWindow::showAbout);
    connect(updates_, &UpdateChecker::checkFinished, this, [this](const UpdateChecker::Result& r) {
        QMessageBox box(this);
        box.setWindowTitle(tr("Check for Updates"));
        box.setTextFormat(Qt::PlainText);  // may carry the server's words
        box.setText(r.message);
        QPushButton* download = nullptr;
        if (r.kind == UpdateChecker::Result::Kind::updateAvailable && !r.downloadUrl.isEmpty())
            download = box.addButton(tr("Download"), QMessageBox::AcceptRole);
        box.addButton(QMessageBox::Ok);
        box.exec();
        if (download && box.clickedButton() == download) platform::desktop::openUrl(r.downloadUrl);
    });
    connect(&ui::AppErrorHandler::shared(),
            &ui::AppErrorHandler::openLanguageModelSettingsRequested, this,
            [this] { showSettings(true); });
    // A finished analysis the desktop could not announce: like a desktop
    // notice, the banner leaves on its own a few seconds after it is seen, so
    // it does not stay over the grid's toolbar. Seen means the window is in
    // front; until then it waits, and the task bar marks the window (the
    // window manager's urgency hint).
    connect(&pipeline::InWindowCompletionNotices::shared(),
            &pipeline::InWindowCompletionNotices::arrived, this,
            [this](const QUuid&, const QString& title, const QString& body, int) {
                // The batch sheet lists each project's outcome itself; a
                // banner would wait unseen behind it.
                if (AppState::shared().showBatchQueue()) return;
                completionBanner_ = title + QStringLiteral(" — ") + body;
                ui::AppErrorHandler::shared().showBanner(*completionBanner_, std::nullopt,
                                                         !isActiveWindow());
                QApplication::alert(this);
            });
    // A finished run's banner belongs to the screen it finished over: it goes
    // when another project (or the same one again) is opened.
    connect(&AppState::shared(), &AppState::currentProjectIdChanged, this, [this] {
        auto& errors = ui::AppErrorHandler::shared();
        if (completionBanner_ && errors.bannerMessage() == completionBanner_)
            errors.dismissBanner();
        completionBanner_.reset();
    });
    connect(&AppState::shared(), &AppState::showIntelBlockerChanged, this,
            &MainWindow::showBlockerIfNeeded);
    connect(&AppState::shared(), &AppState::showBatchQueueChanged, this,
            &MainWindow::presentBatchQueue);

    const bool onboarded =
        QSettings().value(QStringLiteral("hasCompletedOnboarding"), false).toBool();
    if (!onboarded && !options_.skipOnboarding) {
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

void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || !isActiveWindow()) return;
    // Back in front: a finished run's banner that waited is seen now, and
    // leaves on its own as one shown in front does.
    auto& errors = ui::AppErrorHandler::shared();
    if (completionBanner_ && errors.isShowingBanner() &&
        errors.bannerMessage() == completionBanner_ && errors.bannerPersistsUntilDismissed())
        errors.showBanner(*completionBanner_);
}

void MainWindow::showMainContent() {
    if (content_) return;
    content_ = new ContentView(options_, stack_);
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
    // A new queue each time the sheet opens.
    auto* sheet = new importer::BatchQueueView({}, this);
    // A desktop notice per finished video; it outlives the sheet with the queue.
    connect(&sheet->viewModel(), &importer::BatchQueueViewModel::videoCompleted,
            &sheet->viewModel(), [](const QString& filename, int clipCount) {
                auto& notifier = platform::Notifier::shared();
                const QString body =
                    importer::BatchQueueViewModel::completionNoticeBody(filename, clipCount);
                if (!notifier.isAvailable() ||
                    notifier.notify(QStringLiteral("Processing Complete"), body) == 0)
                    qCInfo(lcImport).noquote() << "[Import] Batch video done:" << body;
            });
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(sheet, &QDialog::finished, this, [] { AppState::shared().setShowBatchQueue(false); });
    sheet->open();
}

void MainWindow::showAbout() {
    if (auto* open = findChild<AboutView*>()) {
        open->raise();
        open->activateWindow();
        return;
    }
    auto* about = new AboutView(this);
    about->setAttribute(Qt::WA_DeleteOnClose);
    about->open();
}

}  // namespace vantorel::app
