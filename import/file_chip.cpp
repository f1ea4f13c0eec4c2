/*
 * Draws a small symbol followed by one line of text, sized to fit that text exactly. set stores
 * both, hides the chip when the title is empty, and has the layout ask sizeHint again. paintEvent
 * then places the symbol and the title with the same two constants sizeHint used, so the measured
 * and the drawn widths agree.
 */
#include "import/file_chip.h"

#include "ui/design_tokens.h"
#include "ui/icons.h"

#include <QHash>
#include <QPainter>
#include <algorithm>

namespace vantorel::importer {

namespace DS = ui::DS;

namespace {

// Symbols of the import screen that the shared set does not draw, in its
// 24-unit form.
QPixmap importSymbol(const QString& name, const QColor& color, int size) {
    // Built once, on the first call, and shared by all chips.
    static const QHash<QString, QString> bodies = {
        {QStringLiteral("clock"),
         QStringLiteral(
             R"(<circle cx="12" cy="12" r="9" stroke="C"/><path d="M12 7v5.2l3.4 2.1" stroke="C"/>)")},
        {QStringLiteral("rectangle.on.rectangle"),
         QStringLiteral(
             R"(<rect x="3" y="8.5" width="13.5" height="11" rx="2.2" stroke="C"/><path d="M7.5 5h11a2.5 2.5 0 0 1 2.5 2.5V15" stroke="C"/>)")},
        {QStringLiteral("doc"),
         QStringLiteral(
             R"(<path d="M6.5 3h7.2L19 8.3V19a2 2 0 0 1-2 2H6.5a2 2 0 0 1-2-2V5a2 2 0 0 1 2-2z" stroke="C"/><path d="M13.5 3v5.5H19" stroke="C"/>)")},
    };
    // A name in this table wins over the shared set, and any other name goes on to ui::Icons.
    const auto body = bodies.constFind(name);
    if (body != bodies.constEnd()) return ui::Icons::fromBody(*body, color, size);
    return ui::Icons::pixmap(name, color, size);
}

}  // namespace

FileChip::FileChip(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("vantorel.import.chip"));
    // The layout may neither stretch nor shrink the chip, so its size is the one sizeHint gives.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFont(DS::fontCaption());
}

void FileChip::set(const QString& symbol, const QString& title) {
    setProperty("symbol", symbol);
    setProperty("title", title);
    symbol_ = symbol;
    title_ = title;
    setVisible(!title.isEmpty());
    // The width depends on the title, so the layout has to be told after title_ has changed.
    updateGeometry();
    update();
}

QSize FileChip::sizeHint() const {
    const QFontMetrics metrics(font());
    // A title 50 points wide gives 12 + 4 + 50 + 1 = 67. The height never falls below the
    // symbol's.
    return {kSymbol + kGap + metrics.horizontalAdvance(title_) + 1,
            std::max(kSymbol, metrics.height())};
}

void FileChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.drawPixmap(QRect(0, (height() - kSymbol) / 2, kSymbol, kSymbol),
                 importSymbol(symbol_, DS::textSecondary(), kSymbol));
    p.setPen(DS::textSecondary());
    p.drawText(QRect(kSymbol + kGap, 0, width() - kSymbol - kGap, height()),
               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title_);
}

}  // namespace vantorel::importer
