#pragma once

#include "language/language_model_watch.h"
#include "ui/app_error.h"
#include "ui/timer_source.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace vantorel::ui {

using LanguageModelAvailability = language::LanguageModelAvailability;

// The one place where failures and short status messages reach the user: an
// error alert and a banner at the top of the main window. It also tells the
// user what its language-model watch hears, once per run, when AI scoring
// cannot be used; while the model loads it keeps a banner up and has the
// watch poll until the model answers, then says it is ready and posts
// "foundationModelsBecameAvailable" so screens upgrade their offline work.
class AppErrorHandler : public QObject {
    Q_OBJECT
public:
    using AvailabilityProbe = language::LanguageModelWatch::AvailabilityProbe;

    static constexpr int kBannerTimeoutMs = 5000;
    static constexpr int kBannerWithActionTimeoutMs = 10000;
    static constexpr int kModelReadyPollMs = language::LanguageModelWatch::kPollIntervalMs;

    // Listens to the application's language-model watch
    // (language::LanguageModelWatch::shared()).
    static AppErrorHandler& shared();
    // `watch`: the language-model watch to listen to; none: one of its own,
    // on this handler's clock.
    explicit AppErrorHandler(std::unique_ptr<TimerSource> timers = nullptr,
                             QObject* parent = nullptr,
                             language::LanguageModelWatch* watch = nullptr);
    ~AppErrorHandler() override;

    // The probe behind checkFoundationModelsAvailability; it may answer later.
    void setAvailabilityProbe(AvailabilityProbe probe);

    // Callable from any thread; the effect reaches the GUI thread in call order.
    void showError(const AppError& error);
    void showError(const std::exception& error);
    void showBanner(const QString& message, const std::optional<QString>& actionTitle = {},
                    bool persist = false);
    void dismissBanner();

    // GUI thread only.
    void checkFoundationModelsAvailability();
    void startModelReadyPolling();
    // The alert was closed.
    void acknowledgeError();
    // The banner's action button was pressed.
    void triggerBannerAction();

    bool isShowingError() const { return showingError_; }
    std::optional<AppError> currentError() const { return currentError_; }
    // The alert's text: the error's description or the fallback.
    QString alertMessage() const;
    std::optional<QString> bannerMessage() const { return bannerMessage_; }
    bool isShowingBanner() const { return showingBanner_; }
    std::optional<QString> bannerActionTitle() const { return bannerActionTitle_; }
    bool bannerPersistsUntilDismissed() const { return bannerPersists_; }
    bool didNotifyFoundationModelsThisSession() const { return didNotifyThisSession_; }
    bool isPollingModelReadiness() const { return watch_->isPollingReadiness(); }
    // The watch asking the local language model.
    language::LanguageModelWatch& languageModelWatch() { return *watch_; }

    static QString notEnabledMessage();
    static QString notReadyMessage();
    static QString unavailableMessage();
    static QString readyMessage();

signals:
    void errorChanged();
    void bannerChanged();
    // The banner's action asks for the language-model settings.
    void openLanguageModelSettingsRequested();

private:
    void applyError(const AppError& error);
    void applyBanner(const QString& message, const std::optional<QString>& actionTitle,
                     bool persist);
    void applyDismiss();
    void onAnswer(LanguageModelAvailability availability,
                  language::LanguageModelWatch::Question question);
    void applyAvailability(LanguageModelAvailability availability);
    void onPollAnswer(LanguageModelAvailability availability);

    std::unique_ptr<TimerSource> timers_;
    // Its own is a child, which moves to the GUI thread with the handler.
    language::LanguageModelWatch* watch_ = nullptr;

    bool showingError_ = false;
    std::optional<AppError> currentError_;
    std::optional<QString> bannerMessage_;
    bool showingBanner_ = false;
    std::optional<QString> bannerActionTitle_;
    bool bannerPersists_ = false;

    bool didNotifyThisSession_ = false;
    std::optional<quint64> bannerTimeout_;
};

}  // namespace vantorel::ui
