#include "editor/views/brand/brand_title_icons.h"

#include "editor/views/editor_icons.h"
#include "ui/icons.h"

#include <QHash>

namespace vantorel::editor::brandicons {

namespace {

// 24x24 bodies; "C" stands for the colour.
const QHash<QString, QString>& bodies() {
    static const QHash<QString, QString> table{
        {QStringLiteral("paintbrush.pointed.fill"),
         QStringLiteral(
             R"(<path d="M20.5 3.5L11 13l-1.8-1.8z" fill="C" stroke="C"/><path d="M9 14c-2.2 0-4.2 1.6-4.2 4.6 2.6 0 5.2-1 5.2-3.6z" fill="C" stroke="C"/>)")},
        {QStringLiteral("paintbrush"),
         QStringLiteral(
             R"(<path d="M20 4L11 13M11 13l-2-2M9 15c-2 0-4 1.5-4 4.5 2.5 0 5-1 5-3.5z" stroke="C"/>)")},
        {QStringLiteral("pencil"),
         QStringLiteral(R"(<path d="M4 20l1-4L16 5l3 3L8 19zM14 7l3 3" stroke="C"/>)")},
        {QStringLiteral("xmark.circle"),
         QStringLiteral(
             R"(<circle cx="12" cy="12" r="9" stroke="C"/><path d="M9 9l6 6M15 9l-6 6" stroke="C"/>)")},
        {QStringLiteral("photo.badge.plus"),
         QStringLiteral(
             R"(<rect x="3" y="6" width="14" height="12" rx="2" stroke="C"/><path d="M3 16l4-4 3 3 2-2 5 5" stroke="C"/><path d="M19 3v6M16 6h6" stroke="C"/>)")},
        {QStringLiteral("photo.on.rectangle.angled"),
         QStringLiteral(
             R"(<rect x="6" y="7" width="15" height="12" rx="2" stroke="C"/><path d="M3.5 15.5L3 6.5A2 2 0 0 1 4.8 4.4L15 3.5" stroke="C"/><path d="M6 17l4-4 3 3 2-2 6 5" stroke="C"/>)")},
    };
    return table;
}

}  // namespace

QPixmap pixmap(const QString& name, const QColor& color, int size) {
    const auto it = bodies().constFind(name);
    if (it == bodies().constEnd()) return icons::pixmap(name, color, size);
    return ui::Icons::fromBody(it.value(), color, size);
}

QIcon icon(const QString& name, const QColor& color, int size) {
    return QIcon(pixmap(name, color, size));
}

}  // namespace vantorel::editor::brandicons
