/*
 * Checks the logo template's values without a window: reading them from a kit, clamping them,
 * writing them back and saving them. The first three tests work on plain values. The last one goes
 * through a BrandKitStore, so it redirects the data directory and clears the settings key before
 * the store is made, and does the matching cleanup at its end.
 */
#include "brandkit/logo_template.h"

#include "brandkit/brand_kit_store.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vantorel::brandkit;

TEST(LogoTemplate, OpensFromTheKit) {
    BrandKit kit = BrandKit::makeDefault();
    kit.watermarkPosition = WatermarkPosition::topLeft;  // a preset is not translated
    // Set while useCustomPosition is off, so fromKit() must ignore it and keep 0.85.
    kit.logoOffsetX = 0.1;
    kit.watermarkOpacity = 0.5;
    const LogoTemplate preset = LogoTemplate::fromKit(kit);
    EXPECT_DOUBLE_EQ(preset.logoXFraction, 0.85);
    EXPECT_DOUBLE_EQ(preset.logoYFraction, 0.88);
    // The default kit's width share of 0.15 divided by 0.4; the label below truncates 37.5 to 37.
    EXPECT_DOUBLE_EQ(preset.logoScale, 0.375);
    EXPECT_EQ(LogoTemplate::percentLabel(preset.logoScale), 37);
    EXPECT_DOUBLE_EQ(preset.logoOpacity, 0.5);
    EXPECT_EQ(preset.kitId, kit.id);

    kit.useCustomPosition = true;
    kit.logoOffsetY = 0.5;
    const LogoTemplate custom = LogoTemplate::fromKit(kit);
    // At scale 0.375 the half width is 0.375 × 0.4 × 0.5 = 0.075, so x may run from 0.075 to
    // 0.925.
    EXPECT_DOUBLE_EQ(custom.logoXFraction, 0.1);  // inside the bounds already
    EXPECT_DOUBLE_EQ(custom.logoYFraction, 0.5);
}

TEST(LogoTemplate, ClampingTable) {
    // The wanted values follow from the half extents. For the wide logo these are 1.0 × 0.4 × 0.5
    // = 0.2 across and 0.4 × 0.5625 × 0.5 ÷ 2 = 0.05625 down. The very tall logo's half height is
    // 0.5625, more than half the frame, so both drags end at 1 − 0.5625 = 0.4375.
    struct Case {
        const char* name;
        double scale;
        double aspect;
        double x, y;
        double wantX, wantY;
    } cases[] = {
        {"square logo, low corner", 0.3, 1.0, 0.0, 0.0, 0.06, 0.03375},
        {"square logo, high corner", 0.3, 1.0, 1.0, 1.0, 0.94, 0.96625},
        {"wide logo at full size, low", 1.0, 2.0, 0.0, 0.0, 0.2, 0.05625},
        {"wide logo at full size, high", 1.0, 2.0, 1.0, 1.0, 0.8, 0.94375},
        {"very tall logo sits at 1 − half", 1.0, 0.2, 0.5, 0.0, 0.5, 0.4375},
        {"very tall logo, dragged down", 1.0, 0.2, 0.5, 1.0, 0.5, 0.4375},
        {"inside stays put", 0.3, 1.0, 0.5, 0.5, 0.5, 0.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogoTemplate t;
        // The scale must be in place before moveTo(), whose clamping depends on it.
        t.logoScale = c.scale;
        t.moveTo(c.x, c.y, c.aspect);
        EXPECT_NEAR(t.logoXFraction, c.wantX, 1e-12);
        EXPECT_NEAR(t.logoYFraction, c.wantY, 1e-12);
    }
    EXPECT_DOUBLE_EQ(LogoTemplate::logoAspectRatio(QImage()), 1.0);
    EXPECT_DOUBLE_EQ(LogoTemplate::logoAspectRatio(QImage(200, 100, QImage::Format_ARGB32)), 2.0);
    EXPECT_EQ(LogoTemplate::quickPositions().size(), 5U);
    EXPECT_EQ(LogoTemplate::quickPositions()[2].label, "Center");
}

TEST(LogoTemplate, SavedValues) {
    LogoTemplate t;
    t.logoScale = 0.1;
    EXPECT_DOUBLE_EQ(t.savedSizeFraction(), 0.05) << "not 0.04";
    t.logoScale = 1.0;
    EXPECT_DOUBLE_EQ(t.savedSizeFraction(), 0.4);
    EXPECT_EQ(LogoTemplate::percentLabel(0.29), 29);
    EXPECT_EQ(LogoTemplate::percentLabel(0.999), 99);

    BrandKit kit = BrandKit::makeDefault();
    const BrandKit before = kit;
    t.logoPath = "/home/me/logo.gif";
    t.logoOpacity = 1.7;  // not clamped
    t.logoXFraction = 0.3;
    t.logoYFraction = 0.4;
    t.isEnabled = false;
    t.applyTo(kit);
    EXPECT_EQ(kit.logoPath, QString("/home/me/logo.gif"));
    EXPECT_DOUBLE_EQ(kit.watermarkOpacity, 1.7);
    EXPECT_DOUBLE_EQ(kit.logoSizeFraction, 0.4);
    EXPECT_DOUBLE_EQ(kit.logoOffsetX, 0.3);
    EXPECT_DOUBLE_EQ(kit.logoOffsetY, 0.4);
    EXPECT_TRUE(kit.useCustomPosition);
    EXPECT_FALSE(kit.isEnabled);
    // Puts the seven written fields back to their old values and compares the whole kit, so an
    // eighth field touched by applyTo() would show up as a difference.
    BrandKit rest = kit;
    rest.logoPath = before.logoPath;
    rest.watermarkOpacity = before.watermarkOpacity;
    rest.logoSizeFraction = before.logoSizeFraction;
    rest.logoOffsetX = before.logoOffsetX;
    rest.logoOffsetY = before.logoOffsetY;
    rest.useCustomPosition = before.useCustomPosition;
    rest.isEnabled = before.isEnabled;
    EXPECT_EQ(rest, before) << "no other field changes";
}

TEST(LogoTemplate, DoneSavesIntoTheKitItOpenedWith) {
    QTemporaryDir home;
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", home.filePath("data").toUtf8());
    // QSettings does not follow XDG_DATA_HOME, so the stored key is cleared separately.
    QSettings().remove(BrandKitStore::settingsKey());
    BrandKitStore store;

    BrandKit a = BrandKit::makeDefault();
    BrandKit b = BrandKit::makeDefault();
    // save() finds its kit by id alone, so b needs an id of its own.
    b.id = QUuid::createUuid();
    b.name = "B";
    ASSERT_TRUE(store.saveLibrary(BrandKitLibrary{{a, b}, a.id}));
    // The sheet takes a's id here, while a is still the active kit.
    LogoTemplate sheet = LogoTemplate::fromKit(store.load().activeKit());
    ASSERT_TRUE(store.setActiveKit(b.id));  // another window switches kits
    sheet.logoPath = "/logo.png";
    ASSERT_TRUE(sheet.save(store));
    const BrandKitLibrary library = store.load();
    EXPECT_EQ(library.kits[0].logoPath, QString("/logo.png"));
    EXPECT_TRUE(library.kits[0].useCustomPosition);
    EXPECT_FALSE(library.kits[1].logoPath) << "the now active kit is untouched";
    EXPECT_EQ(library.activeKitID, b.id);

    ASSERT_TRUE(store.deleteKit(a.id));
    EXPECT_FALSE(sheet.save(store)) << "a deleted kit is not brought back";
    EXPECT_EQ(store.load().kits.size(), 1U);

    QSettings().remove(BrandKitStore::settingsKey());
    qputenv("XDG_DATA_HOME", saved);
}
