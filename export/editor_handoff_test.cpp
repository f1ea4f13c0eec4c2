/*
 * Runs writeEditorHandoff on temporary folders and checks the outcome it returns against the files
 * found on disk. Most tests use placeholder MP4s with a fake probe and desktop; those that check
 * picture sizes or cut times generate real videos and use the standard environment. Documents are
 * parsed back as XML, so checks look at media references and times instead of raw text. Several
 * tests run the hand-off more than once in the same folder, and their expected file numbers depend
 * on that order.
 */
#include "export/editor_handoff.h"

#include "core/error.h"

#include "export/handoff/fcpxml_service.h"
#include "export/handoff/handoff_read_me.h"
#include "export/handoff/xml_tree_for_tests.h"
#include "testing/analysed_talk.h"
#include "testing/media_fixtures.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

using namespace vantorel;
using namespace vantorel::exporting;
using namespace vantorel::exporting::testing;

namespace {

// A file that cannot be opened reads as empty text, so a missing document shows up as a failed
// comparison or parse in the caller.
QString readText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Creates the parent folders too, so tests need no setup of their own. The content is no real
// video, so these files suit only runs with a replaced probe. A failed ASSERT ends this helper,
// not the test that called it.
void touch(const QString& path, const QByteArray& bytes = "mp4") {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The layout chooses the media the plan will use: in these tests a single layout with a master
// references the source, and sideBySide falls back to the rendered MP4. Each call makes a fresh
// id, which the hand-off needs as its key for media paths.
ExportClip clipOf(const QString& title, double start, double end,
                  core::ReframeLayoutMode layout = core::ReframeLayoutMode::single) {
    core::Clip clip;
    clip.id = QUuid::createUuid();
    clip.title = title;
    clip.startTime = start;
    clip.endTime = end;
    core::ClipReframeData framing;
    framing.layoutMode = layout;
    // FailedProbesFallBackAndCancellationStops passes the same four numbers to
    // croppedOutputDimensions, so the two places must change together.
    framing.primaryCrop = {0.3, 0.0, 0.4, 1.0};
    clip.cropRectJSON = framing.toJsonText();
    return ExportClip::of(clip);
}

// A project whose constant-frame-rate master exists (so clips can reference it).
core::Project projectWithMaster(const QString& title, const QString& masterPath) {
    // The one file serves as both source and master, so a reference to either gives the same path.
    auto project = core::Project::create(title, masterPath, 2.0);
    project.cfrMasterStatus = QStringLiteral("ready");
    project.cfrMasterURL = masterPath;
    // The expected times rest on this rate: "1/25s" for a frame and "5/25s" for 0.2 s.
    project.cfrMasterFrameRate = 25.0;
    return project;
}

ExportSettings settingsFor(const QString& folder, EditorHandoffFormat format) {
    ExportSettings settings;
    settings.outputFolder = folder;
    settings.setEditorHandoffFormat(format);
    return settings;
}

// Stands in for the media probe and the desktop in tests that need no real media.
struct FakeDesktop {
    QStringList opened;
    HandoffEnvironment environment() {
        HandoffEnvironment env;
        // Answers for any path, existing or not, which is why the source video can be absent in
        // these tests.
        env.probeVideoSize = [](const QString&) { return std::pair{1920, 1080}; };
        env.openDocument = [this](const QString& path) { opened << path; };
        return env;
    }
};

// Every media reference of a parsed document, as local paths.
QStringList referencedFiles(const QString& documentPath) {
    // Reads both formats with one parser: Final Cut documents keep their files in media-rep, the
    // other format in pathurl. Repeated references stay in the list. A parse error is reported as
    // a failure, and with no root the list is empty.
    const auto doc = parseXml(readText(documentPath));
    EXPECT_EQ(doc.error, QString()) << documentPath.toStdString();
    QStringList files;
    if (!doc.root) return files;
    for (const auto* rep : doc.root->descendants("media-rep"))
        files << QUrl(rep->attr("src")).toLocalFile();
    for (const auto* url : doc.root->descendants("pathurl")) files << QUrl(url->text).toLocalFile();
    return files;
}

}  // namespace

// Uses the overload without an environment, so the real probe measures the generated videos.
TEST(EditorHandoff, DocumentsReferenceTheRealFilesAndTheProbedSize) {
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("out"));
    // The master is 320 by 240 and the clips 120 by 240, so a sequence 120 wide can only have
    // taken its size from the finished MP4.
    const QString master = vantorel::testing::makeVideo(
        dir.filePath("master.mp4"), {.seconds = 2.0, .width = 320, .height = 240});
    const QString clipA = vantorel::testing::makeVideo(
        dir.filePath("out/Opening.mp4"), {.seconds = 1.0, .width = 120, .height = 240});
    const QString clipB = vantorel::testing::makeVideo(
        dir.filePath("out/Split Screen.mp4"), {.seconds = 1.0, .width = 120, .height = 240});
    // An empty path means a video could not be made, and the checks below would then say nothing
    // about the hand-off.
    ASSERT_FALSE(master.isEmpty() || clipA.isEmpty() || clipB.isEmpty());
    const QString folder = dir.filePath("out");
    const auto project = projectWithMaster("Garden Talk", master);

    // One clip: its own two documents and the read-me, nothing combined.
    auto outcome = writeEditorHandoff({{clipOf("Opening", 0.2, 1.2), clipA, {}, 1}}, project,
                                      settingsFor(folder, EditorHandoffFormat::both));
    ASSERT_FALSE(outcome.failed()) << outcome.error.toStdString();
    const QString readMe = folder + "/" + handoffReadMeFileName();
    // Compares the order as well: the clip's Final Cut document, its other document, then the
    // read-me.
    EXPECT_EQ(outcome.writtenFiles,
              (QStringList{folder + "/Opening.fcpxml", folder + "/Opening.xml", readMe}));
    for (const QString& document : {folder + "/Opening.fcpxml", folder + "/Opening.xml"}) {
        SCOPED_TRACE(document.toStdString());
        const QStringList files = referencedFiles(document);
        // Needed because the loop below would pass on an empty list.
        ASSERT_FALSE(files.isEmpty());
        for (const QString& file : files) EXPECT_EQ(file, master);
    }
    // The sequence takes the finished MP4's probed size.
    const auto fcp = parseXml(readText(folder + "/Opening.fcpxml"));
    // The first format element is the sequence's; the source's own follows it.
    const auto* format = fcp.root->descendants("format").front();
    EXPECT_EQ(format->attr("width"), "120");
    EXPECT_EQ(format->attr("height"), "240");
    EXPECT_EQ(format->attr("frameDuration"), "1/25s");

    // Two clips, one of which must reference its MP4: combined files appear.
    outcome = writeEditorHandoff(
        {{clipOf("Opening", 0.2, 1.2), clipA, {}, 1},
         {clipOf("Split Screen", 0.5, 1.5, core::ReframeLayoutMode::sideBySide), clipB, {}, 2}},
        project, settingsFor(folder, EditorHandoffFormat::both));
    // This run shares the folder with the first, so the documents for "Opening" must take numbered
    // names. The combined names are still free and come without a number.
    ASSERT_FALSE(outcome.failed()) << outcome.error.toStdString();
    const QString combined = folder + "/Garden_Talk_Vantorel.fcpxml";
    EXPECT_TRUE(outcome.writtenFiles.contains(combined));
    EXPECT_TRUE(outcome.writtenFiles.contains(folder + "/Garden_Talk_Vantorel.xml"));
    for (const QString& document : {combined, folder + "/Garden_Talk_Vantorel.xml"}) {
        SCOPED_TRACE(document.toStdString());
        const QStringList files = referencedFiles(document);
        // One combined document mixes both kinds of reference: the master for the single layout
        // and the MP4 for the split screen.
        EXPECT_TRUE(files.contains(master));
        EXPECT_TRUE(files.contains(clipB));
        for (const QString& file : files) EXPECT_TRUE(QFileInfo::exists(file));
    }
    // The two-clip read-me says more: it takes a name of its own.
    EXPECT_TRUE(readText(outcome.writtenFiles.back()).contains("  \u2022 Split Screen"));
    // The read-me is the last file written, so back() finds the new one whatever its number. The
    // first run's file must still hold its old words.
    EXPECT_FALSE(readText(readMe).contains("  \u2022 Split Screen"));
    // No temporary files are left beside the documents.
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        EXPECT_FALSE(name.startsWith('.')) << name.toStdString();
}

// The project title is free text and becomes part of a file name. Each case checks the exact name
// and also that nothing was created outside the export folder.
TEST(EditorHandoff, CombinedFileNameStaysInsideTheExportFolder) {
    struct Case {
        const char* name;
        QString title;
        QString expected;
    };
    // In these cases spaces, line breaks and tabs become underscores, and separators and reserved
    // characters become dashes. Dots and dashes at the front are dropped: "../../etc/cron.d/x"
    // ends as "etc-cron.d-x", with the inner dot kept. An empty title leaves just the suffix.
    const Case cases[] = {
        {"spaces", "My Talk", "My_Talk_Vantorel.fcpxml"},
        {"climbing out", "../../etc/cron.d/x", "etc-cron.d-x_Vantorel.fcpxml"},
        {"reserved characters", "a\\b:c?d%e*f|g\"h<i>j", "a-b-c-d-e-f-g-h-i-j_Vantorel.fcpxml"},
        {"control characters", QStringLiteral("line\none\ttab\u0007"),
         "line_one_tab_Vantorel.fcpxml"},
        {"empty", "", "_Vantorel.fcpxml"},
        {"absolute path", "/tmp/evil", "tmp-evil_Vantorel.fcpxml"},
        {"hidden", ".notes", "notes_Vantorel.fcpxml"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder per case keeps names from an earlier case from adding a number to this one.
        QTemporaryDir dir;
        const QString folder = dir.filePath("exports");
        touch(folder + "/a.mp4");
        touch(folder + "/b.mp4");
        FakeDesktop desktop;
        // source.mp4 is named but not created. Creating it would break the listing below, which
        // expects "exports" alone.
        const auto project = core::Project::create(c.title, dir.filePath("source.mp4"), 60);
        const auto outcome = writeEditorHandoff(
            {{clipOf("A", 0, 5), folder + "/a.mp4", {}, 1},
             {clipOf("B", 5, 9), folder + "/b.mp4", {}, 2}},
            project, settingsFor(folder, EditorHandoffFormat::finalCut), desktop.environment());
        ASSERT_FALSE(outcome.failed()) << outcome.error.toStdString();
        EXPECT_TRUE(outcome.writtenFiles.contains(folder + "/" + c.expected));
        for (const QString& path : outcome.writtenFiles)
            EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(folder).absolutePath());
        // Looks one level above the export folder, where a title that climbs out with ".." would
        // leave its file.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  QStringList{"exports"});
    }
    // A very long title still gives a name the file system takes.
    QTemporaryDir dir;
    touch(dir.filePath("a.mp4"));
    touch(dir.filePath("b.mp4"));
    FakeDesktop desktop;
    // Each of these 300 characters takes two bytes in UTF-8, 600 in all, while common file systems
    // stop at 255 bytes. Cutting the title to 255 characters would still be too long.
    const auto project =
        core::Project::create(QString(300, QChar(0x00E9)), dir.filePath("source.mp4"), 60);
    const auto outcome =
        writeEditorHandoff({{clipOf("A", 0, 5), dir.filePath("a.mp4"), {}, 1},
                            {clipOf("B", 5, 9), dir.filePath("b.mp4"), {}, 2}},
                           project, settingsFor(dir.path(), EditorHandoffFormat::premiereResolve),
                           desktop.environment());
    ASSERT_FALSE(outcome.failed()) << outcome.error.toStdString();
    EXPECT_EQ(outcome.writtenFiles.size(), 4);  // two clip documents, the combined one, the read-me
}

// Both names the combined document would try first are taken by links, one to a real file and one
// to nothing. The document has to pass over both.
TEST(EditorHandoff, SymbolicLinkAtADocumentNameIsNeitherFollowedNorReplaced) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("exports");
    touch(folder + "/a.mp4");
    touch(folder + "/b.mp4");
    touch(dir.filePath("precious.txt"), "keep me");
    ASSERT_TRUE(QFile::link(dir.filePath("precious.txt"), folder + "/Talk_Vantorel.xml"));
    // QFileInfo::exists() is false for a link whose target is missing, so a plain existence check
    // would take this name as free.
    ASSERT_TRUE(QFile::link(dir.filePath("nowhere.txt"), folder + "/Talk_Vantorel 2.xml"));
    FakeDesktop desktop;
    const auto outcome = writeEditorHandoff(
        {{clipOf("A", 0, 5), folder + "/a.mp4", {}, 1},
         {clipOf("B", 5, 9), folder + "/b.mp4", {}, 2}},
        core::Project::create("Talk", dir.filePath("source.mp4"), 60),
        settingsFor(folder, EditorHandoffFormat::premiereResolve), desktop.environment());
    ASSERT_FALSE(outcome.failed()) << outcome.error.toStdString();
    // Unchanged text shows that nothing was written through the first link.
    EXPECT_EQ(readText(dir.filePath("precious.txt")), "keep me");
    // Still being links shows that no finished file was moved over them.
    EXPECT_TRUE(QFileInfo(folder + "/Talk_Vantorel.xml").isSymLink());
    EXPECT_TRUE(QFileInfo(folder + "/Talk_Vantorel 2.xml").isSymLink());
    // Writing through the dangling link would have created this file.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("nowhere.txt")));
    // The unnumbered name and number 2 are occupied, so the document lands on 3.
    EXPECT_TRUE(outcome.writtenFiles.contains(folder + "/Talk_Vantorel 3.xml"));
    EXPECT_TRUE(readText(folder + "/Talk_Vantorel 3.xml").startsWith("<?xml"));
}

// Two projects of one title exported into one folder: the second run's
// documents take new names, as its clips do, and the first run's timeline
// stays whole. A pair keeps one number.
TEST(EditorHandoff, ALaterExportNeverReplacesAnEarlierOnesDocuments) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("exports");
    for (const char* name : {"a.mp4", "b.mp4", "c.mp4", "d.mp4"}) touch(folder + "/" + name);
    FakeDesktop desktop;
    // Both runs use the same project title and clip titles and differ only in the MP4 names. That
    // makes the combined names collide while the read-me text stays the same.
    auto run = [&](const QString& first, const QString& second) {
        return writeEditorHandoff({{clipOf("A", 0, 5), folder + "/" + first, {}, 1},
                                   {clipOf("B", 5, 9), folder + "/" + second, {}, 2}},
                                  core::Project::create("My Talk", dir.filePath("source.mp4"), 60),
                                  settingsFor(folder, EditorHandoffFormat::both),
                                  desktop.environment());
    };
    const auto earlier = run("a.mp4", "b.mp4");
    ASSERT_FALSE(earlier.failed()) << earlier.error.toStdString();
    // The premiere half of the next pair's first name is taken by a stray file.
    touch(folder + "/My_Talk_Vantorel 2.xml", "stray");
    // Taken after the first run and before the second, so it holds the texts that must survive,
    // read-me included.
    QHash<QString, QString> before;
    for (const QString& path : earlier.writtenFiles) before.insert(path, readText(path));
    // The unnumbered name belongs to the first run. Number 2 is free for the fcpxml but not for
    // the xml, so the pair moves on to 3 together.
    const auto later = run("c.mp4", "d.mp4");
    ASSERT_FALSE(later.failed()) << later.error.toStdString();
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        EXPECT_EQ(readText(it.key()), it.value()) << it.key().toStdString();
    EXPECT_EQ(readText(folder + "/My_Talk_Vantorel 2.xml"), "stray");
    for (const char* name : {"/My_Talk_Vantorel 3.fcpxml", "/My_Talk_Vantorel 3.xml"}) {
        EXPECT_TRUE(later.writtenFiles.contains(folder + name)) << name;
    }
    // The clip documents are named after c.mp4 and d.mp4, which the first run did not use, so they
    // need no number.
    EXPECT_TRUE(later.writtenFiles.contains(folder + "/c.fcpxml"));
    // The read-me says the same for both runs: the one there serves.
    EXPECT_TRUE(later.writtenFiles.contains(folder + "/" + handoffReadMeFileName()));
}

// The blocks share one folder and run in order: the second expects number 2 because the first has
// taken the unnumbered name.
TEST(EditorHandoff, LibraryCopyOpeningAndFailures) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("exports");
    touch(folder + "/a.mp4", "first");
    // Same file name as the other clip but different content, so the library copy has to keep two
    // files apart.
    touch(dir.filePath("elsewhere/a.mp4"), "second, same name");
    const QString library = dir.filePath("Main.fcpbundle");
    // This file makes the folder pass as a library. "elsewhere" has none and is turned down in the
    // second block.
    touch(library + "/CurrentVersion.flexolibrary");
    // With no master ready, the documents reference the finished MP4s, so the copied paths show up
    // in them.
    const auto project = core::Project::create("Talk", dir.filePath("no-master.mp4"), 60);
    const std::vector<HandoffInput> inputs{
        {clipOf("A", 0, 5), folder + "/a.mp4", {}, 1},
        {clipOf("B", 5, 9), dir.filePath("elsewhere/a.mp4"), {}, 2}};

    {
        SCOPED_TRACE("copy into the library and open the combined document");
        FakeDesktop desktop;
        auto settings = settingsFor(folder, EditorHandoffFormat::both);
        settings.fcpLibraryPath = library;
        settings.copyMediaToFCPLibrary = true;
        settings.openFCPAfterExport = true;
        const auto outcome = writeEditorHandoff(inputs, project, settings, desktop.environment());
        ASSERT_FALSE(outcome.failed()) << outcome.error.toStdString();
        // One entry only: the combined document is opened and the clips' own documents are not.
        EXPECT_EQ(desktop.opened, QStringList{folder + "/Talk_Vantorel.fcpxml"});
        const QString exports = library + "/Original Media/Vantorel Exports";
        const QStringList files = referencedFiles(folder + "/Talk_Vantorel.fcpxml");
        // The colliding name gets a number inside the library, and the references follow the order
        // of the inputs.
        EXPECT_EQ(files, (QStringList{exports + "/a.mp4", exports + "/a 2.mp4"}));
        // Checks the content too, since a wrong mapping could give the right names with the first
        // clip's video in both.
        EXPECT_EQ(readText(exports + "/a 2.mp4"), "second, same name");
        const auto doc = parseXml(readText(folder + "/Talk_Vantorel.fcpxml"));
        EXPECT_EQ(doc.root->first("library")->attr("location"),
                  QUrl::fromLocalFile(library).toString());
    }
    {
        SCOPED_TRACE("an invalid library is passed over; Premiere alone opens nothing");
        FakeDesktop desktop;
        auto settings = settingsFor(folder, EditorHandoffFormat::premiereResolve);
        // An existing folder that is not a library. The run must succeed and ignore the copy
        // setting.
        settings.fcpLibraryPath = dir.filePath("elsewhere");
        settings.copyMediaToFCPLibrary = true;
        settings.openFCPAfterExport = true;
        const auto outcome = writeEditorHandoff(inputs, project, settings, desktop.environment());
        ASSERT_FALSE(outcome.failed());
        // Opening was asked for, but this format writes no Final Cut document to open.
        EXPECT_TRUE(desktop.opened.isEmpty());
        // The first run's pair holds "Talk_Vantorel": this one takes the next name.
        EXPECT_EQ(referencedFiles(folder + "/Talk_Vantorel 2.xml"),
                  (QStringList{folder + "/a.mp4", dir.filePath("elsewhere/a.mp4")}));
    }
    {
        SCOPED_TRACE("off writes nothing");
        FakeDesktop desktop;
        const auto outcome = writeEditorHandoff(
            inputs, project, settingsFor(dir.filePath("never"), EditorHandoffFormat::off),
            desktop.environment());
        EXPECT_FALSE(outcome.failed());
        EXPECT_TRUE(outcome.writtenFiles.isEmpty());
        // The output folder must not even be created when the format is off.
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("never")));
    }
    {
        SCOPED_TRACE("a document that cannot be written reports the failure and keeps the MP4s");
        FakeDesktop desktop;
        // The folder is an ordinary writable one; the failure comes from the length of the name
        // alone.
        const QString locked = dir.filePath("locked");
        // A name the MP4 can take and its document cannot: 2 bytes too long.
        const QString clip = locked + "/" + QString(250, 'c') + ".mp4";
        // 250 letters and ".mp4" make 254 bytes, within the usual limit of 255. With ".fcpxml" the
        // name has 257 and the system refuses it.
        touch(clip, "clip");
        const auto outcome = writeEditorHandoff({{clipOf("C", 0, 5), clip, {}, 1}}, project,
                                                settingsFor(locked, EditorHandoffFormat::finalCut),
                                                desktop.environment());
        EXPECT_TRUE(outcome.failed());
        // The message has to name the document and give the system's reason, so the user can tell
        // which file failed and why.
        EXPECT_TRUE(outcome.error.contains("c.fcpxml")) << outcome.error.toStdString();
        EXPECT_TRUE(outcome.error.contains("File name too long")) << outcome.error.toStdString();
        // The failed document must leave the finished video beside it as it was.
        EXPECT_EQ(readText(clip), "clip");
    }
}

TEST(EditorHandoff, FailedProbesFallBackAndCancellationStops) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("exports");
    touch(folder + "/a.mp4");
    touch(dir.filePath("master.mp4"));
    const auto project = projectWithMaster("Talk", dir.filePath("master.mp4"));
    const std::vector<HandoffInput> inputs{{clipOf("A", 0, 5), folder + "/a.mp4", {}, 1}};
    auto settings = settingsFor(folder, EditorHandoffFormat::finalCut);

    FakeDesktop desktop;
    auto env = desktop.environment();
    // Fails for both kinds of probe, so one run covers both fallbacks: the fixed size for the
    // source and the computed size for the rendered clip.
    env.probeVideoSize = [](const QString& path) -> std::pair<int, int> {
        throw core::Error("cannot read " + path);
    };
    const auto outcome = writeEditorHandoff(inputs, project, settings, env);
    ASSERT_FALSE(outcome.failed()) << outcome.error.toStdString();
    const auto doc = parseXml(readText(folder + "/a.fcpxml"));
    ASSERT_TRUE(doc.root);
    // The sequence gets the computed delivery size of the crop, the source 1920 × 1080.
    const auto [w, h] = settings.croppedOutputDimensions(1920, 1080, 0.3, 0.0, 0.4, 1.0);
    const auto formats = doc.root->descendants("format");
    // Index 0 is the sequence and index 1 the source media, so the two fallbacks are checked
    // apart.
    EXPECT_EQ(formats[0]->attr("width").toInt(), w);
    EXPECT_EQ(formats[0]->attr("height").toInt(), h);
    EXPECT_EQ(formats[1]->attr("width"), "1920");
    EXPECT_EQ(formats[1]->attr("height"), "1080");

    // The environment starts with the none() token; a token of its own is put in before
    // cancelling.
    env.cancellation = core::CancellationToken();
    env.cancellation.cancel();
    // Removes the first run's document, so the check at the end shows that the cancelled run wrote
    // none.
    QFile::remove(folder + "/a.fcpxml");
    // The token is already cancelled at the call, so the run stops at the first check in the
    // planning loop.
    EXPECT_THROW(writeEditorHandoff(inputs, project, settings, env), core::CancelledError);
    EXPECT_FALSE(QFileInfo::exists(folder + "/a.fcpxml"));
}

// A project video written over since its analysis (its master the same file
// under a second name) would put another picture under the editor's cuts:
// the hand-off fails with the sentence and writes no document and no
// read-me, the clips' videos stay. The talk as analysed is handed off.
TEST(EditorHandoff, AVideoWrittenOverSinceItsAnalysisIsRefusedWithNothingWritten) {
    const auto& talk = vantorel::testing::analysedTalk();
    // Stops when the shared talk could not be prepared, since neither case would then mean
    // anything.
    ASSERT_TRUE(talk.error.isEmpty()) << talk.error.toStdString();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const core::Project rewritten = vantorel::testing::rewrittenTalkProject(dir.path());
    struct Case {
        const char* name;
        core::Project project;
        bool refused;
    };
    // The second case is the control: the same inputs with an unchanged video must go through, so
    // a hand-off that refused everything would fail here.
    const Case cases[] = {{"written over", rewritten, true}, {"as analysed", talk.project, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One folder per case, so the file counts below do not mix.
        const QString folder = dir.filePath(QString::fromLatin1(c.name));
        touch(folder + "/a.mp4");
        touch(folder + "/b.mp4");
        const std::vector<HandoffInput> inputs{{clipOf("A", 0, 5), folder + "/a.mp4", {}, 1},
                                               {clipOf("B", 5, 9), folder + "/b.mp4", {}, 2}};
        FakeDesktop desktop;
        const auto outcome =
            writeEditorHandoff(inputs, c.project, settingsFor(folder, EditorHandoffFormat::both),
                               desktop.environment());
        QStringList files;
        // Hidden files are listed too, so a leftover temporary file would be counted.
        for (QDirIterator it(folder, QDir::Files | QDir::Hidden); it.hasNext();)
            files << QFileInfo(it.next()).fileName();
        // QDirIterator promises no order, and the list is compared as a whole.
        files.sort();
        if (c.refused) {
            EXPECT_EQ(outcome.error, vantorel::testing::rewrittenTalkSentence());
            EXPECT_TRUE(outcome.writtenFiles.isEmpty());
            // Only the clips' videos remain: neither documents nor a read-me may appear after a
            // refusal.
            EXPECT_EQ(files, (QStringList{"a.mp4", "b.mp4"}));
        } else {
            EXPECT_FALSE(outcome.failed()) << outcome.error.toStdString();
            // Two documents for each of two clips make 4, the combined pair 2 and the read-me 1.
            // The folder holds two more files, the MP4s.
            EXPECT_EQ(outcome.writtenFiles.size(), 7);  // two per clip, the pair, the read-me
            EXPECT_EQ(files.size(), 9);
        }
    }
}

// A brand intro moves the clip later in the finished file; the documents'
// time line still starts at the clip's first frame, captions included.
TEST(EditorHandoff, BrandIntroDoesNotMoveCaptionsOrCuts) {
    // The standard environment is used here, so both videos are real ones.
    QTemporaryDir dir;
    const QString folder = dir.filePath("out");
    QDir().mkpath(folder);
    const QString master = vantorel::testing::makeVideo(
        dir.filePath("master.mp4"), {.seconds = 2.0, .width = 320, .height = 240});
    const QString finished = vantorel::testing::makeVideo(
        dir.filePath("out/Opening.mp4"), {.seconds = 2.0, .width = 120, .height = 240});
    ASSERT_FALSE(master.isEmpty() || finished.isEmpty());
    const auto project = projectWithMaster("Garden Talk", master);
    // As the export hands them over: on the finished file's time line, 1 s of intro first.
    const captions::CaptionLines lines = {captions::CaptionLine::make("hello there", 1.6, 1.9)};

    struct Case {
        const char* name;
        core::ReframeLayoutMode layout;
        const char* cutStart;  // where the first cut starts in the referenced media
    };
    // The clip starts at 0.2 s of the source, and 0.2 times 25 is frame 5. In the finished file it
    // starts after 1 s of intro, at frame 25. An intro wrongly added to the source plan would give
    // frame 30.
    for (const Case& c : {Case{"source", core::ReframeLayoutMode::single, "5/25s"},
                          Case{"finished file", core::ReframeLayoutMode::sideBySide, "25/25s"}}) {
        SCOPED_TRACE(c.name);
        HandoffInput input{clipOf("Opening", 0.2, 1.2, c.layout), finished, lines, 1};
        input.introSeconds = 1.0;
        auto settings = settingsFor(folder, EditorHandoffFormat::finalCut);
        input.captionsBurnedIn = false;  // captions travel as a caption lane
        const auto outcome = writeEditorHandoff({input}, project, settings);
        ASSERT_FALSE(outcome.failed()) << outcome.error.toStdString();
        ASSERT_FALSE(outcome.writtenFiles.isEmpty());
        // The second case writes into the same folder and gets a numbered name, so the path is
        // taken from the outcome.
        const auto doc = parseXml(readText(outcome.writtenFiles.front()));
        ASSERT_TRUE(doc.root);
        const auto clips = doc.root->descendants("asset-clip");
        ASSERT_FALSE(clips.empty());
        EXPECT_EQ(clips.front()->attr("start"), c.cutStart);
        const auto captionsFound = doc.root->descendants("caption");
        // A lost or doubled caption would otherwise slip past the check of the first one.
        ASSERT_EQ(captionsFound.size(), 1u);
        // 0.6 s into the clip, counted from the cut's start in its media.
        const double cutStart = QString(c.cutStart).section('/', 0, 0).toDouble() / 25.0;
        // The caption begins at 1.6 s in the finished file, 0.6 s into the clip. Added to the
        // cut's start, that is 0.8 s for the source and 1.6 s for the finished file.
        EXPECT_EQ(captionsFound.front()->attr("offset"),
                  FCPXMLService::timeString(25, cutStart + 0.6));
    }
}
