#include "transcript/transcript_symbols.h"

#include "ui/icons.h"

#include <QHash>

namespace vantorel::transcript {

namespace {

const QHash<QString, QString>& bodies() {
    static const QHash<QString, QString> table = {
        {QStringLiteral("questionmark.circle"),
         QStringLiteral(
             R"(<circle cx="12" cy="12" r="9.5" stroke="C"/><path d="M9.3 9.4a2.8 2.8 0 0 1 5.4 1c0 1.9-2.7 2.3-2.7 4" stroke="C"/><circle cx="12" cy="17.4" r="1.1" fill="C"/>)")},
        {QStringLiteral("text.bubble"),
         QStringLiteral(
             R"(<path d="M4 5.5A2.5 2.5 0 0 1 6.5 3h11A2.5 2.5 0 0 1 20 5.5v8a2.5 2.5 0 0 1-2.5 2.5H11l-4.5 4v-4A2.5 2.5 0 0 1 4 13.5z" stroke="C"/><path d="M8 8h8M8 11.5h5" stroke="C"/>)")},
        {QStringLiteral("text.word.spacing"),
         QStringLiteral(
             R"(<path d="M3 6h6M6 6v8M15 6h6M18 6v8M3 19h18M3 17v4M21 17v4" stroke="C"/>)")},
        {QStringLiteral("arrow.right.to.line"),
         QStringLiteral(R"(<path d="M3 12h13M11 7l5 5-5 5M20 5v14" stroke="C"/>)")},
        {QStringLiteral("arrow.left.to.line"),
         QStringLiteral(R"(<path d="M21 12H8M13 7l-5 5 5 5M4 5v14" stroke="C"/>)")},
        {QStringLiteral("magnifyingglass"),
         QStringLiteral(
             R"(<circle cx="10.5" cy="10.5" r="6.5" stroke="C"/><path d="M15.5 15.5L21 21" stroke="C"/>)")},
        {QStringLiteral("minus.magnifyingglass"),
         QStringLiteral(
             R"(<circle cx="10.5" cy="10.5" r="6.5" stroke="C"/><path d="M15.5 15.5L21 21M7.5 10.5h6" stroke="C"/>)")},
        {QStringLiteral("plus.magnifyingglass"),
         QStringLiteral(
             R"(<circle cx="10.5" cy="10.5" r="6.5" stroke="C"/><path d="M15.5 15.5L21 21M7.5 10.5h6M10.5 7.5v6" stroke="C"/>)")},
        {QStringLiteral("text.magnifyingglass"),
         QStringLiteral(
             R"(<path d="M3 5h12M3 10h6M3 15h5" stroke="C"/><circle cx="15" cy="14" r="4.5" stroke="C"/><path d="M18.3 17.3L21.5 20.5" stroke="C"/>)")},
    };
    return table;
}

}  // namespace

QPixmap symbolPixmap(const QString& name, const QColor& color, int size) {
    const auto it = bodies().constFind(name);
    if (it != bodies().constEnd()) return ui::Icons::fromBody(*it, color, size);
    return ui::Icons::pixmap(name, color, size);
}

QIcon symbolIcon(const QString& name, const QColor& color, int size) {
    return QIcon(symbolPixmap(name, color, size));
}

}  // namespace vantorel::transcript
