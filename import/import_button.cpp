/*
 * Shows a turning indicator inside a push button while work is under way. setBusy puts a
 * transparent icon before the text to reserve room, then shows the indicator, and place moves it
 * onto that room. The position depends on the text and the button's size, so it is worked out
 * again after a change of either.
 */
#include "import/import_button.h"

#include "ui/turning_indicator.h"

#include <QIcon>
#include <QPixmap>
#include <QStyle>
#include <QStyleOptionButton>

namespace vantorel::importer {

ImportButton::ImportButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent),
      indicator_(new ui::TurningIndicator(ui::TurningIndicator::Size::mini, this)) {
    indicator_->hide();
}

void ImportButton::setBusy(bool busy, const QString& text) {
    if (busy) {
        // An empty icon keeps the indicator's room before the text.
        const int side = indicator_->width();
        QPixmap room(side, side);
        room.fill(Qt::transparent);
        setIcon(QIcon(room));
        setIconSize(QSize(side, side));
    } else {
        setIcon(QIcon());
    }
    setText(text);
    indicator_->setVisible(busy);
    indicator_->setRunning(busy);
    // Comes last because place measures the new text and does nothing while the indicator is
    // hidden.
    place();
}

void ImportButton::resizeEvent(QResizeEvent* event) {
    QPushButton::resizeEvent(event);
    place();
}

void ImportButton::place() {
    // isHidden tells of an explicit hide, so an indicator in a window not yet on screen is still
    // placed.
    if (indicator_->isHidden()) return;
    QStyleOptionButton option;
    initStyleOption(&option);
    const QRect contents = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    const int side = indicator_->width();
    // With an indicator of 16 and a text of 60 the label is 80 wide; in contents of 120 the
    // indicator then starts 20 points in.
    const int label = side + 4 + fontMetrics().horizontalAdvance(text());
    indicator_->move(contents.x() + (contents.width() - label) / 2,
                     contents.y() + (contents.height() - side) / 2);
}

}  // namespace vantorel::importer
