#include "app/captions_only_success_view.h"

#include "platform/desktop.h"
#include "ui/design_tokens.h"
#include "ui/icons.h"
#include "ui/theme_binding.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantorel::app {

CaptionsOnlySuccessView::CaptionsOnlySuccessView(const QString& filePath,
                                                 std::function<void()> onDismiss, QWidget* parent)
    : QWidget(parent),
      filePath_(filePath),
      onDismiss_(std::move(onDismiss)),
      revealer_([](const QString& path) { platform::desktop::revealInFileManager(path); }) {
    setObjectName(QStringLiteral("vantorel.captionsOnlySuccess"));
    setAccessibleName(QStringLiteral("vantorel.captionsOnlySuccess"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(48, 48, 48, 48);
    column->setSpacing(24);
    column->addStretch(1);

    auto* symbol = new QLabel(this);
    symbol->setPixmap(
        ui::Icons::pixmap(QStringLiteral("checkmark.circle.fill"), ui::DS::success(), 56));
    column->addWidget(symbol, 0, Qt::AlignHCenter);
    auto* title =
        ui::makeLabel(tr("Captions Exported"), ui::DS::fontTitle(), ui::DS::textPrimary, this);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto* subtitle = ui::makeLabel(tr("Saved standalone .srt subtitle file"), ui::DS::fontBody(),
                                   ui::DS::textSecondary, this);
    subtitle->setAlignment(Qt::AlignCenter);
    column->addWidget(subtitle);
    auto* path = ui::makeLabel(filePath, ui::DS::fontCaption(), ui::DS::textSecondary, this, true);
    path->setAlignment(Qt::AlignCenter);
    path->setTextInteractionFlags(Qt::TextSelectableByMouse);
    path->setContentsMargins(40, 0, 40, 0);
    column->addWidget(path);

    auto* row = new QHBoxLayout();
    row->setSpacing(12);
    row->setContentsMargins(0, 8, 0, 0);
    row->addStretch(1);
    reveal_ = new QPushButton(tr("Reveal in File Manager"), this);
    reveal_->setProperty("dsStyle", "prominent");
    reveal_->setProperty("dsSize", "large");
    done_ = new QPushButton(tr("Done"), this);
    done_->setProperty("dsSize", "large");
    row->addWidget(reveal_);
    row->addWidget(done_);
    row->addStretch(1);
    column->addLayout(row);
    column->addStretch(1);

    connect(reveal_, &QPushButton::clicked, this, [this] { revealer_(filePath_); });
    connect(done_, &QPushButton::clicked, this, [this] {
        if (onDismiss_) onDismiss_();
    });
}

void CaptionsOnlySuccessView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QColor backdrop = ui::DS::windowBackground();
    backdrop.setAlphaF(0.97);
    p.fillRect(rect(), backdrop);
}

}  // namespace vantorel::app
