#pragma once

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
    static AppState& shared();
    AppState();

    bool showOnboarding() const { return showOnboarding_; }
    bool showIntelBlocker() const { return showIntelBlocker_; }
    bool showBatchQueue() const { return showBatchQueue_; }
    std::optional<QUuid> currentProjectId() const { return currentProjectId_; }

    void setShowOnboarding(bool value);
    void setShowIntelBlocker(bool value);
    void setShowBatchQueue(bool value);
    void setCurrentProjectId(std::optional<QUuid> id);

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
    void storeAvailableChanged(bool);
    void importFileQueued();

private:
    bool showOnboarding_ = false;
    bool showIntelBlocker_ = false;
    bool showBatchQueue_ = false;
    std::optional<QUuid> currentProjectId_;
    bool storeAvailable_ = true;
    QList<QUrl> importQueue_;
};

}  // namespace vantorel::app
