/*
 * Puts usable and unusable files through LogoImageCheck and then through both places where a logo
 * is chosen, the settings tab's importLogo() and the editor's uploadLogo(). The fixture's
 * chooser() takes the place of a file dialog and hands out the paths queued in answers_, so
 * answers_ has to be filled before a pick. The two view models share the fixture's store_, which
 * is how a logo taken in the tab turns up in an editor built afterwards.
 */
#include "brandkit/logo_image_check.h"

#include "brandkit/brand_kit_test_support.h"
#include "brandkit/brand_kit_view_model.h"
#include "testing/media_fixtures.h"

#include <QImage>

#include <sys/stat.h>

using namespace vantorel;
using namespace vantorel::brandkit;
using LogoPickerTest = vantorel::brandkit::testing::BrandScreenTest;

namespace {

// Returns an empty path when the file cannot be opened. The QFile closes and flushes as it goes
// out of scope, so the caller can read the bytes at once.
QString writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return {};
    file.write(bytes);
    return path;
}

}  // namespace

TEST_F(LogoPickerTest, AnImageTheExportCannotUseIsRefusedWithASentence) {
    const QString good = userImage(QStringLiteral("logo.png"), Qt::red, {400, 200});
    const QString empty = writeBytes(userPath(QStringLiteral("empty.png")), {});
    const QString huge =
        vantorel::testing::makeOversizedPng(userPath(QStringLiteral("huge.png")), 20000);
    const QString text = writeBytes(userPath(QStringLiteral("notes.png")), "not a picture\n");
    // Exactly 8192 pixels a side: the limit itself is still accepted.
    const QString largest =
        vantorel::testing::makeOversizedPng(userPath(QStringLiteral("largest.png")), 8192);
    // Opening a FIFO waits for a writer: it must be refused unopened.
    const QString fifo = userPath(QStringLiteral("stall.png"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const struct {
        QString path;
        std::optional<LogoImageCheck::Problem::Kind> problem;
        QString sentence;
    } cases[] = {
        {good, std::nullopt, {}},
        {largest, std::nullopt, {}},
        {empty, LogoImageCheck::Problem::Kind::unreadable,
         "\u201C"
         "empty.png\u201D is not an image that can be read. Choose a PNG or JPEG image."},
        {text, LogoImageCheck::Problem::Kind::unreadable,
         "\u201C"
         "notes.png\u201D is not an image that can be read. Choose a PNG or JPEG image."},
        {huge, LogoImageCheck::Problem::Kind::tooLarge,
         "\u201C"
         "huge.png\u201D is 20000 \u00D7 20000 pixels; a logo can be at most 8192 pixels "
         "on each side. Choose a smaller image."},
        {fifo, LogoImageCheck::Problem::Kind::unreadable,
         "\u201C"
         "stall.png\u201D is not an image that can be read. Choose a PNG or JPEG image."},
        {userPath(QStringLiteral("gone.png")), LogoImageCheck::Problem::Kind::missing,
         "\u201C"
         "gone.png\u201D cannot be found. Choose a PNG or JPEG image."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const auto problem = LogoImageCheck::check(c.path);
        // Ends the test on a mismatch, since *c.problem below may be read only when both hold a
        // value.
        ASSERT_EQ(problem.has_value(), c.problem.has_value());
        if (!problem) continue;
        EXPECT_EQ(problem->kind, *c.problem);
        EXPECT_EQ(LogoImageCheck::pickerSentence(*problem), c.sentence);

        // Both pickers refuse it and keep the logo the kit had.
        BrandKitSettingsViewModel tab(store_);
        tab.setFileChooser(chooser());
        // The first pick gives the kit a logo and the second offers the refused file, so a refusal
        // that dropped the old logo would show.
        answers_ = {good, c.path};
        tab.importLogo();
        ASSERT_TRUE(tab.brandKit().logoPath);
        const QString kept = *tab.brandKit().logoPath;
        tab.importLogo();
        // The tab words a missing file in its own way, while the editor shows the picker sentence
        // for it too.
        const bool missing = c.problem == LogoImageCheck::Problem::Kind::missing;
        EXPECT_EQ(tab.assetError(), missing ? QString("Could not copy logo.") : c.sentence);
        // Loads the kit again, so this sees what was stored and not just what the tab holds.
        EXPECT_EQ(store_.load().activeKit().logoPath, kept);

        BrandKitViewModel editor(store_);
        editor.setFileChooser(chooser());
        answers_ = {c.path};
        editor.uploadLogo();
        EXPECT_EQ(editor.uploadError(), c.sentence);
        EXPECT_EQ(editor.logoPath(), kept);
    }
}

// Every kind of picture the pickers offer, and WebP, is taken by both pickers
// as the export will take it: its size is read, the logo editor shows it.
TEST_F(LogoPickerTest, EveryOfferedPictureKindAndWebPIsTaken) {
    for (const char* suffix : {"png", "jpg", "gif", "tiff", "tif", "webp"}) {
        SCOPED_TRACE(suffix);
        const QString path = userPath(QStringLiteral("logo.") + QLatin1String(suffix));
        QString error;
        // The picture is 64 × 32, a ratio of 2. LogoTemplate::logoAspectRatio() gives 1 for an
        // image that was not read, so the ratio check below tells the two apart.
        ASSERT_TRUE(vantorel::testing::runFFmpeg({"-y", "-loglevel", "error", "-f", "lavfi", "-i",
                                                  "color=red:s=64x32", "-frames:v", "1", path},
                                                 &error))
            << error.toStdString();
        const auto problem = LogoImageCheck::check(path);
        EXPECT_FALSE(problem.has_value())
            << (problem ? LogoImageCheck::pickerSentence(*problem).toStdString() : std::string());

        BrandKitViewModel editor(store_);
        editor.setFileChooser(chooser());
        answers_ = {path};
        editor.uploadLogo();
        // The message after << is evaluated only on failure, when there is an error to
        // dereference.
        EXPECT_FALSE(editor.uploadError().has_value()) << editor.uploadError()->toStdString();
        EXPECT_EQ(editor.logoPath(), path);
        EXPECT_DOUBLE_EQ(editor.logoAspectRatio(), 2.0) << "the picture itself was read";

        BrandKitSettingsViewModel tab(store_);
        tab.setFileChooser(chooser());
        answers_ = {path};
        tab.importLogo();
        EXPECT_FALSE(tab.assetError().has_value()) << tab.assetError()->toStdString();
        ASSERT_TRUE(tab.brandKit().logoPath);
        // Checks the path the tab stored, which this test does not require to be the chosen one.
        EXPECT_FALSE(LogoImageCheck::check(*tab.brandKit().logoPath).has_value());
    }
}
