#include "render/hook_card_renderer.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <vector>

namespace vantorel::render {

namespace {

// 72 dots per inch: a point is a pixel, so fractional pixel sizes hold.
constexpr int kDotsPerMeter = 2835;
constexpr int kTextFlags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
// The text shadow: 4 px down, blur 8, black at half opacity.
constexpr double kShadowOffset = 4.0;
constexpr int kShadowBlur = 8;

double finiteOr(double value, double fallback) {
    return std::isfinite(value) ? value : fallback;
}

// The text laid out in lines no wider than `wrapWidth`: the widest line's own
// width and the lines' total height (with the font's leading).
QSizeF measure(const QFont& font, double wrapWidth, const QString& text) {
    QImage probe(1, 1, QImage::Format_ARGB32_Premultiplied);
    probe.setDotsPerMeterX(kDotsPerMeter);
    probe.setDotsPerMeterY(kDotsPerMeter);
    const QFontMetricsF metrics(font, &probe);
    double width = 0.0;
    double height = 0.0;
    for (const QString& paragraph : text.split(u'\n')) {
        QTextLayout layout(paragraph, font, &probe);
        QTextOption option(Qt::AlignHCenter);
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        bool any = false;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(std::max(wrapWidth, 1.0));
            width = std::max(width, line.naturalTextWidth());
            height += metrics.lineSpacing();
            any = true;
        }
        layout.endLayout();
        if (!any) height += metrics.lineSpacing();
    }
    // One pixel of room, so the drawing wraps where the measure did.
    return {std::ceil(width) + 1.0, height};
}

// Three box passes along rows then columns: close to a Gaussian of the radius.
void boxBlur(QImage& image, int radius) {
    if (radius < 1) return;
    const int w = image.width();
    const int h = image.height();
    std::vector<int> line(static_cast<size_t>(std::max(w, h)) * 4);
    auto pass = [&](bool rows) {
        const int count = rows ? h : w;
        const int length = rows ? w : h;
        for (int i = 0; i < count; ++i) {
            auto px = [&](int j) -> QRgb& {
                return rows ? reinterpret_cast<QRgb*>(image.scanLine(i))[j]
                            : reinterpret_cast<QRgb*>(image.scanLine(j))[i];
            };
            for (int j = 0; j < length; ++j) {
                const QRgb c = px(j);
                line[static_cast<size_t>(j) * 4 + 0] = qAlpha(c);
                line[static_cast<size_t>(j) * 4 + 1] = qRed(c);
                line[static_cast<size_t>(j) * 4 + 2] = qGreen(c);
                line[static_cast<size_t>(j) * 4 + 3] = qBlue(c);
            }
            int sum[4] = {0, 0, 0, 0};
            const int span = 2 * radius + 1;
            auto at = [&](int j, int k) {
                return j < 0 || j >= length ? 0 : line[static_cast<size_t>(j) * 4 + k];
            };
            for (int j = -radius; j <= radius; ++j)
                for (int k = 0; k < 4; ++k) sum[k] += at(j, k);
            for (int j = 0; j < length; ++j) {
                px(j) = qRgba(sum[1] / span, sum[2] / span, sum[3] / span, sum[0] / span);
                for (int k = 0; k < 4; ++k) sum[k] += at(j + radius + 1, k) - at(j - radius, k);
            }
        }
    };
    for (int n = 0; n < 3; ++n) {
        pass(true);
        pass(false);
    }
}

}  // namespace

std::optional<QColor> colorFromHexString(const QString& text) {
    int from = 0;
    int to = static_cast<int>(text.size());
    auto trimmed = [](QChar c) { return c == u'#' || c == u' '; };
    while (from < to && trimmed(text.at(from))) ++from;
    while (to > from && trimmed(text.at(to - 1))) --to;
    if (to - from != 6) return std::nullopt;
    int rgb[3] = {0, 0, 0};
    for (int i = 0; i < 6; ++i) {
        const char16_t c = text.at(from + i).unicode();
        int digit = -1;
        if (c >= u'0' && c <= u'9') digit = c - u'0';
        if (c >= u'a' && c <= u'f') digit = c - u'a' + 10;
        if (c >= u'A' && c <= u'F') digit = c - u'A' + 10;
        if (digit < 0) return std::nullopt;
        rgb[i / 2] = rgb[i / 2] * 16 + digit;
    }
    return QColor(rgb[0], rgb[1], rgb[2]);
}

QFont hookCardFont(double pixelSize, bool bold) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSizeF(std::max(pixelSize, 1.0));
    font.setWeight(bold ? QFont::Black : QFont::Normal);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

HookCardLayout hookCardLayout(int width, int height, const QString& text,
                              const brandkit::BrandHeadlineStyle& style) {
    const double W = std::max(width, 1);
    const double H = std::max(height, 1);
    HookCardLayout l;
    const double scale = finiteOr(style.sizeScale, 1.0) > 0 ? finiteOr(style.sizeScale, 1.0) : 1.0;
    l.fontPixelSize = std::max(0.058 * W, 14.0) * scale;
    l.padH = 0.07 * W;
    l.padV = 0.035 * H;
    l.wrapWidth = std::max(finiteOr(style.textBoxWidth, 0.88) * W - 2 * l.padH, 1.0);
    // The size never depends on the text: a long hook wraps onto more lines
    // and its panel grows from the centre, past the frame's edges if it must.
    const QSizeF textSize = measure(hookCardFont(l.fontPixelSize, style.isBold), l.wrapWidth, text);
    const double pw = std::min(textSize.width() + 2 * l.padH, 0.88 * W);
    const double ph = textSize.height() + 2 * l.padV;
    l.panel = QRectF((W - pw) / 2.0, (H - ph) / 2.0, pw, ph);
    l.cornerRadius = 12.0 * W / 1080.0 * std::max(finiteOr(style.cornerRadius, 0.35), 0.15);
    return l;
}

QImage drawHookCard(int width, int height, const QString& text,
                    const brandkit::BrandHeadlineStyle& style) {
    if (width < 1 || height < 1 || text.isEmpty()) return {};
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return {};
    image.setDotsPerMeterX(kDotsPerMeter);
    image.setDotsPerMeterY(kDotsPerMeter);
    image.fill(Qt::transparent);
    const HookCardLayout l = hookCardLayout(width, height, text, style);
    const QFont font = hookCardFont(l.fontPixelSize, style.isBold);

    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The veil over the whole frame.
    p.fillRect(QRectF(0, 0, width, height), QColor::fromRgbF(0, 0, 0, 0.35f));
    // The panel, then its faint outline.
    QPainterPath panel;
    panel.addRoundedRect(l.panel, l.cornerRadius, l.cornerRadius);
    QColor fill = colorFromHexString(style.backgroundColorHex)
                      .value_or(QColor::fromRgbF(0.32f, 0.32f, 0.32f));
    fill.setAlphaF(0.92f);
    p.fillPath(panel, fill);
    p.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.15f), 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawPath(panel);

    // The text, casting its soft shadow onto the panel.
    const QRectF inner = l.panel.adjusted(l.padH, l.padV, -l.padH, -l.padV);
    const int margin = kShadowBlur * 2;
    const QRect shadowBox =
        inner.toAlignedRect().adjusted(-margin, -margin, margin, margin).intersected(image.rect());
    if (!shadowBox.isEmpty()) {
        QImage shadow(shadowBox.size(), QImage::Format_ARGB32_Premultiplied);
        shadow.setDotsPerMeterX(kDotsPerMeter);
        shadow.setDotsPerMeterY(kDotsPerMeter);
        shadow.fill(Qt::transparent);
        QPainter s(&shadow);
        s.setRenderHint(QPainter::TextAntialiasing);
        s.setFont(font);
        s.setPen(QColor::fromRgbF(0, 0, 0, 0.5f));
        s.drawText(inner.translated(-shadowBox.topLeft() + QPointF(0, kShadowOffset)), kTextFlags,
                   text);
        s.end();
        boxBlur(shadow, kShadowBlur / 2);
        p.drawImage(shadowBox.topLeft(), shadow);
    }
    p.setFont(font);
    p.setPen(colorFromHexString(style.textColorHex).value_or(QColor(Qt::white)));
    p.drawText(inner, kTextFlags, text);
    p.end();
    return image;
}

std::optional<QString> renderHookCardPNG(int width, int height, const QString& text,
                                         const brandkit::BrandHeadlineStyle& style,
                                         const QString& folder) {
    const QImage card = drawHookCard(width, height, text, style);
    if (card.isNull()) return std::nullopt;
    const QString path = QDir(folder).filePath(
        QStringLiteral("vt_hookframe_%1.png")
            .arg(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return std::nullopt;
    if (!card.convertToFormat(QImage::Format_RGBA8888).save(&file, "PNG")) {
        file.remove();
        return std::nullopt;
    }
    file.close();
    return path;
}

void removeHookCardFile(const std::optional<QString>& path) {
    if (path) QFile::remove(*path);
}

}  // namespace vantorel::render
