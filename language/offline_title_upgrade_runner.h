#pragma once

#include "core/background_work.h"

#include <QObject>

namespace vantorel::core {
class DatabaseService;
}

namespace vantorel::language {

class LLMService;

// Gives the clips queued with offline titles, in every project, their model
// titles each time the service's model becomes available
// (OfflineTitleUpgradeService::upgradeAllProjects on the thread pool). One
// pass at a time: when the model comes up again while a pass runs (it went
// away and came back), one more pass follows that one for the titles the
// first could not write. Destroying the runner stops the pass under way and
// waits for it, so no pass outlives the store it writes to. GUI thread.
class OfflineTitleUpgradeRunner : public QObject {
    Q_OBJECT
public:
    OfflineTitleUpgradeRunner(core::DatabaseService& store, LLMService& service,
                              QObject* parent = nullptr);
    ~OfflineTitleUpgradeRunner() override;

    // Starts a pass, or one more after the pass under way.
    void upgrade();
    bool isUpgrading() const { return passes_.isBusy(); }
    // A pass is to follow the one under way.
    bool hasPassWaiting() const { return passWaiting_; }

signals:
    // A pass ended having written `changed` titles.
    void passFinished(int changed);

private:
    void startPass();
    void onPassFinished(int changed);

    core::DatabaseService& store_;
    LLMService& service_;
    bool passWaiting_ = false;
    // Last: the pass under way ends before the rest of the runner goes.
    core::BackgroundRequests passes_{this};
};

}  // namespace vantorel::language
