/*
 * Keeps the state of one alert and one banner and signals each change to the views. The public
 * show and dismiss calls only queue work; the apply functions do it later in the handler's thread,
 * so the state needs no lock. Availability answers come from the watch through onAnswer, which
 * treats a plain check and a readiness poll differently. The banner, its single timeout, the poll
 * and the once-per-session flag depend on one another, so a change to one path has to leave all
 * four consistent.
 */
#include "ui/app_error_handler.h"

#include "core/notification_center.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPointer>

namespace vantorel::ui {

AppErrorHandler& AppErrorHandler::shared() {
    // Created on first use and never deleted, so it stays usable during static destruction at
    // exit.
    static AppErrorHandler* instance =
        new AppErrorHandler(nullptr, nullptr, &language::LanguageModelWatch::shared());
    return *instance;
}

AppErrorHandler::AppErrorHandler(std::unique_ptr<TimerSource> timers, QObject* parent,
                                 language::LanguageModelWatch* watch)
    : QObject(parent), timers_(std::move(timers)), watch_(watch) {
    // Has to come before the clock below, which captures the raw pointer of this timer source.
    if (!timers_) timers_ = std::make_unique<QtTimerSource>();
    if (!watch_) {
        // The watch runs on this handler's clock (a test's manual one
        // included); the handler outlives nothing the watch's timers call.
        TimerSource* timerSource = timers_.get();
        language::LanguageModelWatch::Clock clock;
        clock.start = [timerSource](int ms, std::function<void()> fn) {
            return timerSource->start(ms, std::move(fn));
        };
        clock.cancel = [timerSource](quint64 handle) { timerSource->cancel(handle); };
        watch_ = new language::LanguageModelWatch(std::move(clock), this);
    }
    // The connection picks direct or queued delivery at emit time, so making it before the thread
    // move is fine.
    connect(watch_, &language::LanguageModelWatch::availabilityAnswered, this,
            &AppErrorHandler::onAnswer);
    // Queued calls run in the thread the object lives in, so a handler first created on a worker
    // still works on the GUI thread. Qt refuses to move an object that has a parent, hence the
    // second condition.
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
    watch_->setAvailabilityProbe(std::move(probe));
}

// The error is copied into the lambda because the caller's reference may be gone when it runs.
// Even a call from the GUI thread is queued, so isShowingError() is unchanged on return.
void AppErrorHandler::showError(const AppError& error) {
    QMetaObject::invokeMethod(
        this, [this, error] { applyError(error); }, Qt::QueuedConnection);
}

// Converts at once, since the exception may not live until the queued call runs.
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

// Closing twice emits only one signal. currentError_ is kept, so alertMessage() still returns the
// same text after the alert is closed.
void AppErrorHandler::acknowledgeError() {
    if (!showingError_) return;
    showingError_ = false;
    emit errorChanged();
}

void AppErrorHandler::triggerBannerAction() {
    emit openLanguageModelSettingsRequested();
}

// Errors are not queued up for display: a second one replaces the first, even if that was never
// acknowledged.
void AppErrorHandler::applyError(const AppError& error) {
    currentError_ = error;
    showingError_ = true;
    emit errorChanged();
}

void AppErrorHandler::applyBanner(const QString& message, const std::optional<QString>& actionTitle,
                                  bool persist) {
    // The old timeout must go first. Otherwise a banner shown 3 s after a plain one would be
    // hidden after 2 s by its predecessor's timer.
    if (bannerTimeout_) timers_->cancel(*bannerTimeout_);
    bannerTimeout_.reset();
    bannerMessage_ = message;
    bannerActionTitle_ = actionTitle;
    bannerPersists_ = persist;
    showingBanner_ = true;
    emit bannerChanged();
    if (persist) return;
    const int ms = actionTitle ? kBannerWithActionTimeoutMs : kBannerTimeoutMs;
    // Becomes null when the handler is destroyed, so a timer that fires late does nothing.
    QPointer<AppErrorHandler> self(this);
    bannerTimeout_ = timers_->start(ms, [self] {
        if (!self) return;
        // The timer has fired, so its handle is dropped and a later banner does not cancel a
        // finished timer.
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
    // Without this, the next poll that finds the model still loading would put the dismissed
    // banner back up.
    watch_->stopReadinessPolling();
    emit bannerChanged();
}

void AppErrorHandler::checkFoundationModelsAvailability() {
    watch_->check();
}

void AppErrorHandler::onAnswer(LanguageModelAvailability availability,
                               language::LanguageModelWatch::Question question) {
    using Question = language::LanguageModelWatch::Question;
    // The same answer has different effects here: a check that finds the model available stays
    // quiet, while a poll that does so announces it.
    switch (question) {
        case Question::check:
            return applyAvailability(availability);
        case Question::readinessPoll:
            return onPollAnswer(availability);
    }
}

void AppErrorHandler::applyAvailability(LanguageModelAvailability availability) {
    switch (availability) {
        case LanguageModelAvailability::available:
            // A banner with a timeout is left to run out. Persistence is the only test, so a
            // persistent banner put up through showBanner is removed as well.
            if (bannerPersists_) applyDismiss();
            didNotifyThisSession_ = false;
            watch_->stopReadinessPolling();
            return;
        case LanguageModelAvailability::notEnabled:
            // notEnabled and unavailable share this flag: once either was shown, a check reporting
            // the other is silent too, until the flag is cleared.
            if (didNotifyThisSession_) return;
            didNotifyThisSession_ = true;
            applyBanner(notEnabledMessage(), tr("Open Settings"), false);
            return;
        case LanguageModelAvailability::notReady:
            // Neither reads nor sets the session flag, so the loading banner appears even after an
            // earlier notice.
            applyBanner(notReadyMessage(), std::nullopt, true);
            startModelReadyPolling();
            return;
        case LanguageModelAvailability::unavailable:
            if (didNotifyThisSession_) return;
            didNotifyThisSession_ = true;
            applyBanner(unavailableMessage(), std::nullopt, false);
            return;
    }
}

void AppErrorHandler::startModelReadyPolling() {
    watch_->startReadinessPolling();
}

// The watch has already ended the poll unless the model is still loading.
void AppErrorHandler::onPollAnswer(LanguageModelAvailability availability) {
    switch (availability) {
        case LanguageModelAvailability::available:
            // Clears the persistent loading banner before the ready message goes up as an ordinary
            // 5 s banner. The notice is posted last, when flag, poll and banner are already
            // settled.
            applyDismiss();
            didNotifyThisSession_ = false;
            applyBanner(readyMessage(), std::nullopt, false);
            core::NotificationCenter::shared().post(core::Notice::foundationModelsBecameAvailable);
            return;
        case LanguageModelAvailability::notReady:
            // Re-asserted without restarting any timeout.
            bannerMessage_ = notReadyMessage();
            showingBanner_ = true;
            bannerPersists_ = true;
            emit bannerChanged();
            return;
        case LanguageModelAvailability::notEnabled:
        case LanguageModelAvailability::unavailable:
            // Clearing the flag keeps applyAvailability from returning early. If a notice had been
            // shown before loading began, the persistent loading banner would otherwise stay up
            // with no poll left to replace it.
            didNotifyThisSession_ = false;
            applyAvailability(availability);
            return;
    }
}

}  // namespace vantorel::ui
