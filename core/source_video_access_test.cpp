#include "core/source_video_access.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <optional>

#include <unistd.h>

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

namespace {

// Writes over a file in place, as `cp new old` does: the same file (every
// name of it sees the change), new bytes and a new modification time.
void writeOverInPlace(const QString& path, const QByteArray& content) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
    f.close();
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.setFileTime(QDateTime::currentDateTimeUtc().addSecs(5), QFileDevice::FileModificationTime);
}

}  // namespace

// A project's video is held to what it was when its master was made (or
// begun, or failed): a master made by linking is the user's file under a
// second name, changes when the user writes over the original, and is
// refused with one sentence; a master of its own (whatever other names a
// backup by hard links gives it), a project without a recorded fingerprint
// and a missing file are not refused here. A master made before the way was
// recorded is held while it is the source's own file.
TEST(SourceVideoAccess, AVideoChangedSinceItsAnalysisIsRefused) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("backup")));
    struct Case {
        const char* name;
        QString status;  // of the master
        bool masterIsASecondName;
        const char* madeBy;  // as recorded; nullptr: made before it was recorded
        bool backupName;     // the master has another name in a hard-link backup
        bool recorded;       // the fingerprint
        bool writtenOver;
        bool refused;
    };
    const Case cases[] = {
        {"linked master, original untouched", "ready", true, "linking", false, true, false, false},
        {"linked master, original written over", "ready", true, "linking", false, true, true, true},
        {"linked master in a backup too, original written over", "ready", true, "linking", true,
         true, true, true},
        {"linked master made before the record, written over", "ready", true, nullptr, false, true,
         true, true},
        {"master of its own, original written over", "ready", false, "encoding", false, true, true,
         false},
        {"encoded master in a backup, original written over", "ready", false, "encoding", true,
         true, true, false},
        {"copied master in a backup", "ready", false, "copying", true, true, false, false},
        {"cloned master in a backup", "ready", false, "cloning", true, true, false, false},
        {"master of its own in a backup, made before the record", "ready", false, nullptr, true,
         true, true, false},
        {"failed master, source written over", "failed", false, nullptr, false, true, true, true},
        {"copy begun, source written over", "none", false, nullptr, false, true, true, true},
        {"nothing recorded, source written over", "none", false, nullptr, false, false, true,
         false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString source = touch(dir.filePath(QStringLiteral("talk %1.mp4").arg(++n)), "one");
        const QString master = dir.filePath(QStringLiteral("cfr_master_%1.mp4").arg(n));
        if (c.masterIsASecondName)
            ASSERT_EQ(::link(QFile::encodeName(source).constData(),
                             QFile::encodeName(master).constData()),
                      0);
        else
            touch(master, "a master of its own");
        if (c.backupName) {
            const QString backup = dir.filePath(QStringLiteral("backup/master %1.mp4").arg(n));
            ASSERT_EQ(::link(QFile::encodeName(master).constData(),
                             QFile::encodeName(backup).constData()),
                      0);
        }
        auto p = Project::create("Talk", source, 10, SourceVideoHandle::makeBookmark(source));
        p.cfrMasterStatus = c.status;
        if (c.madeBy) p.cfrMasterMadeBy = QString::fromLatin1(c.madeBy);
        if (c.status == QLatin1String("ready")) p.cfrMasterURL = master;
        if (c.recorded) p.cfrMasterSourceFingerprint = fileFingerprint(source);
        if (c.writtenOver) writeOverInPlace(source, "another picture");

        const QString read = SourceVideoHandle::open(p).path();
        EXPECT_EQ(read, c.status == QLatin1String("ready") ? master : source);
        if (!c.refused) {
            EXPECT_NO_THROW(requireUnchanged(p, read));
            EXPECT_NO_THROW(SourceVideoHandle::openUnchanged(p));
            continue;
        }
        try {
            SourceVideoHandle::openUnchanged(p);
            ADD_FAILURE() << "not refused";
        } catch (const SourceChangedError& error) {
            EXPECT_EQ(error.userMessage(),
                      "The video of \"Talk\" changed since it was analyzed, so its clips no longer "
                      "match it. Import the video again to make clips of it as it is now.");
        }
        const auto expected = expectedVideo(p, read);
        ASSERT_TRUE(expected);
        EXPECT_THROW(requireUnchanged(*expected), SourceChangedError);
        QFile::remove(read);  // gone: reported by whoever reads it, in its own words
        EXPECT_NO_THROW(requireUnchanged(*expected));
    }
}

// Whatever the row says of how a master was made (another build's word, a
// hand edit, an empty or misspelt value), a master that is the source's own
// file under another name changes when the user writes over the original: it
// is held to the source's fingerprint and refused once written over, and
// read while the original is untouched. The source may have moved since, its
// bookmark still knowing the file. A master of its own (here with a second
// name from a hard-link backup) is ours alone, and is read whatever the row
// says.
TEST(SourceVideoAccess, AMasterThatIsTheSourcesOwnFileIsHeldWhateverTheRowSays) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("backup")));
    enum class Master { sourcesSecondName, movedSourcesSecondName, ofItsOwn };
    const char* const kKinds[] = {"the source's second name", "a moved source's second name",
                                  "a master of its own"};
    const std::optional<QString> recorded[] = {
        QStringLiteral("linking"), QStringLiteral("copying"), QStringLiteral("encoding"),
        QStringLiteral("cloning"), QStringLiteral("Linking"), QStringLiteral("linking "),
        QStringLiteral("zzz"),     QStringLiteral(""),        std::nullopt};
    int n = 0;
    for (const Master kind :
         {Master::sourcesSecondName, Master::movedSourcesSecondName, Master::ofItsOwn}) {
        for (const auto& madeBy : recorded) {
            // A linked master is always the source's file; one of its own never says so.
            if (kind == Master::ofItsOwn && madeBy == QLatin1String("linking")) continue;
            for (const bool writtenOver : {false, true}) {
                SCOPED_TRACE(::testing::Message()
                             << kKinds[int(kind)] << ", made by \""
                             << madeBy.value_or(QStringLiteral("(none)")).toStdString() << "\", "
                             << (writtenOver ? "written over" : "untouched"));
                const QString source =
                    touch(dir.filePath(QStringLiteral("talk %1.mp4").arg(++n)), "one");
                const QString master = dir.filePath(QStringLiteral("cfr_master_%1.mp4").arg(n));
                if (kind == Master::ofItsOwn) {
                    touch(master, "a master of its own");
                    const QString backup =
                        dir.filePath(QStringLiteral("backup/master %1.mp4").arg(n));
                    ASSERT_EQ(::link(QFile::encodeName(master).constData(),
                                     QFile::encodeName(backup).constData()),
                              0);
                } else {
                    ASSERT_EQ(::link(QFile::encodeName(source).constData(),
                                     QFile::encodeName(master).constData()),
                              0);
                }
                auto p =
                    Project::create("Talk", source, 10, SourceVideoHandle::makeBookmark(source));
                p.cfrMasterStatus = QStringLiteral("ready");
                p.cfrMasterURL = master;
                p.cfrMasterMadeBy = madeBy;
                p.cfrMasterSourceFingerprint = fileFingerprint(source);
                QString original = source;
                if (kind == Master::movedSourcesSecondName) {
                    original = dir.filePath(QStringLiteral("moved talk %1.mp4").arg(n));
                    ASSERT_TRUE(QFile::rename(source, original));
                }
                if (writtenOver) writeOverInPlace(original, "another picture");

                ASSERT_EQ(SourceVideoHandle::open(p).path(), master);
                const bool refused = writtenOver && kind != Master::ofItsOwn;
                EXPECT_EQ(expectedVideo(p, master).has_value(), kind != Master::ofItsOwn);
                if (refused) {
                    EXPECT_THROW(SourceVideoHandle::openUnchanged(p), SourceChangedError);
                    EXPECT_THROW(requireUnchanged(p, master), SourceChangedError);
                } else {
                    EXPECT_NO_THROW(SourceVideoHandle::openUnchanged(p));
                    EXPECT_NO_THROW(requireUnchanged(p, master));
                }
            }
        }
    }
}
