#include "media/thumbnail_generator.h"
#include "media/frame_grab.h"
#include "media/thumbnail_cache.h"
#include "testing/event_loop.h"
#include "testing/media_fixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <cmath>
#include <vector>

using namespace vantorel;
using namespace vantorel::media;
namespace fx = vantorel::testing;

TEST(Thumbnails, PreviewKeysUseQuarterSeconds) {
    EXPECT_EQ(ThumbnailGenerator::cacheKey("/v/a.mov", 12.3), "/v/a.mov#b49");
    EXPECT_EQ(ThumbnailGenerator::cacheKey("/v/a.mov", 12.37), "/v/a.mov#b49");
    EXPECT_EQ(ThumbnailGenerator::cacheKey("/v/a.mov", 12.375), "/v/a.mov#b50");
    EXPECT_EQ(ThumbnailGenerator::cacheKey("/v/a.mov", 12.4), "/v/a.mov#b50");
    EXPECT_EQ(ThumbnailGenerator::cacheKey("/v/a.mov", std::nan("")), "/v/a.mov#bnan");
}

TEST(Thumbnails, ClipThumbnailIsDecodedOnceThenServedFromDiskAndMemory) {
    QTemporaryDir dir;
    const QString video =
        fx::makeVideo(dir.filePath("v.mp4"), {.seconds = 4.0, .width = 160, .height = 120});
    const QUuid clip = QUuid::createUuid();
    ThumbnailGenerator generator;
    QSignalSpy changed(&generator, &ThumbnailGenerator::imageChanged);
    generator.generate(video, clip, 0.5);
    ASSERT_TRUE(changed.wait(30000));
    EXPECT_EQ(generator.image().size(), QSize(160, 120));
    const QString file = QDir(thumbnailCacheDirectory())
                             .filePath(clip.toString(QUuid::WithoutBraces).toUpper() + ".jpg");
    EXPECT_TRUE(QFile::exists(file));

    // With the video gone and memory cleared, the file alone serves the image.
    QFile::remove(video);
    clearThumbnailMemoryCaches();
    ThumbnailGenerator second;
    second.generate(video, clip, 0.5);
    EXPECT_FALSE(second.image().isNull());
}

// The memory layer keeps the newest thumbnails within its budget; an older
// one is read from its file again.
TEST(Thumbnails, MemoryKeepsTheNewestThumbnailsWithinItsBudget) {
    QTemporaryDir dir;
    clearThumbnailMemoryCaches();
    QImage large(4096, 3072, QImage::Format_RGB32);  // 48 MB of pixels
    large.fill(Qt::red);
    const std::vector<QUuid> clips{QUuid::createUuid(), QUuid::createUuid(), QUuid::createUuid()};
    for (const QUuid& clip : clips) storeThumbnail(large, clip, dir.path());
    for (const QUuid& clip : clips) ASSERT_TRUE(QFile::remove(thumbnailFilePath(clip, dir.path())));
    // With the files gone only what memory kept comes back.
    EXPECT_FALSE(loadCachedThumbnail(clips[0], dir.path()).has_value());
    EXPECT_TRUE(loadCachedThumbnail(clips[1], dir.path()).has_value());
    EXPECT_TRUE(loadCachedThumbnail(clips[2], dir.path()).has_value());
    clearThumbnailMemoryCaches();
}

TEST(Thumbnails, OnlyTheNewestRequestIsShown) {
    QTemporaryDir dir;
    const QString video =
        fx::makeVideo(dir.filePath("v.mp4"), {.seconds = 6.0, .width = 160, .height = 120});
    ThumbnailGenerator generator;
    QSignalSpy changed(&generator, &ThumbnailGenerator::imageChanged);
    generator.generate(video, std::nullopt, 0.0);
    generator.generate(video, std::nullopt, 3.0);
    ASSERT_TRUE(changed.wait(30000));
    // Both decodes have ended and anything they posted back has arrived.
    QThreadPool::globalInstance()->waitForDone();
    vantorel::testing::processPendingEvents();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(generator.activeRequestKey(), ThumbnailGenerator::cacheKey(video, 3.0));
    EXPECT_EQ(generator.image(), extractThumbnailFrame(video, 5.0));
}

TEST(Thumbnails, UndecodableRequestKeepsThePreviousImage) {
    QTemporaryDir dir;
    const QString video =
        fx::makeVideo(dir.filePath("v.mp4"), {.seconds = 3.0, .width = 160, .height = 120});
    ThumbnailGenerator generator;
    QSignalSpy changed(&generator, &ThumbnailGenerator::imageChanged);
    generator.generate(video, std::nullopt, 0.0);
    ASSERT_TRUE(changed.wait(30000));
    const QImage shown = generator.image();
    generator.generate(dir.filePath("missing.mp4"), std::nullopt, 0.0);
    EXPECT_FALSE(changed.wait(3000));
    EXPECT_EQ(generator.image(), shown);
}
