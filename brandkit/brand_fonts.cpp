/*
 * Copies font files into one shared folder, registers them with Qt for the running process and
 * deletes them once no other kit lists them. An import picks a fresh file name, copies, registers,
 * and builds the font entry from the family that the copy yields. Registration and removal share
 * one process-wide map from absolute path to Qt's font id. The mutex guards that map and is
 * released before QFontDatabase is called.
 */
#include "brandkit/brand_fonts.h"

#include "brandkit/brand_kit.h"
#include "brandkit/brand_kit_library.h"
#include "brandkit/brand_kit_store.h"
#include "brandkit/folder_containment.h"
#include "captions/caption_font.h"
#include "captions/captions_logging.h"
#include "core/app_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QRawFont>
#include <QRegularExpression>
#include <QUuid>

namespace vantorel::brandkit {

namespace {

// This process's registrations, by absolute file path. Qt would register the
// same file again on every call; Core Text-like "register once" keeps one.
QMutex& registryMutex() {
    // Built on first use, and the language makes that first construction thread-safe.
    static QMutex mutex;
    return mutex;
}
QHash<QString, int>& registry() {
    static QHash<QString, int> ids;
    return ids;
}

// Relative and absolute forms of a path share one key. Symbolic links are not resolved, so a link
// and its target have separate entries.
QString registryKey(const QString& path) {
    return QFileInfo(path).absoluteFilePath();
}

// The id is copied out while the lock is held, so the caller keeps no reference into the map.
std::optional<int> registeredId(const QString& path) {
    QMutexLocker lock(&registryMutex());
    const auto it = registry().constFind(registryKey(path));
    if (it == registry().constEnd()) return std::nullopt;
    return *it;
}

}  // namespace

QString brandFontsFolderPath() {
    return core::AppPaths::brandkitFontsDir();
}

void ensureBrandFontsFolder() {
    QDir().mkpath(brandFontsFolderPath());
}

QString brandFontsDirForBurnIn() {
    ensureBrandFontsFolder();
    return brandFontsFolderPath();
}

const QStringList& brandFontExtensions() {
    static const QStringList extensions = {QStringLiteral("ttf"), QStringLiteral("otf")};
    return extensions;
}

QStringList brandFontNameFilters() {
    return {QStringLiteral("Fonts (*.ttf *.otf *.TTF *.OTF)")};
}

std::vector<BrandFontDescriptor> brandFontDescriptors(const QString& path) {
    // The pixel size is required by the constructor but has no bearing on the names. QRawFont
    // loads one face, so the list holds at most one entry.
    const QRawFont raw(path, 12.0);
    if (!raw.isValid()) return {};
    return {BrandFontDescriptor{raw.familyName(), raw.styleName()}};
}

std::optional<QString> brandFontFamilyName(const QString& path) {
    // The registered name comes first because it is the one QFontDatabase knows the font by.
    // Reading the file covers paths that are not registered.
    if (const auto id = registeredId(path)) {
        const QStringList families = QFontDatabase::applicationFontFamilies(*id);
        if (!families.isEmpty() && !families.front().isEmpty()) return families.front();
    }
    const auto descriptors = brandFontDescriptors(path);
    if (!descriptors.empty() && !descriptors.front().familyName.isEmpty()) {
        return descriptors.front().familyName;
    }
    return std::nullopt;
}

bool isAlreadyRegisteredFontError(const QString& message) {
    const QString lower = message.toLower();
    // The cut-off stem matches "duplicate", "duplicated" and "duplication" alike.
    return lower.contains(QStringLiteral("already registered")) ||
           lower.contains(QStringLiteral("duplicat"));
}

std::optional<QString> registerBrandFontFile(const QString& path,
                                             const std::optional<QString>& storedFamilyName) {
    // Checked before the stored family is looked at, so a missing file yields none even when a
    // name was stored for it.
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable()) {
        qCCritical(lcBrandKitFonts).noquote()
            << QStringLiteral("Brand Kit font missing or unreadable: %1").arg(path);
        return std::nullopt;
    }
    if (!registeredId(path)) {
        // A negative id means failure. Nothing is stored then, so the next call tries again, and
        // the code below still looks for a family in the file.
        const int id = QFontDatabase::addApplicationFont(path);
        if (id < 0) {
            const QString message = QStringLiteral("the font file could not be read");
            if (!isAlreadyRegisteredFontError(message)) {
                qCCritical(lcBrandKitFonts).noquote()
                    << QStringLiteral("QFontDatabase::addApplicationFont failed for %1: %2")
                           .arg(path, message);
            }
        } else {
            QMutexLocker lock(&registryMutex());
            registry().insert(registryKey(path), id);
        }
    }
    const bool hasStored = storedFamilyName && !storedFamilyName->isEmpty();
    // The resolved family wins: with "Old Name" stored and a file that yields "Lato", the result
    // is "Lato" and the difference is only logged.
    if (const auto family = brandFontFamilyName(path)) {
        if (hasStored && *storedFamilyName != *family) {
            qCInfo(lcBrandKitFonts).noquote()
                << QStringLiteral("Brand Kit font family resolved as '%1' (stored '%2') for %3")
                       .arg(*family, *storedFamilyName, path);
        }
        return family;
    }
    qCCritical(lcBrandKitFonts).noquote()
        << QStringLiteral("Could not resolve family name after registering %1").arg(path);
    if (hasStored) return storedFamilyName;
    return std::nullopt;
}

void unregisterBrandFontFile(const QString& path) {
    std::optional<int> id;
    {
        // Taking the id out under the lock means that a second call finds no entry and does
        // nothing.
        QMutexLocker lock(&registryMutex());
        const QString key = registryKey(path);
        if (registry().contains(key)) id = registry().take(key);
    }
    if (id && !QFontDatabase::removeApplicationFont(*id)) {
        qCInfo(lcBrandKitFonts).noquote()
            << QStringLiteral("Unregister font note for %1: %2")
                   .arg(path, QStringLiteral("the font was not registered"));
    }
}

std::optional<BrandCustomFont> importBrandFont(const QString& sourcePath, bool isDefault) {
    ensureBrandFontsFolder();
    const QFileInfo source(sourcePath);
    // Lower-casing lets "Font.OTF" pass the check and also gives the copy the suffix "otf".
    const QString extension = source.suffix().toLower();
    if (!brandFontExtensions().contains(extension)) {
        qCCritical(lcBrandKitFonts).noquote()
            << QStringLiteral("Rejected Brand Kit font with unsupported extension: %1")
                   .arg(extension);
        return std::nullopt;
    }

    // Each character outside the set becomes one underscore, and only the last suffix is cut off
    // first: "My Font é.v2.ttf" gives the base "My_Font__.v2".
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9._-]"));
    QString base = source.completeBaseName();
    base.replace(unsafe, QStringLiteral("_"));
    // Eight hex digits of a random UUID keep two imports of the same file apart.
    const QString unique = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().left(8);
    const QString destination =
        QDir(brandFontsFolderPath())
            .filePath(base + QLatin1Char('-') + unique + QLatin1Char('.') + extension);

    // QFile::copy does not overwrite, so a file already at the destination has to be removed
    // first.
    QFile existing(destination);
    const bool cleared = !existing.exists() || existing.remove();
    QFile input(sourcePath);
    if (!cleared || !input.copy(destination)) {
        const QString reason = cleared ? input.errorString() : existing.errorString();
        qCCritical(lcBrandKitFonts).noquote()
            << QStringLiteral("Failed to copy Brand Kit font: %1").arg(reason);
        return std::nullopt;
    }

    // No stored name is passed, so the family can only come from the copy itself.
    const auto family = registerBrandFontFile(destination, std::nullopt);
    if (!family) {
        // The file may have been registered without yielding a family. The entry is dropped before
        // the file goes, so the map keeps no id for a deleted path.
        unregisterBrandFontFile(destination);
        QFile::remove(destination);
        qCCritical(lcBrandKitFonts).noquote()
            << QStringLiteral("Brand Kit font registration failed — captions fall back to %1 Bold")
                   .arg(captions::displayName(captions::CaptionFont::sfProBold));
        return std::nullopt;
    }
    BrandCustomFont font;
    font.id = QUuid::createUuid();
    font.displayName = *family;
    font.familyName = *family;
    font.filePath = destination;
    font.isDefault = isDefault;
    return font;
}

void deleteBrandFontFileIfUnused(const QString& path, const BrandKit& owner,
                                 const std::optional<BrandKitLibrary>& library) {
    const BrandKitLibrary stored = library ? *library : BrandKitStore::shared().load();
    for (const auto& kit : stored.kits) {
        // The owner's own entry for the path does not count as a use, whether or not it has been
        // taken off the list yet.
        if (kit.id == owner.id) continue;
        for (const auto& font : kit.customFonts) {
            if (font.filePath == path) return;
        }
    }
    unregisterBrandFontFile(path);
    const QFileInfo file(path);
    // Links come before the exists() check because exists() follows them: a dangling link would
    // look missing and stay in the folder.
    if (file.isSymLink()) {
        // A link in our folder is ours to unlink; what it points at is not.
        const QString folder = QFileInfo(brandFontsFolderPath()).canonicalFilePath();
        // Only the directory that holds the link is compared, not the target. canonicalFilePath()
        // is empty for a missing folder, and the first test keeps two empty results from counting
        // as equal.
        if (!folder.isEmpty() && QFileInfo(file.absolutePath()).canonicalFilePath() == folder)
            QFile::remove(path);
        return;
    }
    if (!file.exists()) return;
    if (!isInsideFolder(brandFontsFolderPath(), path)) {
        // The path comes from the stored document; never delete outside our folder.
        qCWarning(lcBrandKitFonts).noquote()
            << QStringLiteral("Kept a font file outside the brand fonts folder: %1").arg(path);
        return;
    }
    QFile::remove(path);
}

void registerBrandKitFonts(const BrandKitLibrary& library) {
    ensureBrandFontsFolder();
    for (const auto& kit : library.kits) {
        for (const auto& font : kit.customFonts) {
            // The result is ignored, so one missing file does not stop the rest. A path listed by
            // two kits is registered once.
            registerBrandFontFile(font.filePath, font.familyName);
        }
    }
}

}  // namespace vantorel::brandkit
