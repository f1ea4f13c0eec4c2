/*
 * Runs the brand kit store against a database file in a temporary data folder and against its two
 * settings keys. The kits travel as one JSON library document, which lives in row 1 of the
 * brandKit table or, when that row cannot be written, under a settings key. The cases either save
 * through the store or plant a document directly in one of the two places, then check what load()
 * gives back. Change notices arrive through the event loop, so events must be processed before
 * notices are counted. The cases on duplicating and deleting kits also check which asset and font
 * files on disk are copied, kept or removed.
 */
#include "brandkit/brand_kit_store.h"

#include "brandkit/brand_fonts.h"
#include "core/app_paths.h"
#include "core/database_service.h"
#include "core/notification_center.h"
#include "core/record_coding.h"
#include "core/sqlite_connection.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace vantorel;
using namespace vantorel::brandkit;

namespace {

// Each case gets its own data folder and clean settings keys.
class BrandKitStoreTest : public ::testing::Test {
protected:
    // The store is a member and so is constructed before this runs. The cases therefore depend on
    // it looking up its paths at each call; a path remembered in its constructor would point into
    // the real data folder.
    void SetUp() override {
        ASSERT_TRUE(home_.isValid());
        savedDataHome_ = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", home_.filePath("data").toUtf8());
        clearSettings();
        // Must come before the connect below: a notice still queued by an earlier case would
        // otherwise be added to this case's count.
        QCoreApplication::sendPostedEvents();  // notices of earlier cases
        // Passing observer_ as the context ties the connection to the fixture. The shared centre
        // outlives each case, and without that tie it would later call a lambda holding a dead
        // "this".
        QObject::connect(&core::NotificationCenter::shared(), &core::NotificationCenter::posted,
                         &observer_, [this](const QString& name) {
                             if (name == core::Notice::brandKitDidChange) ++notices_;
                         });
    }
    // If the variable was not set before, it comes back as set but empty, which the XDG rules
    // treat the same way.
    void TearDown() override {
        clearSettings();
        qputenv("XDG_DATA_HOME", savedDataHome_);
    }
    // The document and its "newer" flag have to go together. A flag left behind would change which
    // copy load() prefers in the next case.
    static void clearSettings() {
        QSettings settings;
        settings.remove(BrandKitStore::settingsKey());
        settings.remove(BrandKitStore::settingsNewerKey());
        settings.sync();
    }
    // The project database as set-up leaves it (all migrations).
    static void createDatabase() {
        // SQLite creates a missing file but not a missing folder, so the folder comes first.
        QDir().mkpath(core::AppPaths::dataDir());
        core::DatabaseService db;
        db.open(core::AppPaths::databasePath());
        db.close();
    }
    // Reads the table directly, past the store, so a case can tell where a save really landed. It
    // needs the migrated table; no row with id 1 gives nullopt.
    static std::optional<QByteArray> row() {
        const auto connection = core::SqlConnection::open(core::AppPaths::databasePath());
        const auto rows = connection->fetchAll(
            QStringLiteral("SELECT settingsJSON FROM brandKit WHERE id = ?"), {qint64{1}});
        if (rows.empty()) return std::nullopt;
        return std::get<QString>(rows.front().front()).toUtf8();
    }
    // A missing key gives nullopt, which keeps "nothing stored" apart from a stored but empty
    // document.
    static std::optional<QByteArray> settingsDocument() {
        const QVariant value = QSettings().value(BrandKitStore::settingsKey());
        if (!value.isValid()) return std::nullopt;
        return value.toByteArray();
    }
    // Plants a document without setting the "newer" flag, so it counts as an ordinary settings
    // copy that a database row overrides.
    static void writeSettingsDocument(const QByteArray& document) {
        QSettings settings;
        settings.setValue(BrandKitStore::settingsKey(), document);
        settings.sync();
    }
    // makeDefault() returns the same id each time. The new id lets several kits stand in one
    // library and keeps a save from landing on the default kit.
    static BrandKit kitNamed(const QString& name) {
        BrandKit kit = BrandKit::makeDefault();
        kit.id = QUuid::createUuid();
        kit.name = name;
        return kit;
    }
    // Creates missing parent folders and returns the path, so the result can be assigned straight
    // to a kit field. The check is an EXPECT because gtest's ASSERT macros do not compile in a
    // function that returns a value.
    static QString writeFile(const QString& path, const QByteArray& bytes = "data") {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // The count is the total since SetUp, not the number of new notices. After the wait, one more
    // flush delivers whatever is still queued, so a save that posts twice fails the equality check
    // instead of slipping by.
    void waitForNotices(int count) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return notices_ >= count; }));
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(notices_, count);
    }

    // Declared first and so destroyed last: the folder outlives the store that works in it.
    QTemporaryDir home_;
    QByteArray savedDataHome_;
    QObject observer_;
    int notices_ = 0;
    BrandKitStore store_;
};

}  // namespace

// Loading is a pure read here: the default library is made in memory, and no database file may
// appear as a side effect.
TEST_F(BrandKitStoreTest, NothingStoredGivesTheDefaultLibrary) {
    const BrandKitLibrary library = store_.load();
    ASSERT_EQ(library.kits.size(), 1U);
    EXPECT_EQ(library.kits[0].name, "Default");
    EXPECT_EQ(core::coding::uuidText(library.activeKitID), "00000000-0000-0000-0000-000000000001");
    EXPECT_FALSE(QFileInfo::exists(core::AppPaths::databasePath()));
}

// Walks through three states: no database file, a file without the row, and a file with the row.
// The settings copy has to stay readable through the second state, or the kit would vanish between
// set-up and the next save. The count of 2 is the default kit plus "Acme".
TEST_F(BrandKitStoreTest, WithoutTheDatabaseFileSavesGoToTheSettingsAndMoveToTheRowLater) {
    BrandKit kit = kitNamed("Acme");
    EXPECT_TRUE(store_.saveKit(kit));
    EXPECT_FALSE(QFileInfo::exists(core::AppPaths::databasePath())) << "never creates the file";
    ASSERT_TRUE(settingsDocument());
    EXPECT_EQ(store_.load().kits.size(), 2U);

    createDatabase();
    EXPECT_FALSE(row());
    EXPECT_EQ(store_.load().kits.size(), 2U) << "the row is missing: the settings copy is read";

    // The kit keeps its id, so this save replaces the stored "Acme" at index 1 and the count stays
    // at 2.
    kit.clientName = "Acme Corp";
    EXPECT_TRUE(store_.saveKit(kit));
    ASSERT_TRUE(row());
    EXPECT_FALSE(settingsDocument()) << "the first row write removes the settings copy";
    const BrandKitLibrary library = store_.load();
    ASSERT_EQ(library.kits.size(), 2U);
    EXPECT_EQ(library.kits[1].clientName, "Acme Corp");
}

TEST_F(BrandKitStoreTest, TheRowWinsOverAnOlderSettingsCopy) {
    createDatabase();
    ASSERT_TRUE(store_.saveLibrary(BrandKitLibrary{{kitNamed("Row")}, {}}));
    BrandKitLibrary other;
    other.kits = {kitNamed("Settings")};
    other.activeKitID = other.kits[0].id;
    // No "newer" flag goes with this copy, which is why the row wins. The next case sets the
    // opposite situation.
    writeSettingsDocument(QJsonDocument(other.toJson()).toJson());
    EXPECT_EQ(store_.load().activeKit().name, "Row");
}

TEST_F(BrandKitStoreTest, ASaveTheRowCouldNotTakeIsKeptAndMovedInLater) {
    // A database file whose brandKit table is not there yet: the row write fails.
    QDir().mkpath(core::AppPaths::dataDir());
    core::SqlConnection::open(core::AppPaths::databasePath());
    EXPECT_TRUE(store_.saveKit(kitNamed("Kept"))) << "kept in the settings";
    ASSERT_TRUE(settingsDocument());
    // This flag is what tells a save the row missed from a stale leftover. With it set, the
    // settings copy beats the row; without it, the row wins.
    EXPECT_TRUE(QSettings().value(BrandKitStore::settingsNewerKey()).toBool());

    // The table appears holding an older library; the newer copy still wins.
    createDatabase();
    BrandKitLibrary older;
    older.kits = {kitNamed("Older")};
    older.activeKitID = older.kits[0].id;
    core::SqlConnection::open(core::AppPaths::databasePath())
        ->execute(QStringLiteral("INSERT INTO brandKit (id, settingsJSON) VALUES (?, ?)"),
                  {qint64{1}, QString::fromUtf8(QJsonDocument(older.toJson()).toJson())});
    const auto names = [](const BrandKitLibrary& library) {
        QStringList list;
        for (const auto& kit : library.kits) list << kit.name;
        return list;
    };
    // load() itself does the move. The newer copy replaces the row as a whole and is not merged
    // with it, so "Older" is gone, while "Default" is there because saveKit() added "Kept" to the
    // default library.
    EXPECT_EQ(names(store_.load()), QStringList({"Default", "Kept"}));
    EXPECT_FALSE(settingsDocument()) << "moved into the row";
    EXPECT_EQ(names(BrandKitLibrary::decodeStored(*row()).library),
              QStringList({"Default", "Kept"}));
    // The settings copy is gone by now, so this second load has to get the same kits from the row.
    EXPECT_EQ(names(store_.load()), QStringList({"Default", "Kept"}));
}

// The older form is a bare kit object with no "kits" list around it. It becomes a library of one,
// with that kit active, and its blank name is replaced by "Default".
TEST_F(BrandKitStoreTest, LegacySingleKitInTheSettings) {
    BrandKit legacy = kitNamed("   ");
    // Only the primary colour changes here; the caption style inside the kit still carries the
    // colour makeDefault() gave it. Finding #010203 as the text colour after loading shows that
    // the style is derived again from the kit's colours.
    legacy.primaryColorHex = "#010203";
    writeSettingsDocument(QJsonDocument(legacy.toJson()).toJson());
    const BrandKitLibrary library = store_.load();
    ASSERT_EQ(library.kits.size(), 1U);
    EXPECT_EQ(library.activeKitID, legacy.id);
    EXPECT_EQ(library.kits[0].name, "Default");
    EXPECT_EQ(library.kits[0].defaultCaptionStyle.textColorHex, "#010203");
}

TEST_F(BrandKitStoreTest, AnUnreadableDocumentLoadsTheDefaultLibraryAndIsKeptAside) {
    createDatabase();
    // Broken in two ways: the kit lacks its required keys, and the active id is a number instead
    // of text.
    const QByteArray damaged = R"({"kits": [{"name": "half a kit"}], "activeKitID": 7})";
    core::SqlConnection::open(core::AppPaths::databasePath())
        ->execute(QStringLiteral("INSERT INTO brandKit (id, settingsJSON) VALUES (?, ?)"),
                  {qint64{1}, QString::fromUtf8(damaged)});
    EXPECT_EQ(store_.load().activeKitID, BrandKit::defaultKitID());
    // Loads the same bytes again, since a backup made at each load would pile up files as long as
    // the document stays damaged.
    store_.load();
    const QStringList backups = QDir(BrandKitStore::backupFolderPath()).entryList(QDir::Files);
    ASSERT_EQ(backups.size(), 1) << "one backup per distinct document";
    QFile backup(QDir(BrandKitStore::backupFolderPath()).filePath(backups[0]));
    ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
    EXPECT_EQ(backup.readAll(), damaged);

    // The next save replaces the stored document; the backup stays.
    EXPECT_TRUE(store_.saveKit(kitNamed("New")));
    // The unreadable kit is not carried over: the save started from the default library, which
    // leaves the default kit and "New".
    EXPECT_EQ(store_.load().kits.size(), 2U);
    EXPECT_TRUE(backup.exists());
}

// Kits are decoded one by one, so a kit that fails is dropped while its neighbours load. A save
// then writes back just the kits that could be read, which is why the full document has to reach
// the backup folder first.
TEST_F(BrandKitStoreTest, OneUnreadableKitDoesNotCostTheOthersAtTheNextSave) {
    const BrandKit a = kitNamed("A");
    const BrandKit b = kitNamed("B");
    QJsonObject bad = kitNamed("From a newer version").toJson();
    // The rest of this kit is valid; the unknown transition alone makes it fail to decode.
    bad.insert("autoTransition", "spin");
    QJsonObject document;
    document.insert("kits", QJsonArray{a.toJson(), bad, b.toJson()});
    document.insert("activeKitID", core::coding::uuidText(b.id));
    writeSettingsDocument(QJsonDocument(document).toJson());

    BrandKit changed = store_.load().activeKit();
    EXPECT_EQ(changed.name, "B");
    changed.clientName = "client";
    EXPECT_TRUE(store_.saveKit(changed));
    const BrandKitLibrary library = store_.load();
    ASSERT_EQ(library.kits.size(), 2U);
    EXPECT_EQ(library.kits[0].name, "A");
    EXPECT_EQ(library.kits[1].clientName, "client");
    EXPECT_EQ(QDir(BrandKitStore::backupFolderPath()).entryList(QDir::Files).size(), 1);
}

// load() leaves an active id that matches no kit as it is, and activeKit() falls back to the first
// kit. The repair happens in persist(), which writes the first kit's id: here the random id
// becomes the id of "A".
TEST_F(BrandKitStoreTest, StrayActiveIdIsTakenAsStoredAndRepairedOnWrite) {
    BrandKitLibrary library;
    library.kits = {kitNamed("A"), kitNamed("B")};
    library.activeKitID = QUuid::createUuid();
    writeSettingsDocument(QJsonDocument(library.toJson()).toJson());
    const BrandKitLibrary loaded = store_.load();
    EXPECT_EQ(loaded.activeKitID, library.activeKitID);
    EXPECT_EQ(loaded.activeKit().name, "A");
    EXPECT_TRUE(store_.persist(loaded));
    EXPECT_EQ(store_.load().activeKitID, library.kits[0].id);
    // An empty library is stored as the default one.
    EXPECT_TRUE(store_.persist(BrandKitLibrary{}));
    EXPECT_EQ(store_.load().activeKitID, BrandKit::defaultKitID());
}

TEST_F(BrandKitStoreTest, NoticesFollowSavesAfterTheCallReturns) {
    EXPECT_TRUE(store_.saveKit(kitNamed("A")));
    // No events are processed between the save and this check, so a notice sent directly from
    // inside saveKit() would already show as 1.
    EXPECT_EQ(notices_, 0) << "posted later, on the GUI thread";
    waitForNotices(1);
    EXPECT_TRUE(store_.setActiveKit(QUuid::createUuid()));  // names no kit: still saved
    waitForNotices(2);
    EXPECT_TRUE(store_.saveLibrary(store_.load()));
    waitForNotices(3);
}

// A library must keep at least one kit, so the call is refused with false. The flush comes before
// the count because a wrongly queued notice would otherwise go unseen, and the missing settings
// document shows that nothing was written either.
TEST_F(BrandKitStoreTest, DeletingTheLastKitSavesAndPostsNothing) {
    const BrandKitLibrary before = store_.load();
    EXPECT_FALSE(store_.deleteKit(before.kits[0].id));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(notices_, 0);
    EXPECT_FALSE(settingsDocument());
}

TEST_F(BrandKitStoreTest, SetActiveKitAndDeleteTheActiveOne) {
    createDatabase();
    const BrandKit a = kitNamed("A");
    const BrandKit b = kitNamed("B");
    const BrandKit c = kitNamed("C");
    ASSERT_TRUE(store_.saveLibrary(BrandKitLibrary{{a, b, c}, a.id}));
    ASSERT_TRUE(store_.setActiveKit(c.id));
    EXPECT_EQ(store_.load().activeKitID, c.id);
    // "C" is active when it is deleted, so the choice passes to the first remaining kit, "A".
    ASSERT_TRUE(store_.deleteKit(c.id));
    const BrandKitLibrary library = store_.load();
    ASSERT_EQ(library.kits.size(), 2U);
    EXPECT_EQ(library.activeKitID, a.id);
    // One notice each for saveLibrary(), setActiveKit() and deleteKit(); moving the active id
    // during the delete adds none of its own.
    waitForNotices(3);
}

TEST_F(BrandKitStoreTest, DuplicateCopiesAssetsIntoTheNewFolder) {
    BrandKit kit = kitNamed("Source");
    const QString folder = kit.ensureAssetFolder();
    EXPECT_TRUE(folder.endsWith(core::coding::uuidText(kit.id)));
    EXPECT_EQ(folder, QDir(core::AppPaths::brandkitDir()).filePath(core::coding::uuidText(kit.id)));
    kit.logoPath = writeFile(QDir(folder).filePath("logo.png"), "logo bytes");
    // Lies outside the kit folder and has no suffix. The copy is named after its role instead of
    // its source, with "bin" standing in for the suffix, so "call to action" becomes "cta.bin".
    kit.ctaPath = writeFile(home_.filePath("outside/call to action"), "cta bytes");
    // The path is set but no file is written there. The duplicate has to drop such a path instead
    // of pointing at a file that does not exist.
    kit.introVideoPath = QDir(folder).filePath("intro.mp4");  // deleted meanwhile
    kit.customFonts = {{QUuid::createUuid(), "F", "/fonts/f.ttf", "F", true}};

    const BrandKit copy = kit.duplicate("Source Copy");
    EXPECT_NE(copy.id, kit.id);
    EXPECT_EQ(copy.name, "Source Copy");
    EXPECT_GE(copy.createdAt, kit.createdAt);
    EXPECT_EQ(copy.customFonts, kit.customFonts) << "fonts stay shared";
    const QDir copyFolder(copy.assetFolderPath());
    EXPECT_EQ(copy.logoPath, copyFolder.filePath("logo.png"));
    EXPECT_EQ(copy.ctaPath, copyFolder.filePath("cta.bin"));
    EXPECT_FALSE(copy.introVideoPath) << "no file, no asset";
    EXPECT_FALSE(copy.outroVideoPath);
    QFile logo(*copy.logoPath);
    ASSERT_TRUE(logo.open(QIODevice::ReadOnly));
    EXPECT_EQ(logo.readAll(), "logo bytes");
}

// A file goes only if the deleted kit owned it and no other kit names it. For fonts, owning means
// lying inside the fonts folder, since a damaged record could name any file of the user.
TEST_F(BrandKitStoreTest, DeletingAKitRemovesItsFilesButNeverOthers) {
    ensureBrandFontsFolder();
    const QString fonts = brandFontsFolderPath();
    BrandKit doomed = kitNamed("Doomed");
    BrandKit keeper = kitNamed("Keeper");
    const QString folder = doomed.ensureAssetFolder();
    doomed.logoPath = writeFile(QDir(folder).filePath("logo.png"));
    // This file sits in the doomed kit's folder but the keeper uses it too, so the folder cannot
    // be removed as a whole: logo.png must go while cta.png stays.
    const QString sharedWithKeeper = writeFile(QDir(folder).filePath("cta.png"));
    doomed.ctaPath = sharedWithKeeper;
    keeper.ctaPath = sharedWithKeeper;  // a duplicate whose copy failed
    const QString ownFont = writeFile(QDir(fonts).filePath("own-1.ttf"));
    const QString sharedFont = writeFile(QDir(fonts).filePath("shared-1.ttf"));
    const QString userFile = writeFile(home_.filePath("documents/thesis.ttf"));
    doomed.customFonts = {{QUuid::createUuid(), "Own", ownFont, "Own", true},
                          {QUuid::createUuid(), "Shared", sharedFont, "Shared", false},
                          {QUuid::createUuid(), "Damaged", userFile, "Damaged", false}};
    keeper.customFonts = {{QUuid::createUuid(), "Shared", sharedFont, "Shared", true}};
    ASSERT_TRUE(store_.saveLibrary(BrandKitLibrary{{keeper, doomed}, doomed.id}));

    ASSERT_TRUE(store_.deleteKit(doomed.id));
    EXPECT_FALSE(QFileInfo::exists(*doomed.logoPath));
    EXPECT_TRUE(QFileInfo::exists(sharedWithKeeper)) << "another kit still names it";
    EXPECT_FALSE(QFileInfo::exists(ownFont));
    EXPECT_TRUE(QFileInfo::exists(sharedFont));
    EXPECT_TRUE(QFileInfo::exists(userFile)) << "outside the fonts folder: never deleted";

    // Without a shared file the whole folder goes.
    BrandKit plain = kitNamed("Plain");
    plain.logoPath = writeFile(QDir(plain.ensureAssetFolder()).filePath("logo.png"));
    ASSERT_TRUE(store_.saveKit(plain));
    // "Keeper" is still in the library, so "Plain" is not the last kit and the delete is not
    // refused.
    ASSERT_TRUE(store_.deleteKit(plain.id));
    EXPECT_FALSE(QFileInfo::exists(plain.assetFolderPath()));
}

// The kit's look reaches new clips only while applyToAllNewClips is on. A caption style is
// available either way, whereas the border has no fallback and is simply absent.
TEST_F(BrandKitStoreTest, StylesForNewClips) {
    using namespace vantorel::captions;
    // Nothing stored: the fixed default look, no border.
    const auto plain = CaptionStyle::decode(*store_.captionStyleJSONForNewClip());
    ASSERT_TRUE(plain);
    EXPECT_EQ(*plain, BrandKit::defaultLookBase());
    EXPECT_EQ(plain->size, CaptionSize::large);
    EXPECT_FALSE(store_.brandCaptionStyleJSON());
    EXPECT_FALSE(store_.borderStyleJSONForNewClip());

    BrandKit kit = kitNamed("Brand");
    kit.applyToAllNewClips = true;
    kit.aiEmojisEnabled = true;
    kit.primaryColorHex = "#AA0000";
    kit.secondaryColorHex = "#00AA00";
    kit.defaultCaptionStyle.position = CaptionPosition::top;  // not used for new clips
    kit.defaultBorderStyle.isEnabled = true;
    kit.defaultBorderStyle.colorHex = "#123456";
    ASSERT_TRUE(store_.saveLibrary(BrandKitLibrary{{kit}, kit.id}));
    const auto branded = CaptionStyle::decode(*store_.captionStyleJSONForNewClip());
    ASSERT_TRUE(branded);
    EXPECT_TRUE(branded->hasEmojiReact && branded->emojiReactEnabled);
    // The kit's stored caption style is large and placed at the top, so medium and bottom show
    // that the style for new clips is not taken from it. The colours come from the kit's primary
    // and secondary colours.
    EXPECT_EQ(branded->size, CaptionSize::medium);
    EXPECT_EQ(branded->position, CaptionPosition::bottom);
    EXPECT_EQ(branded->animation, CaptionAnimation::wordByWord);
    EXPECT_EQ(branded->textColorHex, "#AA0000");
    EXPECT_EQ(branded->inactiveTextColorHex, QString("#00AA00"));
    const auto border = ClipBorderStyle::decode(*store_.borderStyleJSONForNewClip());
    ASSERT_TRUE(border);
    // Unlike the caption style, the border is handed on exactly as the kit stores it.
    EXPECT_EQ(*border, kit.defaultBorderStyle);

    kit.applyToAllNewClips = false;
    ASSERT_TRUE(store_.saveKit(kit));
    EXPECT_EQ(*CaptionStyle::decode(*store_.captionStyleJSONForNewClip()),
              BrandKit::defaultLookBase());
    // The border is still enabled inside the kit; the switch for new clips alone holds it back.
    EXPECT_FALSE(store_.borderStyleJSONForNewClip());
}

// A kit folder, or something inside it, may be a symbolic link (a user who
// moved a heavy intro elsewhere, a restored backup). Deleting the kit unlinks
// the links and never reaches what they point at.
TEST_F(BrandKitStoreTest, DeletingAKitNeverFollowsItsLinks) {
    struct Case {
        // Also used as a folder name and a font file name, so names must differ: QFile::link()
        // fails when the link already exists, and the fonts folder is shared by the passes.
        const char* name;
        bool folderIsLink;
        bool anotherKitNamesAFile;
    };
    const Case cases[] = {
        {"the kit folder is a link", true, false},
        {"the kit folder is a link, another kit names a file in it", true, true},
        {"links inside the kit folder", false, false},
        {"links inside the kit folder, another kit names a file in it", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QDir outside(home_.filePath(QStringLiteral("elsewhere/") + c.name));
        const QString outsideFile = writeFile(outside.filePath("intro.mp4"), "intro bytes");
        const QString outsideFolderFile =
            writeFile(outside.filePath("stock/clip.mp4"), "stock bytes");

        BrandKit doomed = kitNamed("Doomed");
        BrandKit keeper = kitNamed("Keeper");
        // Asks for the path without creating the folder, because a link cannot be made where a
        // folder already stands. The parent folder does have to exist, hence the mkpath below.
        const QString folder = doomed.assetFolderPath();
        QDir().mkpath(core::AppPaths::brandkitDir());
        if (c.folderIsLink) {
            ASSERT_TRUE(QFile::link(outside.absolutePath(), folder));
        } else {
            doomed.ensureAssetFolder();
            ASSERT_TRUE(QFile::link(outsideFile, QDir(folder).filePath("intro.mp4")));
            // A link to a folder, the costlier mistake: a recursive delete that walked into it
            // would remove clip.mp4 outside the kit.
            ASSERT_TRUE(QFile::link(outside.filePath("stock"), QDir(folder).filePath("stock")));
            writeFile(QDir(folder).filePath("logo.png"));
        }
        // When the folder is a link, this path leads through it to the real intro.mp4 elsewhere.
        // Otherwise intro.mp4 is itself the link.
        doomed.introVideoPath = QDir(folder).filePath("intro.mp4");
        // A font kept elsewhere, linked into the fonts folder.
        ensureBrandFontsFolder();
        const QString outsideFont = writeFile(outside.filePath("Brand.ttf"), "font bytes");
        const QString fontLink =
            QDir(brandFontsFolderPath()).filePath(QString::fromLatin1(c.name) + ".ttf");
        ASSERT_TRUE(QFile::link(outsideFont, fontLink));
        doomed.customFonts = {{QUuid::createUuid(), "Brand", fontLink, "Brand", true}};
        if (c.anotherKitNamesAFile) {
            // With a linked folder this write goes through the link and lands in the outside
            // folder. The keeper's path then works only as long as the link stays, so the delete
            // has to leave it in place.
            keeper.ctaPath = writeFile(QDir(folder).filePath("cta.png"), "cta bytes");
        }
        ASSERT_TRUE(store_.saveLibrary(BrandKitLibrary{{keeper, doomed}, keeper.id}));

        ASSERT_TRUE(store_.deleteKit(doomed.id));
        EXPECT_TRUE(QFileInfo::exists(outsideFile)) << "a link's target is not the kit's";
        EXPECT_TRUE(QFileInfo::exists(outsideFolderFile));
        EXPECT_TRUE(QFileInfo::exists(outsideFont));
        // Asks about the link itself, since exists() would report on the font file it points at.
        EXPECT_FALSE(QFileInfo(fontLink).isSymLink()) << "the font's link goes";
        if (!c.anotherKitNamesAFile) {
            // Both checks are needed: exists() follows links and is false for a dangling one, so a
            // leftover link could hide behind it.
            EXPECT_FALSE(QFileInfo(folder).exists() || QFileInfo(folder).isSymLink())
                << "the folder, or the link standing for it, goes";
        } else {
            EXPECT_TRUE(QFileInfo::exists(*keeper.ctaPath)) << "another kit still names it";
            // With a linked folder, intro.mp4 is a real file elsewhere and was never a link, so
            // this check would prove nothing there.
            if (!c.folderIsLink) {
                EXPECT_FALSE(QFileInfo(QDir(folder).filePath("intro.mp4")).isSymLink())
                    << "the link itself goes";
            }
        }
    }
}
