#include "editor/views/busy_indicator.h"

#include <QAbstractButton>
#include <QEvent>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

namespace vantorel::editor {

namespace {

const QString kIndicatorName = QStringLiteral("busyIndicator");

// Where the button draws its icon: centred alone, or at the start of the
// icon and text, which the style centres together.
QRect iconArea(const QAbstractButton* button) {
    const QSize icon = button->iconSize();
    auto* push = qobject_cast<const QPushButton*>(button);
    if (!push || push->text().isEmpty()) {
        QRect area(QPoint(0, 0), icon);
        area.moveCenter(button->rect().center());
        return area;
    }
    QStyleOptionButton option;
    option.initFrom(push);
    option.text = push->text();
    option.icon = push->icon();
    option.iconSize = icon;
    if (push->isFlat()) option.features |= QStyleOptionButton::Flat;
    const QRect contents =
        push->style()->subElementRect(QStyle::SE_PushButtonContents, &option, push);
    // The style puts 4 pixels between the icon and the text.
    const int label = icon.width() + 4 + push->fontMetrics().horizontalAdvance(push->text());
    return QRect(contents.x() + (contents.width() - label) / 2,
                 contents.y() + (contents.height() - icon.height()) / 2, icon.width(),
                 icon.height());
}

class IndicatorPlacement : public QObject {
public:
    IndicatorPlacement(QAbstractButton* button, ui::TurningIndicator* indicator)
        : QObject(indicator), button_(button), indicator_(indicator) {
        button->installEventFilter(this);
    }
    void place() {
        QRect area(QPoint(0, 0), indicator_->size());
        area.moveCenter(iconArea(button_).center());
        indicator_->move(area.topLeft());
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::Resize:
            case QEvent::Show:
            case QEvent::FontChange:
            case QEvent::StyleChange:
            case QEvent::Polish:
                place();
                break;
            default:
                break;
        }
        return false;
    }

private:
    QAbstractButton* button_;
    ui::TurningIndicator* indicator_;
};

}  // namespace

ui::TurningIndicator* busyIndicator(const QAbstractButton* button) {
    return button ? button->findChild<ui::TurningIndicator*>(kIndicatorName,
                                                             Qt::FindDirectChildrenOnly)
                  : nullptr;
}

void showBusyIndicator(QAbstractButton* button, ui::TurningIndicator::Size size, bool busy,
                       const QColor& color) {
    if (!button) return;
    ui::TurningIndicator* indicator = busyIndicator(button);
    if (!busy) {
        if (indicator) {
            indicator->setRunning(false);
            indicator->hide();
        }
        return;
    }
    if (!indicator) {
        indicator = new ui::TurningIndicator(size, button);
        indicator->setObjectName(kIndicatorName);
        new IndicatorPlacement(button, indicator);
    }
    if (color.isValid()) indicator->setColor(color);
    // A clear icon keeps the icon's room, so the text stays where it was.
    QPixmap clear(button->iconSize());
    clear.fill(Qt::transparent);
    button->setIcon(QIcon(clear));
    if (auto* placement = indicator->findChild<IndicatorPlacement*>()) placement->place();
    indicator->setRunning(true);
    indicator->show();
    indicator->raise();
}

}  // namespace vantorel::editor
