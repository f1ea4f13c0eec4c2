/*
 * Turns model availability into upgrade passes that run one after another. The availability signal
 * calls upgrade(), which either starts a pass or sets a flag, and the finish handler reads that
 * flag to start the follow-up.
 */
#include "language/offline_title_upgrade_runner.h"

#include "core/database_service.h"
#include "core/error.h"
#include "language/language_logging.h"
#include "language/llm_service.h"
#include "language/offline_title_upgrade_service.h"

namespace vantorel::language {

OfflineTitleUpgradeRunner::OfflineTitleUpgradeRunner(core::DatabaseService& store,
                                                     LLMService& service, QObject* parent)
    : QObject(parent), store_(store), service_(service) {
    // The constructor starts no pass itself, so a model that is already up needs a call to
    // upgrade().
    connect(&service.backend(), &platform::LanguageModelBackend::availabilityChanged, this,
            [this](bool available) {
                if (available) upgrade();
            });
}

OfflineTitleUpgradeRunner::~OfflineTitleUpgradeRunner() = default;

void OfflineTitleUpgradeRunner::upgrade() {
    // Two passes side by side would only race for the same claims; the one
    // that follows sees what the first put back.
    if (passes_.isBusy()) {
        // A flag, not a count: three calls during one pass still give a single follow-up.
        passWaiting_ = true;
        return;
    }
    startPass();
}

void OfflineTitleUpgradeRunner::startPass() {
    // The worker captures these pointers instead of the runner, so it touches no runner state off
    // the GUI thread.
    core::DatabaseService* store = &store_;
    const LLMService* service = &service_;
    passes_.run(
        [store, service](const core::CancellationToken& token) {
            try {
                return OfflineTitleUpgradeService::upgradeAllProjects(*store, *service, token);
            } catch (const core::CancelledError&) {
                throw;
            } catch (const std::exception& e) {
                qCWarning(lcLanguage).noquote()
                    << "[TitleUpgrade] upgrade pass stopped: " + core::userMessage(e);
                return 0;
            }
        },
        [this](int changed) { onPassFinished(changed); });
}

void OfflineTitleUpgradeRunner::onPassFinished(int changed) {
    emit passFinished(changed);
    if (!passWaiting_) return;
    // Cleared before the start, so that a call during the new pass can set it again.
    passWaiting_ = false;
    startPass();
}

}  // namespace vantorel::language
