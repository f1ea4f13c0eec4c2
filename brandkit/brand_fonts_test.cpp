/*
 * Runs real font files through import, registration, family lookup and deletion, then checks how a
 * font choice is encoded as an id and applied to a caption style. The fixture sends the data
 * folder to a temporary directory and clears the stored kits around each test, so files and
 * settings do not carry over. It does not undo Qt registrations: a font imported by one test stays
 * known to the process in later ones. The choice tests need no font files and run without the
 * fixture.
 */
#include "brandkit/brand_fonts.h"

#include "brandkit/brand_kit_store.h"
#include "brandkit/caption_font_choice.h"
#include "captions/caption_font.h"
#include "core/app_paths.h"
#include "core/process_runner.h"
#include "testing/console_lines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vantorel;
using namespace vantorel::brandkit;

namespace {

// Font files from the Debian packages the project installs.
const QString kOpenTypeFont =
    QStringLiteral("/usr/share/fonts/opentype/comic-neue/ComicNeue-Bold.otf");
const QString kTrueTypeFont = QStringLiteral("/usr/share/fonts/truetype/lato/Lato-Regular.ttf");

// Gives each test an empty data folder and no stored kits. Files a test creates belong under
// home_, which is deleted with the fixture object.
class BrandFontsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here skips the test body, so no test runs without its temporary folder.
        ASSERT_TRUE(home_.isValid());
        savedDataHome_ = qgetenv("XDG_DATA_HOME");
        // Has to be set before the code under test asks for the fonts folder, or the path would
        // lie in the real data folder.
        qputenv("XDG_DATA_HOME", home_.filePath("data").toUtf8());
        // QSettings keeps its data in the configuration location, which XDG_DATA_HOME does not
        // move, so the kit keys are removed by hand before and after each test.
        QSettings().remove(BrandKitStore::settingsKey());
        QSettings().remove(BrandKitStore::settingsNewerKey());
    }
    void TearDown() override {
        QSettings().remove(BrandKitStore::settingsKey());
        // qgetenv gives an empty array for an unset variable. It is then set to empty here, which
        // the XDG rules treat like unset.
        qputenv("XDG_DATA_HOME", savedDataHome_);
    }
    // A copy of a system font under a name the user might have.
    QString userFile(const QString& source, const QString& name) {
        const QString path = home_.filePath("Downloads/" + name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        // QFile::copy fails when the target exists, so a file left by an earlier call with the
        // same name goes first.
        QFile::remove(path);
        // An ASSERT cannot be used in a function that returns a value, so a failed copy is
        // recorded and the test goes on.
        EXPECT_TRUE(QFile::copy(source, path)) << source.toStdString();
        return path;
    }
    // A folder that does not exist also gives an empty list, so "nothing left behind" holds
    // whether or not the folder was created.
    static QStringList fontsFolderFiles() {
        return QDir(brandFontsFolderPath()).entryList(QDir::Files);
    }

    QTemporaryDir home_;
    QByteArray savedDataHome_;
};

// No file stands behind the path. That is enough for tests that only look at the list and its
// default flag.
BrandCustomFont fontEntry(const QString& name, bool isDefault) {
    return BrandCustomFont{QUuid::createUuid(), name, "/nowhere/" + name + ".ttf", name, isDefault};
}

}  // namespace

TEST_F(BrandFontsTest, FontsFolderIsSharedUnderTheDataFolder) {
    EXPECT_EQ(brandFontsFolderPath(), QDir(core::AppPaths::dataDir()).filePath("brandkit/fonts"));
    // Asking for the path must not create the folder; the burn-in call on the next line does. The
    // order of these checks matters.
    EXPECT_FALSE(QFileInfo::exists(brandFontsFolderPath()));
    EXPECT_EQ(brandFontsDirForBurnIn(), brandFontsFolderPath());
    EXPECT_TRUE(QFileInfo(brandFontsFolderPath()).isDir()) << "libass needs the folder to exist";
}

TEST_F(BrandFontsTest, ImportCopiesRegistersAndNamesTheFile) {
    ASSERT_TRUE(QFileInfo::exists(kOpenTypeFont));
    // The name combines the cases the import has to handle: spaces, a letter outside ASCII, a dot
    // inside the base and an upper-case extension.
    const QString source = userFile(kOpenTypeFont, QString::fromUtf8("Brand Font é-v1.2.OTF"));
    const auto font = importBrandFont(source, false);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->familyName, "Comic Neue");
    EXPECT_EQ(font->displayName, font->familyName);
    EXPECT_FALSE(font->isDefault);
    EXPECT_FALSE(font->id.isNull());
    const QFileInfo copy(font->filePath);
    EXPECT_EQ(copy.absolutePath(), QFileInfo(brandFontsFolderPath()).absoluteFilePath());
    // The second space and the "é" each become an underscore, hence the two in a row. The inner
    // dot stays, the eight hex digits follow a dash, and the extension is in lower case.
    EXPECT_TRUE(QRegularExpression("^Brand_Font__-v1\\.2-[0-9A-F]{8}\\.otf$")
                    .match(copy.fileName())
                    .hasMatch())
        << copy.fileName().toStdString();
    EXPECT_TRUE(QFileInfo::exists(source)) << "the user's file stays";
    EXPECT_TRUE(QFontDatabase::families().contains("Comic Neue"));
    EXPECT_EQ(brandFontFamilyName(font->filePath), QString("Comic Neue"));

    // The same file twice: two copies that differ only in the unique part.
    const auto again = importBrandFont(source, true);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->isDefault);
    EXPECT_NE(again->filePath, font->filePath);
    // The last 13 characters are the part that may differ: a dash, 8 hex digits, a dot and 3
    // letters of extension.
    EXPECT_EQ(again->filePath.left(again->filePath.size() - 13),
              font->filePath.left(font->filePath.size() - 13));
    EXPECT_EQ(fontsFolderFiles().size(), 2);
}

TEST_F(BrandFontsTest, ImportRejectsOtherFilesAndLeavesNothingBehind) {
    // The content is a valid TrueType font, so only the extension can be the cause of the
    // rejection.
    const QString webFont = userFile(kTrueTypeFont, "brand.woff2");
    EXPECT_FALSE(importBrandFont(webFont, true));
    EXPECT_TRUE(fontsFolderFiles().isEmpty());

    // The right extension but not a font: the copy is removed again.
    const QString fake = home_.filePath("fake.ttf");
    QFile file(fake);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("this is not a font");
    file.close();
    // This file passes the extension check and is copied. It then yields no family, which takes
    // the path that unregisters and removes the copy.
    EXPECT_FALSE(importBrandFont(fake, true));
    EXPECT_TRUE(fontsFolderFiles().isEmpty());
    // Here the extension is accepted and the copy step fails, as there is no source file.
    EXPECT_FALSE(importBrandFont(home_.filePath("missing.ttf"), true));
}

TEST_F(BrandFontsTest, RegistrationOnceAndUnregistration) {
    ensureBrandFontsFolder();
    // Placed in the folder by hand instead of imported, so that nothing has registered it yet.
    const QString path = QDir(brandFontsFolderPath()).filePath("lato-1.ttf");
    ASSERT_TRUE(QFile::copy(kTrueTypeFont, path));
    // Read straight from the file: these two checks run before the first registration.
    EXPECT_EQ(brandFontDescriptors(path).size(), 1U);
    EXPECT_EQ(brandFontDescriptors(path).front().familyName, "Lato");
    EXPECT_EQ(registerBrandFontFile(path, QString("Lato")), QString("Lato"));
    // This call finds the path in the registry and resolves the family again, so the different
    // stored name changes nothing.
    EXPECT_EQ(registerBrandFontFile(path, QString("Old Name")), QString("Lato"))
        << "the resolved family wins over the stored one";
    EXPECT_FALSE(registerBrandFontFile(home_.filePath("gone.ttf"), QString("Gone")))
        << "a missing file yields no family";
    unregisterBrandFontFile(path);
    unregisterBrandFontFile(path);  // a second call is harmless
    EXPECT_TRUE(isAlreadyRegisteredFontError("Font is Already Registered"));
    EXPECT_TRUE(isAlreadyRegisteredFontError("duplicate font"));
    EXPECT_FALSE(isAlreadyRegisteredFontError("file not found"));

    BrandKit kit = BrandKit::makeDefault();
    // The first path was unregistered above and is registered anew here. The second has no file
    // behind it.
    kit.customFonts = {{QUuid::createUuid(), "Lato", path, "Lato", true},
                       {QUuid::createUuid(), "Gone", home_.filePath("gone.ttf"), "Gone", false}};
    BrandKitLibrary library;
    library.kits = {kit};
    registerBrandKitFonts(library);  // the missing one is logged and stays listed
    EXPECT_EQ(library.kits[0].customFonts.size(), 2U);
}

TEST_F(BrandFontsTest, KitFontListOperations) {
    BrandKit kit = BrandKit::makeDefault();
    // Passed with the flag off, so the default seen below must have been set by addCustomFont.
    const BrandCustomFont first = fontEntry("First", false);
    kit.addCustomFont(first);
    ASSERT_EQ(kit.customFonts.size(), 1U);
    EXPECT_TRUE(kit.customFonts[0].isDefault) << "the first font becomes the default";
    kit.addCustomFont(fontEntry("Second", false));
    EXPECT_TRUE(kit.customFonts[0].isDefault);
    EXPECT_FALSE(kit.customFonts[1].isDefault);
    // Adding a font with the flag on takes it away from the first one, which keeps a single
    // default in the kit.
    const BrandCustomFont third = fontEntry("Third", true);
    kit.addCustomFont(third);
    EXPECT_FALSE(kit.customFonts[0].isDefault);
    EXPECT_TRUE(kit.customFonts[2].isDefault);
    EXPECT_EQ(kit.defaultCustomFontDisplayName(), "Third");

    // With no default font the display name is that of a built-in font, "Inter", not an empty
    // string.
    kit.setDefaultCustomFont(std::nullopt);
    EXPECT_FALSE(kit.defaultCustomFont());
    EXPECT_EQ(kit.defaultCustomFontDisplayName(), "Inter");
    // An id that no font in the kit carries leaves it without a default.
    kit.setDefaultCustomFont(QUuid::createUuid());
    EXPECT_FALSE(kit.defaultCustomFont());
    // Third is made the default again so that its removal has a flag to pass on.
    kit.setDefaultCustomFont(third.id);
    kit.removeCustomFont(third.id);
    ASSERT_EQ(kit.customFonts.size(), 2U);
    EXPECT_TRUE(kit.customFonts[0].isDefault) << "the first remaining font inherits";
    kit.removeCustomFont(QUuid::createUuid());  // unknown: nothing happens
    EXPECT_EQ(kit.customFonts.size(), 2U);
}

TEST_F(BrandFontsTest, RemovingAFontDeletesItsFileOnlyWhenNoOtherKitUsesIt) {
    const auto shared = importBrandFont(userFile(kTrueTypeFont, "Shared.ttf"), true);
    const auto own = importBrandFont(userFile(kTrueTypeFont, "Own.ttf"), false);
    ASSERT_TRUE(shared && own);
    BrandKit kit = BrandKit::makeDefault();
    kit.addCustomFont(*shared);
    kit.addCustomFont(*own);
    BrandKit other = kit.duplicate("Other");  // keeps the same font entries
    // The duplicate starts with both fonts. Cutting its list down to the shared one leaves Own
    // without a second user.
    other.customFonts = {*shared};
    // removeCustomFont is given only an id, so the other kit's claim on the file has to be found
    // in the stored library. It must be saved before the removals.
    ASSERT_TRUE(BrandKitStore::shared().saveLibrary(BrandKitLibrary{{kit, other}, kit.id}));

    kit.removeCustomFont(shared->id);
    EXPECT_TRUE(QFileInfo::exists(shared->filePath)) << "the other stored kit lists it";
    // The library was saved with Own listed under this kit as well. That entry does not hold the
    // file, because the owner is skipped by its id.
    kit.removeCustomFont(own->id);
    EXPECT_FALSE(QFileInfo::exists(own->filePath));
    EXPECT_TRUE(kit.customFonts.empty());
}

TEST_F(BrandFontsTest, AStoredPathOutsideTheFontsFolderIsNeverDeleted) {
    const QString precious = userFile(kTrueTypeFont, "precious.ttf");
    BrandKit kit = BrandKit::makeDefault();
    kit.customFonts = {{QUuid::createUuid(), "Lato", precious, "Lato", true}};
    // The library holds only the owner, so no other kit keeps the file. What saves it is the check
    // that it lies inside the fonts folder.
    deleteBrandFontFileIfUnused(precious, kit, BrandKitLibrary{{kit}, kit.id});
    EXPECT_TRUE(QFileInfo::exists(precious));
    // Nor through a path that climbs out of the folder.
    ensureBrandFontsFolder();
    // The four steps up lead from fonts through brandkit, the application's folder and data to the
    // temporary home, and from there into Downloads. The text starts with the folder's path, so a
    // plain prefix comparison would take it for a file inside.
    const QString climbing = brandFontsFolderPath() + "/../../../../Downloads/precious.ttf";
    // Fails if the number of steps no longer fits the depth of the folder; without it the next
    // check could pass for the wrong reason.
    ASSERT_TRUE(QFileInfo::exists(climbing));
    deleteBrandFontFileIfUnused(climbing, kit, BrandKitLibrary{{kit}, kit.id});
    EXPECT_TRUE(QFileInfo::exists(precious));
}

TEST_F(BrandFontsTest, ResolvesDrawableFontsByFamily) {
    // Asked for in lower case, the font comes back under the family's own spelling.
    const auto bold = resolveBrandFont("liberation sans", true, 24);
    ASSERT_TRUE(bold);
    EXPECT_EQ(bold->family(), "Liberation Sans");
    EXPECT_EQ(bold->weight(), QFont::Bold);
    EXPECT_DOUBLE_EQ(bold->pointSizeF(), 24.0);
    const auto regular = resolveBrandFont("Liberation Sans", false, 12);
    ASSERT_TRUE(regular);
    EXPECT_NE(regular->weight(), QFont::Bold);
    // Qt would substitute another font for an unknown family. The resolver has to return none so
    // that callers can choose their own fallback.
    EXPECT_FALSE(resolveBrandFont("No Such Family 12345", true, 12));
    EXPECT_EQ(brandFontExtensions(), QStringList({"ttf", "otf"}));
    EXPECT_TRUE(brandFontNameFilters().front().contains("*.otf"));
}

TEST_F(BrandFontsTest, CaptionStylesDrawKitFontsOrFallBackWithALogLine) {
    ASSERT_TRUE(QFileInfo::exists(kOpenTypeFont));
    const auto imported = importBrandFont(userFile(kOpenTypeFont, "brand.otf"), true);
    ASSERT_TRUE(imported);
    // Depends on the machine, so the expected preview fallback is read from Qt and not written
    // out.
    const QString systemFamily = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    // Each row gives a stored family and the two names expected from it: one for the subtitle
    // layout, one for the Qt preview. They can differ: "liberation sans" keeps its spelling for
    // the layout but previews as "Liberation Sans".
    const struct {
        const char* name;
        QString family;  // as the kit stores it
        bool bold;
        QString layoutName;
        QString previewFamily;
        int previewWeight;
        bool fallsBack;
    } cases[] = {
        {"imported kit font", imported->familyName, true, "Comic Neue", "Comic Neue", QFont::Bold,
         false},
        {"spaces around the family", " Lato \n", false, "Lato", "Lato", QFont::Normal, false},
        {"family in other letter case", "liberation sans", true, "liberation sans",
         "Liberation Sans", QFont::Bold, false},
        {"family listed once per foundry", "Nimbus Sans", false, "Nimbus Sans", "Nimbus Sans",
         QFont::Normal, false},
        // No bold face: the family's own face, not a synthesised bold.
        {"family without a bold face", "Lato Light", true, "Lato Light", "Lato Light", QFont::Light,
         false},
        {"family that is not there", "No Such Family 123", false, captions::fallbackLayoutFamily(),
         systemFamily, QFont::Normal, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        captions::CaptionStyle style;
        // The id is the same in every row, so differences between results come from the family
        // text and the bold flag.
        style.applyCustomFont(captions::CaptionCustomFontRef{imported->id, c.family, c.family});
        style.isFontBold = c.bold;
        // Created before the two lookups, because the lines they log are compared at the end of
        // the loop.
        const vantorel::testing::ConsoleLines console;
        EXPECT_EQ(style.layoutFontName(style.isFontBold), c.layoutName);
        const QFont preview = style.previewFont(style.isFontBold, 30);
        // Whichever foundry's copy of a family listed twice is drawn.
        EXPECT_EQ(preview.family().section(" [", 0, 0), c.previewFamily);
        EXPECT_EQ(preview.weight(), c.previewWeight);
        EXPECT_DOUBLE_EQ(preview.pointSizeF(), 30.0);
        const QString line =
            "Brand Kit custom font fallback to %1 — family='" + c.family.trimmed() + "' reason=%2";
        // Two lines in the order of the calls above, layout first and preview second. For a family
        // that resolves the list is empty, so an unneeded fallback line fails the row too.
        const QStringList expected =
            c.fallsBack ? QStringList{line.arg(captions::fallbackLayoutFamily(),
                                               "unresolved for ASS/layout"),
                                      line.arg(systemFamily, "unresolved for preview")}
                        : QStringList{};
        EXPECT_EQ(console.starting("Brand Kit custom font fallback"), expected);
    }
}

TEST(CaptionFontChoice, IdentityEqualityAndHash) {
    using captions::CaptionFont;
    const auto a = CaptionFontChoice::builtin(CaptionFont::sfProRoundedBold);
    const auto b = CaptionFontChoice::builtin(CaptionFont::sfProRoundedBold);
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    // The id carries the display name, here "Lato", and not the name of the enumerator.
    EXPECT_EQ(a.id(), "builtin:Lato");
    const QUuid id = QUuid::createUuid();
    const auto custom = CaptionFontChoice::custom(id);
    EXPECT_TRUE(custom.id().startsWith("custom:"));
    // 7 characters for "custom:" and 36 for a UUID with its hyphens but no braces.
    EXPECT_EQ(custom.id().size(), 7 + 36);
    EXPECT_EQ(custom.id(), "custom:" + id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_NE(custom, a);
    EXPECT_EQ(custom, CaptionFontChoice::custom(id));
    QSet<CaptionFontChoice> set{a, b, custom};
    // Three values go in, but a and b are equal and hash alike, so two remain.
    EXPECT_EQ(set.size(), 2);
}

TEST(CaptionFontChoice, EveryBuiltinFontHasItsOwnIdAndEveryIdDecodes) {
    using captions::CaptionFont;
    QSet<QString> ids;
    for (const auto& row : captions::captionFontMappings()) {
        const auto choice = CaptionFontChoice::builtin(row.font);
        SCOPED_TRACE(choice.id().toStdString());
        EXPECT_EQ(choice.id(), "builtin:" + captions::displayName(row.font));
        ids.insert(choice.id());
        EXPECT_EQ(CaptionFontChoice::fromId(choice.id()), choice);
        // Ids written before they carried the display name.
        EXPECT_EQ(CaptionFontChoice::fromId("builtin:" + captions::rawValue(row.font)), choice);
    }
    // Two fonts sharing an id would collapse in the set and make it smaller than the table.
    EXPECT_EQ(ids.size(), static_cast<qsizetype>(captions::captionFontMappings().size()));

    const QUuid fontId = QUuid::createUuid();
    // A display name and an older raw name lead to the same font, as "Inter" and "SF Pro Bold" do.
    // An unknown name, an empty name, a malformed UUID, a missing prefix and an empty id decode to
    // none.
    const struct {
        const char* id;
        std::optional<CaptionFontChoice> decoded;
    } cases[] = {
        {"builtin:Inter", CaptionFontChoice::builtin(CaptionFont::sfProBold)},
        {"builtin:SF Pro Bold", CaptionFontChoice::builtin(CaptionFont::sfProBold)},
        {"builtin:URW Gothic", CaptionFontChoice::builtin(CaptionFont::futuraBold)},
        {"builtin:Futura Bold", CaptionFontChoice::builtin(CaptionFont::futuraBold)},
        {"builtin:Comic Sans", std::nullopt},
        {"builtin:", std::nullopt},
        {"custom:not-a-uuid", std::nullopt},
        {"Inter", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(CaptionFontChoice::fromId(QString::fromUtf8(c.id)), c.decoded);
    }
    const auto custom = CaptionFontChoice::custom(fontId);
    EXPECT_EQ(CaptionFontChoice::fromId(custom.id()), custom);
}

TEST(CaptionFontChoice, AppliedToACaptionStyle) {
    using namespace vantorel::captions;
    const BrandCustomFont brand{QUuid::createUuid(), "Brand", "/f/brand.ttf", "Brand Family", true};
    CaptionStyle style;
    // A custom choice also sets fontName to sfProBold, the same built-in font that an unknown id
    // ends up with below.
    applyBrandFont(style, CaptionFontChoice::custom(brand.id), {brand});
    EXPECT_EQ(style.fontName, CaptionFont::sfProBold);
    EXPECT_EQ(style.customFontFamilyName, QString("Brand Family"));
    EXPECT_EQ(style.customFontDisplayName, QString("Brand"));
    EXPECT_EQ(CaptionFontChoice::of(style), CaptionFontChoice::custom(brand.id));

    applyBrandFont(style, CaptionFontChoice::builtin(CaptionFont::georgia), {brand});
    EXPECT_EQ(style.fontName, CaptionFont::georgia);
    // False only when both optionals are empty: a built-in choice has to clear what the custom one
    // left behind.
    EXPECT_FALSE(style.customFontId || style.customFontFamilyName);
    EXPECT_EQ(CaptionFontChoice::of(style), CaptionFontChoice::builtin(CaptionFont::georgia));

    // The id is not in the list passed in. The style held georgia before, so sfProBold shows that
    // the fallback was applied and the old font was not simply kept.
    applyBrandFont(style, CaptionFontChoice::custom(QUuid::createUuid()), {brand});
    EXPECT_EQ(style.fontName, CaptionFont::sfProBold) << "an unknown font falls back";
    EXPECT_FALSE(style.customFontId);
}

// Burn-in draws with libass, which finds fonts through fontconfig (the system's
// and the "fontsdir" folder) by any of a file's family names. The family Qt
// reports, and that the caption style stores, must be one of them, also for a
// face whose typographic family differs from its legacy one (Lato Medium).
TEST_F(BrandFontsTest, StoredFamilyIsOneThatFontconfigMatches) {
    // Without the tool there is nothing to compare with, so the test is skipped and does not fail.
    const QString fcScan = core::findExecutable("fc-scan");
    if (fcScan.isEmpty()) GTEST_SKIP() << "fc-scan (fontconfig) is not installed";
    for (const QString& source :
         {kOpenTypeFont, kTrueTypeFont,
          QStringLiteral("/usr/share/fonts/truetype/lato/Lato-Medium.ttf")}) {
        SCOPED_TRACE(source.toStdString());
        const auto font = importBrandFont(userFile(source, QFileInfo(source).fileName()), true);
        ASSERT_TRUE(font);
        core::ProcessRequest request;
        request.program = fcScan;
        // The doubled backslash hands fc-scan the two characters \n, which it turns into a line
        // break itself. Each face then prints its family names on a line of its own.
        request.arguments = {"--format", "%{family}\\n", font->filePath};
        request.totalTimeoutMs = 30000;
        const auto result = core::runProcess(request);
        ASSERT_TRUE(result.succeeded()) << result.errorString.toStdString();
        QStringList families;
        // Names of one face are separated by commas: a line "Lato,Lato Medium" adds two entries,
        // and the stored family may match either.
        for (const QString& line : QString::fromUtf8(result.standardOutput).split('\n'))
            families << line.split(',');
        EXPECT_TRUE(families.contains(font->familyName))
            << font->familyName.toStdString() << " not in " << families.join('|').toStdString();
    }
}
