/*
 * Keeps the whole kit library as one JSON document and decides on each call whether the database
 * row or the settings copy counts. Loading prefers a settings copy marked as newer, then the row,
 * then an unmarked settings copy, and ends with a default library. The functions ending in Locked
 * expect the caller to hold mutex_; it is not recursive, so code that holds it must not call
 * load() or persist(). saveKit and saveLibrary post their notice after releasing the lock, and
 * deleteKit removes files only after its save succeeded.
 */
#include "brandkit/brand_kit_store.h"

#include "brandkit/brand_fonts.h"
#include "brandkit/brand_kit_logging.h"
#include "brandkit/folder_containment.h"
#include "core/app_paths.h"
#include "core/atomic_file.h"
#include "core/error.h"
#include "core/notification_center.h"
#include "core/sqlite_connection.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMetaObject>
#include <QSettings>

#include <set>
#include <variant>

namespace vantorel::brandkit {

namespace {

const QString kSelectSql = QStringLiteral("SELECT settingsJSON FROM brandKit WHERE id = ?");
// The first save inserts row 1 and later ones replace its document. The conflict clause relies on
// id being a primary key or otherwise unique.
const QString kUpsertSql = QStringLiteral(
    "INSERT INTO brandKit (id, settingsJSON) VALUES (?, ?)\n"
    "ON CONFLICT(id) DO UPDATE SET settingsJSON = excluded.settingsJSON");

enum class RowRead { found, missing, failed };

// Row 1's document. A failed open or read, no row and a null or non-text
// value all send the caller to the settings copy.
RowRead readRow(const QString& path, QByteArray& document) {
    try {
        const auto connection = core::SqlConnection::open(path);
        const auto rows = connection->fetchAll(kSelectSql, {qint64{1}});
        if (rows.empty()) return RowRead::missing;
        // The query selects a single column, so the first cell is the document. std::get_if gives
        // null for any other type, and the output argument is set only when the result is found.
        const auto* text = std::get_if<QString>(&rows.front().front());
        if (!text) return RowRead::missing;
        document = text->toUtf8();
        return RowRead::found;
    } catch (const core::DatabaseError& error) {
        qCWarning(lcBrandKit).noquote()
            << "[BrandKit] could not read the stored library:" << error.userMessage();
        return RowRead::failed;
    }
}

bool writeRow(const QString& path, const QByteArray& document) {
    try {
        const auto connection = core::SqlConnection::open(path);
        // Bound as text, because readRow accepts only a QString; a value stored as bytes would be
        // read as missing.
        connection->execute(kUpsertSql, {qint64{1}, QString::fromUtf8(document)});
        return true;
    } catch (const core::DatabaseError& error) {
        qCWarning(lcBrandKit).noquote()
            << "[BrandKit] could not write the library to the database:" << error.userMessage();
        return false;
    }
}

// No value means that the key is absent. A key with an empty value still counts as a document and
// goes to the decoder.
std::optional<QByteArray> readSettingsDocument() {
    QSettings settings;
    const QVariant value = settings.value(BrandKitStore::settingsKey());
    if (!value.isValid()) return std::nullopt;
    return value.toByteArray();
}

// `newer` marks a copy written while the database file existed but could not
// take it, so the next load prefers it over the older row.
bool writeSettingsDocument(const QByteArray& document, bool newer) {
    QSettings settings;
    settings.setValue(BrandKitStore::settingsKey(), document);
    if (newer) {
        settings.setValue(BrandKitStore::settingsNewerKey(), true);
    } else {
        // An earlier mark must go, or this ordinary copy would outrank the row on a later load.
        settings.remove(BrandKitStore::settingsNewerKey());
    }
    // QSettings may delay its writing. Syncing now lets status() report a failure while the caller
    // can still return false.
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        qCWarning(lcBrandKit) << "[BrandKit] could not write the library to the settings";
        return false;
    }
    return true;
}

// Both keys go together once the row has the document, so no older copy can win over the row.
void removeSettingsDocument() {
    QSettings settings;
    settings.remove(BrandKitStore::settingsKey());
    settings.remove(BrandKitStore::settingsNewerKey());
}

bool settingsCopyIsNewer() {
    return QSettings().value(BrandKitStore::settingsNewerKey()).toBool();
}

// Keeps a document that did not read completely, once per distinct content,
// so the save that follows cannot lose it.
void keepBackup(const QByteArray& document) {
    const QString folder = BrandKitStore::backupFolderPath();
    if (!QDir().mkpath(folder)) return;
    // The name carries the first 16 hex digits of the SHA-256 hash. Loading the same damaged
    // document again gives the same name, and the existence check below then stops a second write.
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash(document, QCryptographicHash::Sha256).toHex().left(16));
    const QString path =
        QDir(folder).filePath(QStringLiteral("unreadable-library-%1.json").arg(hash));
    if (QFileInfo::exists(path)) return;
    if (!core::AtomicFile::write(path, document)) {
        qCWarning(lcBrandKit).noquote() << "[BrandKit] could not keep a backup at" << path;
        return;
    }
    qCWarning(lcBrandKit).noquote() << "[BrandKit] kept the unreadable library document at" << path;
}

}  // namespace

BrandKitStore& BrandKitStore::shared() {
    // Built on first use; the language makes this initialisation happen once even when several
    // threads arrive together.
    static BrandKitStore store;
    return store;
}

QString BrandKitStore::databaseFilePath() {
    return core::AppPaths::databasePath();
}

QString BrandKitStore::backupFolderPath() {
    return QDir(core::AppPaths::brandkitDir()).filePath(QStringLiteral("backups"));
}

// The backup is made while loading, before the caller gets a library that it could save over the
// damaged document.
BrandKitLibrary BrandKitStore::decodeAndKeep(const QByteArray& document) {
    auto decoded = BrandKitLibrary::decodeStored(document);
    if (decoded.outcome == BrandKitLibrary::DecodeOutcome::unreadable ||
        decoded.outcome == BrandKitLibrary::DecodeOutcome::repairedLibrary) {
        keepBackup(document);
    }
    // The library is a member of a local struct, so without std::move it would be copied on
    // return.
    return std::move(decoded.library);
}

// The caller must hold mutex_, since a load can also write: it may move the settings copy into the
// row and clear the keys.
BrandKitLibrary BrandKitStore::loadLocked() {
    const QString path = databaseFilePath();
    const auto settingsDocument = readSettingsDocument();
    if (QFileInfo::exists(path)) {
        if (settingsDocument && settingsCopyIsNewer()) {
            // Saved while the row could not be written: the settings copy is
            // the newer one. Move it into the row now, or keep it marked.
            if (writeRow(path, *settingsDocument)) removeSettingsDocument();
            // The settings document is the answer whether or not the row accepted it. After a
            // failed write the keys stay, so the next load tries again.
            return decodeAndKeep(*settingsDocument);
        }
        QByteArray row;
        if (readRow(path, row) == RowRead::found) return decodeAndKeep(row);
    }
    // Reached without a database file, or when the row is missing or could not be read. The copy
    // is not moved here; the next save that reaches the row removes it.
    if (settingsDocument) return decodeAndKeep(*settingsDocument);
    return BrandKitLibrary::makeDefault();
}

// Taken by value because normalising changes the library, and the caller's own object must stay as
// it is. The caller must hold mutex_.
bool BrandKitStore::persistLocked(BrandKitLibrary library) {
    library.normalise();
    const QByteArray document = QJsonDocument(library.toJson()).toJson(QJsonDocument::Compact);
    const QString path = databaseFilePath();
    // Without a database file the copy is left unmarked, so a row that appears later takes
    // precedence over it.
    if (!QFileInfo::exists(path)) return writeSettingsDocument(document, false);
    if (writeRow(path, document)) {
        removeSettingsDocument();
        return true;
    }
    // Keep the save: the next load moves this copy into the row.
    return writeSettingsDocument(document, true);
}

BrandKitLibrary BrandKitStore::load() {
    std::lock_guard lock(mutex_);
    return loadLocked();
}

// Stores without posting a notice, unlike saveKit and saveLibrary.
bool BrandKitStore::persist(BrandKitLibrary library) {
    std::lock_guard lock(mutex_);
    return persistLocked(std::move(library));
}

void BrandKitStore::postDidChange() {
    auto& center = core::NotificationCenter::shared();
    // The queued call runs from the event loop of the centre's thread even if the save was made on
    // that same thread. Observers therefore run outside the save and can call load() without
    // meeting its lock.
    QMetaObject::invokeMethod(
        &center, [&center] { center.post(core::Notice::brandKitDidChange); }, Qt::QueuedConnection);
}

bool BrandKitStore::saveKit(const BrandKit& kit) {
    bool stored = false;
    {
        // Load, upsert and write share one turn of the lock. With separate turns, a save from
        // another thread could fall in between and be overwritten.
        std::lock_guard lock(mutex_);
        BrandKitLibrary library = loadLocked();
        library.upsertKit(kit);
        stored = persistLocked(std::move(library));
    }
    if (stored) postDidChange();
    return stored;
}

bool BrandKitStore::saveLibrary(const BrandKitLibrary& library) {
    bool stored = false;
    {
        std::lock_guard lock(mutex_);
        stored = persistLocked(library);
    }
    if (stored) postDidChange();
    return stored;
}

bool BrandKitStore::setActiveKit(const QUuid& id) {
    BrandKitLibrary library = load();
    for (const auto& kit : library.kits) {
        if (kit.id == id) library.activeKitID = id;
    }
    return saveLibrary(library);
}

bool BrandKitStore::deleteKit(const QUuid& id) {
    BrandKitLibrary library = load();
    // The removed kit is handed back because its folder and font paths are needed after the
    // library has dropped it.
    const auto removed = library.removeKit(id);
    if (!removed) return false;
    const bool stored = saveLibrary(library);
    // Files go only once the library no longer names the kit.
    if (stored) deleteKitFiles(library, *removed);
    return stored;
}

// First gathers the entries in this folder that other kits still name, then unlinks, removes or
// thins out the folder accordingly, and last looks at the fonts.
void BrandKitStore::deleteKitFiles(const BrandKitLibrary& library, const BrandKit& kit) {
    const QString folder = kit.assetFolderPath();
    const QFileInfo folderInfo(folder);
    // Empty when the folder does not exist, which is why root is tested before it is compared with
    // anything.
    const QString root = folderInfo.canonicalFilePath();
    // Where an entry sits, its last part not resolved: a link is itself.
    const auto entryKey = [](const QFileInfo& entry) {
        // Only the parent folder is resolved. For a logo.png that links to a picture elsewhere,
        // the key is the real kit folder plus "/logo.png", not the picture's path.
        return QFileInfo(entry.absolutePath()).canonicalFilePath() + QLatin1Char('/') +
               entry.fileName();
    };
    // A duplicate whose asset copy failed still points into this folder.
    std::set<QString> stillNamed;
    for (const auto& other : library.kits) {
        // The kit's own paths must not protect its files if the given library still lists it.
        if (other.id == kit.id) continue;
        for (const auto& path :
             {other.logoPath, other.ctaPath, other.introVideoPath, other.outroVideoPath}) {
            if (!path || path->isEmpty()) continue;
            const QFileInfo named(*path);
            // exists() follows links and is false for a broken one, so isSymLink() is asked as
            // well to keep a named link whose target is gone.
            if (!root.isEmpty() && (named.exists() || named.isSymLink()) &&
                QFileInfo(named.absolutePath()).canonicalFilePath() == root) {
                stillNamed.insert(entryKey(named));
            } else if (isInsideFolder(folder, *path)) {
                // Paths that lie in the folder but not directly under its root are kept by their
                // fully resolved path.
                stillNamed.insert(named.canonicalFilePath());
            }
        }
    }
    // Only what lies in the kit's own folder is ours; a link stands in for
    // files the user keeps elsewhere, so it is unlinked and never followed.
    if (folderInfo.isSymLink()) {
        // A linked folder is one entry, so it stays whole as soon as another kit names something
        // in it.
        if (stillNamed.empty() && !QFile::remove(folder)) {
            qCWarning(lcBrandKit).noquote() << "[BrandKit] could not remove the link" << folder;
        }
    } else if (stillNamed.empty()) {
        if (!removeWithoutFollowingLinks(folder)) {
            qCWarning(lcBrandKit).noquote() << "[BrandKit] could not remove" << folder;
        }
    } else {
        const QDir dir(folder);
        // Hidden and system entries are listed too, otherwise they would be left behind unnoticed.
        for (const QFileInfo& entry : dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot |
                                                        QDir::Hidden | QDir::System)) {
            // An entry is spared by its place or, if it is no link, by its resolved path. A link
            // is matched by place alone, so it does not survive just because its target is named.
            if (stillNamed.count(entryKey(entry)) ||
                (!entry.isSymLink() && stillNamed.count(entry.canonicalFilePath()))) {
                continue;
            }
            if (!removeWithoutFollowingLinks(entry.filePath())) {
                qCWarning(lcBrandKit).noquote()
                    << "[BrandKit] could not remove" << entry.filePath();
            }
        }
        qCInfo(lcBrandKit).noquote() << "[BrandKit] kept" << stillNamed.size()
                                     << "file(s) of a deleted kit that another kit uses";
    }
    // Fonts are handled one by one, as each may still be listed by another kit whatever happened
    // to the asset folder.
    for (const auto& font : kit.customFonts) {
        deleteBrandFontFileIfUnused(font.filePath, kit, library);
    }
}

std::optional<QString> BrandKitStore::brandCaptionStyleJSON() {
    const BrandKit kit = load().activeKit();
    if (!kit.applyToAllNewClips) return std::nullopt;
    return kit.makeCaptionStyle().toJsonText();
}

std::optional<QString> BrandKitStore::captionStyleJSONForNewClip() {
    // Empty only when the active kit does not apply to new clips; then the fixed look is used, so
    // a caption style is returned either way.
    if (auto brand = brandCaptionStyleJSON()) return brand;
    return BrandKit::defaultLookBase().toJsonText();
}

// There is no fallback look here: without a brand border the caller gets no value.
std::optional<QString> BrandKitStore::borderStyleJSONForNewClip() {
    const BrandKit kit = load().activeKit();
    if (!kit.applyToAllNewClips) return std::nullopt;
    return kit.defaultBorderStyle.toJsonText();
}

}  // namespace vantorel::brandkit
