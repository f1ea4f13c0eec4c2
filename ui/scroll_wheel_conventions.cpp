#include "ui/scroll_wheel_conventions.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QScrollBar>
#include <QWheelEvent>

namespace vantorel::ui {
namespace {

QAbstractScrollArea* enclosingScrollArea(QWidget* widget) {
    for (QWidget* w = widget->parentWidget(); w && !w->isWindow(); w = w->parentWidget())
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) return area;
    return nullptr;
}

class ScrollWheelConventions : public QObject {
public:
    explicit ScrollWheelConventions(QObject* parent) : QObject(parent) {
        setObjectName(QStringLiteral("vantorel.scrollWheelConventions"));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Wheel) return false;
        auto* control = qobject_cast<QWidget*>(watched);
        if (!control || control->hasFocus()) return false;
        const bool valueControl =
            (qobject_cast<QAbstractSlider*>(control) && !qobject_cast<QScrollBar*>(control)) ||
            qobject_cast<QAbstractSpinBox*>(control);
        if (!valueControl) return false;
        QAbstractScrollArea* area = enclosingScrollArea(control);
        if (!area) return false;
        // The panel's own scroll bar turns instead; the value stays.
        auto* wheel = static_cast<QWheelEvent*>(event);
        const bool across = wheel->angleDelta().y() == 0 && wheel->angleDelta().x() != 0;
        QScrollBar* bar = across ? area->horizontalScrollBar() : area->verticalScrollBar();
        if (bar) QCoreApplication::sendEvent(bar, wheel);
        return true;
    }
};

}  // namespace

void installScrollWheelConventions(QCoreApplication* app) {
    if (!app) app = QCoreApplication::instance();
    if (!app) return;
    const QString name = QStringLiteral("vantorel.scrollWheelConventions");
    if (app->findChild<QObject*>(name, Qt::FindDirectChildrenOnly)) return;
    app->installEventFilter(new ScrollWheelConventions(app));
}

}  // namespace vantorel::ui
