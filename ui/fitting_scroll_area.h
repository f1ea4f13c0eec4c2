#pragma once

#include <QScrollArea>

namespace vantorel::ui {

// A scroll area for the body of a sheet: it asks for its whole content, so the
// sheet opens at full size where the screen has room and scrolls only where it
// has not. The content follows the area's width (it never scrolls across).
class FittingScrollArea : public QScrollArea {
    Q_OBJECT
public:
    explicit FittingScrollArea(QWidget* parent = nullptr);

    QSize sizeHint() const override;
};

}  // namespace vantorel::ui
