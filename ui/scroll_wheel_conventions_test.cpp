/*
 * Checks that a wheel turned over a slider, spin box or combo box scrolls the surrounding panel
 * unless that control holds the focus. Panel builds a window with one control, turnWheel sends it
 * a synthetic wheel event, and value() reads the control before and after so the tests can tell
 * who took the wheel. The first test runs a table of cases, the second inspects focus policies,
 * and the third drives the real X pointer through an external program. Focus is settled before a
 * wheel is turned, because the outcome depends on it.
 */
#include "ui/scroll_wheel_conventions.h"

#include "core/process_runner.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <memory>

using namespace vantorel::ui;

namespace {

enum class Kind { slider, spinBox, comboBox };

// Sends the event straight to the target and returns after it has been handled, so callers can
// read the result at once. One notch is 120 units and a negative delta scrolls down: 3 steps give
// -360. Down is the direction that matters, since a fresh panel sits at the top and could not
// scroll up.
void turnWheel(QWidget* target, int steps) {
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, -120 * steps), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &wheel);
}

// A window holding one value control, inside a tall scrolling panel or not.
struct Panel {
    // Owns the whole widget tree: the raw pointers below refer to its descendants and become
    // invalid when the window goes.
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    // Stays null when the control sits directly in the window; tests check it before reading the
    // scroll bar.
    QScrollArea* area = nullptr;
    QWidget* control = nullptr;
    // One of these three is set, matching the Kind, and value() relies on that.
    QSlider* slider = nullptr;
    QSpinBox* spin = nullptr;
    QComboBox* combo = nullptr;

    Panel(Kind kind, bool inScrollArea) {
        auto* outer = new QVBoxLayout(window.get());
        QWidget* host = window.get();
        if (inScrollArea) {
            area = new QScrollArea(window.get());
            // The host follows the viewport's width, but its minimum height of 2000 in a window
            // 200 high leaves a long vertical range to scroll.
            area->setWidgetResizable(true);
            host = new QWidget;
            host->setMinimumHeight(2000);
            area->setWidget(host);
            outer->addWidget(area);
        }
        // Outside a scroll area the host is the window itself, which already has a layout and
        // cannot take a second one.
        auto* column = inScrollArea ? new QVBoxLayout(host) : outer;
        switch (kind) {
            case Kind::slider:
                control = slider = new QSlider(Qt::Horizontal, host);
                // The value starts at 0, in the middle of the range, so a turn in either direction
                // can change it.
                slider->setRange(-100, 100);
                break;
            case Kind::spinBox:
                control = spin = new QSpinBox(host);
                spin->setRange(-100, 100);
                break;
            case Kind::comboBox:
                control = combo = new QComboBox(host);
                // The first entry added becomes current, so the index starts at 0 and a downward
                // turn has later entries to move to.
                for (int i = 0; i < 10; ++i) combo->addItem(QString::number(i));
                break;
        }
        column->addWidget(control);
        // Keeps the control at the top of the tall host, where it is visible before any scrolling.
        column->addStretch(1);
        window->resize(300, 200);
    }

    int value() const {
        if (spin) return spin->value();
        if (slider) return slider->value();
        return combo->currentIndex();
    }
};

}  // namespace

// A wheel turned over a panel full of value controls scrolls the panel; the
// value under the pointer changes only when the user has chosen that control.
TEST(ScrollWheelConventions, TheWheelScrollsThePanelUnlessTheControlHasFocus) {
    installScrollWheelConventions();
    installScrollWheelConventions();  // twice changes nothing
    struct Case {
        const char* name;
        Kind kind;
        bool inScrollArea;
        bool focused;
        bool valueChanges;
        bool panelScrolls;
    };
    // Columns follow the fields of Case. In a panel, the value change and the scrolling exclude
    // each other: the unfocused slider expects false and true, the focused one true and false.
    const Case cases[] = {
        {"slider in a panel", Kind::slider, true, false, false, true},
        {"focused slider in a panel", Kind::slider, true, true, true, false},
        {"spin box in a panel", Kind::spinBox, true, false, false, true},
        {"focused spin box in a panel", Kind::spinBox, true, true, true, false},
        {"combo box in a panel", Kind::comboBox, true, false, false, true},
        {"focused combo box in a panel", Kind::comboBox, true, true, true, false},
        {"slider outside any panel", Kind::slider, false, false, true, false},
        {"combo box outside any panel", Kind::comboBox, false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Panel panel(c.kind, c.inScrollArea);
        panel.window->show();
        panel.window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.window.get()));
        if (c.focused) {
            panel.control->setFocus();
            // Focus depends on the window becoming active, which may take a few event loop rounds.
            ASSERT_TRUE(QTest::qWaitFor([&] { return panel.control->hasFocus(); }));
        } else {
            // Moves the focus off the control, which might otherwise receive it when the window is
            // activated.
            panel.window->setFocus();
        }
        const int before = panel.value();
        turnWheel(panel.control, 3);
        // Compares whether the value moved, not by how much, since the step differs between the
        // kinds of control.
        EXPECT_EQ(panel.value() != before, c.valueChanges);
        if (panel.area) {
            EXPECT_EQ(panel.area->verticalScrollBar()->value() > 0, c.panelScrolls);
        }
    }
}

// A real wheel hands the focus to a control that accepts it from the wheel
// before the event is delivered, which would make every control look chosen:
// the value controls take the focus from clicks and Tab only.
TEST(ScrollWheelConventions, TheWheelNeverHandsAValueControlTheFocus) {
    installScrollWheelConventions();
    for (Kind kind : {Kind::slider, Kind::spinBox, Kind::comboBox}) {
        SCOPED_TRACE(static_cast<int>(kind));
        Panel panel(kind, true);
        panel.window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.window.get()));
        const Qt::FocusPolicy policy = panel.control->focusPolicy();
        // WheelFocus contains all the bits of StrongFocus plus one of its own, so the masked value
        // must be compared with the full set. StrongFocus is 11 and WheelFocus 15: 11 & 15 gives
        // 11, which passes, while a policy of 15 would fail.
        EXPECT_NE(policy & Qt::WheelFocus, Qt::WheelFocus);
        EXPECT_EQ(policy & Qt::StrongFocus, Qt::StrongFocus);
    }
}

// The same on a real X desktop, with the wheel turned by the X server: the
// combo box under the pointer keeps its entry and the panel scrolls.
TEST(ScrollWheelConventions, ARealWheelOverAComboBoxScrollsThePanel) {
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "needs a real X desktop";
    const QString xdotool = vantorel::core::findExecutable(QStringLiteral("xdotool"));
    if (xdotool.isEmpty()) GTEST_SKIP() << "needs xdotool to turn the wheel";
    installScrollWheelConventions();
    for (Kind kind : {Kind::comboBox, Kind::spinBox}) {
        SCOPED_TRACE(static_cast<int>(kind));
        Panel panel(kind, true);
        // A second control to hold the focus, placed below the stretch and so well away from the
        // pointer.
        auto* other = new QSpinBox(panel.area->widget());
        panel.area->widget()->layout()->addWidget(other);
        panel.window->show();
        panel.window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(panel.window.get()));
        other->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return other->hasFocus(); }));
        const int before = panel.value();
        // The pointer is moved in screen coordinates, so the control's centre has to be mapped out
        // of the widget.
        const QPoint at = panel.control->mapToGlobal(panel.control->rect().center());
        const auto run = [&](const QStringList& arguments) {
            vantorel::core::ProcessRequest request;
            request.program = xdotool;
            request.arguments = arguments;
            request.totalTimeoutMs = 10000;
            return vantorel::core::runProcess(request).succeeded();
        };
        ASSERT_TRUE(
            run({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())}));
        // Waits until Qt has seen the pointer arrive; clicks sent earlier could reach another
        // widget.
        ASSERT_TRUE(QTest::qWaitFor([&] { return panel.control->underMouse(); }));
        // X reports a downward wheel notch as a click of button 5, so this turns three notches.
        ASSERT_TRUE(run({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("3"),
                         QStringLiteral("5")}));
        // The events arrive through the X server some time after the program exits. Once the panel
        // has moved, the checks below describe a wheel that was really delivered.
        ASSERT_TRUE(QTest::qWaitFor([&] { return panel.area->verticalScrollBar()->value() > 0; }));
        EXPECT_EQ(panel.value(), before);
        EXPECT_FALSE(panel.control->hasFocus());
    }
}
