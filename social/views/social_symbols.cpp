/*
 * Draws named symbols for the posting screens in a given colour and size. A name is looked up
 * first in a table of vector bodies kept here, and a name the table lacks is passed on to the
 * editor's icons. icon wraps the result of pixmap, so both follow the same lookup.
 */
#include "social/views/social_symbols.h"

#include "editor/views/editor_icons.h"
#include "ui/icons.h"

#include <QHash>

namespace vantorel::social::views::symbols {

namespace {

// Maps a symbol name to SVG shapes without an enclosing svg element. The letters C and B sit where
// a colour would be, so a new body should use them instead of fixed colours. B is used for marks
// that lie on a shape filled with C, and since SVG paints in document order, the filled shape has
// to come first: in "xmark.circle.fill" the disc precedes the cross. Coordinates run to about 22
// both ways, and new shapes should keep that scale.
const QHash<QString, QString>& bodies() {
    // A static local is built on the first call and shared by later ones, so the strings are put
    // into the hash once.
    static const QHash<QString, QString> table = {
        {QStringLiteral("person.badge.key.fill"),
         QStringLiteral(
             R"(<circle cx="9" cy="8" r="4" fill="C"/><path d="M2 20c0-4 3-6 7-6s5 1 6 2" stroke="C" stroke-width="2.4"/><circle cx="18" cy="15" r="2.4" stroke="C"/><path d="M18 17.4V22M18 20h2" stroke="C"/>)")},
        {QStringLiteral("text.bubble.fill"),
         QStringLiteral(
             R"(<path d="M4 4h16a2 2 0 0 1 2 2v10a2 2 0 0 1-2 2H10l-5 4v-4H4a2 2 0 0 1-2-2V6a2 2 0 0 1 2-2z" fill="C"/><path d="M7 9h10M7 13h6" stroke="B"/>)")},
        {QStringLiteral("photo"),
         QStringLiteral(
             R"(<rect x="3" y="5" width="18" height="14" rx="2.5" stroke="C"/><circle cx="8.5" cy="10" r="1.6" fill="C"/><path d="M4 17l5-5 4 4 3-3 4 4" stroke="C"/>)")},
        {QStringLiteral("photo.badge.plus"),
         QStringLiteral(
             R"(<rect x="2.5" y="6" width="15" height="13" rx="2.5" stroke="C"/><circle cx="7" cy="10.5" r="1.4" fill="C"/><path d="M3.5 17l4-4 3 3 2.5-2.5 4 4" stroke="C"/><path d="M19 2.5v6M16 5.5h6" stroke="C"/>)")},
        {QStringLiteral("number"),
         QStringLiteral(R"(<path d="M9 3L7 21M17 3l-2 18M4 8.5h16M3.5 15.5h16" stroke="C"/>)")},
        {QStringLiteral("calendar"),
         QStringLiteral(
             R"(<rect x="3" y="5" width="18" height="16" rx="2.5" stroke="C"/><path d="M3 10h18M8 3v4M16 3v4" stroke="C"/>)")},
        {QStringLiteral("calendar.badge.clock"),
         QStringLiteral(
             R"(<path d="M12 21H5.5A2.5 2.5 0 0 1 3 18.5v-11A2.5 2.5 0 0 1 5.5 5h11A2.5 2.5 0 0 1 19 7.5V11M3 10h16M8 3v4M14 3v4" stroke="C"/><circle cx="17.5" cy="17.5" r="4" stroke="C"/><path d="M17.5 15.5v2l1.4 1" stroke="C" stroke-width="1.4"/>)")},
        {QStringLiteral("calendar.badge.plus"),
         QStringLiteral(
             R"(<path d="M12 21H5.5A2.5 2.5 0 0 1 3 18.5v-11A2.5 2.5 0 0 1 5.5 5h11A2.5 2.5 0 0 1 19 7.5V12M3 10h16M8 3v4M14 3v4M18 15v6M15 18h6" stroke="C"/>)")},
        {QStringLiteral("list.bullet.clipboard"),
         QStringLiteral(
             R"(<rect x="4" y="4" width="16" height="18" rx="2.5" stroke="C"/><rect x="8.5" y="2" width="7" height="4" rx="1.2" fill="C"/><path d="M8 11h.01M8 15h.01M8 19h.01M11 11h5M11 15h5" stroke="C"/>)")},
        {QStringLiteral("arrow.up.circle.fill"),
         QStringLiteral(
             R"(<circle cx="12" cy="12" r="10" fill="C"/><path d="M12 17V7.5M8 11l4-4 4 4" stroke="B" stroke-width="2.2"/>)")},
        {QStringLiteral("exclamationmark.circle.fill"),
         QStringLiteral(
             R"(<circle cx="12" cy="12" r="10" fill="C"/><path d="M12 7v6" stroke="B" stroke-width="2.2"/><circle cx="12" cy="16.5" r="1.3" fill="B"/>)")},
        {QStringLiteral("info.circle.fill"),
         QStringLiteral(
             R"(<circle cx="12" cy="12" r="10" fill="C"/><path d="M12 11v6" stroke="B" stroke-width="2.2"/><circle cx="12" cy="7.5" r="1.3" fill="B"/>)")},
        {QStringLiteral("xmark.circle.fill"),
         QStringLiteral(
             R"(<circle cx="12" cy="12" r="10" fill="C"/><path d="M8.5 8.5l7 7M15.5 8.5l-7 7" stroke="B" stroke-width="2.2"/>)")},
        {QStringLiteral("clock"),
         QStringLiteral(
             R"(<circle cx="12" cy="12" r="9" stroke="C"/><path d="M12 7v5l3 2" stroke="C"/>)")},
        {QStringLiteral("bolt.fill"),
         QStringLiteral(
             R"(<path d="M13.5 2L4 14h7l-1.5 8L20 10h-7z" fill="C" stroke="C" stroke-width="1"/>)")},
        {QStringLiteral("globe"),
         QStringLiteral(
             R"(<circle cx="12" cy="12" r="9" stroke="C"/><path d="M3 12h18M12 3c3 3 3 15 0 18M12 3c-3 3-3 15 0 18" stroke="C"/>)")},
        {QStringLiteral("play.rectangle.fill"),
         QStringLiteral(
             R"(<rect x="2" y="5" width="20" height="14" rx="4" fill="C"/><path d="M10 9v6l5-3z" fill="B" stroke="B" stroke-width="1"/>)")},
        {QStringLiteral("camera.fill"),
         QStringLiteral(
             R"(<path d="M4 7h3l2-2.5h6L17 7h3a2 2 0 0 1 2 2v9a2 2 0 0 1-2 2H4a2 2 0 0 1-2-2V9a2 2 0 0 1 2-2z" fill="C"/><circle cx="12" cy="13" r="3.6" stroke="B" stroke-width="2"/>)")},
        {QStringLiteral("person.circle.fill"), QStringLiteral(
                                                   R"(<circle cx="12" cy="12" r="10" fill="C"/><circle cx="12" cy="9.5" r="3.2" fill="B"/><path d="M6 18.5c1.5-2.5 3.5-3.5 6-3.5s4.5 1 6 3.5" stroke="B" stroke-width="2"/>)")},
        {QStringLiteral("doc.on.doc"),
         QStringLiteral(
             R"(<rect x="8" y="8" width="12" height="13" rx="2" stroke="C"/><path d="M16 8V5a2 2 0 0 0-2-2H6a2 2 0 0 0-2 2v10a2 2 0 0 0 2 2h2" stroke="C"/>)")},
        {QStringLiteral("paperplane.fill"),
         QStringLiteral(
             R"(<path d="M21.5 2.5L2.5 10l7 3 3 7z" fill="C" stroke="C" stroke-width="1"/><path d="M9.5 13l12-10.5" stroke="B" stroke-width="1.2"/>)")},
    };
    // Returned by reference to the static table, so iterators from separate calls belong to the
    // same hash; pixmap compares find and end that way.
    return table;
}

}  // namespace

// The table wins where a name is known in both places. "xmark.circle.fill" is drawn from its body
// here, while "sparkles" and "slider.horizontal.3" are not in the table and go to the editor's
// set. A misspelt name is therefore not noticed here but handed on as well.
QPixmap pixmap(const QString& name, const QColor& color, int size, qreal dpr) {
    // One find serves both the test and the value, and unlike a lookup with a default it tells a
    // missing name from an empty body.
    const auto it = bodies().find(name);
    if (it != bodies().end()) return ui::Icons::fromBody(it.value(), color, size, dpr);
    return editor::icons::pixmap(name, color, size, dpr);
}

// The icon holds a single pixmap drawn at the default device pixel ratio. Its colour is fixed when
// it is made, so a caller whose colour depends on state has to ask for a new icon, as the posting
// tab does for its schedule button.
QIcon icon(const QString& name, const QColor& color, int size) {
    return QIcon(pixmap(name, color, size));
}

}  // namespace vantorel::social::views::symbols
