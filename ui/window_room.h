#pragma once

#include <QSize>

class QWidget;

namespace vantorel::ui {

// The most a window's inside can take on the screen it opens on: the area the
// desktop leaves to windows, less room for the window manager's frame and
// title bar. An invalid size when there is no screen.
QSize windowRoom(const QWidget* window);

// Resizes a window about to open to `wanted`, as far as its screen has room
// (never below its minimum size); what does not fit then scrolls or lays out
// smaller, as the window arranges.
void resizeWithinScreen(QWidget* window, QSize wanted);

}  // namespace vantorel::ui
