#include "ui/app_error_handler.h"

#include "core/notification_center.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPointer>

namespace vantorel::ui {

AppErrorHandler& AppErrorHandler::shared() {
    static AppErrorHandler* instance = new AppErrorHandler();
    return *instance;
}

AppErrorHandler::AppErrorHandler(std::unique_ptr<TimerSource> timers, QObject* parent)
    : QObject(parent), timers_(std::move(timers)) {
    if (!timers_) timers_ = std::make_unique<QtTimerSource>();
    if (QCoreApplication::instance() && !parent)
        moveToThread(QCoreApplication::instance()->thread());
}

AppErrorHandler::~AppErrorHandler() = default;

QString AppErrorHandler::notEnabledMessage() {
    return QStringLiteral(
        "Set up a local language model in Settings to enable AI-powered clip scoring.");
}
QString AppErrorHandler::notReadyMessage() {
    return QStringLiteral(
        "The local language model is still loading (this can take a few minutes for a large "
        "model). AI-powered clip scoring starts as soon as it answers.");
}
QString AppErrorHandler::unavailableMessage() {
    return QStringLiteral(
        "AI-powered clip scoring isn’t available right now: the local language model does not "
        "answer. Vantorel will keep using offline scoring until it does.");
}
QString AppErrorHandler::readyMessage() {
    return QStringLiteral(
        "The local language model is ready — AI-powered clip scoring is now available.");
}

void AppErrorHandler::setAvailabilityProbe(AvailabilityProbe probe) {
    probe_ = std::move(probe);
}

void AppErrorHandler::showError(const AppError& error) {
    QMetaObject::invokeMethod(
        this, [this, error] { applyError(error); }, Qt::QueuedConnection);
}

void AppErrorHandler::showError(const std::exception& error) {
    showError(AppError::from(error));
}

void AppErrorHandler::showBanner(const QString& message, const std::optional<QString>& actionTitle,
                                 bool persist) {
    QMetaObject::invokeMethod(
        this, [this, message, actionTitle, persist] { applyBanner(message, actionTitle, persist); },
        Qt::QueuedConnection);
}

void AppErrorHandler::dismissBanner() {
    QMetaObject::invokeMethod(
        this, [this] { applyDismiss(); }, Qt::QueuedConnection);
}

QString AppErrorHandler::alertMessage() const {
    return currentError_ ? currentError_->description()
                         : QStringLiteral("An unknown error occurred.");
}

void AppErrorHandler::acknowledgeError() {
    if (!showingError_) return;
    showingError_ = false;
    emit errorChanged();
}

void AppErrorHandler::triggerBannerAction() {
    emit openLanguageModelSettingsRequested();
}

void AppErrorHandler::applyError(const AppError& error) {
    currentError_ = error;
    showingError_ = true;
    emit errorChanged();
}

void AppErrorHandler::applyBanner(const QString& message, const std::optional<QString>& actionTitle,
                                  bool persist) {
    if (bannerTimeout_) timers_->cancel(*bannerTimeout_);
    bannerTimeout_.reset();
    bannerMessage_ = message;
    bannerActionTitle_ = actionTitle;
    bannerPersists_ = persist;
    showingBanner_ = true;
    emit bannerChanged();
    if (persist) return;
    const int ms = actionTitle ? kBannerWithActionTimeoutMs : kBannerTimeoutMs;
    QPointer<AppErrorHandler> self(this);
    bannerTimeout_ = timers_->start(ms, [self] {
        if (!self) return;
        self->bannerTimeout_.reset();
        self->showingBanner_ = false;
        self->bannerActionTitle_.reset();  // the message stays for the fade-out
        emit self->bannerChanged();
    });
}

void AppErrorHandler::applyDismiss() {
    if (bannerTimeout_) timers_->cancel(*bannerTimeout_);
    bannerTimeout_.reset();
    showingBanner_ = false;
    bannerActionTitle_.reset();
    bannerPersists_ = false;
    stopPolling();
    emit bannerChanged();
}

void AppErrorHandler::checkFoundationModelsAvailability() {
    if (!probe_) return;
    QPointer<AppErrorHandler> self(this);
    probe_([self](LanguageModelAvailability availability) {
        if (!self) return;
        QMetaObject::invokeMethod(
            self,
            [self, availability] {
                if (self) self->applyAvailability(availability);
            },
            Qt::AutoConnection);
    });
}

void AppErrorHandler::applyAvailability(LanguageModelAvailability availability) {
    switch (availability) {
        case LanguageModelAvailability::available:
            if (bannerPersists_) applyDismiss();
            didNotifyThisSession_ = false;
            stopPolling();
            stopWatching();
            // The model came up since a check found it missing: screens may
            // now upgrade what they made offline (titles).
            if (sawModelMissing_) {
                sawModelMissing_ = false;
                core::NotificationCenter::shared().post(
                    core::Notice::foundationModelsBecameAvailable);
            }
            return;
        case LanguageModelAvailability::notEnabled:
            sawModelMissing_ = true;
            startWatching();
            if (didNotifyThisSession_) return;
            didNotifyThisSession_ = true;
            applyBanner(notEnabledMessage(), tr("Open Settings"), false);
            return;
        case LanguageModelAvailability::notReady:
            sawModelMissing_ = true;
            stopWatching();
            applyBanner(notReadyMessage(), std::nullopt, true);
            startModelReadyPolling();
            return;
        case LanguageModelAvailability::unavailable:
            sawModelMissing_ = true;
            startWatching();
            if (didNotifyThisSession_) return;
            didNotifyThisSession_ = true;
            applyBanner(unavailableMessage(), std::nullopt, false);
            return;
    }
}

// While no model answers, a quiet probe every poll interval (no banner of its
// own) notices a server that starts later.
void AppErrorHandler::startWatching() {
    if (watchTimer_) return;
    QPointer<AppErrorHandler> self(this);
    watchTimer_ = timers_->start(kModelReadyPollMs, [self] {
        if (!self) return;
        self->watchTimer_.reset();
        if (!self->probe_) return;
        self->probe_([self](LanguageModelAvailability availability) {
            if (!self) return;
            QMetaObject::invokeMethod(
                self,
                [self, availability] {
                    if (self) self->onWatchAnswer(availability);
                },
                Qt::AutoConnection);
        });
    });
}

void AppErrorHandler::onWatchAnswer(LanguageModelAvailability availability) {
    switch (availability) {
        case LanguageModelAvailability::available:
            if (!sawModelMissing_) return;  // a check saw it first and told the screens
            sawModelMissing_ = false;
            didNotifyThisSession_ = false;
            stopPolling();
            applyBanner(readyMessage(), std::nullopt, false);
            core::NotificationCenter::shared().post(core::Notice::foundationModelsBecameAvailable);
            return;
        case LanguageModelAvailability::notReady:
            applyAvailability(availability);
            return;
        case LanguageModelAvailability::notEnabled:
        case LanguageModelAvailability::unavailable:
            if (sawModelMissing_) startWatching();
            return;
    }
}

void AppErrorHandler::stopWatching() {
    if (watchTimer_) timers_->cancel(*watchTimer_);
    watchTimer_.reset();
}

void AppErrorHandler::startModelReadyPolling() {
    if (pollGeneration_ != 0) return;
    pollGeneration_ = nextPollGeneration_++;
    schedulePoll(pollGeneration_);
}

void AppErrorHandler::schedulePoll(quint64 generation) {
    QPointer<AppErrorHandler> self(this);
    pollTimer_ = timers_->start(kModelReadyPollMs, [self, generation] {
        if (!self || self->pollGeneration_ != generation) return;
        self->pollTimer_.reset();
        if (!self->probe_) return;
        self->probe_([self, generation](LanguageModelAvailability availability) {
            if (!self) return;
            QMetaObject::invokeMethod(
                self,
                [self, generation, availability] {
                    if (self) self->onPollAnswer(generation, availability);
                },
                Qt::AutoConnection);
        });
    });
}

void AppErrorHandler::onPollAnswer(quint64 generation, LanguageModelAvailability availability) {
    if (pollGeneration_ != generation) return;  // dismissed or stopped meanwhile
    switch (availability) {
        case LanguageModelAvailability::available:
            applyDismiss();
            didNotifyThisSession_ = false;
            sawModelMissing_ = false;
            applyBanner(readyMessage(), std::nullopt, false);
            core::NotificationCenter::shared().post(core::Notice::foundationModelsBecameAvailable);
            return;
        case LanguageModelAvailability::notReady:
            // Re-asserted without restarting any timeout.
            bannerMessage_ = notReadyMessage();
            showingBanner_ = true;
            bannerPersists_ = true;
            emit bannerChanged();
            schedulePoll(generation);
            return;
        case LanguageModelAvailability::notEnabled:
        case LanguageModelAvailability::unavailable:
            stopPolling();
            didNotifyThisSession_ = false;
            applyAvailability(availability);
            return;
    }
}

void AppErrorHandler::stopPolling() {
    if (pollTimer_) timers_->cancel(*pollTimer_);
    pollTimer_.reset();
    pollGeneration_ = 0;
}

}  // namespace vantorel::ui
