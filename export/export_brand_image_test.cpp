// A brand kit whose logo ffmpeg cannot read (kept from before images were
// checked when chosen, or a FIFO in its place) fails the export with a
// sentence naming the image, not with ffmpeg's log or its time limit.
#include "export/export_service.h"
#include "media/ffmpeg_error.h"
#include "testing/media_fixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

// Failures print texts as text.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

using namespace vantorel;
using namespace vantorel::exporting;
namespace fx = vantorel::testing;

// Runs the same small export once per logo and expects three things of each: the error kind, the
// exact sentence and an empty export folder. The whole sentence is compared, so new wording in the
// export has to be copied here.
TEST(ExportBrandImage, ALogoFfmpegCannotReadIsNamedInASentence) {
    QTemporaryDir dir;
    const QByteArray savedDataHome = qgetenv("XDG_DATA_HOME");
    // Set before a project or service is made, so that data kept under the XDG data folder lands
    // in the temporary directory.
    qputenv("XDG_DATA_HOME", dir.filePath("data").toUtf8());
    const QString source = fx::makeVideo(dir.filePath("source.mp4"), {.seconds = 2.0});
    ASSERT_FALSE(source.isEmpty());
    const QString empty = dir.filePath("empty.png");
    // Opening for writing creates the file, and the temporary QFile closes it at the end of the
    // statement, leaving zero bytes.
    QFile(empty).open(QIODevice::WriteOnly);
    // 20000 pixels a side is well over the 8192 the sentence allows, so this logo is refused for
    // its size.
    const QString huge = fx::makeOversizedPng(dir.filePath("huge.png"), 20000);
    ASSERT_FALSE(huge.isEmpty());
    // A FIFO has no end: ffmpeg reading it would wait until its time limit.
    const QString fifo = dir.filePath("stall.png");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    const struct {
        QString logo;
        QString sentence;
    } cases[] = {
        {empty,
         "The brand kit image \u201C"
         "empty.png\u201D is not an image that can be read. Choose "
         "another image in the brand kit, or turn it off, and export again."},
        {huge,
         "The brand kit image \u201C"
         "huge.png\u201D is 20000 \u00D7 20000 pixels; a logo can "
         "be at most 8192 pixels on each side. Choose another image in the brand kit, or turn it "
         "off, and export again."},
        {fifo,
         "The brand kit image \u201C"
         "stall.png\u201D is not an image that can be read. Choose "
         "another image in the brand kit, or turn it off, and export again."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logo.toStdString());
        brandkit::BrandKit kit;
        kit.logoPath = c.logo;
        kit.isEnabled = true;
        ExportService::Services services;
        // The kit is captured by value, so the service keeps handing out this case's logo.
        services.activeBrandKit = [kit] { return kit; };
        services.notificationsAllowed = [] { return false; };
        services.notify = [](const QString&, const QString&) {};
        const ExportService service(services);

        ClipExportRequest request;
        request.project = core::Project::create(QStringLiteral("Launch"), source, 2.0);
        request.clip.id = QUuid::createUuid();
        request.clip.title = QStringLiteral("Launch day");
        request.clip.look.endTime = 2.0;
        request.settings.outputFolder = dir.filePath("Exports");
        request.settings.maxOutputShortEdge = 180;
        request.settings.openFolderAfterExport = false;
        try {
            service.exportClip(request);
            FAIL() << "exported with an unreadable logo";
        } catch (const media::FFmpegError& error) {
            EXPECT_EQ(error.kind(), media::FFmpegError::Kind::unusableImage);
            EXPECT_EQ(error.userMessage(), c.sentence);
        }
        // Hidden names count too, so a partial file under a dot name would fail the check. A
        // folder that was never created lists as empty and passes.
        EXPECT_TRUE(QDir(dir.filePath("Exports"))
                        .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)
                        .isEmpty());
    }
    qputenv("XDG_DATA_HOME", savedDataHome);
}
