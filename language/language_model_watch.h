#pragma once

#include <QObject>

#include <functional>
#include <optional>

namespace vantorel::language {

// What the language-model layer says about the local model.
enum class LanguageModelAvailability {
    available,    // the endpoint answers with its model list
    notEnabled,   // no endpoint is configured
    notReady,     // the endpoint answers but its model is still loading
    unavailable,  // unreachable, wrong answer or any other reason
};

// Asks whether the local language model answers, now or over time: one
// check, and a readiness poll while a model loads (asked again every interval
// until it answers otherwise or is stopped). Every answer arrives on the watch's thread as one
// typed signal saying which question it answers; what to tell the user is up
// to whoever listens. The application's watch is shared(): an analysis about
// to score asks it for a check, and the error handler tells the user.
class LanguageModelWatch : public QObject {
    Q_OBJECT
public:
    // Asks the model; `answer` may be called later and from any thread.
    using AvailabilityProbe =
        std::function<void(std::function<void(LanguageModelAvailability)> answer)>;
    // One-shot timers on the watch's thread: start(ms, fn) returns a handle
    // for cancel. Empty: Qt timers.
    struct Clock {
        std::function<quint64(int ms, std::function<void()> fn)> start;
        std::function<void(quint64 handle)> cancel;
    };
    enum class Question { check, readinessPoll };
    Q_ENUM(Question)

    static constexpr int kPollIntervalMs = 15000;

    // The application's watch, on the application's thread.
    static LanguageModelWatch& shared();

    explicit LanguageModelWatch(Clock clock = {}, QObject* parent = nullptr);
    ~LanguageModelWatch() override;

    void setAvailabilityProbe(AvailabilityProbe probe) { probe_ = std::move(probe); }
    bool hasProbe() const { return bool(probe_); }

    // Asks once now (nothing without a probe). Watch's thread only.
    void check();
    // Asks for a check from any thread: it runs on the watch's thread.
    void requestCheck();
    // Asks every interval until stopped; a "not ready" answer keeps the poll
    // going, any other ends it before it is told. Repeat calls keep the one poll.
    void startReadinessPolling();
    void stopReadinessPolling();
    bool isPollingReadiness() const { return pollGeneration_ != 0; }

    // The last answer heard; none before the first.
    std::optional<LanguageModelAvailability> lastAvailability() const { return last_; }

signals:
    void availabilityAnswered(vantorel::language::LanguageModelAvailability availability,
                              vantorel::language::LanguageModelWatch::Question question);

private:
    void ask(std::function<void(LanguageModelAvailability)> onAnswer);
    void schedulePoll(quint64 generation);
    void onPollAnswer(quint64 generation, LanguageModelAvailability availability);
    void announce(LanguageModelAvailability availability, Question question);

    Clock clock_;
    AvailabilityProbe probe_;
    std::optional<quint64> pollTimer_;
    quint64 pollGeneration_ = 0;  // 0 when no poll runs
    quint64 nextPollGeneration_ = 1;
    std::optional<LanguageModelAvailability> last_;
};

}  // namespace vantorel::language
