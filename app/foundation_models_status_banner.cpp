#include "app/foundation_models_status_banner.h"

#include "ui/appearance.h"
#include "ui/design_tokens.h"
#include "ui/icons.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace vantorel::app {

FoundationModelsStatusBanner::FoundationModelsStatusBanner(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("statusBanner"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);

    symbol_ = new QLabel(this);
    symbol_->setFixedSize(18, 20);
    symbol_->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    row->addWidget(symbol_, 0, Qt::AlignTop);

    message_ = new QLabel(this);
    message_->setWordWrap(true);
    QFont body = ui::DS::fontBody();
    body.setWeight(QFont::Medium);
    message_->setFont(body);
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(message_, 1, Qt::AlignVCenter);

    action_ = new QPushButton(this);
    action_->setProperty("dsStyle", "prominent");
    action_->setProperty("dsSize", "small");
    action_->setFont(ui::DS::fontCaptionStrong());
    action_->setCursor(Qt::PointingHandCursor);
    action_->hide();
    row->addWidget(action_, 0, Qt::AlignVCenter);

    dismiss_ = new QPushButton(this);
    dismiss_->setProperty("dsStyle", "plain");
    dismiss_->setToolTip(tr("Dismiss"));
    dismiss_->setAccessibleName(tr("Dismiss"));
    dismiss_->setFixedSize(22, 22);
    dismiss_->setCursor(Qt::PointingHandCursor);
    row->addWidget(dismiss_, 0, Qt::AlignVCenter);

    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(20);
    shadow->setOffset(0, 4);
    shadow->setColor(QColor(0, 0, 0, 46));
    setGraphicsEffect(shadow);

    connect(action_, &QPushButton::clicked, this, &FoundationModelsStatusBanner::actionTriggered);
    connect(dismiss_, &QPushButton::clicked, this, &FoundationModelsStatusBanner::dismissed);
    connect(&ui::Theme::shared(), &ui::Theme::changed, this,
            &FoundationModelsStatusBanner::restyle);
    restyle();
}

void FoundationModelsStatusBanner::restyle() {
    symbol_->setPixmap(ui::Icons::pixmap(QStringLiteral("sparkles"), ui::DS::accent(), 18));
    dismiss_->setIcon(ui::Icons::icon(QStringLiteral("xmark"), ui::DS::textSecondary(), 14));
    QPalette pal = message_->palette();
    pal.setColor(QPalette::WindowText, ui::DS::textPrimary());
    message_->setPalette(pal);
    update();
}

void FoundationModelsStatusBanner::setContent(const QString& message,
                                              const std::optional<QString>& actionTitle) {
    message_->setText(message);
    action_->setVisible(actionTitle.has_value());
    if (actionTitle) action_->setText(*actionTitle);
}

QString FoundationModelsStatusBanner::message() const {
    return message_->text();
}

void FoundationModelsStatusBanner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    p.fillPath(path, ui::DS::controlBackground());
    p.setPen(QPen(ui::DS::separator(), 1));
    p.drawPath(path);
}

}  // namespace vantorel::app
