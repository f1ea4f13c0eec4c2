#include "ui/keyboard_conventions.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

namespace vantorel::ui {
namespace {

class KeyboardConventions : public QObject {
public:
    explicit KeyboardConventions(QObject* parent) : QObject(parent) {
        setObjectName(QStringLiteral("vantorel.keyboardConventions"));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
        if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
        auto* button = qobject_cast<QAbstractButton*>(watched);
        // Only the focused button itself: the same event passes its parents
        // on the way up, and those must not press anything.
        if (!button || button != QApplication::focusWidget() || !button->isEnabled()) return false;
        // Buttons in dialogs already take Enter themselves.
        if (auto* push = qobject_cast<QPushButton*>(button);
            push && (push->autoDefault() || push->isDefault()))
            return false;
        if (key->isAutoRepeat()) return true;
        button->animateClick();
        return true;
    }
};

}  // namespace

void installKeyboardConventions(QCoreApplication* app) {
    if (!app) app = QCoreApplication::instance();
    if (!app) return;
    const QString name = QStringLiteral("vantorel.keyboardConventions");
    if (app->findChild<QObject*>(name, Qt::FindDirectChildrenOnly)) return;
    app->installEventFilter(new KeyboardConventions(app));
}

}  // namespace vantorel::ui
