/*
 * Works out how wide a command bar should be: measureCommandBar() reads the sizes from a tool bar
 * and its style, and commandBarWidth() does plain arithmetic on them, without a widget.
 */
#include "clips/command_bar_fit.h"

#include <QAction>
#include <QStyle>
#include <QToolBar>
#include <QWidget>

#include <numeric>

namespace vantorel::clips {

int commandBarWidth(const CommandBarMeasure& measure, int room) {
    const auto& buttons = measure.buttons;
    const int count = static_cast<int>(buttons.size());
    const int all = measure.margins + std::accumulate(buttons.begin(), buttons.end(), 0) +
                    measure.spacing * std::max(0, count - 1);
    if (all <= room) return all;
    int used = measure.margins + measure.overflow;
    int shown = 0;
    // Each shown button brings one gap after it. With buttons 50, 60 and 70, margins 8, spacing 4,
    // overflow 12 and room 150, all would need 196; used goes 20, 74, 138, and the third button
    // would make it 212, so 138 is returned.
    while (shown < count && used + buttons[shown] + measure.spacing <= room) {
        used += buttons[shown] + measure.spacing;
        ++shown;
    }
    return used;
}

CommandBarMeasure measureCommandBar(const QToolBar& bar) {
    CommandBarMeasure measure;
    const QStyle* style = bar.style();
    // As the tool bar's own layout counts them: its frame and item margin on
    // both sides, the item spacing, and the extent of its overflow button.
    const int margin = style->pixelMetric(QStyle::PM_ToolBarItemMargin, nullptr, &bar) +
                       style->pixelMetric(QStyle::PM_ToolBarFrameWidth, nullptr, &bar);
    measure.margins = 2 * margin;
    measure.spacing = style->pixelMetric(QStyle::PM_ToolBarItemSpacing, nullptr, &bar);
    measure.overflow = style->pixelMetric(QStyle::PM_ToolBarExtensionExtent, nullptr, &bar);
    // The action's visibility counts, not the button's, so buttons moved into the overflow are
    // still measured.
    for (QAction* action : bar.actions())
        if (const QWidget* button = bar.widgetForAction(action); button && action->isVisible())
            measure.buttons.push_back(button->sizeHint().width());
    return measure;
}

}  // namespace vantorel::clips
