/*
 * Runs the library functions against real files in temporary folders, so results are judged by
 * what is on disk as well as by return values. Each test builds its own bundle and shares nothing
 * with the others. Between them they cover which folders are accepted, how names are chosen when
 * sources clash, and what remains after a failed run.
 */
#include "export/handoff/fcp_library_service.h"
#include "export/handoff/xml_tree_for_tests.h"
#include "testing/file_bytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vantorel::exporting;

namespace {

// A bundle needs only the right extension and the marker file to pass validation, and the marker's
// content is never read. The folder is not created separately, so writing the marker has to create
// it.
QString makeLibrary(const QTemporaryDir& dir, const QString& name = "Main.fcpbundle") {
    const QString path = dir.filePath(name);
    vantorel::testing::writeFileBytes(path + "/CurrentVersion.flexolibrary", "marker");
    return path;
}

}  // namespace

TEST(FCPLibraryService, RecognisesOnlyLibraryBundles) {
    QTemporaryDir dir;
    vantorel::testing::writeFileBytes(dir.filePath("Plain.fcpbundle"), "not a folder");
    QDir().mkpath(dir.filePath("Empty.fcpbundle"));
    struct Case {
        const char* name;
        QString path;
        bool valid;
    };
    // The capitals case holds a marker, so only its extension can reject it. The plain file and
    // the absent path have the right extension and fail the folder test, while the empty bundle
    // gets as far as the marker test.
    const Case cases[] = {
        {"a library", makeLibrary(dir), true},
        {"extension in capitals", makeLibrary(dir, "Caps.FCPBUNDLE"), false},
        {"a plain file", dir.filePath("Plain.fcpbundle"), false},
        {"no marker inside", dir.filePath("Empty.fcpbundle"), false},
        {"nothing there", dir.filePath("Gone.fcpbundle"), false},
        {"a folder with another extension", dir.path(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FCPLibraryService::validateLibrary(c.path), c.valid);
    }
    // Caught by hand because both the kind and the message are checked; the failure line runs only
    // if nothing was thrown.
    try {
        FCPLibraryService::ensureExportsFolder(dir.filePath("Empty.fcpbundle"));
        ADD_FAILURE() << "an invalid library was accepted";
    } catch (const FCPLibraryService::LibraryError& error) {
        EXPECT_EQ(error.kind(), FCPLibraryService::LibraryError::Kind::invalidLibrary);
        EXPECT_EQ(error.userMessage(),
                  "Not a valid Final Cut Pro library: " + dir.filePath("Empty.fcpbundle"));
    }
}

TEST(FCPLibraryService, SameNamedSourcesNeverCollapseIntoOneCopy) {
    QTemporaryDir dir;
    const QString library = makeLibrary(dir);
    const QString exports = library + "/Original Media/Vantorel Exports";
    // The three contents are 10, 11 and 18 bytes long, so sameContent tells them apart by size
    // before reading any bytes.
    vantorel::testing::writeFileBytes(dir.filePath("run1/Clip.mp4"), "first clip");
    vantorel::testing::writeFileBytes(dir.filePath("run2/Clip.mp4"), "second clip");
    vantorel::testing::writeFileBytes(dir.filePath("run3/Clip.mp4"), "third clip, longer");
    const QUuid a = QUuid::createUuid(), b = QUuid::createUuid(), c = QUuid::createUuid(),
                d = QUuid::createUuid();

    // The exports folder is created per pair, so an empty list never reaches that step and even
    // its parent folder stays absent.
    EXPECT_TRUE(FCPLibraryService::copyMediaIntoLibrary({}, library).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(library + "/Original Media"));

    // Traced in order: the first takes "Clip.mp4"; the second finds that name held by other
    // content and takes "Clip 2.mp4"; the third matches "Clip.mp4" and reuses it; the fourth
    // passes both and takes "Clip 3.mp4". Four clips therefore map to three files.
    const auto copies = FCPLibraryService::copyMediaIntoLibrary(
        {{a, dir.filePath("run1/Clip.mp4")},
         {b, dir.filePath("run2/Clip.mp4")},
         {c, dir.filePath("run1/Clip.mp4")},  // the same file again: one copy
         {d, dir.filePath("run3/Clip.mp4")}},
        library);
    EXPECT_EQ(copies.value(a), exports + "/Clip.mp4");
    EXPECT_EQ(copies.value(b), exports + "/Clip 2.mp4");
    EXPECT_EQ(copies.value(c), exports + "/Clip.mp4");
    EXPECT_EQ(copies.value(d), exports + "/Clip 3.mp4");
    EXPECT_EQ(vantorel::testing::fileBytes(copies.value(a)), "first clip");
    EXPECT_EQ(vantorel::testing::fileBytes(copies.value(b)), "second clip");
    EXPECT_EQ(vantorel::testing::fileBytes(copies.value(d)), "third clip, longer");
    // Hidden files are counted too, so a leftover hidden temporary file in the folder would fail
    // this.
    EXPECT_EQ(QDir(exports).entryList(QDir::Files | QDir::Hidden).size(), 3);

    // A later export of the second file finds its copy; a file already inside
    // the exports folder is its own copy and stays untouched.
    EXPECT_EQ(FCPLibraryService::copyFileIntoLibrary(dir.filePath("run2/Clip.mp4"), library),
              exports + "/Clip 2.mp4");
    // The search starts from the source's own name, here "Clip 3.mp4", so the first candidate is
    // the source itself and nothing is written.
    EXPECT_EQ(FCPLibraryService::copyFileIntoLibrary(exports + "/Clip 3.mp4", library),
              exports + "/Clip 3.mp4");
    EXPECT_EQ(vantorel::testing::fileBytes(exports + "/Clip 3.mp4"), "third clip, longer");
}

TEST(FCPLibraryService, FirstFailureStopsTheRunAndKeepsEarlierCopies) {
    QTemporaryDir dir;
    const QString library = makeLibrary(dir);
    vantorel::testing::writeFileBytes(dir.filePath("a.mp4"), "a");
    vantorel::testing::writeFileBytes(dir.filePath("c.mp4"), "c");
    try {
        // The missing file sits between two good ones, so the run has both a finished copy to keep
        // and a later file it must not reach.
        FCPLibraryService::copyMediaIntoLibrary({{QUuid::createUuid(), dir.filePath("a.mp4")},
                                                 {QUuid::createUuid(), dir.filePath("missing.mp4")},
                                                 {QUuid::createUuid(), dir.filePath("c.mp4")}},
                                                library);
        ADD_FAILURE() << "a missing file was copied";
    } catch (const FCPLibraryService::LibraryError& error) {
        EXPECT_EQ(error.kind(), FCPLibraryService::LibraryError::Kind::copyFailed);
        // Only the fixed prefix is compared, as the detail after it is translatable text.
        EXPECT_TRUE(error.userMessage().startsWith("Failed to copy media to FCP library: "));
    }
    const QDir exports(library + "/Original Media/Vantorel Exports");
    // The exact list shows that the first copy stayed, the third was never made and the failed one
    // left nothing behind.
    EXPECT_EQ(exports.entryList(QDir::Files | QDir::Hidden), QStringList{"a.mp4"});
}
