#include "customclip/views/custom_clip_icons.h"

#include "editor/views/editor_icons.h"
#include "ui/icons.h"

#include <QHash>

namespace vantorel::customclip::views::icons {

namespace {
// 24x24 bodies; "C" stands for the colour.
const QHash<QString, QString>& bodies() {
    static const QHash<QString, QString> table = {
        {QStringLiteral("arrow.left.to.line"),
         QStringLiteral(R"(<path d="M4 4v16M20 12H8M13 7l-5 5 5 5" stroke="C"/>)")},
        {QStringLiteral("arrow.right.to.line"),
         QStringLiteral(R"(<path d="M20 4v16M4 12h12M11 7l5 5-5 5" stroke="C"/>)")},
        {QStringLiteral("text.word.spacing"),
         QStringLiteral(
             R"(<path d="M3 6h5M5.5 6v9M11 6h5M13.5 6v9M2 19h4M18 19h4M2 17v4M22 17v4" stroke="C"/>)")},
    };
    return table;
}
}  // namespace

QIcon icon(const QString& name, const QColor& color, int size) {
    const auto it = bodies().constFind(name);
    if (it == bodies().constEnd()) return editor::icons::icon(name, color, size);
    return QIcon(ui::Icons::fromBody(it.value(), color, size));
}

}  // namespace vantorel::customclip::views::icons
