#pragma once

#include "ui/timer_source.h"

#include <QEasingCurve>
#include <QPixmap>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class QVariantAnimation;

namespace vantorel::app {

// The title sequence over the main window at start: three short phrases
// appear one after another and fade, the logo and the name fade in, the
// background fades away, and onComplete runs once, 6.15 s after the start.
class LaunchSplashView : public QWidget {
    Q_OBJECT
public:
    // The splash's state as its timeline sets it (animation targets).
    struct State {
        int visiblePhraseCount = 0;
        double phrasesOpacity = 0.0;
        bool showLogoBlock = false;
        double logoOpacity = 0.0;
        double logoScale = 0.94;
        double titleOpacity = 0.0;
        double overlayOpacity = 1.0;
        bool hasFinished = false;
    };

    static const QStringList& phrases();

    // `timers` drives the timeline (a manual clock in tests); animations can be
    // switched off so drawn values equal the state at once.
    explicit LaunchSplashView(std::function<void()> onComplete,
                              std::unique_ptr<ui::TimerSource> timers = nullptr,
                              QWidget* parent = nullptr);
    ~LaunchSplashView() override;

    const State& state() const { return state_; }
    void setAnimationsEnabled(bool enabled) { animate_ = enabled; }
    // Schedules the seven steps (also done when the splash is first shown).
    void start();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Drawn {
        std::array<double, 3> phrase{0, 0, 0};
        double phrases = 0, logo = 0, scale = 0.94, title = 0, overlay = 1;
    };
    void animate(double Drawn::*field, double to, int durationMs, QEasingCurve::Type curve,
                 int delayMs = 0);
    void animatePhrase(int index, double to, int durationMs);
    void runStep(int step);

    std::function<void()> onComplete_;
    std::unique_ptr<ui::TimerSource> timers_;
    State state_;
    Drawn drawn_;
    bool animate_ = true;
    bool started_ = false;
    QPixmap logo_;
};

}  // namespace vantorel::app
