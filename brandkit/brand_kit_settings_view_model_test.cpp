/*
 * Drives the settings view model and the logo editor's view model against a store and files on
 * disk, checking results both in the model's working copy and in a fresh load of the store. A test
 * fills answers_ with the paths the file chooser is to hand out, one per import and std::nullopt
 * for a cancel, and requests_ collects the prompts that were asked. Two rules run through the
 * cases: imports store the kit at once, while plain edits wait in the working copy for a save. A
 * refused import must leave the kit unchanged and set assetError.
 */
#include "brandkit/brand_kit_settings_view_model.h"

#include "brandkit/brand_fonts.h"
#include "brandkit/brand_kit_test_support.h"
#include "brandkit/brand_kit_view_model.h"
#include "core/notification_center.h"
#include "testing/media_fixtures.h"

#include <QTest>

#include <cmath>

using namespace vantorel;
using namespace vantorel::brandkit;
using BrandKitTabModelTest = vantorel::brandkit::testing::BrandScreenTest;
using vantorel::brandkit::testing::kComicNeueBold;
using vantorel::brandkit::testing::kLatoRegular;
namespace fx = vantorel::testing;

namespace {

// The names come back in library order, so a comparison with this list checks the sequence of the
// kits as well as their names.
std::vector<QString> kitNames(const BrandKitLibrary& library) {
    std::vector<QString> names;
    for (const BrandKit& kit : library.kits) names.push_back(kit.name);
    return names;
}

}  // namespace

// Labels and titles come from static methods, so this test needs neither a store nor the fixture.
TEST(BrandKitSettingsViewModelLabels, KitLabelsAndDeleteTitle) {
    struct Case {
        QString name, client, label, title;
    };
    const Case cases[] = {
        {"Acme", "", "Acme", "Delete \u201CAcme\u201D?"},
        {"   ", " Acme ", "Untitled Kit \u2014 Acme", "Delete \u201CUntitled Kit\u201D?"},
        {" Spring\n", "Bloom Co", "Spring \u2014 Bloom Co", "Delete \u201CSpring\u201D?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label.toStdString());
        BrandKit kit;
        kit.name = c.name;
        kit.clientName = c.client;
        EXPECT_EQ(BrandKitSettingsViewModel::kitLabel(kit), c.label);
        EXPECT_EQ(BrandKitSettingsViewModel::deleteConfirmationTitle(kit), c.title);
    }
}

// One model goes through the whole life of several kits, and each step builds on the kits left by
// the step before. Moving a block changes the names and positions that later checks expect.
TEST_F(BrandKitTabModelTest, NewDuplicateDeleteAndTemplateSwitches) {
    BrandKitSettingsViewModel model(store_);
    // An untouched store gives one default kit, and all later names and positions count from it.
    ASSERT_EQ(model.library().kits.size(), 1U);
    EXPECT_FALSE(model.canDeleteKit());
    model.deleteBrandKit();  // refused with one kit
    EXPECT_EQ(store_.load().kits.size(), 1U);

    // editKit changes the working copy only. Creating the next kit has to store these values
    // first, or the colour "#112233" checked on the first kit below would be lost.
    model.editKit([](BrandKit& k) {
        k.clientName = "Acme";
        k.primaryColorHex = "#112233";
    });
    // The typed name is held as a draft apart from the kit, and becomes the kit's name when the
    // kit is saved.
    model.setKitNameDraft("Acme");
    model.createBrandKit();  // saves the edits first
    // With "Acme" as both kit name and client, the second kit is called "Acme Kit 2". The client
    // carries over to it, but the primary colour does not.
    EXPECT_EQ(kitNames(store_.load()), (std::vector<QString>{"Acme", "Acme Kit 2"}));
    EXPECT_EQ(model.brandKit().name, "Acme Kit 2");
    EXPECT_EQ(model.brandKit().clientName, "Acme");
    EXPECT_EQ(model.brandKit().primaryColorHex, "#6366F1") << "a new kit takes the defaults";
    EXPECT_EQ(model.library().kits.front().primaryColorHex, "#112233");

    // The copy is taken from the active kit, hence "Acme Kit 2 Copy". It goes to the end of the
    // list and becomes active itself.
    model.duplicateBrandKit();
    EXPECT_EQ(model.brandKit().name, "Acme Kit 2 Copy");
    EXPECT_EQ(model.library().activeKitID, model.brandKit().id);
    EXPECT_TRUE(model.canDeleteKit());

    // A name typed without Return is stored on the kit being left.
    const QUuid first = model.library().kits.front().id;
    // The draft belongs to the copy, which is still active here. The switch must store it before
    // loading the other kit, otherwise the new name would vanish or land on "Acme".
    model.setKitNameDraft("Renamed Copy");
    model.chooseActiveKit(first);
    EXPECT_EQ(model.brandKit().id, first);
    EXPECT_EQ(kitNames(store_.load()),
              (std::vector<QString>{"Acme", "Acme Kit 2", "Renamed Copy"}));

    // A blank name is never stored.
    model.setKitNameDraft("   ");
    // A draft of spaces is dropped on save, and the draft field goes back to the name the kit
    // already has.
    model.saveBrandKit();
    EXPECT_EQ(model.brandKit().name, "Acme");
    EXPECT_EQ(model.kitNameDraft(), "Acme");

    // The active kit is "Acme", the first of three, so "Acme Kit 2" moves up to the front and is
    // the one chosen next.
    model.deleteBrandKit();
    EXPECT_EQ(kitNames(store_.load()), (std::vector<QString>{"Acme Kit 2", "Renamed Copy"}));
    EXPECT_EQ(model.brandKit().name, "Acme Kit 2") << "the first remaining kit becomes active";
}

// The default mark is followed through every way it can move: first import, built-in choice, later
// import, explicit choice and removal.
TEST_F(BrandKitTabModelTest, CustomFontsImportDefaultAndRemove) {
    BrandKitSettingsViewModel model(store_);
    model.setFileChooser(chooser());
    // Four picks for the four imports that follow, used in order: two fonts, a cancel and a path
    // that is no font. Only the first two may add an entry.
    answers_ = {userCopy(kLatoRegular, "Lato Regular.ttf"), userCopy(kComicNeueBold, "Comic.otf"),
                std::nullopt, userPath("notes.txt")};
    model.importCustomFont();
    ASSERT_EQ(requests_.size(), 1U);
    EXPECT_EQ(requests_.front().prompt, "Select Font");
    model.importCustomFont();
    model.importCustomFont();  // cancelled
    model.importCustomFont();  // not a font: nothing added, the tab says so
    ASSERT_EQ(model.brandKit().customFonts.size(), 2U);
    EXPECT_EQ(model.assetError(),
              std::optional<QString>("That file isn't a font Vantorel can use."));
    // This is a copy, because the ids and file paths are still needed after the model has dropped
    // one of the entries.
    const auto fonts = model.brandKit().customFonts;
    EXPECT_TRUE(fonts[0].isDefault) << "the first font becomes the default";
    EXPECT_FALSE(fonts[1].isDefault);
    EXPECT_EQ(store_.load().activeKit().customFonts, fonts) << "uploads save at once";
    EXPECT_EQ(store_.load().activeKit().defaultCaptionStyle.customFontFamilyName,
              std::optional<QString>(fonts[0].familyName))
        << "the kit caption style follows the default font";

    // Choosing a built-in font takes the default mark off the custom fonts but keeps them in the
    // list, so the next import makes three.
    model.chooseBuiltinFont(captions::CaptionFont::sfProBold);
    EXPECT_FALSE(model.brandKit().defaultCustomFont());
    // The same Lato file under another name is added as an entry of its own; equal fonts are not
    // merged.
    answers_ = {userCopy(kLatoRegular, "Lato again.ttf")};
    model.importCustomFont();
    ASSERT_EQ(model.brandKit().customFonts.size(), 3U);
    EXPECT_FALSE(model.assetError()) << "a font that imports clears the message";
    EXPECT_TRUE(model.brandKit().customFonts[2].isDefault)
        << "with no default custom font, a new one becomes the default";

    // The mark moves to the second font. Removing that font then hands the mark to fonts[0], the
    // first one left, and not to the third, which held it before.
    model.setDefaultCustomFont(fonts[1].id);
    EXPECT_EQ(model.brandKit().defaultCustomFont()->id, fonts[1].id);
    model.removeCustomFont(fonts[1].id);
    EXPECT_EQ(model.brandKit().defaultCustomFont()->id, fonts[0].id);
    EXPECT_FALSE(QFileInfo::exists(fonts[1].filePath)) << "an unused font file is deleted";
    EXPECT_TRUE(QFileInfo::exists(fonts[0].filePath));
    // Three entries less the removed one, read back from the store: the removal was saved without
    // a separate save call.
    EXPECT_EQ(store_.load().activeKit().customFonts.size(), 2U);
}

// Whatever makes a picked file unusable as a font, the tab says so and the
// kit is left as it was.
TEST_F(BrandKitTabModelTest, AFileThatIsNotAFontIsRefusedOutLoud) {
    struct Case {
        const char* name;
        QString fileName;
        QByteArray bytes;
    };
    // Only the first row has a wrong extension. The other three look like fonts by name, so their
    // contents must decide. The last holds the eight bytes of the PNG signature, with the length
    // given explicitly.
    const Case cases[] = {
        {"not a font's extension", "notes.txt", "shopping list"},
        {"a font's extension, text inside", "Brand.ttf", "not really a font"},
        {"an empty font file", "Empty.otf", ""},
        {"a picture named as a font", "Logo.woff2", QByteArray("\x89PNG\r\n\x1a\n", 8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new model for each case starts without a message, so the text and the signal count
        // below belong to this one import.
        BrandKitSettingsViewModel model(store_);
        model.setFileChooser(chooser());
        const QString path = userPath(c.fileName);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        // Closing flushes the bytes to disk before the import reads the file by its path.
        file.close();
        int shown = 0;
        QObject::connect(&model, &BrandKitSettingsViewModel::assetErrorChanged, &model,
                         [&shown] { ++shown; });
        answers_ = {path};
        model.importCustomFont();
        EXPECT_EQ(model.assetError(),
                  std::optional<QString>("That file isn't a font Vantorel can use."));
        // The message is announced exactly once for each refusal.
        EXPECT_EQ(shown, 1);
        EXPECT_TRUE(model.brandKit().customFonts.empty());
        EXPECT_TRUE(store_.load().activeKit().customFonts.empty());
        // The kit may look unchanged while a copy stays on disk, so the folder is checked too.
        EXPECT_TRUE(QDir(brandFontsFolderPath()).entryList(QDir::Files).isEmpty())
            << "nothing left in the fonts folder";
    }
}

// Removing a font whose stored path lies outside our fonts folder (a damaged
// or hand-edited document) drops the entry but never deletes the user's file.
TEST_F(BrandKitTabModelTest, AFontPathOutsideTheFontsFolderIsNeverDeleted) {
    // An import would copy the font into the fonts folder, so the outside path is planted by
    // saving a library that already contains it.
    const QString own = userCopy(kLatoRegular, "MyFont.ttf");
    BrandKitLibrary library = BrandKitLibrary::makeDefault();
    library.kits.front().customFonts = {{QUuid::createUuid(), "Mine", own, "Lato", true}};
    ASSERT_TRUE(store_.saveLibrary(library));
    BrandKitSettingsViewModel model(store_);
    model.removeCustomFont(model.brandKit().customFonts.front().id);
    EXPECT_TRUE(model.brandKit().customFonts.empty());
    EXPECT_TRUE(QFileInfo::exists(own));
}

// The stored file is named after its role, not after the picked file, so a new upload takes the
// place of the old one in the kit.
TEST_F(BrandKitTabModelTest, ImageImportsCopyIntoTheKitFolder) {
    BrandKitSettingsViewModel model(store_);
    model.setFileChooser(chooser());
    const QString folder = model.brandKit().assetFolderPath();
    struct Case {
        QString picked;
        bool callToAction;
        QString stored;  // file name in the kit folder
    };
    // "Logo.JPEG" shows both name rules: the extension is put in lower case and jpeg becomes jpg.
    // The second logo has another extension, so the kit's path must change from logo.jpg to
    // logo.png.
    const Case cases[] = {
        {userImage("Logo.JPEG", Qt::red), false, "logo.jpg"},
        {userImage("mark.png", Qt::blue), false, "logo.png"},
        {userImage("arrow.png", Qt::green), true, "cta.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picked.toStdString());
        answers_ = {c.picked};
        if (c.callToAction) {
            // The overlay is switched off first, so finding it on afterwards proves that the
            // import did it.
            model.editKit([](BrandKit& k) { k.ctaEnabled = false; });
            model.importOverlayImage();
        } else {
            model.importLogo();
        }
        // Read from the store and not from the model, which shows that an import needs no separate
        // save.
        const BrandKit stored = store_.load().activeKit();
        const auto path = c.callToAction ? stored.ctaPath : stored.logoPath;
        ASSERT_TRUE(path);
        EXPECT_EQ(*path, QDir(folder).filePath(c.stored));
        // The copy is compared with the picked file instead of the drawn colour, since JPEG
        // compression can shift a colour slightly.
        EXPECT_EQ(QImage(*path).pixelColor(1, 1), QImage(c.picked).pixelColor(1, 1));
        if (c.callToAction) {
            EXPECT_TRUE(stored.ctaEnabled) << "an upload turns the overlay on";
        }
    }
    // Prompts pile up over the three imports: the first was for a logo and the last for the
    // overlay.
    EXPECT_EQ(requests_.front().prompt, "Select Logo");
    EXPECT_EQ(requests_.back().prompt, "Select CTA / Overlay");

    // Replacing keeps the old copy until the new one is whole: a file that
    // cannot be read leaves the kit and its logo as they were.
    const auto before = store_.load().activeKit();
    // Nothing has been written at this path, so the copy fails after the file has been chosen.
    answers_ = {userPath("gone.png")};
    model.importLogo();
    EXPECT_EQ(model.assetError(), std::optional<QString>("Could not copy logo."));
    EXPECT_EQ(store_.load().activeKit().logoPath, before.logoPath);
    EXPECT_TRUE(QFileInfo::exists(*before.logoPath));

    answers_ = {std::nullopt};
    model.importLogo();  // cancelled: the message stays
    EXPECT_EQ(model.assetError(), std::optional<QString>("Could not copy logo."));
    answers_ = {userImage("new.png", Qt::yellow)};
    model.importLogo();
    EXPECT_FALSE(model.assetError()) << "a successful import clears the message";

    model.removeOverlayImage();
    EXPECT_FALSE(store_.load().activeKit().ctaPath);
    EXPECT_TRUE(store_.load().activeKit().ctaEnabled) << "the switch keeps its value";
    EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath("cta.png"))) << "the copy stays";
}

// Checks run from cheap to costly: size, then length, then the copy.
TEST_F(BrandKitTabModelTest, IntroAndOutroChecksAndCopies) {
    BrandKitSettingsViewModel model(store_);
    model.setFileChooser(chooser());
    // A sparse 300 MB file: the size check comes before any reading.
    const QString huge = userPath("huge.mp4");
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Growing the file with resize sets its length without writing 300 MB of data, which is
        // enough to pass the 200 MB limit.
        ASSERT_TRUE(file.resize(300LL * 1024 * 1024));
    }
    bool durationRead = false;
    double duration = 61.0;
    // The reader captures both variables by reference, so a later assignment to duration changes
    // its answer without installing a new reader.
    model.setDurationReader([&](const QString&) {
        durationRead = true;
        return duration;
    });
    answers_ = {huge};
    model.importIntroVideo();
    EXPECT_EQ(model.assetError(),
              std::optional<QString>("Intro/outro files must be 200 MB or smaller."));
    EXPECT_FALSE(durationRead);

    // The clip really lasts half a second. It is refused because the reader reports 61, one second
    // over the limit, and the same file passes further down once the reported value changes.
    const QString longClip = fx::makeVideo(userPath("long.mov"), {.seconds = 0.5});
    answers_ = {longClip};
    model.importIntroVideo();
    EXPECT_EQ(model.assetError(),
              std::optional<QString>("Intro/outro videos must be 60 seconds or shorter."));
    EXPECT_FALSE(model.brandKit().introVideoPath);

    struct Case {
        double seconds;
        bool outro;
        QString stored;
    };
    // Exactly 60 seconds is still allowed, and a length that is not a number does not count as too
    // long. The stored name again follows the role: long.mov becomes intro.mov or outro.mov.
    for (const Case& c : {Case{60.0, false, "intro.mov"}, Case{NAN, true, "outro.mov"}}) {
        SCOPED_TRACE(c.stored.toStdString());
        duration = c.seconds;
        // Both switches start off, so the one found on after the import was set by it.
        model.editKit([](BrandKit& k) { k.introEnabled = k.outroEnabled = false; });
        answers_ = {longClip};
        if (c.outro) {
            model.importOutroVideo();
        } else {
            model.importIntroVideo();
        }
        const BrandKit stored = store_.load().activeKit();
        const auto path = c.outro ? stored.outroVideoPath : stored.introVideoPath;
        ASSERT_TRUE(path);
        EXPECT_EQ(QFileInfo(*path).fileName(), c.stored);
        EXPECT_TRUE(c.outro ? stored.outroEnabled : stored.introEnabled);
        // The message left by the refusal above must be gone after a successful import.
        EXPECT_FALSE(model.assetError());
    }
    EXPECT_EQ(requests_.back().prompt, "Select Outro Video");

    // Intro and outro are separate: dropping one path must leave the other in the store.
    model.removeIntroVideo();
    EXPECT_FALSE(store_.load().activeKit().introVideoPath);
    EXPECT_TRUE(store_.load().activeKit().outroVideoPath);
}

// With the real reader: ffprobe's length of a short movie passes.
TEST_F(BrandKitTabModelTest, ShortIntroIsMeasuredAndTaken) {
    BrandKitSettingsViewModel model(store_);
    model.setFileChooser(chooser());
    answers_ = {std::optional<QString>(fx::makeVideo(userPath("sting.mp4"), {.seconds = 1.0}))};
    model.importIntroVideo();
    ASSERT_TRUE(model.brandKit().introVideoPath);
    // The stored copy is measured, not the source, so a damaged copy would fail here. The
    // tolerance leaves room for a container length that is not exactly one second.
    EXPECT_NEAR(fx::probeDuration(*model.brandKit().introVideoPath), 1.0, 0.1);
}

TEST_F(BrandKitTabModelTest, OpacitiesAndCornerChoice) {
    BrandKitSettingsViewModel model(store_);
    // Values are held to 0 through 1: 3.5 becomes 1.0 and -0.2 becomes 0.0. NaN becomes 1.0 and
    // needs a rule of its own, because comparisons with it are false and a plain clamp would let
    // it through.
    const std::pair<double, double> cases[] = {{3.5, 1.0}, {-0.2, 0.0}, {0.42, 0.42}, {NAN, 1.0}};
    for (const auto& [given, kept] : cases) {
        SCOPED_TRACE(given);
        model.setWatermarkOpacity(given);
        model.setCtaOpacity(given);
        EXPECT_DOUBLE_EQ(model.brandKit().watermarkOpacity, kept);
        EXPECT_DOUBLE_EQ(model.brandKit().ctaOpacity, kept);
    }
    // A custom position is switched on first, to show that picking a corner switches it off again.
    model.editKit([](BrandKit& k) { k.useCustomPosition = true; });
    model.setWatermarkPosition(WatermarkPosition::topLeft);
    EXPECT_FALSE(model.brandKit().useCustomPosition);
    EXPECT_EQ(model.brandKit().watermarkPosition, WatermarkPosition::topLeft);
    // Unlike imports, opacities and corner are plain edits, so they are still pending while the
    // store holds the default corner.
    EXPECT_TRUE(model.hasUnsavedEdits());
    EXPECT_TRUE(store_.load().activeKit().watermarkPosition == WatermarkPosition::bottomRight)
        << "nothing is stored before a save";
}

// A save made in another window (the logo editor) reaches an open tab, so its
// older working copy cannot overwrite that save later; unsaved tab edits stay.
TEST_F(BrandKitTabModelTest, SavesFromOtherWindowsReachTheTab) {
    // The model must exist before the other save, so that it holds an older copy which the notice
    // has to refresh.
    BrandKitSettingsViewModel model(store_);
    BrandKit elsewhere = store_.load().activeKit();
    elsewhere.logoOffsetX = 0.3;
    ASSERT_TRUE(store_.saveKit(elsewhere));
    // The notice is queued, so the event loop has to run before the model can pick up the new
    // offset.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.brandKit().logoOffsetX == 0.3; }));
    // If the model still held its old copy, this save would put the old offset back.
    model.saveBrandKit();
    EXPECT_DOUBLE_EQ(store_.load().activeKit().logoOffsetX, 0.3);

    model.editKit([](BrandKit& k) { k.clientName = "Typed"; });
    elsewhere = store_.load().activeKit();
    elsewhere.logoOffsetX = 0.4;
    QObject observer;
    int notices = 0;
    // The model is expected to keep its typed text, so there is no change in it to wait for. The
    // test counts the notice itself and checks the text once it has arrived.
    core::NotificationCenter::shared().observe(
        core::Notice::brandKitDidChange, &observer,
        [&](const QVariantMap&, const QVariant&) { ++notices; });
    ASSERT_TRUE(store_.saveKit(elsewhere));
    ASSERT_TRUE(QTest::qWaitFor([&] { return notices > 0; }));
    EXPECT_EQ(model.brandKit().clientName, "Typed") << "unsaved edits are not thrown away";
}

// "Done" in the logo editor writes into the kit it opened with, even when
// another window made a different kit active meanwhile.
TEST_F(BrandKitTabModelTest, LogoEditorSavesIntoTheKitItLoaded) {
    BrandKitSettingsViewModel tab(store_);
    // Creating a kit makes it active, so the editor opened below loads the second kit.
    tab.createBrandKit();
    const QUuid second = tab.brandKit().id;
    const QUuid first = tab.library().kits.front().id;

    BrandKitViewModel editor(store_);
    EXPECT_EQ(editor.kitId(), second);
    EXPECT_DOUBLE_EQ(editor.logoXFraction(), 0.85) << "a preset corner opens at 0.85, 0.88";
    editor.setFileChooser(chooser());
    answers_ = {userImage("wide.png", Qt::red, {200, 100})};
    editor.uploadLogo();
    // Scale 1.0 gives this logo a width of 0.4, so its centre can go no further right than 1 - 0.2
    // = 0.8, and the opening 0.85 is pulled back to that.
    editor.setLogoScale(1.0);  // re-clamps at once: half width 0.2
    EXPECT_DOUBLE_EQ(editor.logoXFraction(), 0.8);
    editor.setLogoOpacity(0.5);
    // The preset x of 0.12 is less than the half width and rises to 0.2, while y keeps its 0.08.
    editor.applyQuickPosition(0);  // Top Left (0.12, 0.08), clamped
    EXPECT_DOUBLE_EQ(editor.logoXFraction(), 0.2);
    EXPECT_DOUBLE_EQ(editor.logoYFraction(), 0.08);

    tab.chooseActiveKit(first);
    ASSERT_TRUE(editor.save());
    const BrandKitLibrary stored = store_.load();
    // Saving from the editor must not make its own kit active again.
    EXPECT_EQ(stored.activeKitID, first);
    // Both kits are checked, since writing to the active kit would put the logo into the first
    // one.
    for (const BrandKit& kit : stored.kits) {
        SCOPED_TRACE(kit.name.toStdString());
        if (kit.id == second) {
            EXPECT_EQ(kit.logoPath, editor.logoPath());
            EXPECT_TRUE(kit.useCustomPosition);
            EXPECT_DOUBLE_EQ(kit.logoSizeFraction, 0.4);
            EXPECT_DOUBLE_EQ(kit.watermarkOpacity, 0.5);
            EXPECT_DOUBLE_EQ(kit.logoOffsetX, 0.2);
        } else {
            EXPECT_FALSE(kit.logoPath);
            EXPECT_FALSE(kit.useCustomPosition);
        }
    }
}
