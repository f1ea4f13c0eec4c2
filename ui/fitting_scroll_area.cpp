#include "ui/fitting_scroll_area.h"

#include <QScrollBar>

namespace vantorel::ui {

FittingScrollArea::FittingScrollArea(QWidget* parent) : QScrollArea(parent) {
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content is fitted to the view before the vertical bar comes or
    // goes, which then narrows or widens the view: fit it again after, or it
    // stays a bar's width too wide (or too narrow) for what it shows.
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
        QMetaObject::invokeMethod(
            this, [this] { setWidgetResizable(true); }, Qt::QueuedConnection);
    });
}

QSize FittingScrollArea::sizeHint() const {
    if (!widget()) return QScrollArea::sizeHint();
    const int frame = 2 * frameWidth();
    return widget()->sizeHint() + QSize(frame + verticalScrollBar()->sizeHint().width(), frame);
}

}  // namespace vantorel::ui
