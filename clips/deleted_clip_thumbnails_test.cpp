#include "clips/deleted_clip_thumbnails.h"

#include "core/database_service.h"
#include "media/thumbnail_cache.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

namespace vantorel::clips {
namespace {

// Deleting a clip through the store removes its card thumbnail, and deleting
// a project removes its clips' ones; other clips keep theirs, and a link in
// the thumbnails folder is removed without touching what it points at.
TEST(DeletedClipThumbnails, GoWithTheirClipsOnly) {
    QTemporaryDir dir;
    core::DatabaseService store;
    store.open(dir.filePath("thumbs.db"));
    QObject context;
    observeDeletedClipThumbnails(store, &context);
    auto project = core::Project::create("Talk", "/videos/a.mp4", 300);
    auto other = core::Project::create("Other", "/videos/b.mp4", 300);
    store.saveProject(project);
    store.saveProject(other);

    QImage image(32, 18, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QString outside = dir.filePath("outside.jpg");
    image.save(outside);
    std::vector<core::Clip> clips;
    for (const QUuid& owner : {project.id, project.id, other.id, project.id}) {
        core::Clip c;
        c.id = QUuid::createUuid();
        c.projectId = owner;
        c.title = "Clip";
        c.startTime = 1;
        c.endTime = 20;
        c.createdAt = QDateTime::currentDateTimeUtc();
        store.saveClip(c);
        clips.push_back(c);
    }
    for (size_t i = 0; i < 3; ++i) media::storeThumbnail(image, clips[i].id);
    ASSERT_TRUE(QFile::link(outside, media::thumbnailFilePath(clips[3].id)));
    const auto has = [&](size_t i) {
        return QFileInfo(media::thumbnailFilePath(clips[i].id)).exists() ||
               QFileInfo(media::thumbnailFilePath(clips[i].id)).isSymLink();
    };

    ASSERT_TRUE(store.deleteClip(clips[0].id));
    EXPECT_FALSE(has(0));
    EXPECT_TRUE(has(1));
    ASSERT_TRUE(store.deleteProject(project.id));
    EXPECT_FALSE(has(1));
    EXPECT_FALSE(has(3));
    EXPECT_TRUE(QFile::exists(outside));
    EXPECT_TRUE(has(2)) << "the other project's clip";
}

}  // namespace
}  // namespace vantorel::clips
