/*
 * Draws the audio panels' symbols, looking each name up in a local table of SVG bodies first and
 * falling back to the shared icon set. Labels and buttons get their picture through the same
 * lookup, and take their colour as a function so that it can be asked for again when the theme
 * changes.
 */
#include "treatments/views/audio_symbols.h"

#include "ui/appearance.h"
#include "ui/icons.h"
#include "ui/theme_binding.h"

#include <QAbstractButton>
#include <QHash>
#include <QLabel>

namespace vantorel::treatments::audiosymbols {

namespace {

// Built once, on the first call, and shared from then on. The bodies write their colour as C,
// which is no SVG colour; the real one is passed to fromBody() beside the body. Coordinates stay
// within 0 to 24 on both axes, and a new symbol should keep to that to match the others in size.
const QHash<QString, QString>& bodies() {
    static const QHash<QString, QString> table = {
        {QStringLiteral("speaker.wave.2.fill"),
         QStringLiteral(
             R"(<path d="M4 9h4l5-4v14l-5-4H4z" fill="C" stroke="C"/><path d="M16 9a4 4 0 0 1 0 6M18.5 6.5a7.5 7.5 0 0 1 0 11" stroke="C"/>)")},
        {QStringLiteral("speaker.slash"),
         QStringLiteral(
             R"(<path d="M4 9h4l5-4v14l-5-4H4z" stroke="C"/><path d="M3 3l18 18" stroke="C"/>)")},
        {QStringLiteral("mic"),
         QStringLiteral(
             R"(<rect x="9" y="3" width="6" height="11" rx="3" stroke="C"/><path d="M5.5 11a6.5 6.5 0 0 0 13 0M12 17.5V21M9 21h6" stroke="C"/>)")},
        {QStringLiteral("mic.fill"),
         QStringLiteral(
             R"(<rect x="9" y="3" width="6" height="11" rx="3" fill="C" stroke="C"/><path d="M5.5 11a6.5 6.5 0 0 0 13 0M12 17.5V21M9 21h6" stroke="C"/>)")},
        {QStringLiteral("record.circle"),
         QStringLiteral(
             R"(<circle cx="12" cy="12" r="9" stroke="C"/><circle cx="12" cy="12" r="4.5" fill="C" stroke="C"/>)")},
        {QStringLiteral("stop.circle.fill"),
         QStringLiteral(
             R"(<circle cx="12" cy="12" r="9" stroke="C"/><rect x="8.5" y="8.5" width="7" height="7" rx="1" fill="C" stroke="C"/>)")},
        {QStringLiteral("play.circle.fill"),
         QStringLiteral(
             R"(<circle cx="12" cy="12" r="9.5" stroke="C"/><path d="M10 8v8l6.5-4z" fill="C" stroke="C"/>)")},
        {QStringLiteral("trash"),
         QStringLiteral(
             R"(<path d="M4 7h16M9.5 7V4.5h5V7M6.5 7l1 13h9l1-13M10 11v5.5M14 11v5.5" stroke="C"/>)")},
        {QStringLiteral("text.bubble"),
         QStringLiteral(
             R"(<path d="M4 5h16v11H10l-4.5 3.5V16H4z" stroke="C"/><path d="M8 9h8M8 12h5" stroke="C"/>)")},
    };
    return table;
}

}  // namespace

QPixmap pixmap(const QString& name, const QColor& color, int size) {
    const auto it = bodies().constFind(name);
    // The local table wins when both sets know a name.
    if (it == bodies().constEnd()) return ui::Icons::pixmap(name, color, size);
    return ui::Icons::fromBody(it.value(), color, size);
}

QLabel* label(const QString& name, std::function<QColor()> color, int size, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setFixedSize(size, size);
    // Calls color() on every run rather than keeping its result, so a redraw picks up the current
    // theme's colour.
    const auto apply = [label, name, color, size] {
        label->setPixmap(pixmap(name, color(), size));
    };
    apply();
    // The label is the connection's context object, so the connection ends with it and apply never
    // runs on a deleted label.
    QObject::connect(&ui::Theme::shared(), &ui::Theme::changed, label, apply);
    return label;
}

void bindIcon(QAbstractButton* button, const QString& name, std::function<QColor()> color,
              int size) {
    button->setIconSize(QSize(size, size));
    // The lambda keeps its own copies of the name and the colour function, since it may run after
    // this call has returned.
    ui::bindIcon(button, [name, color, size] { return QIcon(pixmap(name, color(), size)); });
}

}  // namespace vantorel::treatments::audiosymbols
