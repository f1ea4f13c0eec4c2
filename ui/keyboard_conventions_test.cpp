/*
 * Checks which key presses click a button once the application-wide filter is installed. The first
 * test uses a plain window, where the filter does the pressing; the second uses a dialog, where
 * Qt's own Enter handling must be the only one at work. Both send key events to a focused widget
 * and count signals with spies.
 */
#include "ui/keyboard_conventions.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace vantorel::ui;

namespace {

// One row of the table: the key to send, the kind of button and whether a click must follow.
struct EnterCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool checkable;
    bool presses;
};

}  // namespace

TEST(KeyboardConventions, EnterPressesTheFocusedButtonOnly) {
    installKeyboardConventions();
    installKeyboardConventions();  // twice changes nothing
    const EnterCase cases[] = {
        {"return", Qt::Key_Return, Qt::NoModifier, false, true},
        {"keypad enter", Qt::Key_Enter, Qt::KeypadModifier, false, true},
        {"toggle option", Qt::Key_Return, Qt::NoModifier, true, true},
        {"ctrl+return is left alone", Qt::Key_Return, Qt::ControlModifier, false, false},
        {"other keys are left alone", Qt::Key_A, Qt::NoModifier, false, false},
    };
    for (const auto& c : cases) {
        // Names the row in any failure message, since the rows share the same assertions.
        SCOPED_TRACE(c.name);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* focused = new QPushButton(QStringLiteral("Get Started"), &window);
        auto* other = new QPushButton(QStringLiteral("Other"), &window);
        focused->setCheckable(c.checkable);
        layout->addWidget(focused);
        layout->addWidget(other);
        window.show();
        window.activateWindow();
        focused->setFocus();
        // The filter acts on the focused button only, and the window system may grant focus late.
        // Without focus the rest of the test has no meaning, so it ends here.
        ASSERT_TRUE(QTest::qWaitFor([&] { return focused->hasFocus(); }));
        QSignalSpy pressed(focused, &QPushButton::clicked);
        QSignalSpy otherPressed(other, &QPushButton::clicked);
        QTest::keyClick(focused, c.key, c.modifiers);
        if (c.presses) {
            // animateClick() holds the button down for a moment before it emits clicked, so the
            // signal comes only after the event loop has run.
            ASSERT_TRUE(QTest::qWaitFor([&] { return pressed.count() == 1; }));
            // One click turns a checkable button on and leaves a plain one unchecked, so the
            // expected state equals `checkable`.
            EXPECT_EQ(focused->isChecked(), c.checkable);
        } else {
            // A press shows at once (the button goes down), so nothing down means nothing pressed.
            EXPECT_FALSE(focused->isDown());
            EXPECT_EQ(pressed.count(), 0);
        }
        EXPECT_EQ(otherPressed.count(), 0);
    }
}

TEST(KeyboardConventions, TextFieldsAndDialogDefaultsKeepTheirOwnEnter) {
    installKeyboardConventions();
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* field = new QLineEdit(&dialog);
    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), &dialog);
    layout->addWidget(field);
    layout->addWidget(ok);
    layout->addWidget(cancel);
    // Buttons in a dialog are auto-default, so the filter steps aside for both of these.
    ok->setDefault(true);
    QSignalSpy okPressed(ok, &QPushButton::clicked);
    QSignalSpy cancelPressed(cancel, &QPushButton::clicked);
    QSignalSpy returned(field, &QLineEdit::returnPressed);
    dialog.show();
    dialog.activateWindow();
    field->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }));
    // The field reports returnPressed but leaves the event unaccepted, so it goes on to the
    // dialog, which clicks the default button.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(returned.count(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return okPressed.count() == 1; }));
    dialog.show();
    cancel->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return cancel->hasFocus(); }));
    QTest::keyClick(cancel, Qt::Key_Return);
    // The dialog's own handling presses the focused auto-default button, once.
    EXPECT_EQ(cancelPressed.count(), 1);
    EXPECT_FALSE(cancel->isDown());  // no second, animated press on its way
}
