/*
 * Three tests run the loader with a live event loop and videos from the test fixtures. loadAll()
 * takes one request to its end and collects the images by clip id, which serves the cache,
 * decoding and montage tests. The test of a replaced request calls load() twice itself, because
 * the second call has to come before the first has finished. Thumbnails are stored by clip id, so
 * clipAt() gives each clip a new one.
 */
#include "clips/clip_thumbnail_loader.h"

#include "media/thumbnail_cache.h"
#include "testing/analysed_talk.h"
#include "testing/media_fixtures.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace vantorel;
using namespace vantorel::clips;

namespace {

core::Clip clipAt(double start) {
    core::Clip clip;
    clip.id = QUuid::createUuid();
    clip.startTime = start;
    clip.endTime = start + 10.0;
    return clip;
}

QHash<QUuid, QImage> loadAll(ClipThumbnailLoader& loader, const std::vector<core::Clip>& clips,
                             const QString& video) {
    QHash<QUuid, QImage> images;
    QObject::connect(&loader, &ClipThumbnailLoader::thumbnailReady, &loader,
                     [&images](const QUuid& id, const QImage& image) { images.insert(id, image); });
    // The spy has to exist before load(), which emits finished() at once for an empty list.
    QSignalSpy finished(&loader, &ClipThumbnailLoader::finished);
    loader.load(clips, video);
    // Results come through the event queue, so a non-empty request is still pending here; wait()
    // runs the event loop until finished() arrives or 60 seconds have passed.
    if (loader.pending() > 0) {
        EXPECT_TRUE(finished.wait(60000));
    }
    return images;
}

}  // namespace

TEST(ClipThumbnailLoaderTest, CachedImageElseDecodedFrameElseNothing) {
    const auto& talk = vantorel::testing::analysedTalk();
    ASSERT_TRUE(talk.error.isEmpty()) << talk.error.toStdString();
    const QString video = talk.video;
    const core::Clip cached = clipAt(0.0);
    QImage red(90, 160, QImage::Format_RGB32);
    red.fill(Qt::red);
    media::storeThumbnail(red, cached.id);
    const core::Clip fresh = clipAt(10.0);

    ClipThumbnailLoader loader;
    auto images = loadAll(loader, {cached, fresh}, video);
    ASSERT_EQ(images.size(), 2);
    // Exact red at the centre of the 90 by 160 image shows that the stored picture came back and
    // not a frame of the video.
    EXPECT_EQ(images.value(cached.id).pixelColor(45, 80), QColor(Qt::red));
    EXPECT_FALSE(images.value(fresh.id).isNull());
    // The decoded frame went into the cache for the next grid.
    media::clearThumbnailMemoryCaches();
    // With the memory caches emptied, the lookup cannot be answered from them.
    EXPECT_TRUE(media::loadCachedThumbnail(fresh.id).has_value());

    ClipThumbnailLoader other;
    const core::Clip lost = clipAt(0.0);
    // A missing file still yields one signal, with a null image, so the request can finish.
    images = loadAll(other, {lost}, QStringLiteral("/nonexistent/video.mp4"));
    ASSERT_EQ(images.size(), 1);
    EXPECT_TRUE(images.value(lost.id).isNull());
}

TEST(ClipThumbnailLoaderTest, ANewRequestDropsTheUnfinishedOne) {
    const auto& talk = vantorel::testing::analysedTalk();
    ASSERT_TRUE(talk.error.isEmpty()) << talk.error.toStdString();
    const QString video = talk.video;
    ClipThumbnailLoader loader;
    QList<QUuid> delivered;
    QObject::connect(&loader, &ClipThumbnailLoader::thumbnailReady, &loader,
                     [&delivered](const QUuid& id, const QImage&) { delivered << id; });
    std::vector<core::Clip> first;
    for (int i = 0; i < 6; ++i) first.push_back(clipAt(i * 5.0));
    loader.load(first, video);
    const core::Clip second = clipAt(20.0);
    // No event loop has run since the first load(), so none of that request's signals has gone out
    // yet.
    QSignalSpy finished(&loader, &ClipThumbnailLoader::finished);
    loader.load({second}, video);
    ASSERT_TRUE(finished.wait(60000));
    // Every dropped request has stopped, and whatever it handed back has
    // arrived.
    ASSERT_TRUE(QTest::qWaitFor([&] { return loader.isIdle(); }, 60000));
    // Runs any calls still queued; deliver() has to reject those with an old generation.
    QCoreApplication::processEvents();
    EXPECT_EQ(delivered, QList<QUuid>{second.id});
    EXPECT_EQ(finished.count(), 1);
}

// A montage's card shows its rendered file, not the source at the montage's
// stored times; a montage not yet rendered shows its placeholder.
TEST(ClipThumbnailLoaderTest, AMontageShowsItsRenderedFile) {
    const auto& talk = vantorel::testing::analysedTalk();
    ASSERT_TRUE(talk.error.isEmpty()) << talk.error.toStdString();
    QTemporaryDir dir;
    const QString rendered =
        vantorel::testing::makeSceneVideo(dir.filePath("montage.mp4"), {"red"}, 4.0, 180, 320);
    ASSERT_FALSE(rendered.isEmpty());
    core::Clip montage = clipAt(0.0);
    montage.isMontage = true;
    montage.renderedFileURL = rendered;
    core::Clip unrendered = clipAt(0.0);
    // renderedFileURL stays unset, so the result has to be null even though a source video is
    // passed in.
    unrendered.isMontage = true;

    ClipThumbnailLoader loader;
    const auto images = loadAll(loader, {montage, unrendered}, talk.video);
    ASSERT_EQ(images.size(), 2);
    const QImage picture = images.value(montage.id);
    ASSERT_FALSE(picture.isNull());
    const QColor middle = picture.pixelColor(picture.width() / 2, picture.height() / 2);
    // Bounds instead of exact red, since encoding and decoding a video shift its colours a little.
    EXPECT_GT(middle.red(), 200);
    EXPECT_LT(middle.green(), 60);
    EXPECT_TRUE(images.value(unrendered.id).isNull());
    // What is kept for the next grid is the montage's own picture.
    media::clearThumbnailMemoryCaches();
    const auto kept = media::loadCachedThumbnail(montage.id);
    ASSERT_TRUE(kept.has_value());
    EXPECT_GT(kept->pixelColor(kept->width() / 2, kept->height() / 2).red(), 200);
    EXPECT_FALSE(media::loadCachedThumbnail(unrendered.id).has_value());
}
