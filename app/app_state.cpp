#include "app/app_state.h"

namespace vantorel::app {

AppState& AppState::shared() {
    static AppState* instance = new AppState();
    return *instance;
}

AppState::AppState() = default;

void AppState::setShowOnboarding(bool value) {
    if (showOnboarding_ == value) return;
    showOnboarding_ = value;
    emit showOnboardingChanged(value);
}

void AppState::setShowIntelBlocker(bool value) {
    if (showIntelBlocker_ == value) return;
    showIntelBlocker_ = value;
    emit showIntelBlockerChanged(value);
}

void AppState::setShowBatchQueue(bool value) {
    if (showBatchQueue_ == value) return;
    showBatchQueue_ = value;
    emit showBatchQueueChanged(value);
}

void AppState::setCurrentProjectId(std::optional<QUuid> id) {
    if (currentProjectId_ == id) return;
    currentProjectId_ = id;
    emit currentProjectIdChanged();
}

void AppState::setNavigationPath(QList<NavigationDestination> path) {
    if (navigationPath_ == path) return;
    navigationPath_ = std::move(path);
    emit navigationPathChanged();
}

void AppState::setStoreAvailable(bool available) {
    if (storeAvailable_ == available) return;
    storeAvailable_ = available;
    emit storeAvailableChanged(available);
}

void AppState::queueImportFile(const QUrl& file) {
    importQueue_.append(file);
    emit importFileQueued();
}

std::optional<QUrl> AppState::takeQueuedImportFile() {
    if (importQueue_.isEmpty()) return std::nullopt;
    return importQueue_.takeFirst();
}

}  // namespace vantorel::app
