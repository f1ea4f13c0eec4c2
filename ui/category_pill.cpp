/*
 * Draws a rounded background behind a QLabel whose text and colour both derive from category_.
 * setCategory() sets them together and runs again on every theme change, because the colours
 * differ between light and dark.
 */
#include "ui/category_pill.h"

#include "ui/appearance.h"
#include "ui/design_tokens.h"

#include <QPainter>
#include <QPainterPath>

namespace vantorel::ui {

CategoryPill::CategoryPill(const QString& category, QWidget* parent) : QLabel(parent) {
    setFont(DS::fontCaption());
    setContentsMargins(6, 2, 6, 2);
    setAlignment(Qt::AlignCenter);
    setCategory(category);
    connect(&Theme::shared(), &Theme::changed, this, [this] { setCategory(category_); });
}

QString CategoryPill::title(const QString& category) {
    QStringList words = category.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Indexing the first character is valid because empty parts were skipped. "hot  take" becomes
    // "Hot Take", with the double space reduced to one.
    for (QString& w : words) w[0] = w[0].toUpper();
    return words.join(QLatin1Char(' '));
}

// Matches exact lower-case names; anything else gets the secondary text colour.
QColor CategoryPill::color(const QString& category) {
    const bool dark = Theme::shared().isDark();
    if (category == QLatin1String("insight")) return dark ? QColor("#0A84FF") : QColor("#007AFF");
    if (category == QLatin1String("story")) return DS::purple();
    if (category == QLatin1String("controversy")) return DS::warning();
    if (category == QLatin1String("tutorial")) return dark ? QColor("#40C8E0") : QColor("#30B0C7");
    if (category == QLatin1String("emotion")) return dark ? QColor("#FF375F") : QColor("#FF2D55");
    return DS::textSecondary();
}

void CategoryPill::setCategory(const QString& category) {
    category_ = category;
    setText(title(category));
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, color(category));
    setPalette(pal);
    update();
}

void CategoryPill::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 4, 4);
    p.fillPath(path, DS::controlBackground());
    // Ends this painter before QLabel opens its own on the same widget to draw the text over the
    // background.
    p.end();
    QLabel::paintEvent(event);
}

}  // namespace vantorel::ui
