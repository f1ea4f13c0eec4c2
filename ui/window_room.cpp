/*
 * Limits a window's size to what its screen can hold.
 */
#include "ui/window_room.h"

#include <QScreen>
#include <QWidget>

namespace vantorel::ui {

QSize windowRoom(const QWidget* window) {
    const QScreen* display = window ? window->screen() : nullptr;
    if (!display) return {};
    return display->availableGeometry().size() - QSize(16, 48);
}

void resizeWithinScreen(QWidget* window, QSize wanted) {
    const QSize room = windowRoom(window);
    // Without a screen the room is invalid and `wanted` stays uncapped. The minimum size is
    // applied last, so it wins over the room.
    if (room.isValid()) wanted = wanted.boundedTo(room);
    window->resize(wanted.expandedTo(window->minimumSize()));
}

}  // namespace vantorel::ui
