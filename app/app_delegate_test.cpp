#include "app/app_delegate.h"
#include "app/language_model_availability.h"
#include "app/supported_hardware.h"
#include "brandkit/brand_fonts.h"
#include "brandkit/brand_kit_store.h"
#include "core/app_paths.h"
#include "ui/appearance.h"

#include <gtest/gtest.h>

#include <QTest>

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <QUuid>
#include <QWindow>

using namespace vantorel::app;
using namespace vantorel::ui;

TEST(AppDelegate, FolderTreeIsMadeOnceAndAPlainFileIsLeftAlone) {
    const QDir root(vantorel::core::AppPaths::dataDir());
    QDir(root).removeRecursively();
    QDir().mkpath(root.path());
    QFile temp(root.filePath(QStringLiteral("temp")));
    ASSERT_TRUE(temp.open(QIODevice::WriteOnly));
    temp.write("not a folder");
    temp.close();
    AppDelegate::ensureApplicationSupportFolders();
    AppDelegate::ensureApplicationSupportFolders();  // idempotent
    EXPECT_TRUE(QFileInfo(root.filePath(QStringLiteral("temp"))).isFile());
    for (const char* folder : {"models/whisper", "brandkit", "brandkit/fonts", "exports"})
        EXPECT_TRUE(QFileInfo(root.filePath(QString::fromLatin1(folder))).isDir()) << folder;
    EXPECT_EQ(AppDelegate::applicationSupportFolders().size(), 6);
    QFile::remove(root.filePath(QStringLiteral("temp")));
}

namespace {

// Families of the fonts this process registered with Qt, one entry per
// registration (ids are handed out in order from 0).
QStringList applicationFontFamilies() {
    QStringList families;
    for (int id = 0; id < 256; ++id) families << QFontDatabase::applicationFontFamilies(id);
    return families;
}

}  // namespace

// Launch registers the fonts the brand kits list, each once, and not every
// file that happens to sit in the fonts folder.
TEST(AppDelegate, RegistersOnlyTheFontsTheKitsList) {
    namespace bk = vantorel::brandkit;
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QByteArray savedDataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", home.filePath("data").toUtf8());
    QSettings().remove(bk::BrandKitStore::settingsKey());
    QSettings().remove(bk::BrandKitStore::settingsNewerKey());

    // Font files from the Debian packages the project installs.
    bk::ensureBrandFontsFolder();
    const QDir fonts(bk::brandFontsFolderPath());
    const QString kitFile = fonts.filePath(QStringLiteral("Lato-Regular-1A2B3C4D.ttf"));
    const QString strayFile = fonts.filePath(QStringLiteral("ComicNeue-Bold-5E6F7A8B.otf"));
    ASSERT_TRUE(
        QFile::copy(QStringLiteral("/usr/share/fonts/truetype/lato/Lato-Regular.ttf"), kitFile));
    ASSERT_TRUE(QFile::copy(
        QStringLiteral("/usr/share/fonts/opentype/comic-neue/ComicNeue-Bold.otf"), strayFile));
    ASSERT_TRUE(applicationFontFamilies().isEmpty());

    bk::BrandKit kit = bk::BrandKit::makeDefault();
    kit.customFonts = {
        {QUuid::createUuid(), QStringLiteral("Lato"), kitFile, QStringLiteral("Lato"), true}};
    bk::BrandKitLibrary library;
    library.kits = {kit};
    ASSERT_TRUE(bk::BrandKitStore::shared().saveLibrary(library));

    AppDelegate::registerBrandKitFonts();
    AppDelegate::registerBrandKitFonts();  // a second run reuses the registration
    EXPECT_EQ(applicationFontFamilies(), QStringList{QStringLiteral("Lato")})
        << applicationFontFamilies().join(", ").toStdString();

    bk::unregisterBrandFontFile(kitFile);
    QSettings().remove(bk::BrandKitStore::settingsKey());
    QSettings().remove(bk::BrandKitStore::settingsNewerKey());
    qputenv("XDG_DATA_HOME", savedDataHome);
}

TEST(AppDelegate, SizesTheFirstQualifyingWindowOnce) {
    AppDelegate delegate;
    QDialog dialog;
    EXPECT_FALSE(delegate.expandMainWindowToScreen(&dialog));  // not a normal window
    QMainWindow fixed;
    fixed.setFixedSize(400, 300);
    EXPECT_FALSE(delegate.expandMainWindowToScreen(&fixed));  // not resizable
    QMainWindow full;
    full.showFullScreen();
    EXPECT_FALSE(delegate.expandMainWindowToScreen(&full));
    EXPECT_FALSE(delegate.didExpandMainWindowToScreen());  // nothing used up the sizing

    QMainWindow main;
    main.resize(300, 200);
    main.show();
    EXPECT_TRUE(delegate.expandMainWindowToScreen(&main));
    // The frame, title bar included, fills the screen's work area; on a real
    // desktop the window manager adds that frame once the window is up.
    // The window manager answers well within a minute even on a machine
    // loaded forty deep; one that never frames the window still fails.
    constexpr int kWindowManagerMs = 60000;
    const QRect area = main.screen()->availableGeometry();
    const bool framed = QGuiApplication::platformName() == QLatin1String("xcb");
    if (framed) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return main.windowHandle()->frameMargins().top() > 0; },
                                    kWindowManagerMs))
            << "the window manager never framed the window";
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return main.frameGeometry() == area; }, kWindowManagerMs))
        << main.frameGeometry().x() << "," << main.frameGeometry().y() << " "
        << main.frameGeometry().width() << "x" << main.frameGeometry().height() << " in "
        << area.width() << "x" << area.height();
    if (framed) {
        EXPECT_LT(main.geometry().height(), area.height());  // the title bar is inside
    }
    QMainWindow later;
    EXPECT_FALSE(delegate.expandMainWindowToScreen(&later));  // once per run
}

TEST(SupportedHardware, ArchitectureTable) {
    EXPECT_TRUE(isSupportedArchitecture(QStringLiteral("x86_64")));
    EXPECT_TRUE(isSupportedArchitecture(QStringLiteral("arm64")));
    EXPECT_TRUE(isSupportedArchitecture(QStringLiteral("aarch64")));
    for (const char* arch : {"i386", "arm", "riscv64", "ppc64", "", "mips"})
        EXPECT_FALSE(isSupportedArchitecture(QString::fromLatin1(arch))) << arch;
}

TEST(LanguageModelAvailability, ReasonsMapToTheBannerCases) {
    using R = vantorel::platform::LanguageModelAvailability::Reason;
    using A = LanguageModelAvailability;
    struct Case {
        R reason;
        bool configured;
        A want;
    };
    const Case cases[] = {
        {R::available, false, A::available},       {R::serverNotFound, false, A::notEnabled},
        {R::serverNotFound, true, A::unavailable}, {R::noModel, true, A::notReady},
        {R::modelNotFound, true, A::unavailable},  {R::checking, false, A::notReady},
    };
    for (const Case& c : cases) {
        vantorel::platform::LanguageModelAvailability availability;
        availability.reason = c.reason;
        EXPECT_EQ(mapLanguageModelAvailability(availability, c.configured), c.want)
            << static_cast<int>(c.reason) << " " << c.configured;
    }
}

TEST(Appearance, RawValuesAreExactAndOrdered) {
    EXPECT_EQ(
        allAppearancePreferences(),
        (QList<AppearancePreference>{AppearancePreference::system, AppearancePreference::light,
                                     AppearancePreference::dark}));
    for (auto p : allAppearancePreferences())
        EXPECT_EQ(appearancePreferenceFromRaw(rawValue(p)), p);
    EXPECT_FALSE(appearancePreferenceFromRaw(QStringLiteral("Dark")).has_value());
    EXPECT_FALSE(appearancePreferenceFromRaw(QStringLiteral("")).has_value());
}
