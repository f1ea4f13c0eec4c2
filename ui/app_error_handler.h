#pragma once

#include "ui/app_error.h"
#include "ui/timer_source.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace vantorel::ui {

// What the language-model layer says about the local model.
enum class LanguageModelAvailability {
    available,    // the endpoint answers with its model list
    notEnabled,   // no endpoint is configured
    notReady,     // the endpoint answers but its model is still loading
    unavailable,  // unreachable, wrong answer or any other reason
};

// The one place where failures and short status messages reach the user: an
// error alert and a banner at the top of the main window. It also watches the
// local language model and tells the user, once per run, when AI scoring
// cannot be used; while the model loads it keeps a banner up and polls until
// the model answers. While no model answers at all it probes quietly, and
// when one comes up (at a check or at the quiet probe) it posts
// "foundationModelsBecameAvailable" so screens upgrade their offline work.
class AppErrorHandler : public QObject {
    Q_OBJECT
public:
    using AvailabilityProbe =
        std::function<void(std::function<void(LanguageModelAvailability)> answer)>;

    static constexpr int kBannerTimeoutMs = 5000;
    static constexpr int kBannerWithActionTimeoutMs = 10000;
    static constexpr int kModelReadyPollMs = 15000;

    static AppErrorHandler& shared();
    explicit AppErrorHandler(std::unique_ptr<TimerSource> timers = nullptr,
                             QObject* parent = nullptr);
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
    bool isPollingModelReadiness() const { return pollGeneration_ != 0; }
    // A quiet probe runs while no model answers, to notice one that starts.
    bool isWatchingForModel() const { return watchTimer_.has_value(); }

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
    void applyAvailability(LanguageModelAvailability availability);
    void schedulePoll(quint64 generation);
    void onPollAnswer(quint64 generation, LanguageModelAvailability availability);
    void stopPolling();
    void startWatching();
    void onWatchAnswer(LanguageModelAvailability availability);
    void stopWatching();

    std::unique_ptr<TimerSource> timers_;
    AvailabilityProbe probe_;

    bool showingError_ = false;
    std::optional<AppError> currentError_;
    std::optional<QString> bannerMessage_;
    bool showingBanner_ = false;
    std::optional<QString> bannerActionTitle_;
    bool bannerPersists_ = false;

    bool didNotifyThisSession_ = false;
    std::optional<quint64> bannerTimeout_;
    std::optional<quint64> pollTimer_;
    quint64 pollGeneration_ = 0;  // 0 when no poll runs
    quint64 nextPollGeneration_ = 1;
    // A check or poll found no usable model since the last one that did.
    bool sawModelMissing_ = false;
    std::optional<quint64> watchTimer_;
};

}  // namespace vantorel::ui
