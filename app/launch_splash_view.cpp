#include "app/launch_splash_view.h"

#include "ui/brand_logo_mark.h"
#include "ui/design_tokens.h"

#include <QPainter>
#include <QPointer>
#include <QVariantAnimation>

namespace vantorel::app {

namespace {
constexpr int kStepDelaysMs[] = {350, 1150, 1950, 3350, 3950, 5350, 6150};
constexpr int kPhraseSpacing = 22;

QFont phraseFont() {
    QFont f(ui::DS::fontFamily());
    f.setPixelSize(34);
    f.setWeight(QFont::DemiBold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, -0.5);
    return f;
}
}  // namespace

const QStringList& LaunchSplashView::phrases() {
    static const QStringList list = {QStringLiteral("Drop footage."),
                                     QStringLiteral("Find moments."),
                                     QStringLiteral("Ship clips.")};
    return list;
}

LaunchSplashView::LaunchSplashView(std::function<void()> onComplete,
                                   std::unique_ptr<ui::TimerSource> timers, QWidget* parent)
    : QWidget(parent), onComplete_(std::move(onComplete)), timers_(std::move(timers)) {
    if (!timers_) timers_ = std::make_unique<ui::QtTimerSource>();
    setObjectName(QStringLiteral("vantorel.launchSplash"));
    setAccessibleName(QStringLiteral("vantorel.launchSplash"));
    setAttribute(Qt::WA_TranslucentBackground);
}

LaunchSplashView::~LaunchSplashView() = default;

void LaunchSplashView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    start();
}

void LaunchSplashView::start() {
    // Each appearance schedules the steps again; completion still happens once.
    if (started_ && isVisible()) return;
    started_ = true;
    QPointer<LaunchSplashView> self(this);
    for (int step = 0; step < 7; ++step)
        timers_->start(kStepDelaysMs[step], [self, step] {
            if (self) self->runStep(step);
        });
}

void LaunchSplashView::animate(double Drawn::*field, double to, int durationMs,
                               QEasingCurve::Type curve, int delayMs) {
    if (!animate_) {
        drawn_.*field = to;
        update();
        return;
    }
    auto* anim = new QVariantAnimation(this);
    anim->setStartValue(drawn_.*field);
    anim->setEndValue(to);
    anim->setDuration(durationMs);
    anim->setEasingCurve(curve);
    connect(anim, &QVariantAnimation::valueChanged, this, [this, field](const QVariant& v) {
        drawn_.*field = v.toDouble();
        update();
    });
    if (delayMs > 0) {
        QPointer<QVariantAnimation> guard(anim);
        timers_->start(delayMs, [guard] {
            if (guard) guard->start(QAbstractAnimation::DeleteWhenStopped);
        });
    } else {
        anim->start(QAbstractAnimation::DeleteWhenStopped);
    }
}

void LaunchSplashView::animatePhrase(int index, double to, int durationMs) {
    if (!animate_) {
        drawn_.phrase[index] = to;
        update();
        return;
    }
    auto* anim = new QVariantAnimation(this);
    anim->setStartValue(drawn_.phrase[index]);
    anim->setEndValue(to);
    anim->setDuration(durationMs);
    anim->setEasingCurve(QEasingCurve::OutCubic);
    connect(anim, &QVariantAnimation::valueChanged, this, [this, index](const QVariant& v) {
        drawn_.phrase[index] = v.toDouble();
        update();
    });
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

void LaunchSplashView::runStep(int step) {
    switch (step) {
        case 0:
            state_.visiblePhraseCount = 1;
            state_.phrasesOpacity = 1.0;
            animatePhrase(0, 1.0, 650);
            animate(&Drawn::phrases, 1.0, 650, QEasingCurve::OutCubic);
            break;
        case 1:
            state_.visiblePhraseCount = 2;
            animatePhrase(1, 1.0, 600);
            break;
        case 2:
            state_.visiblePhraseCount = 3;
            animatePhrase(2, 1.0, 600);
            break;
        case 3:
            state_.phrasesOpacity = 0.0;
            animate(&Drawn::phrases, 0.0, 550, QEasingCurve::InOutCubic);
            break;
        case 4:
            state_.showLogoBlock = true;
            state_.logoScale = 0.94;
            state_.logoOpacity = 0.0;
            state_.titleOpacity = 0.0;
            drawn_.scale = 0.94;
            drawn_.logo = 0.0;
            drawn_.title = 0.0;
            state_.logoOpacity = 1.0;
            state_.logoScale = 1.0;
            animate(&Drawn::logo, 1.0, 900, QEasingCurve::OutCubic);
            animate(&Drawn::scale, 1.0, 900, QEasingCurve::OutCubic);
            state_.titleOpacity = 1.0;
            animate(&Drawn::title, 1.0, 750, QEasingCurve::OutCubic, 200);
            break;
        case 5:
            state_.overlayOpacity = 0.0;
            animate(&Drawn::overlay, 0.0, 700, QEasingCurve::InOutCubic);
            break;
        case 6:
            if (state_.hasFinished) return;
            state_.hasFinished = true;
            if (onComplete_) onComplete_();
            return;
    }
    update();
}

void LaunchSplashView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setOpacity(drawn_.overlay);
    p.fillRect(rect(), ui::DS::darkWindowBackground());
    p.setOpacity(1.0);

    if (state_.visiblePhraseCount >= 1) {
        const QFont font = phraseFont();
        const QFontMetricsF fm(font);
        double total = 0;
        for (const QString& phrase : phrases()) total += fm.horizontalAdvance(phrase);
        total += kPhraseSpacing * (phrases().size() - 1);
        double x = (width() - total) / 2.0;
        const double baseline = height() / 2.0 + fm.ascent() / 2.5;
        p.setFont(font);
        p.setPen(ui::DS::darkTextPrimary());
        for (int i = 0; i < phrases().size(); ++i) {
            const bool shown = i < state_.visiblePhraseCount;
            p.setOpacity(drawn_.phrases * (shown ? drawn_.phrase[i] : 0.0));
            p.drawText(QPointF(x, baseline), phrases().at(i));
            x += fm.horizontalAdvance(phrases().at(i)) + kPhraseSpacing;
        }
        p.setOpacity(1.0);
    }

    if (state_.showLogoBlock) {
        if (logo_.isNull()) {
            ui::BrandLogoMark mark(208, std::nullopt, true, 1.0);
            mark.setAttribute(Qt::WA_DontShowOnScreen);
            logo_ = mark.grab();
        }
        const QFont title = [] {
            QFont f = ui::DS::fontLargeTitle();
            f.setLetterSpacing(QFont::AbsoluteSpacing, -0.4);
            return f;
        }();
        const QFontMetricsF fm(title);
        const QSizeF logoSize = QSizeF(logo_.size()) / logo_.devicePixelRatio();
        const double blockHeight = logoSize.height() + 18 + fm.height();
        const double top = (height() - blockHeight) / 2.0;
        const QPointF logoCenter(width() / 2.0, top + logoSize.height() / 2.0);
        p.save();
        p.setOpacity(drawn_.logo);
        p.translate(logoCenter);
        p.scale(drawn_.scale, drawn_.scale);
        p.drawPixmap(QRectF(QPointF(-logoSize.width() / 2, -logoSize.height() / 2), logoSize),
                     logo_, QRectF(logo_.rect()));
        p.restore();
        p.setOpacity(drawn_.title);
        p.setFont(title);
        p.setPen(drawn_.overlay > 0.5 ? ui::DS::darkTextPrimary() : ui::DS::textPrimary());
        p.drawText(QRectF(0, top + logoSize.height() + 18, width(), fm.height()),
                   Qt::AlignHCenter | Qt::AlignTop, tr("Vantorel.ai"));
    }
}

}  // namespace vantorel::app
