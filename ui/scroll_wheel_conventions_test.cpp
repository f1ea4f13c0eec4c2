#include "ui/scroll_wheel_conventions.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace vantorel::ui;

namespace {

void turnWheel(QWidget* target, int steps) {
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, -120 * steps), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &wheel);
}

}  // namespace

// A wheel turned over a panel full of sliders scrolls the panel; the value
// under the pointer changes only when the user has chosen that control.
TEST(ScrollWheelConventions, TheWheelScrollsThePanelUnlessTheControlHasFocus) {
    installScrollWheelConventions();
    installScrollWheelConventions();  // twice changes nothing
    struct Case {
        const char* name;
        bool spinBox;
        bool inScrollArea;
        bool focused;
        bool valueChanges;
        bool panelScrolls;
    };
    const Case cases[] = {
        {"slider in a panel", false, true, false, false, true},
        {"focused slider in a panel", false, true, true, true, false},
        {"spin box in a panel", true, true, false, false, true},
        {"focused spin box in a panel", true, true, true, true, false},
        {"slider outside any panel", false, false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        auto* outer = new QVBoxLayout(&window);
        QScrollArea* area = nullptr;
        QWidget* host = &window;
        if (c.inScrollArea) {
            area = new QScrollArea(&window);
            area->setWidgetResizable(true);
            host = new QWidget;
            host->setMinimumHeight(2000);
            area->setWidget(host);
            outer->addWidget(area);
        }
        auto* column = c.inScrollArea ? new QVBoxLayout(host) : outer;
        QAbstractSlider* slider = nullptr;
        QSpinBox* spin = nullptr;
        QWidget* control = nullptr;
        if (c.spinBox) {
            spin = new QSpinBox(host);
            spin->setRange(-100, 100);
            control = spin;
        } else {
            slider = new QSlider(Qt::Horizontal, host);
            slider->setRange(-100, 100);
            control = slider;
        }
        column->addWidget(control);
        column->addStretch(1);
        window.resize(300, 200);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        if (c.focused) {
            control->setFocus();
            ASSERT_TRUE(QTest::qWaitFor([&] { return control->hasFocus(); }));
        } else {
            window.setFocus();
        }
        const auto value = [&] { return spin ? spin->value() : slider->value(); };
        turnWheel(spin ? static_cast<QWidget*>(spin) : slider, 3);
        EXPECT_EQ(value() != 0, c.valueChanges);
        if (area) {
            EXPECT_EQ(area->verticalScrollBar()->value() > 0, c.panelScrolls);
        }
    }
}
