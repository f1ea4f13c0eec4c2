#include "app/onboarding_view.h"

#include "ui/appearance.h"
#include "ui/design_tokens.h"
#include "ui/icons.h"
#include "ui/theme_binding.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSettings>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace vantorel::app {

namespace {
QLabel* heroSymbol(const QString& icon, bool gradient, QWidget* parent) {
    auto* label = new QLabel(parent);
    const int size = 72;
    QPixmap pm = ui::Icons::pixmap(icon, ui::DS::accent(), size);
    if (gradient) {
        QPainter p(&pm);
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(QRectF(0, 0, size, size), ui::DS::accentGradient(QRectF(0, 0, size, size)));
    }
    label->setPixmap(pm);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QLabel* text(const QString& s, const QFont& font, QColor (*color)(), QWidget* parent) {
    auto* label = ui::makeLabel(s, font, color, parent, true);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// The page indicator: one dot per page, the current one in the accent colour.
class Dots : public QWidget {
public:
    Dots(const OnboardingView* view, QWidget* parent) : QWidget(parent), view_(view) {
        setFixedSize(8 * OnboardingView::kPageCount + 8 * (OnboardingView::kPageCount - 1), 8);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        for (int i = 0; i < OnboardingView::kPageCount; ++i) {
            p.setBrush(i == view_->highlightedDot() ? ui::DS::accent() : ui::DS::separator());
            p.drawEllipse(QRectF(i * 16, 0, 8, 8));
        }
    }

private:
    const OnboardingView* view_;
};
}  // namespace

OnboardingPage::OnboardingPage(const QString& icon, const QString& title,
                               const QString& description, QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(40, 0, 40, 0);
    column->setSpacing(32);
    column->addStretch(1);
    column->addWidget(heroSymbol(icon, true, this), 0, Qt::AlignHCenter);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(16);
    texts->addWidget(text(title, ui::DS::fontLargeTitle(), ui::DS::textPrimary, this));
    auto* body = text(description, ui::DS::fontBody(), ui::DS::textSecondary, this);
    body->setFixedWidth(500);
    body->setMinimumHeight(body->heightForWidth(500));  // the wrapped text keeps its lines
    texts->addWidget(body, 0, Qt::AlignHCenter);
    column->addLayout(texts);
    column->addStretch(1);
}

OnboardingView::OnboardingView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("vantorel.onboarding"));
    setMinimumSize(700, 550);
    setAutoFillBackground(false);

    pages_ = new QStackedWidget(this);
    pages_->addWidget(new OnboardingPage(
        QStringLiteral("person.crop.circle.badge.xmark"), tr("Speech, faces, motion, audio"),
        tr("Finds likely highlight windows on this computer from speech, faces, motion, and audio "
           "texture. Interview clips are scored as self-contained thoughts. Faceless and ASMR "
           "clips "
           "are scored from visual/audio peaks — quiet static close-ups can be missed."),
        pages_));
    pages_->addWidget(new OnboardingPage(
        QStringLiteral("lock.shield"), tr("Your videos stay yours"),
        tr("Videos are analysed on this computer and never uploaded. No subscription. AI scoring "
           "uses the language model you point Vantorel at in Settings."),
        pages_));

    auto* last = new QWidget(pages_);
    auto* lastColumn = new QVBoxLayout(last);
    lastColumn->setContentsMargins(40, 0, 40, 0);
    lastColumn->setSpacing(32);
    lastColumn->addStretch(1);
    lastColumn->addWidget(heroSymbol(QStringLiteral("sparkles"), false, last), 0, Qt::AlignHCenter);
    auto* lastTexts = new QVBoxLayout();
    lastTexts->setSpacing(16);
    lastTexts->addWidget(
        text(tr("Ready to clip?"), ui::DS::fontLargeTitle(), ui::DS::textPrimary, last));
    lastTexts->addWidget(text(tr("Let's create some amazing clips."), ui::DS::fontBody(),
                              ui::DS::textSecondary, last));
    lastColumn->addLayout(lastTexts);
    getStarted_ = new QPushButton(tr("Get Started"), last);
    getStarted_->setProperty("dsStyle", "prominent");
    getStarted_->setProperty("dsSize", "large");
    getStarted_->setMinimumWidth(160 + 40);
    getStarted_->setCursor(Qt::PointingHandCursor);
    lastColumn->addWidget(getStarted_, 0, Qt::AlignHCenter);
    lastColumn->addStretch(1);
    pages_->addWidget(last);

    auto* bar = new QHBoxLayout();
    bar->setContentsMargins(40, 0, 40, 40);
    back_ = new QPushButton(this);
    back_->setProperty("dsSize", "small");
    ui::bindIcon(back_, [] {
        return ui::Icons::icon(QStringLiteral("chevron.left"), ui::DS::textPrimary(), 16);
    });
    back_->setFixedSize(44, 32);
    back_->setAccessibleName(tr("Back"));
    forward_ = new QPushButton(this);
    forward_->setProperty("dsSize", "small");
    ui::bindIcon(forward_, [] {
        return ui::Icons::icon(QStringLiteral("chevron.right"), ui::DS::textPrimary(), 16);
    });
    forward_->setFixedSize(44, 32);
    forward_->setAccessibleName(tr("Next"));
    backSpacer_ = new QWidget(this);
    backSpacer_->setFixedWidth(44);
    forwardSpacer_ = new QWidget(this);
    forwardSpacer_->setFixedWidth(44);
    dots_ = new Dots(this, this);
    bar->addWidget(back_);
    bar->addWidget(backSpacer_);
    bar->addStretch(1);
    bar->addWidget(dots_);
    bar->addStretch(1);
    bar->addWidget(forward_);
    bar->addWidget(forwardSpacer_);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(pages_, 1);
    column->addLayout(bar);

    // The arrow keys turn the pages wherever the focus is: on a button they
    // would only move the focus to the next button.
    auto* left = new QShortcut(QKeySequence(Qt::Key_Left), this);
    left->setContext(Qt::WidgetWithChildrenShortcut);
    connect(left, &QShortcut::activated, this, &OnboardingView::back);
    auto* right = new QShortcut(QKeySequence(Qt::Key_Right), this);
    right->setContext(Qt::WidgetWithChildrenShortcut);
    connect(right, &QShortcut::activated, this, &OnboardingView::next);
    setFocusPolicy(Qt::StrongFocus);

    connect(back_, &QPushButton::clicked, this, &OnboardingView::back);
    connect(forward_, &QPushButton::clicked, this, &OnboardingView::next);
    connect(getStarted_, &QPushButton::clicked, this, &OnboardingView::getStarted);
    updateChrome();
}

void OnboardingView::setCurrentPage(int page) {
    page = std::clamp(page, 0, kPageCount - 1);
    if (page == currentPage_) return;
    const bool forward = page > currentPage_;
    currentPage_ = page;
    slideTo(page, forward);
    updateChrome();
}

void OnboardingView::next() {
    setCurrentPage(currentPage_ + 1);
}
void OnboardingView::back() {
    setCurrentPage(currentPage_ - 1);
}

void OnboardingView::getStarted() {
    QSettings().setValue(QStringLiteral("hasCompletedOnboarding"), true);
    emit completed();
}

void OnboardingView::slideTo(int page, bool /*forward*/) {
    // Both directions look alike: the new page comes in from the trailing
    // edge while the old one leaves to the leading edge.
    QWidget* incoming = pages_->widget(page);
    QWidget* outgoing = pages_->currentWidget();
    pages_->setCurrentIndex(page);
    if (!isVisible() || !outgoing || outgoing == incoming) return;
    const int w = pages_->width();
    auto* group = new QParallelAnimationGroup(this);
    auto* in = new QPropertyAnimation(incoming, "pos", group);
    in->setStartValue(QPoint(w / 3, 0));
    in->setEndValue(QPoint(0, 0));
    in->setDuration(320);
    in->setEasingCurve(QEasingCurve::InOutCubic);
    group->addAnimation(in);
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

void OnboardingView::updateChrome() {
    back_->setVisible(currentPage_ > 0);
    backSpacer_->setVisible(currentPage_ == 0);
    forward_->setVisible(currentPage_ < kPageCount - 1);
    forwardSpacer_->setVisible(currentPage_ >= kPageCount - 1);
    // On the last page Return starts: the focus waits on "Get Started".
    if (currentPage_ == kPageCount - 1 && isVisible()) getStarted_->setFocus();
    dots_->update();
}

void OnboardingView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), ui::DS::windowBackground());
}

}  // namespace vantorel::app
