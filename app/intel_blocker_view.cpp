#include "app/intel_blocker_view.h"

#include "platform/desktop.h"
#include "platform/platform_info.h"
#include "ui/design_tokens.h"
#include "ui/icons.h"
#include "ui/theme_binding.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace vantorel::app {

IntelBlockerView::IntelBlockerView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("vantorel.unsupportedHardware"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(60, 60, 60, 60);
    column->setSpacing(24);
    column->addStretch(1);

    auto* symbol = new QLabel(this);
    symbol->setPixmap(
        ui::Icons::pixmap(QStringLiteral("exclamationmark.triangle.fill"), ui::DS::danger(), 72));
    column->addWidget(symbol, 0, Qt::AlignHCenter);

    QFont title = ui::DS::fontTitle();
    auto* heading = ui::makeLabel(tr("Vantorel requires a 64-bit x86-64 or ARM64 computer."), title,
                                  ui::DS::textPrimary, this, true);
    heading->setAlignment(Qt::AlignCenter);
    column->addWidget(heading);
    auto* detail = ui::makeLabel(
        tr("This computer's processor (%1) is not supported.").arg(platform::cpuArchitecture()),
        ui::DS::fontBody(), ui::DS::textSecondary, this, true);
    detail->setAlignment(Qt::AlignCenter);
    column->addWidget(detail);

    auto* row = new QHBoxLayout();
    row->setSpacing(16);
    row->addStretch(1);
    learnMore_ = new QPushButton(tr("Learn More"), this);
    quit_ = new QPushButton(tr("Quit"), this);
    quit_->setProperty("dsStyle", "prominent");
    quit_->setStyleSheet(QStringLiteral("QPushButton { background: %1; border-color: %1; }")
                             .arg(ui::DS::danger().name()));
    row->addWidget(learnMore_);
    row->addWidget(quit_);
    row->addStretch(1);
    column->addLayout(row);
    column->addStretch(1);

    connect(learnMore_, &QPushButton::clicked, this,
            [] { platform::desktop::openUrl(QUrl(QString::fromLatin1(kRequirementsUrl))); });
    connect(quit_, &QPushButton::clicked, this, &IntelBlockerView::quitRequested);
}

void IntelBlockerView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), ui::DS::windowBackground());
}

}  // namespace vantorel::app
