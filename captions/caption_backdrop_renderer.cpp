#include "captions/caption_backdrop_renderer.h"

#include "captions/caption_pill_layout.h"
#include "core/app_paths.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSet>
#include <QUuid>

#include <algorithm>
#include <cmath>

namespace vantorel::captions {

namespace {

QString newBackdropPath() {
    return core::AppPaths::scratchPath(
        QStringLiteral("vantorel_backdrop_") +
        QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".png"));
}

}  // namespace

std::optional<RenderedBackdropImage> renderCaptionBackdropImage(int width, int height,
                                                                double cornerRadius,
                                                                double opacity) {
    if (width <= 0 || height <= 0) return std::nullopt;
    QImage image(width * 2, height * 2, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return std::nullopt;
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.scale(2.0, 2.0);
        const double r = std::min(std::min(width, height) * 0.5, cornerRadius);
        QColor black(0, 0, 0);
        black.setAlphaF(static_cast<float>(std::clamp(opacity, 0.0, 1.0)));
        painter.setPen(Qt::NoPen);
        painter.setBrush(black);
        const QRectF rect(0, 0, width, height);
        if (r <= 0.5) {
            painter.drawRect(rect);
        } else {
            painter.drawRoundedRect(rect, r, r);
        }
    }
    const QString path = newBackdropPath();
    if (!image.convertToFormat(QImage::Format_RGBA8888).save(path, "PNG")) {
        QFile::remove(path);
        return std::nullopt;
    }
    return RenderedBackdropImage{path, width, height};
}

std::vector<CaptionBackdropEvent> makeCaptionBackdropEvents(const CaptionLines& lines,
                                                            const CaptionStyle& style,
                                                            int outputWidth, int outputHeight,
                                                            std::optional<CaptionBand> band) {
    std::vector<CaptionBackdropEvent> events;
    if (!style.showsActiveWordPill()) return events;

    const int outline = std::clamp(static_cast<int>(style.strokeWidth), 2, 6);
    const QString fontName = style.layoutFontName();
    QHash<QString, RenderedBackdropImage> cache;

    for (const CaptionLine& line : lines) {
        if (line.wordTimings.empty()) continue;
        QStringList words;
        for (const auto& w : line.wordTimings) words << w.word;
        QString text = line.text;
        if (style.forceAllCaps) {
            for (QString& w : words) w = w.toUpper();
            text = text.toUpper();
        }
        std::optional<std::vector<qint64>> rows;
        const qint64 count = static_cast<qint64>(words.size());
        if (style.stackedDuoEnabled && line.firstLineWordCount && *line.firstLineWordCount > 0 &&
            *line.firstLineWordCount < count) {
            rows = std::vector<qint64>{*line.firstLineWordCount, count - *line.firstLineWordCount};
        }

        CaptionPillRequest request;
        request.words = words;
        request.layoutFontName = fontName;
        request.position = style.position;
        request.outputWidth = outputWidth;
        request.outputHeight = outputHeight;
        request.outlineWidth = outline;
        request.rowWordCounts = rows;
        request.pointSize = exportPointSize(style.size);
        request.verticalOffset = style.verticalOffset;
        request.wordSpacing = 4.0;
        request.shape = style.backdropShape;
        request.bold = style.isFontBold;
        const CaptionPillLayout layout = layoutCaptionPill(request);

        const double radius =
            layout.height > 0
                ? layout.height * 0.5 * std::clamp(style.backdropCornerRoundness, 0.0, 1.0)
                : 0.0;
        const QString key = QStringList{text,
                                        QString::number(layout.width),
                                        QString::number(layout.height),
                                        rawValue(style.backdropShape),
                                        QString::number(static_cast<long long>(
                                            std::round(style.backdropCornerRoundness * 100.0))),
                                        QString::number(static_cast<int>(radius))}
                                .join(QLatin1Char('-'));

        RenderedBackdropImage image;
        if (const auto it = cache.constFind(key); it != cache.constEnd()) {
            image = *it;
        } else {
            const auto rendered = renderCaptionBackdropImage(layout.width, layout.height, radius,
                                                             style.pillBackdropOpacity * 0.62);
            if (!rendered) continue;
            image = *rendered;
            cache.insert(key, image);
        }

        CaptionBackdropEvent event;
        event.imagePath = image.path;
        event.startTime = line.startTime;
        event.endTime = line.endTime;
        event.x = layout.x;
        event.y = band ? band->top + std::max(band->height - layout.height, 0) / 2 : layout.y;
        event.width = image.width;
        event.height = image.height;
        events.push_back(event);
    }
    return events;
}

void removeCaptionBackdropImages(const std::vector<CaptionBackdropEvent>& events) {
    QSet<QString> removed;
    for (const auto& event : events) {
        if (event.imagePath.isEmpty() || removed.contains(event.imagePath)) continue;
        removed.insert(event.imagePath);
        QFile::remove(event.imagePath);
    }
}

}  // namespace vantorel::captions
