#include "import/url_field_card.h"

#include "import/import_view_parts.h"
#include "ui/design_tokens.h"

#include <QPainter>

namespace vantorel::importer {

namespace DS = ui::DS;

UrlFieldCard::UrlFieldCard(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    setObjectName(QStringLiteral("vantorel.import.urlCard"));
}

void UrlFieldCard::setState(State state) {
    if (state_ == state) return;
    state_ = state;
    update();
}

QColor UrlFieldCard::borderColor() const {
    switch (state_) {
        case State::error: {
            QColor c = DS::danger();
            c.setAlphaF(0.5);
            return c;
        }
        case State::hasText:
            return QColor::fromRgbF(0.0F, 0.75F, 1.0F, 0.45F);
        case State::plain:
            break;
    }
    return DS::separator();
}

void UrlFieldCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto path = roundedPath(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), DS::Radius::card);
    p.fillPath(path, DS::controlBackground());
    p.setPen(QPen(borderColor(), 1.0));
    p.drawPath(path);
}

}  // namespace vantorel::importer
