/*
 * Fills the window's menu bar and connects each item to its effect. Most navigation items only
 * post a named notice and know nothing of the screens that react; others raise a shared flag, emit
 * a signal for the window to handle, or act directly. Actions are also kept by title, so they can
 * be looked up later.
 */
#include "app/menu_commands.h"

#include "app/app_state.h"
#include "app/update_checker.h"
#include "core/app_paths.h"
#include "core/notification_center.h"
#include "export/model/export_settings.h"
#include "platform/desktop.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace vantorel::app {

MenuCommands::MenuCommands(QMainWindow* window, UpdateChecker* updates) : QObject(window) {
    QMenuBar* bar = window->menuBar();
    // Returns a handler that holds its own copy of the name, because it runs long after this
    // constructor has ended.
    auto post = [](const QString& name) {
        return [name] { core::NotificationCenter::shared().post(name); };
    };

    QMenu* file = bar->addMenu(tr("&File"));
    connect(add(file, tr("Import Video…"), QKeySequence(Qt::CTRL | Qt::Key_I)), &QAction::triggered,
            this, post(core::Notice::triggerVideoImport));
    connect(add(file, tr("Export Captions Only…"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E)),
            &QAction::triggered, this, post(core::Notice::exportCaptionsOnlyRequested));
    file->addSeparator();
    connect(add(file, tr("New Project"), QKeySequence(Qt::CTRL | Qt::Key_N)), &QAction::triggered,
            this, post(core::Notice::triggerVideoImport));
    connect(add(file, tr("Open Projects…"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O)),
            &QAction::triggered, this, post(core::Notice::openProjectsHub));
    file->addSeparator();
    connect(add(file, tr("Open Exports Folder"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_E)),
            &QAction::triggered, this, &MenuCommands::openExportsFolder);
    file->addSeparator();
    connect(add(file, tr("Batch Queue…"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_B)),
            &QAction::triggered, this, [] { AppState::shared().setShowBatchQueue(true); });
    file->addSeparator();
    QAction* settings = add(file, tr("Settings…"), QKeySequence(Qt::CTRL | Qt::Key_Comma));
    // Lets Qt move the item to the application menu on macOS.
    settings->setMenuRole(QAction::PreferencesRole);
    connect(settings, &QAction::triggered, this, &MenuCommands::settingsRequested);
    file->addSeparator();
    QAction* quit = add(file, tr("Quit"), QKeySequence(Qt::CTRL | Qt::Key_Q));
    // Closes the windows instead of ending the event loop outright, so each one gets its close
    // event.
    connect(quit, &QAction::triggered, qApp, &QApplication::closeAllWindows);

    QMenu* view = bar->addMenu(tr("&View"));
    connect(add(view, tr("Projects"), QKeySequence(Qt::CTRL | Qt::Key_1)), &QAction::triggered,
            this, post(core::Notice::openProjectsHub));
    connect(add(view, tr("Import Home"), QKeySequence(Qt::CTRL | Qt::Key_2)), &QAction::triggered,
            this, post(core::Notice::triggerVideoImport));

    QMenu* help = bar->addMenu(tr("&Help"));
    connect(add(help, tr("About Vantorel"), {}), &QAction::triggered, this,
            &MenuCommands::aboutRequested);
    QAction* check = add(help, tr("Check for Updates…"), {});
    // The signal connected below reports only later changes, so the first state is set by hand.
    check->setEnabled(updates->canCheckForUpdates());
    connect(updates, &UpdateChecker::canCheckForUpdatesChanged, check, &QAction::setEnabled);
    connect(check, &QAction::triggered, updates, &UpdateChecker::checkForUpdates);
}

// Creates the action and files it under its translated title, so titles must differ across all
// menus. An empty key sequence leaves the action without a shortcut.
QAction* MenuCommands::add(QMenu* menu, const QString& title, const QKeySequence& keys) {
    QAction* action = menu->addAction(title);
    if (!keys.isEmpty()) {
        action->setShortcut(keys);
        // The keys then also work while another window of the application, such as Settings, has
        // the focus.
        action->setShortcutContext(Qt::ApplicationShortcut);
    }
    actions_.insert(title, action);
    return action;
}

QString MenuCommands::exportsFolder() {
    // Read as the exports read it, so a folder an older build used (and no
    // export writes to any more) is never the one opened.
    const QString folder = exporting::ExportSettings::load().outputFolder;
    // An empty setting means that no folder was chosen, and the default one applies.
    return folder.isEmpty() ? core::AppPaths::exportsDir() : folder;
}

// Works out the folder at each click, so a changed setting counts at once.
void MenuCommands::openExportsFolder() {
    platform::desktop::openFolder(exportsFolder());
}

}  // namespace vantorel::app
