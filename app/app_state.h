#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QUrl>
#include <QUuid>

#include <optional>

namespace vantorel::app {

// The application-wide presentation state shared by the application, its
// menus and the root view. One instance per process, used on the GUI thread.
class AppState : public QObject {
    Q_OBJECT
public:
    // A destination of the main window's navigation.
    class NavigationDestination {
    public:
        enum class Kind { clipGrid, clipEditor, processing, projectList };

        static NavigationDestination clipGrid(const QUuid& projectId) {
            return {Kind::clipGrid, projectId};
        }
        static NavigationDestination clipEditor(const QUuid& clipId) {
            return {Kind::clipEditor, clipId};
        }
        static NavigationDestination processing(const QUuid& projectId) {
            return {Kind::processing, projectId};
        }
        static NavigationDestination projectList() { return {Kind::projectList, {}}; }

        Kind kind() const { return kind_; }
        // The project or clip id; null for projectList.
        QUuid id() const { return id_; }

        friend bool operator==(const NavigationDestination&,
                               const NavigationDestination&) = default;

    private:
        NavigationDestination(Kind kind, QUuid id) : kind_(kind), id_(id) {}
        Kind kind_;
        QUuid id_;
    };

    static AppState& shared();
    AppState();

    bool showOnboarding() const { return showOnboarding_; }
    bool showIntelBlocker() const { return showIntelBlocker_; }
    bool showBatchQueue() const { return showBatchQueue_; }
    std::optional<QUuid> currentProjectId() const { return currentProjectId_; }
    // The main window's navigation path. No screen reads or writes it: the
    // root view chooses its screen from its own selection.
    const QList<NavigationDestination>& navigationPath() const { return navigationPath_; }

    void setShowOnboarding(bool value);
    void setShowIntelBlocker(bool value);
    void setShowBatchQueue(bool value);
    void setCurrentProjectId(std::optional<QUuid> id);
    void setNavigationPath(QList<NavigationDestination> path);

    // Whether the project store opened at launch. While false, screens refuse
    // to start analyses (nothing could be saved).
    bool isStoreAvailable() const { return storeAvailable_; }
    void setStoreAvailable(bool available);
    bool canStartAnalysis() const { return storeAvailable_ && !showIntelBlocker_; }

    // Files handed to the application (command line, file manager, a second
    // launch) wait here until the import screen takes them, so a file opened
    // while another screen shows is never lost.
    void queueImportFile(const QUrl& file);
    // Takes the oldest waiting file; empty when none waits.
    std::optional<QUrl> takeQueuedImportFile();
    int queuedImportFileCount() const { return static_cast<int>(importQueue_.size()); }

signals:
    void showOnboardingChanged(bool);
    void showIntelBlockerChanged(bool);
    void showBatchQueueChanged(bool);
    void currentProjectIdChanged();
    void navigationPathChanged();
    void storeAvailableChanged(bool);
    void importFileQueued();

private:
    bool showOnboarding_ = false;
    bool showIntelBlocker_ = false;
    bool showBatchQueue_ = false;
    std::optional<QUuid> currentProjectId_;
    QList<NavigationDestination> navigationPath_;
    bool storeAvailable_ = true;
    QList<QUrl> importQueue_;
};

inline size_t qHash(const AppState::NavigationDestination& d, size_t seed = 0) {
    return qHashMulti(seed, static_cast<int>(d.kind()), d.id());
}

}  // namespace vantorel::app
