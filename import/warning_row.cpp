#include "import/warning_row.h"

#include "import/import_view_parts.h"
#include "ui/design_tokens.h"
#include "ui/icons.h"
#include "ui/theme_binding.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace vantorel::importer {

namespace DS = ui::DS;

WarningRow::WarningRow(QLabel** text, QPushButton** close, QWidget* parent, int padding)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(padding, padding, padding, padding);
    row->setSpacing(6);
    auto* symbol = new QLabel(this);
    symbol->setPixmap(
        ui::Icons::pixmap(QStringLiteral("exclamationmark.triangle.fill"), DS::danger(), 13));
    row->addWidget(symbol, 0, Qt::AlignTop);
    *text = ui::makeLabel(QString(), DS::fontCaption(), DS::textSecondary, this, true);
    (*text)->setTextFormat(Qt::PlainText);
    row->addWidget(*text, 1);
    *close = new QPushButton(QStringLiteral("✕"), this);
    (*close)->setProperty("dsStyle", "plain");
    (*close)->setFont(DS::fontCaption());
    (*close)->setCursor(Qt::PointingHandCursor);
    row->addWidget(*close, 0, Qt::AlignTop);
}

void WarningRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto path = roundedPath(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8);
    QColor fill = DS::danger();
    fill.setAlphaF(0.08);
    QColor line = DS::danger();
    line.setAlphaF(0.22);
    p.fillPath(path, fill);
    p.setPen(QPen(line, 1));
    p.drawPath(path);
}

}  // namespace vantorel::importer
