#include "ui/scroll_wheel_conventions.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QScrollBar>
#include <QWheelEvent>

namespace vantorel::ui {
namespace {

bool isValueControl(const QObject* object) {
    return (qobject_cast<const QAbstractSlider*>(object) &&
            !qobject_cast<const QScrollBar*>(object)) ||
           qobject_cast<const QAbstractSpinBox*>(object) || qobject_cast<const QComboBox*>(object);
}

// Qt hands a control whose policy includes the wheel the focus before anyone
// sees the wheel event, so "has the focus" would always hold. Clicks and Tab
// still give it.
void keepWheelFromGivingFocus(QWidget* control) {
    const Qt::FocusPolicy policy = control->focusPolicy();
    if ((policy & Qt::WheelFocus) == Qt::WheelFocus) control->setFocusPolicy(Qt::StrongFocus);
}

// The scroll bar that moves for a wheel over `widget`: the nearest enclosing
// panel that can scroll that way, else the nearest panel at all.
QScrollBar* panelBar(QWidget* widget, bool across) {
    QScrollBar* nearest = nullptr;
    for (QWidget* w = widget->parentWidget(); w && !w->isWindow(); w = w->parentWidget()) {
        auto* area = qobject_cast<QAbstractScrollArea*>(w);
        if (!area) continue;
        QScrollBar* bar = across ? area->horizontalScrollBar() : area->verticalScrollBar();
        if (!bar) continue;
        if (bar->maximum() > bar->minimum()) return bar;
        if (!nearest) nearest = bar;
    }
    return nearest;
}

class ScrollWheelConventions : public QObject {
public:
    explicit ScrollWheelConventions(QObject* parent) : QObject(parent) {
        setObjectName(QStringLiteral("vantorel.scrollWheelConventions"));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Polish) {
            if (isValueControl(watched)) keepWheelFromGivingFocus(static_cast<QWidget*>(watched));
            return false;
        }
        if (event->type() != QEvent::Wheel) return false;
        if (!isValueControl(watched)) return false;
        auto* control = static_cast<QWidget*>(watched);
        if (control->hasFocus()) return false;
        auto* wheel = static_cast<QWheelEvent*>(event);
        const bool across = wheel->angleDelta().y() == 0 && wheel->angleDelta().x() != 0;
        QScrollBar* bar = panelBar(control, across);
        if (!bar) return false;
        // The panel's own scroll bar turns instead; the value stays.
        QCoreApplication::sendEvent(bar, wheel);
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
    // Controls made before the conventions were installed.
    if (qobject_cast<QApplication*>(app))
        for (QWidget* widget : QApplication::allWidgets())
            if (isValueControl(widget)) keepWheelFromGivingFocus(widget);
}

}  // namespace vantorel::ui
