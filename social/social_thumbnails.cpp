#include "social/social_thumbnails.h"

#include "brandkit/brand_headline_style.h"
#include "core/app_paths.h"
#include "core/atomic_file.h"
#include "core/error.h"
#include "media/frame_grab.h"
#include "render/hook_card_renderer.h"
#include "social/posting_texts.h"

#include <QBuffer>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

#include <cmath>

namespace vantorel::social {

namespace {

// A candidate frame as a JPEG file, whole or not at all.
bool writeJpeg(const QString& path, const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.convertToFormat(QImage::Format_RGB32).save(&buffer, "JPG", 88)) return false;
    return static_cast<bool>(core::AtomicFile::write(path, bytes));
}

}  // namespace

QString thumbnailDraftsFolder() {
    const QString folder =
        QDir(core::AppPaths::dataDir()).filePath(QStringLiteral("social-thumbnails"));
    QDir().mkpath(folder);
    return folder;
}

QString thumbnailCandidatesRoot() {
    return QDir(core::AppPaths::dataDir()).filePath(QStringLiteral("social-thumbnail-candidates"));
}

QString thumbnailCandidatesFolder(const QUuid& clipId) {
    const QString folder = QDir(thumbnailCandidatesRoot()).filePath(clipKey(clipId));
    QDir().mkpath(folder);
    return folder;
}

QString clipKey(const QUuid& clipId) {
    return clipId.toString(QUuid::WithoutBraces).toUpper();
}

bool isInsideFolder(const QString& path, const QString& folder) {
    const QString file = QFileInfo(path).canonicalFilePath();
    const QString dir = QFileInfo(folder).canonicalFilePath();
    if (file.isEmpty() || dir.isEmpty()) return false;
    return QFileInfo(file).absolutePath() == dir;
}

ThumbnailCheck checkThumbnail(const QString& path, double previewRatio, const QUuid& clipId,
                              bool copyToDrafts, const QString& draftsFolder) {
    ThumbnailCheck check;
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext != QLatin1String("jpg") && ext != QLatin1String("jpeg") &&
        ext != QLatin1String("png")) {
        check.validationMessage = QStringLiteral("Thumbnail must be a JPEG or PNG file.");
        return check;
    }
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile()) {
        check.validationMessage = QStringLiteral("Could not read the selected image.");
        return check;
    }
    const qint64 size = info.size();
    if (size > kThumbnailMaxBytes) {
        check.validationMessage =
            QStringLiteral("Thumbnail must be under 2 MB (this file is %1 MB).")
                .arg(QString::asprintf("%.1f", static_cast<double>(size) / 1048576.0));
        return check;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        check.validationMessage = QStringLiteral("Could not load the selected image.");
        return check;
    }
    const QByteArray bytes = file.readAll();
    QImage image;
    if (!image.loadFromData(bytes) || image.isNull()) {
        check.validationMessage = QStringLiteral("Could not load the selected image.");
        return check;
    }
    const int w = image.width();
    const int h = image.height();

    const auto [minW, minH] = recommendedThumbnailSize(previewRatio);
    if (w < minW || h < minH) {
        check.resolutionWarning =
            QStringLiteral("Recommended size is at least %1\u00D7%2. This image is %3\u00D7%4.")
                .arg(minW)
                .arg(minH)
                .arg(w)
                .arg(h);
    }
    const double r = static_cast<double>(w) / std::max(h, 1);
    const double c = std::isfinite(previewRatio) ? std::max(previewRatio, 0.05) : 1.0;
    if (std::abs(c - r) / std::max(c, r) > 0.25) {
        check.aspectWarning = QStringLiteral("This image is ") + aspectRatioLabel(r) +
                              QStringLiteral(", but the clip is ") + clipAspectLabel(previewRatio) +
                              QStringLiteral(". YouTube may crop the thumbnail.");
    }

    QString accepted = path;
    if (copyToDrafts) {
        const QString draftExt = ext == QLatin1String("jpeg") ? QStringLiteral("jpg") : ext;
        QDir().mkpath(draftsFolder);
        const QString destination =
            QDir(draftsFolder).filePath(clipKey(clipId) + QLatin1Char('.') + draftExt);
        // The earlier draft of the same kind stays until the new one is whole.
        if (!core::AtomicFile::write(destination, bytes)) {
            check.validationMessage = QStringLiteral("Could not save thumbnail draft.");
            return check;
        }
        accepted = destination;
    }
    check.accepted = true;
    check.image = image;
    check.acceptedPath = accepted;
    return check;
}

bool removeThumbnailDraft(const QString& path, const QString& draftsFolder) {
    if (path.isEmpty() || !isInsideFolder(path, draftsFolder)) return false;
    return QFile::remove(QFileInfo(path).canonicalFilePath());
}

void removeClipThumbnails(const QUuid& clipId, const QString& draftsFolder,
                          const QString& candidatesRoot) {
    const QString key = clipKey(clipId);
    for (const char* ext : {"jpg", "png"}) {
        const QString draft = QDir(draftsFolder).filePath(key + QLatin1Char('.') + ext);
        // A link in the drafts folder goes as a link; its target stays.
        if (QFileInfo(draft).isSymLink())
            QFile::remove(draft);
        else
            removeThumbnailDraft(draft, draftsFolder);
    }
    const QFileInfo frames(QDir(candidatesRoot).filePath(key));
    const QString root = QFileInfo(candidatesRoot).canonicalFilePath();
    if (root.isEmpty()) return;
    if (frames.isSymLink()) {
        if (QFileInfo(frames.absolutePath()).canonicalFilePath() == root)
            QFile::remove(frames.absoluteFilePath());
        return;
    }
    if (!frames.isDir()) return;
    if (QFileInfo(frames.canonicalFilePath()).absolutePath() != root) return;
    // Links inside are removed as links, never followed.
    QDir(frames.canonicalFilePath()).removeRecursively();
}

std::vector<ThumbnailSamplePoint> thumbnailSamplePoints(double start, double end,
                                                        qint64 viralityScore, bool hookOn) {
    const double d = end - start;
    const double m = d < 0.1 ? 0.1 : std::min(d, 3.0);
    const double D = d < 0.1 ? 0.1 : d;
    std::vector<ThumbnailSamplePoint> points = {
        {QStringLiteral("Open"), start + 0.12 * m},
        {QStringLiteral("1s"), start + 0.45 * m},
        {QStringLiteral("2s"), start + 0.82 * m},
    };
    if (D > 5.0)
        points.push_back({viralityScore >= 70 ? QStringLiteral("Peak") : QStringLiteral("Mid"),
                          start + 0.42 * D});
    points.resize(std::min<size_t>(points.size(), hookOn ? 3 : 4));
    const double last = std::max(end - 0.05, start);
    for (auto& p : points) p.time = std::min(std::max(p.time, start), last);
    return points;
}

QImage fillThumbnail(const QImage& frame, const core::CropRect& crop, int width, int height) {
    const int W = frame.width();
    const int H = frame.height();
    if (W <= 0 || H <= 0 || width <= 0 || height <= 0) return {};
    int x = std::max(0, static_cast<int>(crop.x * W));
    int y = std::max(0, static_cast<int>(crop.y * H));
    int cw = std::max(1, std::min(static_cast<int>(crop.width * W), W - x));
    int ch = std::max(1, std::min(static_cast<int>(crop.height * H), H - y));
    // The whole crop fills the whole thumbnail: a crop of another shape is
    // stretched, never cut or letterboxed.
    const QRect source(x, y, cw, ch);
    QImage out(width, height, QImage::Format_RGBA8888);
    out.fill(Qt::black);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QRectF(0, 0, width, height), frame, source);
    painter.end();
    return out;
}

std::vector<ThumbnailCandidate> makeThumbnailCandidates(const ThumbnailCandidateInput& input,
                                                        const core::CancellationToken& token) {
    std::vector<ThumbnailCandidate> candidates;
    const QString folder =
        input.folder.isEmpty() ? thumbnailCandidatesFolder(input.clipId) : input.folder;
    QDir().mkpath(folder);
    const auto points =
        thumbnailSamplePoints(input.start, input.end, input.viralityScore, input.hookOn);
    QImage hookBase;
    for (size_t i = 0; i < points.size(); ++i) {
        if (token.isCancelled()) return candidates;
        QImage frame;
        try {
            frame = media::extractThumbnailFrame(input.sourcePath, points[i].time, token);
        } catch (const core::CancelledError&) {
            return candidates;
        } catch (const std::exception& error) {
            // One unreadable moment leaves the other suggestions.
            qInfo().noquote() << "[Social] No suggested frame at" << points[i].time
                              << "s:" << core::userMessage(error);
            continue;
        }
        if (frame.isNull()) continue;
        if (frame.width() > 1920 || frame.height() > 1920)
            frame = frame.scaled(1920, 1920, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        const QImage image = fillThumbnail(frame, input.crop, input.width, input.height);
        if (image.isNull()) continue;
        if (hookBase.isNull()) hookBase = image;
        const QString path =
            QDir(folder).filePath(QStringLiteral("candidate_%1.jpg").arg(static_cast<int>(i)));
        if (!writeJpeg(path, image)) continue;
        candidates.push_back({QUuid::createUuid(), points[i].label, path, image, false,
                              std::max(0.0, points[i].time - input.start)});
    }
    if (input.hookOn && !input.hookText.trimmed().isEmpty()) {
        if (token.isCancelled()) return candidates;
        if (hookBase.isNull() && !candidates.empty()) hookBase = candidates.front().previewImage;
        if (!hookBase.isNull()) {
            const QImage card =
                input.drawHookCard ? input.drawHookCard(input.width, input.height, input.hookText)
                                   : render::drawHookCard(input.width, input.height, input.hookText,
                                                          brandkit::BrandHeadlineStyle{});
            // Without its card a "Hook" tile would only repeat the first frame.
            QImage composite;
            if (!card.isNull()) {
                composite = hookBase.convertToFormat(QImage::Format_RGBA8888);
                QPainter painter(&composite);
                painter.drawImage(QRect(0, 0, input.width, input.height), card);
                painter.end();
            }
            const QString path = QDir(folder).filePath(QStringLiteral("candidate_hook.jpg"));
            if (!composite.isNull() && writeJpeg(path, composite)) {
                candidates.push_back({QUuid::createUuid(), QStringLiteral("Hook"), path, composite,
                                      true, std::nullopt});
            }
        }
    }
    if (candidates.size() > 4) candidates.resize(4);
    return candidates;
}

}  // namespace vantorel::social
