/*
 * Paints two kinds of clickable caption tile: a preset's label in that preset's style, and a
 * gallery look's sample phrase with its name underneath. Each paint picks the text, shrinks the
 * font to the tile, measures the shrunken font and places the baseline from those metrics, so the
 * measuring has to follow the fitting. For a look, sampleForm() chooses the layout and
 * sampleRows() cuts the phrase to suit it, and both must agree on the stacked case. Selection is a
 * flag separate from the button's own checked state: a click leaves it alone, and it changes
 * through setSelected().
 */
#include "editor/views/caption_style_tiles.h"

#include "editor/views/editor_icons.h"
#include "ui/color_helpers.h"
#include "ui/design_tokens.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace vantorel::editor {

namespace DS = ui::DS;
using captions::CaptionPreset;
using captions::CaptionStyle;
using captions::CaptionTextEffect;

namespace {

constexpr double kRadius = 6.0;

struct TextShadow {
    QColor color;
    double radius = 0;
};

// A text with a soft shadow centred under its glyphs (drawn as rings).
void drawShadowedText(QPainter& p, const QPointF& origin, const QFont& font, const QString& text,
                      const QColor& fill, const TextShadow& shadow, bool underline = false) {
    // The text becomes an outline path so that the same shape can be stroked for the shadow and
    // then filled. The origin is the left end of the baseline, not a top-left corner.
    QPainterPath path;
    path.addText(origin, font, text);
    if (shadow.radius > 0 && shadow.color.alpha() > 0) {
        const int steps = 3;
        // Strokes run from widest to narrowest, each with a quarter of the shadow's alpha, and
        // darken where they overlap near the glyph. Radius 0.8 gives pen widths of 1.6, 1.07 and
        // 0.53; a pen is centred on the outline, so the widest reaches 0.8 outwards. With alpha
        // 0.85 each stroke has about 0.21, and all three together reach about 0.51.
        for (int i = steps; i >= 1; --i) {
            QColor c = shadow.color;
            c.setAlphaF(shadow.color.alphaF() / (steps + 1));
            p.setPen(QPen(c, shadow.radius * 2.0 * i / steps, Qt::SolidLine, Qt::RoundCap,
                          Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            p.drawPath(path);
        }
    }
    // The fill comes last because half of every stroke falls inside the glyph and would otherwise
    // darken the text.
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPath(path);
    // A path made from text carries no underline, so it is drawn by hand, at least one unit thick
    // and without a shadow.
    if (underline) {
        const QFontMetricsF m(font);
        const double y = origin.y() + m.underlinePos();
        p.fillRect(QRectF(origin.x(), y, m.horizontalAdvance(text), std::max(1.0, m.lineWidth())),
                   fill);
    }
}

// Shrinks `font` until `text` fits `width`, down to `minScale` of its size.
QFont fitted(QFont font, const QString& text, double width, double minScale) {
    // A QFont holds either a pixel size or a point size, and pixelSize() is -1 when points were
    // set. The size is read, and later written back, in whichever unit the font uses.
    const double size = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF();
    const double advance = QFontMetricsF(font).horizontalAdvance(text);
    // A font that already fits is returned unchanged, and a text without any advance must not
    // reach the division below.
    if (advance <= width || advance <= 0) return font;
    // When minScale wins, the text stays wider than `width`. Whole pixels are rounded down: 13 px
    // with an advance of 150 in a width of 100 gives 8.67, so 8 px, and a floor of 0.6 gives 7.8,
    // so 7 px.
    const double scale = std::max(minScale, width / advance);
    if (font.pixelSize() > 0)
        font.setPixelSize(std::max(1, static_cast<int>(size * scale)));
    else
        font.setPointSizeF(std::max(1.0, size * scale));
    return font;
}

void drawRing(QPainter& p, const QRectF& r, bool selected) {
    const double w = selected ? 2.0 : 1.0;
    p.setPen(QPen(selected ? DS::accent() : DS::separator(), w));
    p.setBrush(Qt::NoBrush);
    // The rectangle is inset by half the pen width so the whole stroke stays inside `r`; along the
    // widget's edge the outer half would be cut off.
    p.drawRoundedRect(r.adjusted(w / 2, w / 2, -w / 2, -w / 2), kRadius, kRadius);
}

QColor hexColor(const QString& hex) {
    return ui::colorFromHexRGBA(hex);
}

}  // namespace

// ---- preset thumbnail ---------------------------------------------------------------

CaptionStyleThumbnail::CaptionStyleThumbnail(CaptionPreset preset, bool isWide, QWidget* parent)
    : QAbstractButton(parent), preset_(preset), wide_(isWide) {
    setObjectName(QStringLiteral("presetTile ") + captions::rawValue(preset));
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(label());
}

void CaptionStyleThumbnail::setSelected(bool selected) {
    // Setting the same state again causes no repaint and no accessibility change.
    if (selected_ == selected) return;
    selected_ = selected;
    setAccessibleDescription(selected ? QStringLiteral("Selected") : QString());
    update();
}

// Serves as both the painted text and the accessible name, so the two cannot differ.
QString CaptionStyleThumbnail::label() const {
    switch (preset_) {
        case CaptionPreset::none:
            return QStringLiteral("None");
        case CaptionPreset::custom:
            return QStringLiteral("Custom");
        default:
            return captions::badgeTitle(preset_);
    }
}

QSize CaptionStyleThumbnail::sizeHint() const {
    // Works out to 200 x 33 for a wide tile (2 * 8 + 17) and 96 x 44 for a grid tile (2 * 14 +
    // 16).
    const int pad = wide_ ? 8 : 14;
    return {wide_ ? 200 : 96, 2 * pad + (wide_ ? 17 : 16)};
}

void CaptionStyleThumbnail::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgbF(0, 0, 0, 0.88f));
    p.drawRoundedRect(r, kRadius, kRadius);

    const QRectF inner = r.adjusted(4, 0, -4, 0);
    if (preset_ == CaptionPreset::none) {
        QFont font = QFont(DS::fontBody());
        font.setPixelSize(13);
        font.setBold(true);
        const QString text = label();
        const QFontMetricsF m(font);
        // Icon width, gap and text are centred as one group. The 12 and 6 here must match the
        // pixmap size and the step of 18 that follows the icon.
        const double total = 12 + 6 + m.horizontalAdvance(text);
        double x = inner.center().x() - total / 2;
        const QPixmap eye = icons::pixmap(QStringLiteral("eye.slash.fill"),
                                          QColor::fromRgbF(0.55f, 0.55f, 0.55f), 12);
        p.drawPixmap(QPointF(x, r.center().y() - 6), eye);
        x += 18;
        p.setPen(QColor::fromRgbF(0.6f, 0.6f, 0.6f));
        p.setFont(font);
        // Offsetting the baseline by half of ascent minus descent centres the line vertically:
        // ascent 12 and descent 4 put it 4 below the centre, so the text spans 8 above to 8 below.
        p.drawText(QPointF(x, r.center().y() + (m.ascent() - m.descent()) / 2), text);
    } else {
        const CaptionStyle style = CaptionStyle::preset(preset_);
        QFont font = style.previewFont(style.isFontBold, wide_ ? 13 : 12);
        const QString text = label();
        font = fitted(font, text, inner.width(), 0.6);
        const QFontMetricsF m(font);
        // The outline preset gets an opaque edge twice as wide as the soft shadow of the others,
        // so the outline still shows at this small size.
        const TextShadow shadow = preset_ == CaptionPreset::outline
                                      ? TextShadow{QColor::fromRgbF(0, 0, 0, 1.0f), 1.6}
                                      : TextShadow{QColor::fromRgbF(0, 0, 0, 0.85f), 0.8};
        const QPointF origin(inner.center().x() - m.horizontalAdvance(text) / 2,
                             r.center().y() + (m.ascent() - m.descent()) / 2);
        drawShadowedText(p, origin, font, text, hexColor(style.textColorHex), shadow);
    }
    drawRing(p, r, selected_);
}

// ---- look tile ------------------------------------------------------------------------

CaptionGalleryTile::CaptionGalleryTile(const captions::CaptionGalleryLook& look, QWidget* parent)
    : QAbstractButton(parent), look_(look) {
    setObjectName(QStringLiteral("lookTile ") + look.id);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(look.name);
}

void CaptionGalleryTile::setSelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    setAccessibleDescription(selected ? QStringLiteral("Selected") : QString());
    update();
}

QSize CaptionGalleryTile::sizeHint() const {
    // A face 68 high, a gap of 5 and one line of caption text; paintEvent() subtracts the same gap
    // and text height to get the face back.
    return {120, 68 + 5 + QFontMetrics(DS::fontCaption()).height()};
}

LookSampleForm CaptionGalleryTile::sampleForm(const CaptionStyle& style) {
    // The order of the tests is the priority: a style that is both boxed and popped is drawn
    // boxed. Stacked needs both row colours as well as the flag, which is what lets paintEvent()
    // dereference them without a check.
    if (style.stackedDuoEnabled && style.topRowTextColorHex && style.bottomRowTextColorHex)
        return LookSampleForm::stacked;
    if (style.activeWordBoxed) return LookSampleForm::boxed;
    if (style.activeWordPopEnabled || style.animation == captions::CaptionAnimation::popIn)
        return LookSampleForm::popped;
    return LookSampleForm::plain;
}

QStringList CaptionGalleryTile::sampleRows(const captions::CaptionGalleryLook& look) {
    QString text = look.previewPhrase;
    if (look.style.forceAllCaps) text = text.toUpper();
    if (sampleForm(look.style) != LookSampleForm::stacked) return {text};
    const QStringList words = text.split(u' ', Qt::SkipEmptyParts);
    // Five words split into 2 and 3. A single word still gives n = 1, so it fills the top row and
    // the bottom row is empty; the stacked form gets two entries even then.
    const qsizetype n = std::max<qsizetype>(words.size(), 2) / 2;
    return {words.mid(0, n).join(u' '), words.mid(n).join(u' ')};
}

void CaptionGalleryTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont nameFont = DS::fontCaption();
    const QFontMetricsF nameMetrics(nameFont);
    // The face takes the height left above the name but never less than 48; in a shorter tile the
    // name is pushed towards or past the bottom edge.
    const QRectF face(0, 0, width(), std::max(48.0, height() - 5 - nameMetrics.height()));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgbF(0, 0, 0, 0.92f));
    p.drawRoundedRect(face, kRadius, kRadius);

    const CaptionStyle& style = look_.style;
    const QRectF box = face.adjusted(8, 10, -8, -10);
    QFont font = style.previewFont(style.isFontBold,
                                   style.size == captions::CaptionSize::extraLarge ? 15 : 13);
    font.setItalic(style.isItalic);
    const QColor text = hexColor(style.textColorHex);
    // The default is a tight dark shadow. Glow and neon replace it with a halo of radius 4 in the
    // text's own colour, and outline doubles the radius to 1.6.
    TextShadow shadow{QColor::fromRgbF(0, 0, 0, 0.9f), 0.8};
    if (style.textEffect == CaptionTextEffect::glow ||
        style.textEffect == CaptionTextEffect::neon) {
        QColor c = text;
        c.setAlphaF(0.85f);
        shadow = {c, 4};
    } else if (style.textEffect == CaptionTextEffect::outline) {
        shadow = {QColor::fromRgbF(0, 0, 0, 0.9f), 1.6};
    }

    const QStringList rows = sampleRows(look_);
    const LookSampleForm form = sampleForm(style);
    // The clip keeps wide samples and halos inside the face. It has to be undone before the name
    // is drawn, because the name lies below the face and would be clipped away.
    p.save();
    p.setClipRect(face);
    if (form == LookSampleForm::stacked) {
        const QColor colours[2] = {hexColor(*style.topRowTextColorHex),
                                   hexColor(*style.bottomRowTextColorHex)};
        // Both rows share one font, sized by the row with more characters, so they keep the same
        // height.
        QFont f = fitted(
            font, rows.value(0).size() > rows.value(1).size() ? rows.value(0) : rows.value(1),
            box.width(), 0.5);
        const QFontMetricsF m(f);
        const double total = m.height() * 2 + 1;
        // Centres two lines with 1 between them. With height 16 and ascent 12 the block is 33
        // high, so the baselines fall 4.5 above and 12.5 below the centre.
        double y = box.center().y() - total / 2 + m.ascent();
        for (int i = 0; i < 2; ++i) {
            const QString row = rows.value(i);
            drawShadowedText(p, QPointF(box.center().x() - m.horizontalAdvance(row) / 2, y), f, row,
                             colours[i], shadow);
            y += m.height() + 1;
        }
    } else if (form == LookSampleForm::boxed || form == LookSampleForm::popped) {
        const QString phrase = rows.value(0);
        QStringList words = phrase.split(u' ', Qt::SkipEmptyParts);
        // The last word stands for the active one. takeLast() also removes it from `words`, so the
        // lead has to be joined afterwards; a one-word phrase leaves the lead empty and drops the
        // spacing.
        const QString last = words.isEmpty() ? phrase : words.takeLast();
        const QString lead = words.join(u' ');
        const bool boxed = form == LookSampleForm::boxed;
        const double spacing = boxed ? 8 : 9;
        const double boxPadX = boxed ? 5 : 0;
        // Padding and spacing are taken off before fitting: a box 104 wide leaves 86 for the boxed
        // form and 95 for the popped one.
        QFont f = fitted(font, phrase + u' ', box.width() - 2 * boxPadX - spacing, 0.5);
        const QFontMetricsF m(f);
        const double leadWidth = lead.isEmpty() ? 0 : m.horizontalAdvance(lead);
        const double lastScale = boxed ? 1.0 : 1.12;
        // The width of the active word includes its enlargement or its pill padding, so the
        // centring below accounts for the word as displayed.
        const double lastWidth = m.horizontalAdvance(last) * lastScale + 2 * boxPadX;
        const double total = leadWidth + (lead.isEmpty() ? 0 : spacing) + lastWidth;
        double x = box.center().x() - total / 2;
        const double baseline = box.center().y() + (m.ascent() - m.descent()) / 2;
        const QColor inactive = hexColor(style.inactiveTextColorHex.value_or(
            boxed ? QStringLiteral("#F4F4F4") : QStringLiteral("#FFFFFF")));
        const TextShadow rowShadow =
            boxed ? TextShadow{QColor::fromRgbF(0, 0, 0, 0.6f), 0.6} : shadow;
        if (!lead.isEmpty()) {
            drawShadowedText(p, QPointF(x, baseline), f, lead, inactive, rowShadow);
            x += leadWidth + spacing;
        }
        if (boxed) {
            // The pill reaches 2 beyond the ascent and descent on both sides, and lastWidth
            // already contains its side padding. It is painted before the word so that it lies
            // behind it.
            const QRectF pill(x, baseline - m.ascent() - 2, lastWidth,
                              m.ascent() + m.descent() + 4);
            p.setPen(Qt::NoPen);
            p.setBrush(style.outlineColorHex ? hexColor(*style.outlineColorHex)
                                             : QColor::fromRgbF(1, 1, 1, 0.22f));
            p.drawRoundedRect(pill, 4, 4);
            drawShadowedText(p, QPointF(x + boxPadX, baseline), f, last, text, rowShadow);
        } else {
            QFont big = f;
            big.setPixelSize(std::max(
                1, static_cast<int>(f.pixelSize() > 0 ? f.pixelSize() * 1.12 : m.height() * 0.9)));
            // For a font sized in points this replaces the pixel size set just above, since
            // setting one unit clears the other. A 13 px font takes the first path and becomes 14
            // px.
            if (f.pixelSize() <= 0) big.setPointSizeF(f.pointSizeF() * 1.12);
            drawShadowedText(p, QPointF(x, baseline), big, last, text, shadow);
        }
    } else {
        const QString phrase = rows.value(0);
        QFont f = fitted(font, phrase, box.width(), 0.55);
        const QFontMetricsF m(f);
        drawShadowedText(p,
                         QPointF(box.center().x() - m.horizontalAdvance(phrase) / 2,
                                 box.center().y() + (m.ascent() - m.descent()) / 2),
                         f, phrase, text, shadow, style.isUnderline);
    }
    p.restore();
    drawRing(p, face, selected_);

    // Painted after the ring and outside the clip, so the badge lies on top of both sample and
    // border. Its corner radius is half its height, which gives round ends.
    if (look_.isNew) {
        QFont badge = DS::fontBody();
        badge.setPixelSize(9);
        badge.setWeight(QFont::DemiBold);
        const QFontMetricsF m(badge);
        const QString label = QStringLiteral("New");
        const QRectF pill(face.right() - 5 - (m.horizontalAdvance(label) + 10), face.top() + 5,
                          m.horizontalAdvance(label) + 10, m.height() + 4);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgbF(0.22f, 0.78f, 0.38f));
        p.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
        p.setPen(Qt::white);
        p.setFont(badge);
        p.drawText(pill, Qt::AlignCenter, label);
    }

    p.setFont(nameFont);
    p.setPen(DS::textSecondary());
    // A name wider than the tile is shortened with an ellipsis at its end.
    p.drawText(QRectF(0, face.bottom() + 5, width(), nameMetrics.height()), Qt::AlignCenter,
               nameMetrics.elidedText(look_.name, Qt::ElideRight, width()));
}

}  // namespace vantorel::editor
