#include "core/source_video_access.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace vantorel::core;

namespace {

QString touch(const QString& path, const QByteArray& content = "video") {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(content);
    f.close();
    return path;
}

}  // namespace

TEST(SourceVideoAccess, OpeningOrder) {
    QTemporaryDir dir;
    const QString master = touch(dir.filePath("cfr_master.mp4"));
    const QString source = touch(dir.filePath("source.mp4"));
    const QString moved = touch(dir.filePath("user copy.mp4"));
    auto p = Project::create("T", source, 10);
    p.sourceVideoBookmarkData = SourceVideoHandle::makeBookmark(moved);
    ASSERT_FALSE(p.sourceVideoBookmarkData->isEmpty());

    p.cfrMasterStatus = "ready";
    p.cfrMasterURL = master;
    auto h = SourceVideoHandle::open(p);
    EXPECT_EQ(h.path(), master);
    EXPECT_FALSE(h.didStartAccess);

    for (const char* status : {"failed", "none", "Ready"}) {
        p.cfrMasterStatus = QString::fromLatin1(status);
        h = SourceVideoHandle::open(p);
        EXPECT_EQ(h.path(), moved) << status;
        EXPECT_TRUE(h.didStartAccess);
        h.stopAccessing();
        EXPECT_FALSE(h.didStartAccess);
    }
    p.cfrMasterStatus = "ready";
    p.cfrMasterURL = dir.filePath("gone.mp4");
    EXPECT_EQ(SourceVideoHandle::open(p).path(), moved);

    p.sourceVideoBookmarkData.reset();
    h = SourceVideoHandle::open(p);
    EXPECT_EQ(h.path(), source);
    EXPECT_FALSE(h.didStartAccess);

    p.sourceVideoBookmarkData = QByteArray("corrupt");
    EXPECT_EQ(SourceVideoHandle::open(p).path(), source);
}

TEST(SourceVideoAccess, MissingUnreadableAndReplacedFiles) {
    QTemporaryDir dir;
    const QString file = touch(dir.filePath("clip.mp4"));
    const QByteArray bookmark = SourceVideoHandle::makeBookmark(file);
    auto p = Project::create("T", dir.filePath("stored.mp4"), 10);
    p.sourceVideoBookmarkData = bookmark;

    // Replaced by another file at the same path: stale, refreshed in memory.
    QFile::remove(file);
    touch(dir.filePath("other.mp4"));
    touch(file, "new content");
    const auto handle = SourceVideoHandle::open(p);
    EXPECT_EQ(handle.path(), file);
    EXPECT_TRUE(handle.didStartAccess);
    EXPECT_EQ(*p.sourceVideoBookmarkData, bookmark);  // never written back

    // Unreadable: the resolved file is used but access does not start.
    QFile::setPermissions(file, QFileDevice::Permissions());
    if (!QFileInfo(file).isReadable()) {
        const auto locked = SourceVideoHandle::open(p);
        EXPECT_EQ(locked.path(), file);
        EXPECT_FALSE(locked.didStartAccess);
    }
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    // Missing: the stored path, no access, no error.
    QFile::remove(file);
    const auto missing = SourceVideoHandle::open(p);
    EXPECT_EQ(missing.path(), dir.filePath("stored.mp4"));
    EXPECT_FALSE(missing.didStartAccess);
    EXPECT_TRUE(SourceVideoHandle::makeBookmark(file).isEmpty());
}
