#include "core/source_video_access.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

using namespace vantorel::core;

namespace {

QString write(const QString& path, const QByteArray& content, int secondsAhead = 0) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
    f.close();
    if (secondsAhead != 0 && f.open(QIODevice::ReadWrite))
        f.setFileTime(QDateTime::currentDateTimeUtc().addSecs(secondsAhead),
                      QFileDevice::FileModificationTime);
    return path;
}

const QString kSentence = QStringLiteral(
    "The video of \"Talk\" changed since it was analyzed, so its clips no longer match it. "
    "Import the video again to make clips of it as it is now.");

}  // namespace

// The way to a file to read: a video written over since its analysis is
// refused with the sentence when opened; one opened to be checked later
// names the same file and is refused as the work rechecks it; a held one is
// refused once the file is written over while held. An unchanged video, a
// project with nothing recorded and a missing file are let through (the
// missing file is for the reader to report), and the name to show is the
// file a read picks, whatever became of it.
TEST(ReadableVideo, OnlyTheVideoAsAnalysedIsReadAndItIsCheckedAgainWhenHeld) {
    QTemporaryDir dir;
    struct Case {
        const char* name;
        bool recorded;     // the fingerprint the analysis began from
        bool writtenOver;  // before opening
        bool missing;
        bool refused;
    };
    const Case cases[] = {
        {"unchanged", true, false, false, false},
        {"written over", true, true, false, true},
        {"nothing recorded, written over", false, true, false, false},
        {"missing", true, false, true, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString source = write(dir.filePath(QStringLiteral("talk %1.mp4").arg(++n)), "one");
        auto p = Project::create("Talk", source, 10, SourceVideoHandle::makeBookmark(source));
        p.cfrMasterStatus = QStringLiteral("none");
        if (c.recorded) p.cfrMasterSourceFingerprint = fileFingerprint(source);
        if (c.writtenOver) write(source, "another picture", 5);
        if (c.missing) QFile::remove(source);

        EXPECT_EQ(shownVideoPath(p), source);
        const ReadableVideo later = ReadableVideo::openToCheckLater(p);
        EXPECT_EQ(later.path(), source);
        EXPECT_EQ(later.expected().has_value(), c.recorded);
        if (c.refused) {
            try {
                ReadableVideo::open(p);
                ADD_FAILURE() << "opened";
            } catch (const SourceChangedError& error) {
                EXPECT_EQ(error.userMessage(), kSentence);
            }
            EXPECT_THROW(SourceVideoHandle::openUnchanged(p), SourceChangedError);
            EXPECT_THROW(later.recheck(), SourceChangedError);
            continue;
        }
        const ReadableVideo held = ReadableVideo::open(p);
        EXPECT_EQ(held.path(), source);
        EXPECT_NO_THROW(held.recheck());
        EXPECT_NO_THROW(later.recheck());
        if (c.missing) continue;
        write(source, "written over while held", 9);
        if (c.recorded) {
            EXPECT_THROW(held.recheck(), SourceChangedError);
            EXPECT_THROW(later.recheck(), SourceChangedError);
        } else {
            EXPECT_NO_THROW(held.recheck());
        }
        EXPECT_EQ(shownVideoPath(p), source);
    }
}
