/*
 * Gives each kit a folder derived from its id and fills it when a kit is duplicated. Copying is
 * best effort: folder and copy failures are logged, and the caller still gets a usable answer
 * where a source exists.
 */
#include "brandkit/brand_kit.h"

#include "brandkit/brand_kit_logging.h"
#include "core/app_paths.h"
#include "core/record_coding.h"
#include "platform/desktop_error.h"
#include "platform/desktop_files.h"

#include <QDir>
#include <QFileInfo>

// A kit's own folder of imported assets (logo, call-to-action image, intro and
// outro videos) and the copying of those files when a kit is duplicated.
namespace vantorel::brandkit {

// Built from the id, so renaming a kit does not move its files. Nothing is created here.
QString BrandKit::assetFolderPath() const {
    return QDir(core::AppPaths::brandkitDir()).filePath(core::coding::uuidText(id));
}

QString BrandKit::ensureAssetFolder() const {
    const QString folder = assetFolderPath();
    if (!QDir().mkpath(folder)) {
        qCWarning(lcBrandKit).noquote() << "[BrandKit] could not create" << folder;
    }
    return folder;
}

std::optional<QString> BrandKit::copyAssetFile(const std::optional<QString>& source,
                                               const QString& baseName) const {
    if (!source || !QFileInfo(*source).isFile()) return std::nullopt;
    // suffix() takes what follows the last dot: "shop.v2.png" copied as "logo" becomes "logo.png".
    QString extension = QFileInfo(*source).suffix();
    if (extension.isEmpty()) extension = QStringLiteral("bin");
    const QString target =
        QDir(ensureAssetFolder()).filePath(baseName + QLatin1Char('.') + extension);
    try {
        platform::replaceFileAtomically(*source, target);
    } catch (const platform::DesktopError& error) {
        qCWarning(lcBrandKit).noquote()
            << "[BrandKit] could not copy" << *source << "into the kit:" << error.userMessage();
    }
    if (QFileInfo::exists(target)) return target;
    return source;
}

BrandKit BrandKit::duplicate(const QString& newName) const {
    BrandKit copy = *this;
    // The new id must be set before the copyAssetFile calls, because the target folder comes from
    // it; with the old id they would write into the original's folder.
    copy.id = QUuid::createUuid();
    copy.name = newName;
    copy.createdAt = QDateTime::currentDateTimeUtc();
    copy.updatedAt = copy.createdAt;
    // Called on the copy but given the original's path. The distinct base names keep the four
    // files from overwriting one another.
    copy.logoPath = copy.copyAssetFile(logoPath, QStringLiteral("logo"));
    copy.ctaPath = copy.copyAssetFile(ctaPath, QStringLiteral("cta"));
    copy.introVideoPath = copy.copyAssetFile(introVideoPath, QStringLiteral("intro"));
    copy.outroVideoPath = copy.copyAssetFile(outroVideoPath, QStringLiteral("outro"));
    return copy;
}

}  // namespace vantorel::brandkit
