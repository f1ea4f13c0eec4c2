/*
 * Turns a symbol name into a picture by rendering small SVG fragments kept in a table. icon()
 * calls pixmap(), which resolves an alias, looks up the body and hands it to fromBody(); that puts
 * in the colours, wraps the body in an svg element and draws it. The logo takes a path of its own:
 * it is read from a Qt resource and takes no colour. The tables are function-local statics, built
 * on first use and shared by later calls, while the pictures are drawn afresh on each call.
 */
#include "ui/icons.h"

#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

// Resources of a static library are registered by hand, outside any namespace.
static void initAppResources() {
    // The macro declares the generated initialiser as an extern function in the scope around it.
    // Used inside a namespace it would name a function that does not exist, and the link would
    // fail.
    Q_INIT_RESOURCE(ui_resources);
}

namespace vantorel::ui::Icons {

namespace {
// Bodies of 24x24 SVGs; "C" stands for the colour, "B" for the background of
// cut-outs in filled symbols (white).
const QHash<QString, QString>& bodies() {
    // Values hold only the inner markup; fromBody() adds the svg element with its defaults of no
    // fill, a 1.8 stroke width and round ends. A shape therefore shows only what it sets itself as
    // fill or stroke. A literal such as "#000000" in a body is not a placeholder and stays black
    // whatever colour is asked for. The table lives until the program ends, so the returned
    // reference stays valid.
    static const QHash<QString, QString> table = {
        {QStringLiteral("chevron.left"),
         QStringLiteral(R"(<path d="M15 18l-6-6 6-6" stroke="C"/>)")},
        {QStringLiteral("chevron.right"),
         QStringLiteral(R"(<path d="M9 18l6-6-6-6" stroke="C"/>)")},
        {QStringLiteral("xmark"), QStringLiteral(R"(<path d="M17 7L7 17M7 7l10 10" stroke="C"/>)")},
        {QStringLiteral("checkmark.circle.fill"),
         QStringLiteral(
             R"(<circle cx="12" cy="12" r="10" fill="C"/><path d="M7.5 12.3l3 3 6-6.3" stroke="B" stroke-width="2.2"/>)")},
        {QStringLiteral("exclamationmark.triangle.fill"),
         QStringLiteral(
             R"(<path d="M10.3 3.6L1.9 18a2 2 0 0 0 1.7 3h16.8a2 2 0 0 0 1.7-3L13.7 3.6a2 2 0 0 0-3.4 0z" fill="C"/><path d="M12 9v4.5" stroke="B" stroke-width="2.2"/><circle cx="12" cy="17" r="1.3" fill="B"/>)")},
        {QStringLiteral("sparkles"),
         QStringLiteral(
             R"(<path d="M10 3l1.8 5.2L17 10l-5.2 1.8L10 17l-1.8-5.2L3 10l5.2-1.8z" fill="C"/><path d="M18.5 14l.9 2.6 2.6.9-2.6.9-.9 2.6-.9-2.6-2.6-.9 2.6-.9z" fill="C"/><path d="M18 2.5l.6 1.7 1.7.6-1.7.6-.6 1.7-.6-1.7-1.7-.6 1.7-.6z" fill="C"/>)")},
        {QStringLiteral("lock.shield"),
         QStringLiteral(
             R"(<path d="M12 2.8l7.5 3v6c0 4.6-3.1 8-7.5 9.6C7.6 19.8 4.5 16.4 4.5 11.8v-6z" stroke="C"/><rect x="9" y="11" width="6" height="5" rx="1" stroke="C"/><path d="M10.2 11V9.6a1.8 1.8 0 0 1 3.6 0V11" stroke="C"/>)")},
        {QStringLiteral("waveform"),
         QStringLiteral(
             R"(<path d="M3 12v0M6.5 9v6M10 5v14M13.5 8v8M17 10.5v3M20.5 12v0" stroke="C"/>)")},
        {QStringLiteral("gear"),
         QStringLiteral(
             R"(<path d="M4 7h9M17 7h3M4 17h3M11 17h9" stroke="C"/><circle cx="15" cy="7" r="2.2" stroke="C"/><circle cx="9" cy="17" r="2.2" stroke="C"/>)")},
        {QStringLiteral("arrow.up.square"),
         QStringLiteral(
             R"(<rect x="3.5" y="3.5" width="17" height="17" rx="4" stroke="C"/><path d="M12 16.5v-9M8 11l4-4 4 4" stroke="C"/>)")},
        {QStringLiteral("cpu"),
         QStringLiteral(
             R"(<rect x="6" y="6" width="12" height="12" rx="2.5" stroke="C"/><rect x="9.5" y="9.5" width="5" height="5" rx="1" stroke="C"/><path d="M9.5 2.5V6M14.5 2.5V6M9.5 18v3.5M14.5 18v3.5M2.5 9.5H6M2.5 14.5H6M18 9.5h3.5M18 14.5h3.5" stroke="C"/>)")},
        {QStringLiteral("brain"),
         QStringLiteral(
             R"(<path d="M12 4.5v15M9 4a3 3 0 0 0-3 3 3 3 0 0 0-2 5 3 3 0 0 0 2 5 3 3 0 0 0 6 .5M15 4a3 3 0 0 1 3 3 3 3 0 0 1 2 5 3 3 0 0 1-2 5 3 3 0 0 1-6 .5" stroke="C"/>)")},
        {QStringLiteral("folder"),
         QStringLiteral(
             R"(<path d="M3 7.5A2.5 2.5 0 0 1 5.5 5h3.6l2 2.2h7.4A2.5 2.5 0 0 1 21 9.7v7.8a2.5 2.5 0 0 1-2.5 2.5h-13A2.5 2.5 0 0 1 3 17.5z" stroke="C"/>)")},
        {QStringLiteral("film"),
         QStringLiteral(
             R"(<rect x="3" y="4" width="18" height="16" rx="3" stroke="C"/><path d="M7.5 4v16M16.5 4v16M3 9h4.5M3 15h4.5M16.5 9H21M16.5 15H21" stroke="C"/>)")},
        {QStringLiteral("square.and.arrow.down"),
         QStringLiteral(
             R"(<path d="M12 3.5v11M7.5 10.5l4.5 4.5 4.5-4.5" stroke="C"/><path d="M4 14.5v3a2.5 2.5 0 0 0 2.5 2.5h11a2.5 2.5 0 0 0 2.5-2.5v-3" stroke="C"/>)")},
        {QStringLiteral("rectangle.stack"),
         QStringLiteral(
             R"(<rect x="3" y="8" width="18" height="12" rx="2.5" stroke="C"/><path d="M5.5 5h13M8 2.5h8" stroke="C"/>)")},
        {QStringLiteral("scissors"),
         QStringLiteral(
             R"(<circle cx="6" cy="6" r="3" stroke="C"/><circle cx="6" cy="18" r="3" stroke="C"/><path d="M8.1 8.1L20 20M8.1 15.9L20 4" stroke="C"/>)")},
        {QStringLiteral("text.bubble"),
         QStringLiteral(
             R"(<path d="M4 5h16v11H9l-5 4z" stroke="C"/><path d="M8 9h8M8 12h5" stroke="C"/>)")},
        {QStringLiteral("film.stack"),
         QStringLiteral(
             R"(<rect x="3" y="8" width="18" height="13" rx="2" stroke="C"/><path d="M5 5h14M7 2h10M3 12h18M3 17h18M8 8v13M16 8v13" stroke="C"/>)")},
        {QStringLiteral("person.wave.2.fill"),
         QStringLiteral(R"(<circle cx="10" cy="8" r="3.5" fill="C" stroke="C"/><path d="M3 20c0-4 3-6 7-6s7 2 7 6z" fill="C" stroke="C"/><path d="M18 5a5 5 0 0 1 0 6M20.5 3a8.5 8.5 0 0 1 0 10" stroke="C"/>)")},
        {QStringLiteral("globe"),
         QStringLiteral(
             R"(<circle cx="12" cy="12" r="9" stroke="C"/><path d="M3 12h18M12 3c2.5 2.5 3.5 5.5 3.5 9s-1 6.5-3.5 9c-2.5-2.5-3.5-5.5-3.5-9s1-6.5 3.5-9z" stroke="C"/>)")},
        {QStringLiteral("eye.slash.fill"),
         QStringLiteral(
             R"(<path d="M2 12s3.5-6.5 10-6.5S22 12 22 12s-3.5 6.5-10 6.5S2 12 2 12z" fill="C" stroke="C"/><circle cx="12" cy="12" r="3" fill="none" stroke="#000000"/><path d="M4 4l16 16" stroke="C" stroke-width="2.2"/>)")},
        {QStringLiteral("mouth.fill"),
         QStringLiteral(
             R"(<path d="M3 11c3-3 6-3 9-1.5C15 8 18 8 21 11c-2 5-5.5 7-9 7s-7-2-9-7z" fill="C" stroke="C"/><path d="M6 12.5c4 1.5 8 1.5 12 0" stroke="#000000" stroke-opacity="0.5"/>)")},
        {QStringLiteral("list.number"),
         QStringLiteral(
             R"(<path d="M10 6h10M10 12h10M10 18h10" stroke="C"/><path d="M4 4.5l1.5-.8V8M3.6 10.6a1.3 1.3 0 0 1 2.4.6c0 1-2.3 1.9-2.3 2.8H6M3.7 16h2.1l-1.1 1.3a1.1 1.1 0 1 1-1 1.6" stroke="C" stroke-width="1.3"/>)")},
        {QStringLiteral("list.bullet.rectangle"),
         QStringLiteral(
             R"(<rect x="2.5" y="4" width="19" height="16" rx="3" stroke="C"/><path d="M10 9h7.5M10 15h7.5" stroke="C"/><circle cx="6.8" cy="9" r="1.1" fill="C"/><circle cx="6.8" cy="15" r="1.1" fill="C"/>)")},
        {QStringLiteral("exclamationmark.triangle"),
         QStringLiteral(
             R"(<path d="M10.3 3.6L1.9 18a2 2 0 0 0 1.7 3h16.8a2 2 0 0 0 1.7-3L13.7 3.6a2 2 0 0 0-3.4 0z" stroke="C"/><path d="M12 9v4.5" stroke="C"/><circle cx="12" cy="17" r="0.9" fill="C"/>)")},
        {QStringLiteral("play.rectangle.fill"),
         QStringLiteral(
             R"(<rect x="2.5" y="5" width="19" height="14" rx="3.5" fill="C" stroke="C"/><path d="M10 9v6l5-3z" fill="B" stroke="B" stroke-width="1"/>)")},
        {QStringLiteral("clock"),
         QStringLiteral(
             R"(<circle cx="12" cy="12" r="9" stroke="C"/><path d="M12 7v5l3.5 2" stroke="C"/>)")},
        {QStringLiteral("rectangle.on.rectangle"),
         QStringLiteral(
             R"(<rect x="7.5" y="3.5" width="13" height="10" rx="2" stroke="C"/><path d="M16.5 16.5v1a2 2 0 0 1-2 2h-9a2 2 0 0 1-2-2v-6a2 2 0 0 1 2-2h2" stroke="C"/>)")},
        {QStringLiteral("doc"),
         QStringLiteral(
             R"(<path d="M6.5 2.5h7l5 5v12a2 2 0 0 1-2 2h-10a2 2 0 0 1-2-2v-15a2 2 0 0 1 2-2z" stroke="C"/><path d="M13.5 2.5v5h5" stroke="C"/>)")},
        {QStringLiteral("magnifyingglass"),
         QStringLiteral(
             R"(<circle cx="10.5" cy="10.5" r="6.5" stroke="C"/><path d="M15.5 15.5l5 5" stroke="C"/>)")},
        {QStringLiteral("xmark.circle.fill"),
         QStringLiteral(
             R"(<circle cx="12" cy="12" r="9.5" fill="C" stroke="C"/><path d="M8.5 8.5l7 7M15.5 8.5l-7 7" stroke="B"/>)")},
        {QStringLiteral("exclamationmark.circle.fill"),
         QStringLiteral(
             R"(<circle cx="12" cy="12" r="9.5" fill="C" stroke="C"/><path d="M12 7v6.5" stroke="B"/><circle cx="12" cy="16.8" r="0.6" fill="B" stroke="B"/>)")},
        {QStringLiteral("exclamationmark.circle"),
         QStringLiteral(
             R"(<circle cx="12" cy="12" r="9" stroke="C"/><path d="M12 7v6.5" stroke="C"/><circle cx="12" cy="16.8" r="0.6" fill="C" stroke="C"/>)")},
    };
    return table;
}
}  // namespace

bool has(const QString& name) {
    // The names compared by hand have no body of their own: they are the keys of the alias table
    // in pixmap(). An alias added there must be added here as well, or has() says no to a name
    // that pixmap() can draw.
    return bodies().contains(name) || name == QLatin1String("gearshape") ||
           name == QLatin1String("person.crop.circle.badge.xmark") ||
           name == QLatin1String("apple.intelligence");
}

// The result measures size by size in logical pixels and size times dpr in device pixels: 16 at a
// ratio of 2 gives a 32 by 32 buffer.
QPixmap fromBody(const QString& source, const QColor& color, int size, qreal dpr) {
    // The product is rounded to whole pixels: 15 at a ratio of 1.5 asks for 22.5 and gets 23.
    QPixmap pm(QSize(size, size) * dpr);
    // Set before the painter opens, so that painting below uses logical coordinates and 0 to size
    // spans the buffer at any ratio.
    pm.setDevicePixelRatio(dpr);
    // A new pixmap has undefined content, so it is cleared before the early return as well as
    // before drawing.
    pm.fill(Qt::transparent);
    // An unknown name arrives from pixmap() as an empty body. The caller still gets a transparent
    // picture of the size asked for, so its layout does not change.
    if (source.isEmpty()) return pm;
    QString body = source;
    // The quotes belong to the search text, so only a whole attribute value matches: for red,
    // stroke="C" becomes stroke="#ff0000", while a C command inside path data is left alone.
    // HexRgb drops the alpha, which goes into the opacity attribute below.
    body.replace(QStringLiteral("\"C\""),
                 QLatin1Char('"') + color.name(QColor::HexRgb) + QLatin1Char('"'));
    // White is painted over the filled shape; it is not a hole, so what lies behind the icon does
    // not show through.
    body.replace(QStringLiteral("\"B\""), QStringLiteral("\"#FFFFFF\""));
    // Both places are filled by one arg() call, so a percent sign in the body is not taken for a
    // placeholder. QString::number() writes a decimal point in every locale, as SVG needs: an
    // alpha of 0.5 gives opacity="0.500".
    const QString svg = QStringLiteral(
                            "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\" "
                            "fill=\"none\" stroke-width=\"1.8\" stroke-linecap=\"round\" "
                            "stroke-linejoin=\"round\" opacity=\"%1\">%2</svg>")
                            .arg(QString::number(color.alphaF(), 'f', 3), body);
    QSvgRenderer renderer(svg.toUtf8());
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The 24-unit view box is scaled to the target square, strokes included: at size 48 a 1.8-unit
    // stroke is 3.6 logical pixels wide.
    renderer.render(&p, QRectF(0, 0, size, size));
    return pm;
}

// No result is cached here: each call parses and renders the SVG again, so code that paints often
// should keep the pixmap.
QPixmap pixmap(const QString& name, const QColor& color, int size, qreal dpr) {
    // Aliases are followed for one step only, so each target must be a key of bodies() and not
    // another alias.
    static const QHash<QString, QString> aliases = {
        {QStringLiteral("person.crop.circle.badge.xmark"), QStringLiteral("waveform")},
        {QStringLiteral("apple.intelligence"), QStringLiteral("sparkles")},
        {QStringLiteral("gearshape"), QStringLiteral("gear")},
    };
    // A name without an alias falls back to itself: "gearshape" becomes "gear", while "folder"
    // stays "folder".
    return fromBody(bodies().value(aliases.value(name, name)), color, size, dpr);
}

// The default ratio of pixmap() applies, so size 16 puts one 32 by 32 picture into the icon. QIcon
// derives other sizes and the disabled look from that one.
QIcon icon(const QString& name, const QColor& color, int size) {
    return QIcon(pixmap(name, color, size));
}

QPixmap logo(int size, qreal dpr) {
    // The comma expression runs the registration and yields true, and the static makes that happen
    // once, on the first call. It must come before the renderer opens the resource path, because
    // the linker may leave out a static library's own registration code.
    static const bool registered = (initAppResources(), true);
    // The variable exists only for its initialiser.
    Q_UNUSED(registered);
    QPixmap pm(QSize(size, size) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    // If the resource cannot be loaded, the renderer draws nothing and the caller gets a
    // transparent square.
    QSvgRenderer renderer(QStringLiteral(":/vantorel/logo.svg"));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The drawing is fitted to the square without keeping its proportions, so artwork that is not
    // square would be stretched.
    renderer.render(&p, QRectF(0, 0, size, size));
    return pm;
}

}  // namespace vantorel::ui::Icons
