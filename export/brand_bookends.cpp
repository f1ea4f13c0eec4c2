#include "export/brand_bookends.h"

#include "core/error.h"
#include "export/export_logging.h"
#include "export/output_files.h"
#include "media/ffmpeg_error.h"
#include "media/held_picture.h"
#include "media/media_probes.h"
#include "render/clip_concatenation.h"
#include "render/export_failure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace vantorel::exporting {

namespace {

std::optional<QString> bookend(bool enabled, const std::optional<QString>& path) {
    if (!enabled || !path || path->isEmpty() || !QFileInfo(*path).isFile()) return std::nullopt;
    return path;
}

// The joined file as planned. Each part lasts the longer of its picture,
// its sound and its own length: its picture is held that long (its last
// frame over the rest of its sound, unless that rest is only its sound
// encoder's padding, which the next part still waits for), and a part
// without sound, or whose sound stops first, gets silence up to its end,
// except the last part, after which nothing follows its own sound.
render::ExportFailure::ExpectedLength joinedLength(const QStringList& parts) {
    render::ExportFailure::ExpectedLength expected;
    expected.stretches = static_cast<int>(parts.size());
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const media::MediaInfo info = media::probeMedia(parts[i]);
        const double span = media::heldSourceEnd(info);
        const bool last = i + 1 == parts.size();
        expected.pictureAtLeast += span;
        expected.pictureAtMost +=
            last ? span
                 : std::max({span, info.duration, info.hasAudio ? info.soundSeconds() : 0.0});
        expected.soundSeconds += last && info.hasAudio ? std::min(info.soundSeconds(), span) : span;
    }
    return expected;
}

}  // namespace

ExportOverlays resolveExportOverlays(const brandkit::BrandKit& kit) {
    ExportOverlays overlays;
    overlays.watermark = kit.logoWatermarkConfig();
    if (auto cta = kit.ctaWatermarkConfig()) overlays.extraOverlays.push_back(*cta);
    return overlays;
}

BrandBookends brandBookends(const brandkit::BrandKit& kit) {
    return {bookend(kit.introEnabled, kit.introVideoPath),
            bookend(kit.outroEnabled, kit.outroVideoPath)};
}

namespace {

void checkBookend(const std::optional<QString>& path, const QString& which, const QString& toggle) {
    if (!path) return;
    QString why;
    try {
        if (!media::probeMedia(*path).hasVideo) why = QStringLiteral("it holds no picture");
    } catch (const media::FFmpegError& error) {
        if (error.kind() == media::FFmpegError::Kind::binaryNotFound) throw;
        why = error.detail();
    }
    if (why.isEmpty()) return;
    qCWarning(lcExport).noquote() << "[Export] The brand kit's" << which << "is unusable:" << *path
                                  << "—" << why.trimmed();
    throw core::Error(QStringLiteral("The brand kit's %1 video \"%2\" can't be read as a video: it "
                                     "may be incomplete, damaged or not a video at all. Replace it "
                                     "or turn off \u201C%3\u201D in Settings \u203A Brand Kit "
                                     "\u203A Intro, then export again.")
                          .arg(which, QFileInfo(*path).fileName(), toggle));
}

}  // namespace

void checkBrandBookends(const brandkit::BrandKit& kit) {
    const BrandBookends ends = brandBookends(kit);
    checkBookend(ends.intro, QStringLiteral("intro"), QStringLiteral("Apply intro"));
    checkBookend(ends.outro, QStringLiteral("outro"), QStringLiteral("Apply outro"));
}

double appendBrandBookends(const QString& path, const brandkit::BrandKit& kit,
                           const ExportSettings& settings, const core::CancellationToken& token) {
    const BrandBookends ends = brandBookends(kit);
    if (!ends.any() || !QFileInfo::exists(path)) return 0.0;

    // The intro's own length is where the clip starts in the joined file.
    double introSeconds = 0.0;
    if (ends.intro) introSeconds = std::max(media::probeDuration(*ends.intro), 0.0);

    // A hidden name beside it (a rename, never a copy): the user never sees
    // it in the export folder, and the clean-up of killed exports knows it.
    const QString temp = OutputFiles::partialPath(QFileInfo(path).absolutePath());
    if (!QFile::rename(path, temp)) {
        throw core::Error(QStringLiteral("Could not prepare the clip for its intro and outro: ") +
                          QDir::toNativeSeparators(path));
    }
    try {
        QStringList parts;
        if (ends.intro) parts << *ends.intro;
        parts << temp;
        if (ends.outro) parts << *ends.outro;
        const render::ExportFailure::ExpectedLength joined = joinedLength(parts);
        render::concatenateClips(ends.intro, temp, ends.outro, path, settings, token);
        // The joined file is read back like the clip was before it.
        render::ExportFailure::verifyVideo(path, joined);
    } catch (...) {
        QFile::remove(path);  // a half-joined file
        if (!QFile::rename(temp, path)) {
            qCWarning(lcExport).noquote()
                << "[Export] Could not move the clip back from" << QFileInfo(temp).fileName();
        }
        throw;
    }
    QFile::remove(temp);
    qCInfo(lcExport).noquote() << QStringLiteral("[Export] Joined %1%2%3")
                                      .arg(ends.intro ? QStringLiteral("intro + ") : QString())
                                      .arg(QStringLiteral("clip"))
                                      .arg(ends.outro ? QStringLiteral(" + outro") : QString());
    return introSeconds;
}

}  // namespace vantorel::exporting
