#pragma once

#include <QHash>
#include <QObject>
#include <QString>

class QAction;
class QKeySequence;
class QMenu;
class QMainWindow;

namespace vantorel::app {

class UpdateChecker;

// The main window's menus. Most commands only post a notice that the root
// view handles ("Import Video…" and "New Project" post the one that brings up
// the import screen); "Open Exports Folder" and "Batch Queue…" act themselves.
class MenuCommands : public QObject {
    Q_OBJECT
public:
    MenuCommands(QMainWindow* window, UpdateChecker* updates);

    // The action with this title ("Import Video…", "Check for Updates…", ...).
    QAction* action(const QString& title) const { return actions_.value(title); }

    // The export folder as the stored export settings give it to exports.
    static QString exportsFolder();
    static void openExportsFolder();

signals:
    void settingsRequested();
    void aboutRequested();

private:
    QAction* add(QMenu* menu, const QString& title, const QKeySequence& keys);

    QHash<QString, QAction*> actions_;
};

}  // namespace vantorel::app
