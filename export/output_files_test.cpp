// File names from titles, free names, and the exclusive claim of a final name.
#include "export/output_files.h"

#include "core/error.h"
#include "core/file_names.h"
#include "media/ffmpeg_error.h"
#include "testing/file_bytes.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <unistd.h>
#include <future>

using namespace vantorel;
using namespace vantorel::exporting;

namespace {

// ASSERT_TRUE leaves only this helper, not the calling test, which goes on with its own checks.
// The file is flushed and closed when f goes out of scope.
void touch(const QString& path, const QByteArray& content = "x") {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

TEST(ExportFileNames, TitlesBecomeSafeNames) {
    struct Case {
        QString title;
        QString expected;
    };
    // Characters that do not belong in a file name each become "-", and dots, dashes and spaces at
    // the front are then dropped: "../../etc/passwd" ends as "etc-passwd", while the dash at the
    // end of "A-B- test-" stays. A title with nothing left becomes "Clip".
    const std::vector<Case> cases{
        {"A/B: test?", "A-B- test-.mp4"},
        {"", "Clip.mp4"},
        {"   ", "Clip.mp4"},
        {"../../etc/passwd", "etc-passwd.mp4"},
        {"/Talk", "Talk.mp4"},
        {"../notes", "notes.mp4"},
        {"- - draft", "draft.mp4"},
        {"/", "Clip.mp4"},
        {"./.-/x", "x.mp4"},
        {"Q&A: part 2", "Q&A- part 2.mp4"},
        {"..", "Clip.mp4"},
        {".hidden", "hidden.mp4"},
        {"Line one\nline two", "Line one line two.mp4"},
        {"100% *real* <deal>|\\", "100- -real- -deal---.mp4"},
    };
    for (const auto& c : cases) {
        const QString name = OutputFiles::fileNameForTitle(c.title);
        EXPECT_EQ(name, c.expected) << c.title.toStdString();
        EXPECT_FALSE(name.contains('/'));
        // A leading "-" reads as an option to a shell tool, a leading "." hides the file.
        EXPECT_FALSE(name.startsWith('-') || name.startsWith('.')) << name.toStdString();
    }
    // A very long title still fits a file name with room for a number.
    const QString longName = OutputFiles::fileNameForTitle(QString(400, QChar(0x00E9)));
    EXPECT_LE(longName.toUtf8().size() + core::FileNames::kNumberRoomBytes,
              core::FileNames::kMaxNameBytes);
    EXPECT_TRUE(longName.endsWith(".mp4"));
}

TEST(ExportFileNames, UniquePathsCountUpPastTakenNames) {
    QTemporaryDir dir;
    const QString d = dir.path();
    EXPECT_EQ(OutputFiles::uniqueOutputPath(d, "Clip"), d + "/Clip.mp4");
    touch(d + "/Clip.mp4");
    touch(d + "/Clip 2.mp4");
    EXPECT_EQ(OutputFiles::uniqueOutputPath(d, "Clip.mp4"), d + "/Clip 3.mp4");
    EXPECT_EQ(OutputFiles::uniqueOutputPath(d, "Talk.final.mov"), d + "/Talk.final.mov");
    // A stray subtitle file of that name is not taken over by a new export.
    touch(d + "/Clip 3.srt");
    // "Clip 3.mp4" itself is free, but "Clip 3.srt" takes the number for the whole set, so the
    // answer moves on to 4.
    EXPECT_EQ(OutputFiles::uniqueOutputPath(d, "Clip.mp4", {"srt", "txt"}), d + "/Clip 4.mp4");
}

// A partial carries its maker's process id; one that vanished before it was
// named is reported as removed, not as a name that could not be taken.
TEST(ExportFileNames, APartialNamesItsMakerAndAVanishedOneIsSaidToBeRemoved) {
    QTemporaryDir dir;
    const QString partial = OutputFiles::partialPath(dir.path());
    EXPECT_TRUE(QFileInfo(partial).fileName().startsWith(
        QStringLiteral(".vantorel-part-p%1-").arg(::getpid())));
    try {
        // partialPath only makes up a name and no file was written there, so publish finds the
        // partial missing, just as if it had been removed.
        OutputFiles::publish(partial, dir.path(), "Talk.mp4");
        FAIL() << "published";
    } catch (const media::FFmpegError& error) {
        EXPECT_TRUE(error.userMessage().contains("was removed"))
            << error.userMessage().toStdString();
    }
    EXPECT_FALSE(QFile::exists(dir.filePath("Talk.mp4")));
}

TEST(ExportFileNames, PublishNeverReplacesAndConcurrentClaimsGetTwoNames) {
    QTemporaryDir dir;
    const QString d = dir.path();
    touch(d + "/Talk.mp4", "older");
    const QString a = OutputFiles::partialPath(d);
    touch(a, "first");
    EXPECT_EQ(OutputFiles::publish(a, d, "Talk.mp4"), d + "/Talk 2.mp4");
    EXPECT_EQ(vantorel::testing::fileBytes(d + "/Talk.mp4"), "older");
    EXPECT_FALSE(QFile::exists(a));

    // Many exports finishing at once with one title each get their own name.
    constexpr int kRacers = 8;
    std::vector<QString> partials;
    // The partials are all in the vector before the first thread starts. The threads read it by
    // reference, and a push_back during the race could move the elements under them.
    for (int i = 0; i < kRacers; ++i) {
        partials.push_back(OutputFiles::partialPath(d));
        touch(partials.back(), QByteArray::number(i));
    }
    std::vector<std::future<QString>> racers;
    for (int i = 0; i < kRacers; ++i) {
        // std::launch::async makes the calls run on their own threads; the default policy could
        // put them off until get() and run them one after another. The index is captured by value
        // because the loop goes on changing it.
        racers.push_back(std::async(std::launch::async, [&, i] {
            return OutputFiles::publish(partials[i], d, "Race.mp4");
        }));
    }
    QSet<QString> names;
    QSet<QByteArray> contents;
    for (auto& r : racers) {
        // get() rethrows what publish threw, so a racer that runs out of tries fails the test. A
        // lost try means another racer took the name, so with eight racers one can lose at most
        // seven times, well within the 50 tries.
        const QString path = r.get();
        names.insert(path);
        contents.insert(vantorel::testing::fileBytes(path));
    }
    EXPECT_EQ(names.size(), kRacers);
    // Eight different contents show that no file was written over; different paths alone would not
    // prove that.
    EXPECT_EQ(contents.size(), kRacers);
    EXPECT_TRUE(names.contains(d + "/Race.mp4"));
}

TEST(ExportFileNames, AbandonedTemporaryFilesAreClearedWhenOld) {
    QTemporaryDir dir;
    const QString d = dir.path();
    const QStringList names{".vantorel-part-1.mp4",
                            "temp_.vantorel-part-2.mp4",
                            "tmp_bookend_3.mp4",
                            ".vantorel-part-fresh.mp4",
                            "Talk.mp4",
                            "tmp_bookend_notes.txt"};
    for (const QString& name : names) touch(d + "/" + name);
    // Two days is past the default limit of 24 hours, so the files given this time count as
    // abandoned.
    const QDateTime old = QDateTime::currentDateTimeUtc().addDays(-2);
    for (const QString& name : names) {
        if (name.contains("fresh")) continue;
        QFile f(d + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
    }
    // The three that go are old and match a pattern. The fresh partial is too new, "Talk.mp4"
    // matches nothing, and "tmp_bookend_notes.txt" has the prefix but not the ".mp4" that its
    // pattern asks for.
    EXPECT_EQ(OutputFiles::removeAbandonedPartials(d), 3);
    EXPECT_EQ(QDir(d).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              QStringList({".vantorel-part-fresh.mp4", "Talk.mp4", "tmp_bookend_notes.txt"}));
}

TEST(ExportFileNames, AFolderThatCannotBeUsedIsReportedWithItsPathAndCause) {
    using Failure = OutputFiles::FolderCreationFailure;
    QTemporaryDir dir;
    touch(dir.filePath("plain-file"));
    const QString locked = dir.filePath("locked");
    ASSERT_TRUE(QDir().mkpath(locked));
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    struct Case {
        QString folder;
        // The system's reason when the folder cannot be made; empty: it is
        // there, or can be made, but takes no file.
        QString cause;
    };
    // For the first two, makeFolders stops at "plain-file": mkdir fails, stat finds something that
    // is not a folder, and the answer is ENOTDIR. The third has a single name of 300 bytes, more
    // than the 255 that common Linux file systems allow.
    std::vector<Case> cases = {
        {dir.filePath("plain-file"), "Not a directory"},
        {dir.filePath("plain-file/sub"), "Not a directory"},
        {dir.filePath(QString(300, 'x')), "File name too long"},
    };
    if (::geteuid() != 0) {  // root writes anywhere
        // This folder exists, so creation succeeds and only the probe file fails; that gives the
        // not-writable error in both modes. Its "sub" cannot be made at all, so the mode decides
        // between that error and the system's reason.
        cases.push_back({locked, ""});
        cases.push_back({locked + "/sub", "Permission denied"});
    }
    const QString notWritable =
        "Cannot write to export folder: %1. Choose a different folder in "
        "Export settings.";
    for (const Case& c : cases) {
        for (const Failure mode : {Failure::systemReason, Failure::notWritable}) {
            SCOPED_TRACE(c.folder.toStdString() +
                         (mode == Failure::systemReason ? " (reason)" : " (not writable)"));
            try {
                OutputFiles::prepareFolder(c.folder, mode);
                ADD_FAILURE() << "no error";
            } catch (const media::FFmpegError& error) {
                // With systemReason, this error is right only for a folder that is there but takes
                // no file, which the table marks with an empty cause.
                EXPECT_TRUE(c.cause.isEmpty() || mode == Failure::notWritable);
                EXPECT_EQ(error.kind(), media::FFmpegError::Kind::outputFolderNotWritable);
                EXPECT_EQ(error.userMessage(), notWritable.arg(c.folder));
            } catch (const core::Error& error) {
                EXPECT_EQ(mode, Failure::systemReason);
                EXPECT_EQ(error.userMessage(),
                          "Could not create the export folder " + c.folder + ": " + c.cause + ".");
            }
        }
    }
    for (const Failure mode : {Failure::systemReason, Failure::notWritable}) {
        // "new/deeper" needs two folders made in one call, "other" just one.
        const QString made = dir.filePath(mode == Failure::systemReason ? "new/deeper" : "other");
        OutputFiles::prepareFolder(made, mode);
        EXPECT_TRUE(QDir(made).exists());
        // Listing hidden entries too shows that the probe file, whose name starts with a dot, was
        // removed again.
        EXPECT_EQ(QDir(made).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList());
    }
    QFile::setPermissions(locked,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

}  // namespace
