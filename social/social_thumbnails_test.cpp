#include "social/social_thumbnails.h"
#include "testing/media_fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>

namespace vantorel::social {
namespace {

class ThumbnailTest : public ::testing::Test {
protected:
    QString image(const QString& name, int w, int h, const char* format = "PNG") {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(QColor(40, 120, 200));
        const QString path = dir.filePath(name);
        EXPECT_TRUE(img.save(path, format));
        return path;
    }
    QString bytesFile(const QString& name, qint64 size) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(size, 'x'));
        return path;
    }
    QString drafts() const { return dir.filePath("social-thumbnails"); }

    QTemporaryDir dir;
    QUuid clip = QUuid::createUuid();
};

TEST_F(ThumbnailTest, RefusalsAndWarnings) {
    struct Case {
        QString path;
        double ratio;
        std::optional<QString> message, resolution, aspect;
    };
    const double vertical = 9.0 / 16.0;
    const Case cases[] = {
        {image("cover.gif", 10, 10, "PNG"),
         vertical,
         "Thumbnail must be a JPEG or PNG file.",
         {},
         {}},
        {bytesFile("big.png", 2097153),
         vertical,
         "Thumbnail must be under 2 MB (this file is 2.0 MB).",
         {},
         {}},
        {bytesFile("bigger.jpg", 3000000),
         vertical,
         "Thumbnail must be under 2 MB (this file is 2.9 MB).",
         {},
         {}},
        {bytesFile("exact.png", 2097152), vertical, "Could not load the selected image.", {}, {}},
        {dir.filePath("missing.png"), vertical, "Could not read the selected image.", {}, {}},
        {image("ok.png", 1080, 1920), vertical, {}, {}, {}},
        {image("narrow.png", 1079, 1920),
         vertical,
         {},
         "Recommended size is at least 1080\u00D71920. This image is 1079\u00D71920.",
         {}},
        {image("wide.png", 1920, 1080),
         vertical,
         {},
         "Recommended size is at least 1080\u00D71920. This image is 1920\u00D71080.",
         "This image is 16:9, but the clip is 9:16. YouTube may crop the thumbnail."},
        {image("land.png", 1280, 720), 16.0 / 9.0, {}, {}, {}},
        {image("short.png", 1280, 719),
         16.0 / 9.0,
         {},
         "Recommended size is at least 1280\u00D7720. This image is 1280\u00D7719.",
         {}},
        // Exactly 25 % narrower than the clip: no shape warning.
        {image("quarter.png", 1500, 1500), 4.0 / 3.0, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const ThumbnailCheck check = checkThumbnail(c.path, c.ratio, clip, false, drafts());
        EXPECT_EQ(check.validationMessage, c.message);
        EXPECT_EQ(check.resolutionWarning, c.resolution);
        EXPECT_EQ(check.aspectWarning, c.aspect);
        EXPECT_EQ(check.accepted, !c.message.has_value());
    }
}

TEST_F(ThumbnailTest, DraftsAreCopiedPerClipAndAFailedWriteKeepsTheEarlierOne) {
    // JPEG bytes under a capital extension become <CLIP>.jpg; PNG becomes .png.
    const QString jpeg = image("photo.JPEG", 1280, 720, "JPG");
    const ThumbnailCheck first = checkThumbnail(jpeg, 16.0 / 9.0, clip, true, drafts());
    ASSERT_TRUE(first.accepted);
    const QString key = clip.toString(QUuid::WithoutBraces).toUpper();
    EXPECT_EQ(QFileInfo(first.acceptedPath).fileName(), key + ".jpg");
    const QByteArray earlier = [&] {
        QFile f(first.acceptedPath);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();

    // The disk refuses the new draft (a file-size limit stands in for a full
    // disk, also for root): the choice is refused and the old draft is intact.
    QImage noise(640, 360, QImage::Format_RGB32);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, qRgb(x * 7 % 256, y * 13 % 256, (x * y) % 256));
    const QString other = dir.filePath("other.jpg");
    ASSERT_TRUE(noise.save(other, "JPG", 95));
    ThumbnailCheck failed;
    {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit small = saved;
        small.rlim_cur = 4096;
        setrlimit(RLIMIT_FSIZE, &small);
        failed = checkThumbnail(other, 16.0 / 9.0, clip, true, drafts());
        setrlimit(RLIMIT_FSIZE, &saved);
    }
    EXPECT_FALSE(failed.accepted);
    EXPECT_EQ(failed.validationMessage, QStringLiteral("Could not save thumbnail draft."));
    EXPECT_TRUE(failed.resolutionWarning.has_value());
    QFile kept(first.acceptedPath);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), earlier);

    const ThumbnailCheck png =
        checkThumbnail(image("p.png", 1280, 720), 16.0 / 9.0, clip, true, drafts());
    EXPECT_EQ(QFileInfo(png.acceptedPath).fileName(), key + ".png");
    EXPECT_TRUE(QFileInfo::exists(first.acceptedPath));
}

TEST_F(ThumbnailTest, OnlyDraftsInsideTheDraftsFolderAreDeleted) {
    QDir().mkpath(drafts());
    const QString inside = image("social-thumbnails/a.png", 10, 10);
    QDir().mkpath(dir.filePath("elsewhere/social-thumbnails"));
    const QString lookalike = image("elsewhere/social-thumbnails/b.png", 10, 10);
    const QString escaped = drafts() + "/../outside.png";
    image("outside.png", 10, 10);
    QFile::link(dir.filePath("outside.png"), dir.filePath("social-thumbnails/link.png"));

    EXPECT_FALSE(removeThumbnailDraft(lookalike, drafts()));
    EXPECT_FALSE(removeThumbnailDraft(escaped, drafts()));
    EXPECT_FALSE(removeThumbnailDraft(dir.filePath("social-thumbnails/link.png"), drafts()));
    EXPECT_TRUE(QFileInfo::exists(lookalike));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("outside.png")));
    EXPECT_TRUE(removeThumbnailDraft(inside, drafts()));
    EXPECT_FALSE(QFileInfo::exists(inside));
}

TEST_F(ThumbnailTest, SuggestedFramesKeepTheirShapeAndComeFromTheClip) {
    // A square crop fills 16:9 whole, stretched: a centred circle becomes an
    // ellipse as wide as the stretch.
    QImage frame(400, 400, QImage::Format_RGB32);
    frame.fill(Qt::white);
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 400; ++x)
            if ((x - 200) * (x - 200) + (y - 200) * (y - 200) < 60 * 60)
                frame.setPixel(x, y, qRgb(0, 0, 0));
    const QImage filled = fillThumbnail(frame, core::CropRect::fullFrame(), 320, 180);
    ASSERT_EQ(filled.size(), QSize(320, 180));
    int left = 320, right = 0, top = 180, bottom = 0;
    for (int y = 0; y < 180; ++y)
        for (int x = 0; x < 320; ++x)
            if (qGray(filled.pixel(x, y)) < 100) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    EXPECT_NEAR(double(right - left) / (bottom - top), (320.0 / 400) / (180.0 / 400), 0.05);

    const QString video = testing::makeVideo(dir.filePath("clip.mp4"), {.seconds = 2.0});
    ThumbnailCandidateInput input;
    input.sourcePath = video;
    input.clipId = clip;
    input.start = 0.0;
    input.end = 2.0;
    input.width = 1280;
    input.height = 720;
    input.hookOn = true;
    input.hookText = QStringLiteral("Why nobody waters at noon");
    input.folder = dir.filePath("candidates");
    const auto candidates = makeThumbnailCandidates(input);
    ASSERT_EQ(candidates.size(), 4u);
    EXPECT_EQ(candidates[0].label, "Open");
    EXPECT_EQ(candidates[3].label, "Hook");
    EXPECT_TRUE(candidates[3].includesHookOverlay);
    EXPECT_FALSE(candidates[3].clipRelativeTimeSeconds);
    EXPECT_NEAR(*candidates[1].clipRelativeTimeSeconds, 0.9, 1e-9);
    for (const auto& c : candidates) {
        EXPECT_EQ(QImage(c.filePath).size(), QSize(1280, 720));
        EXPECT_EQ(c.previewImage.size(), QSize(1280, 720));
    }

    // A hook card that cannot be drawn gives no "Hook" tile, only the frames.
    input.drawHookCard = [](int, int, const QString&) { return QImage(); };
    QFile::remove(QDir(input.folder).filePath("candidate_hook.jpg"));
    const auto withoutCard = makeThumbnailCandidates(input);
    ASSERT_EQ(withoutCard.size(), 3u);
    for (const auto& c : withoutCard) EXPECT_FALSE(c.includesHookOverlay);
    EXPECT_FALSE(QFileInfo::exists(QDir(input.folder).filePath("candidate_hook.jpg")));
    input.drawHookCard = nullptr;

    // A cancelled run makes nothing; a missing source makes nothing.
    core::CancellationToken token;
    token.cancel();
    EXPECT_TRUE(makeThumbnailCandidates(input, token).empty());
    input.sourcePath = dir.filePath("gone.mp4");
    EXPECT_TRUE(makeThumbnailCandidates(input).empty());
}

}  // namespace
}  // namespace vantorel::social
