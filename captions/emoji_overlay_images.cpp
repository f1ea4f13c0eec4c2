/*
 * Turns the emoji reactions found in caption lines into PNG files and a list of events saying when
 * to show them. The makeEmojiExportEvents overload that takes suggestions does the work: it asks
 * for the reactions, creates one folder at the first drawing and reuses an image when its emoji
 * returns. The other overloads forward to it. Events hold paths, not pixels, so the files outlive
 * the call, and the caller passes the events to removeEmojiOverlayImages once the images are no
 * longer needed.
 */
#include "captions/emoji_overlay_images.h"

#include "captions/ass_logging.h"
#include "captions/emoji_reactions.h"
#include "core/app_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

namespace vantorel::captions {

namespace {

const QString kFolderPrefix = QStringLiteral("vantorel_emoji_");
const QString kEmojiFamily = QStringLiteral("Noto Color Emoji");

QString emojiFileName(const QString& emoji, int side) {
    QStringList scalars;
    for (const uint scalar : emoji.toUcs4()) scalars << QString::number(scalar);
    return QStringLiteral("vt_emoji_%1_%2.png").arg(scalars.join(u'-')).arg(side);
}

QFont emojiFont(int pixelSize) {
    // Looked up once per process, so a font registered after the first call is not noticed.
    static const bool hasEmojiFont = QFontDatabase::families().contains(kEmojiFamily);
    QFont font =
        hasEmojiFont ? QFont(kEmojiFamily) : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(std::max(pixelSize, 1));
    return font;
}

// A new private folder (0700, random name) for the images of one render.
std::optional<QString> makePrivateFolder() {
    QTemporaryDir dir(core::AppPaths::scratchPath(kFolderPrefix + QStringLiteral("XXXXXX")));
    if (!dir.isValid()) {
        qCWarning(lcEmojiOverlay).noquote()
            << QStringLiteral("[Emoji] Could not create an overlay folder: %1")
                   .arg(dir.errorString());
        return std::nullopt;
    }
    // Without this the destructor of dir would delete the folder on return. From here on
    // removeFolderIfEmpty has to clear it away.
    dir.setAutoRemove(false);
    return dir.path();
}

void removeFolderIfEmpty(const QString& folder) {
    const QFileInfo info(folder);
    // The folder name is taken from an event's path, so a folder without the prefix, a link or a
    // plain file is left alone.
    if (!info.fileName().startsWith(kFolderPrefix) || info.isSymLink() || !info.isDir()) return;
    QDir().rmdir(folder);  // only succeeds when empty
}

}  // namespace

int emojiRenderSize(int frameWidth) {
    const int size = static_cast<int>(std::trunc(frameWidth * 0.22));
    return std::clamp(size, 72, 260);
}

std::optional<QString> renderEmojiImage(const QString& emoji, double sizePoints,
                                        const QString& folder) {
    // NaN passes both comparisons, hence the separate finite test before the cast to int. The
    // upper bound limits the side to 8192 pixels, which is 256 MiB of image.
    if (!std::isfinite(sizePoints) || sizePoints < 1 || sizePoints > 4096) return std::nullopt;
    const int side = static_cast<int>(std::trunc(sizePoints)) * 2;
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return std::nullopt;
    image.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image is saved.
        QPainter painter(&image);
        if (!painter.isActive()) return std::nullopt;
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QFont font = emojiFont(static_cast<int>(std::lround(side * 0.82)));
        painter.setFont(font);
        const QFontMetricsF metrics(font);
        const double width = metrics.horizontalAdvance(emoji);
        const double height = metrics.height();
        const double x = (side - width) / 2.0;
        // drawText takes the baseline, not the top edge, so the ascent is added to the centred
        // top.
        const double y = (side - height) / 2.0 + metrics.ascent();
        painter.drawText(QPointF(x, y), emoji);
    }
    const QString path = QDir(folder).filePath(emojiFileName(emoji, side));
    QFile file(path);
    // NewOnly: never replace or follow anything already at that name.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        qCWarning(lcEmojiOverlay).noquote()
            << QStringLiteral("[Emoji] Could not write overlay %1: %2")
                   .arg(path, file.errorString());
        return std::nullopt;
    }
    // A half-written file is removed, otherwise NewOnly would refuse a later attempt at the same
    // emoji and the folder could not be deleted as empty.
    if (!image.save(&file, "PNG")) {
        file.close();
        QFile::remove(path);
        return std::nullopt;
    }
    file.close();
    return path;
}

std::vector<EmojiExportEvent> makeEmojiExportEvents(const std::vector<CaptionLine>& lines,
                                                    int frameWidth) {
    return makeEmojiExportEvents(lines, frameWidth, std::nullopt);
}

std::vector<EmojiExportEvent> makeEmojiExportEvents(
    const std::vector<CaptionLine>& lines, int frameWidth,
    const std::optional<std::vector<core::ClipRationale::LLMEmoji>>& llmEmojis) {
    const int renderSize = emojiRenderSize(frameWidth);
    const auto reactions = emojiReactionsForCaptionLines(lines, llmEmojis);
    if (reactions.empty()) return {};

    std::optional<QString> folder;
    QHash<QString, QString> cache;
    std::vector<EmojiExportEvent> events;
    for (const auto& reaction : reactions) {
        QString path = cache.value(reaction.emoji);
        if (path.isEmpty()) {
            if (!folder) folder = makePrivateFolder();
            // The folder is requested for the first reaction, so a failure here means no events at
            // all.
            if (!folder) break;
            const auto rendered = renderEmojiImage(reaction.emoji, renderSize, *folder);
            // A failure is not cached, so a later reaction with the same emoji tries to draw it
            // again.
            if (!rendered) continue;
            path = *rendered;
            cache.insert(reaction.emoji, path);
        }
        events.push_back({reaction.emoji, path, reaction.startTime, reaction.endTime, renderSize});
    }
    if (events.empty() && folder) removeFolderIfEmpty(*folder);
    return events;
}

std::vector<EmojiExportEvent> makeEmojiExportEvents(const std::vector<CaptionLine>& lines,
                                                    int frameWidth, const CaptionStyle&) {
    return makeEmojiExportEvents(lines, frameWidth);
}

void removeEmojiOverlayImages(const std::vector<EmojiExportEvent>& events) {
    QSet<QString> handled;
    QSet<QString> folders;
    for (const auto& event : events) {
        // Several events can share one path, as repeated emoji reuse an image.
        if (event.imagePath.isEmpty() || handled.contains(event.imagePath)) continue;
        handled.insert(event.imagePath);
        QFile::remove(event.imagePath);
        folders.insert(QFileInfo(event.imagePath).absolutePath());
    }
    // Folders come after their files because rmdir refuses a folder with content.
    for (const auto& folder : folders) removeFolderIfEmpty(folder);
}

}  // namespace vantorel::captions
