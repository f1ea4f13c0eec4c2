#pragma once

#include <vector>

class QToolBar;

namespace vantorel::clips {

// What a tool bar of commands needs: its buttons' widths in order, the room
// around them, the gap between two of them and the overflow button's width.
struct CommandBarMeasure {
    std::vector<int> buttons;
    int margins = 0;
    int spacing = 0;
    int overflow = 0;
};

// The width the bar takes when `room` is what its row can give it: all its
// buttons where they fit, else as many as fit beside the overflow button and
// not a pixel more, so the row gives what is left to its other items instead
// of an empty stretch before the overflow button.
int commandBarWidth(const CommandBarMeasure& measure, int room);

// Measures `bar` as its style lays it out.
CommandBarMeasure measureCommandBar(const QToolBar& bar);

}  // namespace vantorel::clips
