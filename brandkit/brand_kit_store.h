#pragma once

#include "brandkit/brand_kit_library.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <mutex>
#include <optional>

namespace vantorel::brandkit {

// The brand kit library's storage: one JSON document in row 1 of the table
// "brandKit" of the project database file, or under the settings key
// "brandKit" while that file does not exist. Nothing is cached: every call
// reads the stored document afresh and writes it back whole. One lock makes
// every read and write take its turn; each turn opens its own connection to
// the database file (never creating it) and closes it again.
//
// Every save that stored the library is followed by "brandKitDidChange",
// posted on the GUI thread after the call has returned; a save that reached
// neither place returns false and posts nothing, since nothing changed.
// Safe to call from any thread.
class BrandKitStore {
public:
    static BrandKitStore& shared();

    // The project database file (.../Vantorel.ai/vantorel.db).
    static QString databaseFilePath();
    // Settings keys: the document, and the mark that the settings copy is
    // newer than the row (written while the row could not be).
    static QString settingsKey() { return QStringLiteral("brandKit"); }
    static QString settingsNewerKey() { return QStringLiteral("brandKitNewerThanDatabase"); }

    // The stored library; never fails (an unreadable document gives the
    // default library and is kept aside as a backup file).
    BrandKitLibrary load();
    // Writes the library (normalised: at least one kit, a valid active id).
    // False when it reached neither the database nor the settings.
    bool persist(BrandKitLibrary library);
    // Load, upsert the kit (stamping updatedAt), persist; then the notice.
    bool saveKit(const BrandKit& kit);
    // Persist; then the notice.
    bool saveLibrary(const BrandKitLibrary& library);
    // Activates the kit when the library has it, and saves either way.
    bool setActiveKit(const QUuid& id);
    // Removes the kit (never the last one), saves, then deletes its files.
    // False when nothing was removed (no save, no notice).
    bool deleteKit(const QUuid& id);
    // Deletes the kit's asset folder, sparing files another kit of the
    // library still names, and each of its fonts no other kit lists.
    static void deleteKitFiles(const BrandKitLibrary& library, const BrandKit& kit);

    // Styles for new clips, as JSON text for Clip.captionStyleJSON and
    // Clip.borderStyleJSON.
    // The active kit's caption style when it applies to all new clips.
    std::optional<QString> brandCaptionStyleJSON();
    // The brand style, else the fixed default look (preset clean, size large).
    std::optional<QString> captionStyleJSONForNewClip();
    // The active kit's border style when it applies to all new clips.
    std::optional<QString> borderStyleJSONForNewClip();

    // Where unreadable documents are kept before a save can replace them.
    static QString backupFolderPath();

private:
    BrandKitLibrary loadLocked();
    bool persistLocked(BrandKitLibrary library);
    BrandKitLibrary decodeAndKeep(const QByteArray& document);
    static void postDidChange();

    std::mutex mutex_;
};

}  // namespace vantorel::brandkit
