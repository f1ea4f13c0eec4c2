/*
 * Turns a symbol name and a colour into a drawn picture. A request can enter at three depths:
 * bindSymbol hands over a callback that calls icon, icon wraps what pixmap returns, and pixmap
 * picks the source of the drawing. The name is looked up in a constant hash first, and a name
 * missing there goes to the shared set in ui::Icons with the same colour, size and pixel ratio.
 * The hash is the one piece of shared state and never changes after it is built, while the
 * pictures are drawn anew on each call, with no cache at this level.
 */
#include "editor/views/editor_icons.h"

#include "ui/icons.h"
#include "ui/theme_binding.h"

#include <QAbstractButton>

#include <QHash>

namespace vantorel::editor::icons {

namespace {
// 24x24 bodies; "C" stands for the colour.
const QHash<QString, QString>& bodies() {
    // Each body is a fragment without an svg element of its own, laid out in 0 to 24 on both axes.
    // The pause bars, for example, span x 6 to 10 and 14 to 18, so the gap is centred on 12, and y
    // 4.5 to 19.5 is centred on 12 too. Curves use the relative c command, which leaves capital C
    // to the colour attributes alone; keep to that in new paths. A body must not contain a closing
    // parenthesis directly followed by a double quote, as in transform="rotate(45)", because that
    // ends the raw string literal early.
    static const QHash<QString, QString> table = {
        {QStringLiteral("play.fill"),
         QStringLiteral(R"(<path d="M7 4.5v15l12.5-7.5z" fill="C" stroke="C"/>)")},
        {QStringLiteral("pause.fill"),
         QStringLiteral(
             R"(<rect x="6" y="4.5" width="4" height="15" rx="1" fill="C" stroke="none"/><rect x="14" y="4.5" width="4" height="15" rx="1" fill="C" stroke="none"/>)")},
        {QStringLiteral("backward.end.fill"),
         QStringLiteral(
             R"(<path d="M19 5v14L8.5 12z" fill="C" stroke="C"/><path d="M6 5v14" stroke="C" stroke-width="2.4"/>)")},
        {QStringLiteral("forward.end.fill"),
         QStringLiteral(
             R"(<path d="M5 5v14l10.5-7z" fill="C" stroke="C"/><path d="M18 5v14" stroke="C" stroke-width="2.4"/>)")},
        {QStringLiteral("repeat"),
         QStringLiteral(
             R"(<path d="M4 11V9a3 3 0 0 1 3-3h12M16 3l3 3-3 3M20 13v2a3 3 0 0 1-3 3H5M8 21l-3-3 3-3" stroke="C"/>)")},
        {QStringLiteral("plus"),
         QStringLiteral(R"(<path d="M12 5v14M5 12h14" stroke="C" stroke-width="2.2"/>)")},
        {QStringLiteral("minus"),
         QStringLiteral(R"(<path d="M5 12h14" stroke="C" stroke-width="2.2"/>)")},
        {QStringLiteral("textformat.size"),
         QStringLiteral(
             R"(<path d="M3 19l5-13 5 13M5 14h6M14 19l3.5-8 3.5 8M15.3 16h4.4" stroke="C"/>)")},
        {QStringLiteral("crop"), QStringLiteral(R"(<path d="M6 2v16h16M2 6h16v16" stroke="C"/>)")},
        {QStringLiteral("slider.horizontal.3"),
         QStringLiteral(
             R"(<path d="M3 6h18M3 12h18M3 18h18" stroke="C"/><circle cx="8" cy="6" r="2" fill="C" stroke="C"/><circle cx="16" cy="12" r="2" fill="C" stroke="C"/><circle cx="10" cy="18" r="2" fill="C" stroke="C"/>)")},
        {QStringLiteral("paintbrush.pointed"),
         QStringLiteral(
             R"(<path d="M20 4L11 13M11 13l-2-2M9 15c-2 0-4 1.5-4 4.5 2.5 0 5-1 5-3.5z" stroke="C"/>)")},
        {QStringLiteral("paperplane"),
         QStringLiteral(R"(<path d="M21 3L3 10.5l7 3 3 7.5z M10 13.5L21 3" stroke="C"/>)")},
        {QStringLiteral("speaker.wave.2"),
         QStringLiteral(
             R"(<path d="M4 9h4l5-4v14l-5-4H4z" stroke="C"/><path d="M16 9a4 4 0 0 1 0 6M18.5 6.5a7.5 7.5 0 0 1 0 11" stroke="C"/>)")},
        {QStringLiteral("square.and.arrow.up"),
         QStringLiteral(R"(<path d="M12 3v12M8 7l4-4 4 4M6 11H5v10h14V11h-1" stroke="C"/>)")},
        {QStringLiteral("timer"),
         QStringLiteral(
             R"(<circle cx="12" cy="13" r="8" stroke="C"/><path d="M12 13V9M10 2h4" stroke="C"/>)")},
        {QStringLiteral("dial.medium"),
         QStringLiteral(
             R"(<circle cx="12" cy="12" r="8" stroke="C"/><path d="M12 12l4-4" stroke="C"/>)")},
        {QStringLiteral("arrow.counterclockwise"),
         QStringLiteral(R"(<path d="M4 12a8 8 0 1 0 2.5-5.8M4 4v4h4" stroke="C"/>)")},
        {QStringLiteral("square.on.square"),
         QStringLiteral(
             R"(<rect x="8" y="8" width="12" height="12" rx="2" stroke="C"/><path d="M16 8V5a1 1 0 0 0-1-1H5a1 1 0 0 0-1 1v10a1 1 0 0 0 1 1h3" stroke="C"/>)")},
        {QStringLiteral("sun.max"),
         QStringLiteral(
             R"(<circle cx="12" cy="12" r="4" stroke="C"/><path d="M12 2v2M12 20v2M2 12h2M20 12h2M4.9 4.9l1.4 1.4M17.7 17.7l1.4 1.4M4.9 19.1l1.4-1.4M17.7 6.3l1.4-1.4" stroke="C"/>)")},
        {QStringLiteral("paintpalette"),
         QStringLiteral(
             R"(<path d="M12 3a9 9 0 1 0 0 18c1.5 0 2-1 1.5-2s0-2 1.5-2H18a3 3 0 0 0 3-3c0-6-4-11-9-11z" stroke="C"/><circle cx="7.5" cy="11" r="1.2" fill="C"/><circle cx="11" cy="7" r="1.2" fill="C"/><circle cx="16" cy="8.5" r="1.2" fill="C"/>)")},
        {QStringLiteral("aspectratio.fill"),
         QStringLiteral(
             R"(<rect x="3" y="5" width="18" height="14" rx="2" stroke="C"/><path d="M7 9h3M7 9v3M17 15h-3M17 15v-3" stroke="C"/>)")},
        {QStringLiteral("plus.magnifyingglass"),
         QStringLiteral(
             R"(<circle cx="10.5" cy="10.5" r="6.5" stroke="C"/><path d="M15.5 15.5L21 21M10.5 7.5v6M7.5 10.5h6" stroke="C"/>)")},
        {QStringLiteral("rectangle.split.2x1"),
         QStringLiteral(
             R"(<rect x="3" y="5" width="18" height="14" rx="2" stroke="C"/><path d="M12 5v14" stroke="C"/>)")},
        {QStringLiteral("rectangle.dashed"),
         QStringLiteral(
             R"(<rect x="3" y="5" width="18" height="14" rx="2" stroke="C" stroke-dasharray="3 2.5"/>)")},
        {QStringLiteral("wand.and.stars"),
         QStringLiteral(
             R"(<path d="M4 20L15 9M13 7l4 4" stroke="C"/><path d="M18 2.5v3M16.5 4h3M20.5 9v2M19.5 10h2M9 3v2M8 4h2" stroke="C" stroke-width="1.4"/>)")},
        {QStringLiteral("hourglass"),
         QStringLiteral(
             R"(<path d="M6 3h12M6 21h12M7 3c0 5 5 6 5 9s-5 4-5 9M17 3c0 5-5 6-5 9s5 4 5 9" stroke="C"/>)")},
        {QStringLiteral("lock.fill"),
         QStringLiteral(
             R"(<rect x="5" y="11" width="14" height="10" rx="2" fill="C" stroke="C"/><path d="M8 11V8a4 4 0 0 1 8 0v3" stroke="C"/>)")},
        {QStringLiteral("lock.open"),
         QStringLiteral(
             R"(<rect x="5" y="11" width="14" height="10" rx="2" stroke="C"/><path d="M8 11V8a4 4 0 0 1 7.5-2" stroke="C"/>)")},
        {QStringLiteral("sparkles"),
         QStringLiteral(
             R"(<path d="M10 3l1.8 5.2L17 10l-5.2 1.8L10 17l-1.8-5.2L3 10l5.2-1.8z" fill="C" stroke="C" stroke-width="1"/><path d="M18 14l.8 2.2L21 17l-2.2.8L18 20l-.8-2.2L15 17l2.2-.8z" fill="C" stroke="C" stroke-width="0.8"/>)")},
        {QStringLiteral("film"),
         QStringLiteral(
             R"(<rect x="3" y="4" width="18" height="16" rx="2" stroke="C"/><path d="M7 4v16M17 4v16M3 9h4M3 15h4M17 9h4M17 15h4" stroke="C"/>)")},
        {QStringLiteral("arrow.left.arrow.right"),
         QStringLiteral(R"(<path d="M4 8h16M16 4l4 4-4 4M20 16H4M8 12l-4 4 4 4" stroke="C"/>)")},
        {QStringLiteral("arrow.up.arrow.down"),
         QStringLiteral(R"(<path d="M8 20V4M4 8l4-4 4 4M16 4v16M12 16l4 4 4-4" stroke="C"/>)")},
        {QStringLiteral("arrow.up.left.and.arrow.down.right"),
         QStringLiteral(
             R"(<path d="M4 4l7 7M4 4v6M4 4h6M20 20l-7-7M20 20v-6M20 20h-6" stroke="C"/>)")},
        {QStringLiteral("chevron.up"), QStringLiteral(R"(<path d="M6 15l6-6 6 6" stroke="C"/>)")},
        {QStringLiteral("chevron.down"), QStringLiteral(R"(<path d="M6 9l6 6 6-6" stroke="C"/>)")},
        // Captions panel sections and backdrop shapes.
        {QStringLiteral("textformat"),
         QStringLiteral(
             R"(<path d="M3 18l4.5-12L12 18M4.6 14h5.8M14.5 18v-6.5a3 3 0 0 1 6 0V18M14.5 14.5h6" stroke="C"/>)")},
        {QStringLiteral("textformat.alt"),
         QStringLiteral(
             R"(<path d="M4 6h9M8.5 6v12M14 11h6M17 11v7" stroke="C" stroke-width="2"/>)")},
        {QStringLiteral("square.grid.2x2"),
         QStringLiteral(R"(<rect x="4" y="4" width="7" height="7" rx="1.5" stroke="C"/><rect x="13" y="4" width="7" height="7" rx="1.5" stroke="C"/><rect x="4" y="13" width="7" height="7" rx="1.5" stroke="C"/><rect x="13" y="13" width="7" height="7" rx="1.5" stroke="C"/>)")},
        {QStringLiteral("highlighter"),
         QStringLiteral(
             R"(<path d="M14.5 4.5l5 5-8 8h-5v-5zM6.5 17.5L4 20h5" stroke="C"/><path d="M4 21h16" stroke="C"/>)")},
        {QStringLiteral("circle"),
         QStringLiteral(R"(<circle cx="12" cy="12" r="8.5" stroke="C"/>)")},
        {QStringLiteral("text.alignleft"),
         QStringLiteral(R"(<path d="M4 6h16M4 10h10M4 14h16M4 18h10" stroke="C"/>)")},
        {QStringLiteral("arrow.up.and.down.text.horizontal"),
         QStringLiteral(
             R"(<path d="M12 2.5v5M9.5 5l2.5-2.5L14.5 5M12 21.5v-5M9.5 19l2.5 2.5 2.5-2.5M5 10.5h14M5 13.5h14" stroke="C"/>)")},
        {QStringLiteral("rectangle.fill"),
         QStringLiteral(
             R"(<rect x="3" y="7" width="18" height="10" rx="2" fill="C" stroke="C"/>)")},
        {QStringLiteral("capsule.fill"),
         QStringLiteral(
             R"(<rect x="3" y="7" width="18" height="10" rx="5" fill="C" stroke="C"/>)")},
        {QStringLiteral("square.fill"),
         QStringLiteral(
             R"(<rect x="5" y="5" width="14" height="14" rx="1" fill="C" stroke="C"/>)")},
        {QStringLiteral("arrow.uturn.backward"),
         QStringLiteral(R"(<path d="M9 14L4 9l5-5M4 9h10a6 6 0 0 1 0 12h-3" stroke="C"/>)")},
    };
    // Handing out a reference to the function's static is what lets callers keep iterators: the
    // hash lives until the program exits and is const, so nothing can rehash it. The first call
    // builds it, and C++ guarantees that this happens once even if several threads arrive
    // together.
    return table;
}
}  // namespace

// The match is exact and case-sensitive, so "crop" is found here while "Crop" would go on to the
// shared set. When both sets know a name, the editor's body wins. Adding a key to the hash
// therefore also changes the drawing for editor code that asks for that name through these
// functions and got the shared symbol until then.
QPixmap pixmap(const QString& name, const QColor& color, int size, qreal dpr) {
    // constFind gives the body in one lookup and never inserts, and a miss is told apart by
    // comparing with constEnd. Both calls to bodies() must yield the same hash object for that
    // comparison to mean anything, which the static ensures.
    const auto it = bodies().constFind(name);
    // This is a normal route, not an error: the tab symbols "text.bubble" and "scissors" have no
    // body here and are drawn by the shared set. A misspelt name takes it too, without any message
    // from this function.
    if (it == bodies().constEnd()) return ui::Icons::pixmap(name, color, size, dpr);
    // The stored text still carries its C placeholders at this point, so the colour is passed
    // along with it and one body serves every colour.
    return ui::Icons::fromBody(it.value(), color, size, dpr);
}

// Leaves the pixel ratio out, so the header's default of 2.0 applies: icon("crop", c) ends up as
// pixmap("crop", c, 16, 2.0). The result holds a single pixmap in a fixed colour. It does not
// follow a later change of appearance, and QIcon will shrink it for a smaller request but not
// enlarge it for a bigger one.
QIcon icon(const QString& name, const QColor& color, int size) {
    return QIcon(pixmap(name, color, size));
}

// Takes the colour as a function rather than a value, because a QColor read now would be frozen at
// the present appearance. Only a plain function or a lambda without captures converts to this
// pointer type. It must not be null, since the callback calls it unchecked.
void bindSymbol(QAbstractButton* button, const QString& name, QColor (*color)(), int size) {
    // Name, function pointer and size are captured by value, so the callback stays valid after
    // this call returns and the caller's string is gone. Each run asks color() again and draws a
    // fresh icon.
    ui::bindIcon(button, [name, color, size] { return icon(name, color(), size); });
}

}  // namespace vantorel::editor::icons
