/*
 * Drives the export model through its public calls while a recording runner takes the place of
 * rendering, then checks the requests it sent, its published state and the store. The fixture
 * opens a database in a temporary folder, so transcripts and exported marks are written and read
 * back for real, while saved settings and opened folders land in lists. A run test scripts the
 * runner, starts the run, calls settle() to wait for the worker and for its results to be applied,
 * and then reads what was recorded. The script is shared with the worker thread, so it is changed
 * between runs; the atomic flags steer a run under way.
 */
#include "export/export_view_model.h"

#include "captions/voice_over_captions.h"
#include "core/database_service.h"
#include "testing/console_lines.h"
#include "testing/media_fixtures.h"
#include "treatments/model/voice_over_paths.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cmath>
#include <functional>
#include <mutex>
#include <thread>

using namespace vantorel;
using namespace vantorel::exporting;
using captions::CaptionLine;
using captions::CaptionLines;
using core::WordTiming;
using vantorel::testing::ConsoleLines;

namespace {

// A caption line as the editor hands one over, each word timed.
CaptionLine beansGrowFast() {
    // None of these words occurs in the transcript that saveTranscript() stores, so a first line
    // starting with "beans" proves that the lines came from the editor or the sheet's opener and
    // were not built from the transcript.
    return CaptionLine::make("beans grow fast", 0, 1.5,
                             {WordTiming::make("beans", 0, 0.5), WordTiming::make("grow", 0.6, 1.0),
                              WordTiming::make("fast", 1.1, 1.5)});
}

// Start and end are seconds in the source video. Two calls with the same title still give two
// different clips, since the id is new each time. The project id and creation time stay unset, so
// a test that stores the clip fills them in first.
core::Clip clipOf(const QString& title, double start, double end) {
    core::Clip clip;
    clip.id = QUuid::createUuid();
    clip.title = title;
    clip.startTime = start;
    clip.endTime = end;
    return clip;
}

// A runner that records each request and answers as told; it can hold the
// run until released or cancelled.
struct FakeRunner {
    // Guards the push into `requests` on the worker thread. The tests read the list without the
    // lock, which works because they do so after the run has settled and no worker is writing to
    // it.
    std::mutex mutex;
    std::vector<BatchExportRequest> requests;
    // Sent to the model in this order before the run holds or ends, and sent again on each later
    // run until a test replaces the list.
    std::vector<ExportProgress> reports;
    // The answer the runner starts from. Its default status reads as a completed run, and missing
    // output paths are filled in per run, so a test that wants a plain success leaves it alone.
    ExportOutcome outcome;
    // The test sets `hold` to keep a run open; the worker sets `holding` once it has recorded the
    // request and sent its reports. Waiting for `holding` therefore puts a test inside the service
    // call, past the gathering of caption lines.
    std::atomic<bool> hold{false};
    std::atomic<bool> holding{false};

    ExportViewModel::Runner runner() {
        // The callable keeps a pointer to this object, so the object has to outlive any model that
        // runs it. Here it is a member of the fixture, while the models are locals of the test
        // bodies and go first.
        return [this](const BatchExportRequest& request, const ExportViewModel::ProgressSink& sink,
                      const core::CancellationToken& token) {
            {
                std::lock_guard lock(mutex);
                requests.push_back(request);
            }
            // The sink is called on the worker thread. That the loop is done does not mean the
            // model shows the values yet: they are published on the model's own thread, so a test
            // waits for them with qWaitFor.
            for (const ExportProgress& report : reports) sink(report);
            holding = true;
            // Checks the token every 5 ms, so a cancel ends the hold even while `hold` stays true.
            // A cancel or a cleared `hold` is needed to get out of this loop.
            while (hold && !token.isCancelled())
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            holding = false;
            // Checked after the hold whether or not there was one, so a cancel wins over the
            // scripted outcome. Throwing covers a service that is interrupted midway; a service
            // that returns a cancelled status is scripted through `outcome` instead.
            if (token.isCancelled()) throw core::CancelledError();
            // Works on a copy so that the paths added below do not stay in `outcome`. Otherwise a
            // second run on the same fixture would begin with the first run's files.
            ExportOutcome result = outcome;
            // Tops the list up to one path per clip. With two clips and no scripted path both
            // titles are added; with one scripted path only the first clip's title is added, and
            // the list is full at two. This happens for a failed status as well, so a test that
            // needs fewer files than clips brings its own runner.
            for (const ExportClip& clip : request.clips)
                if (result.outputPaths.size() < static_cast<qsizetype>(request.clips.size()))
                    result.outputPaths << "/out/" + clip.title + ".mp4";
            return result;
        };
    }
};

// GoogleTest builds a new fixture for each test, so the store, the script and the recorded lists
// start empty there. Cases looped inside one test share them and clear what they count.
class ExportViewModelTest : public ::testing::Test {
protected:
    // The store has to be open and hold the project before a model uses it. talk.mp4 is just a
    // path here: no video is written, and a test that needs a readable source makes one and a
    // project for it.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        store_.open(dir_.filePath("store.db"));
        project_ = core::Project::create("Garden Talk", dir_.filePath("talk.mp4"), 60);
        store_.saveProject(project_);
    }

    ExportViewModel::Services services() {
        ExportViewModel::Services s;
        s.run = fake_.runner();
        s.store = &store_;
        s.loadSettings = [] {
            ExportSettings settings;
            settings.outputFolder = "/exports";
            settings.openFolderAfterExport = false;
            return settings;
        };
        s.saveSettings = [this](const ExportSettings& settings) { saved_.push_back(settings); };
        s.openFolder = [this](const QString& folder) { opened_ << folder; };
        return s;
    }

    // Waits for the run to end and its results to be applied.
    static void settle(ExportViewModel& model) {
        // The order matters: first the worker finishes, then the event loop runs until the model
        // has left the exporting state, then what is still posted is delivered. After a cancel the
        // model has left that state already, so the second step returns at once and tests wait for
        // a further sign of the end. A timeout here ends this helper, not the test that called it.
        model.waitForRun();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isExporting(); }, 5000));
        QCoreApplication::processEvents();
    }

    void saveTranscript() {
        // Words every half second over 0...20 s of the source.
        const QStringList talk = QStringLiteral(
                                     "good soil starts with compost and patience so turn the pile "
                                     "every week keep it damp like a sponge add brown leaves with "
                                     "green scraps then wait for worms to arrive because they do "
                                     "the real work under the surface while you rest and plan")
                                     .split(' ');
        std::vector<WordTiming> words;
        QStringList text;
        // Word i starts at i / 2 seconds and lasts 0.4 s. Of the 45 words the first 40 are used,
        // the last being "surface" at 19.5 s. Word 4, "compost", starts at 2.0 s, which makes it
        // the first word of a clip that begins at 2 s; several tests look for it.
        for (int i = 0; i < 40; ++i) {
            const QString w = talk.at(i);
            words.push_back(WordTiming::make(w, i * 0.5, i * 0.5 + 0.4));
            text << w;
        }
        store_.saveTranscriptSegments(
            project_.id, {core::TranscriptSegment::make(0, 20, text.join(' '), 1.0F, words)},
            "test", core::TranscriptCacheSource::editorEdit);
    }

    QTemporaryDir dir_;
    core::DatabaseService store_;
    core::Project project_;
    FakeRunner fake_;
    std::vector<ExportSettings> saved_;
    QStringList opened_;
};

}  // namespace

TEST_F(ExportViewModelTest,
       CaptionLinesComeFromTheEditorForItsOwnClipAndFromTheTranscriptOtherwise) {
    saveTranscript();
    const core::Clip first = clipOf("First", 2, 6);
    const core::Clip second = clipOf("Second", 10, 14);
    const CaptionLines editorLines{beansGrowFast()};

    // One way of offering lines to a run. `editor` tells "no editor" (nullopt) from "an editor
    // without lines" (an empty list); `initial` holds the opener's lines; `sheetFirst` is the clip
    // that both belong to.
    struct Case {
        const char* name;
        std::vector<core::Clip> clips;
        std::optional<CaptionLines> editor;
        CaptionLines initial;
        QUuid sheetFirst;
        bool firstUsesEditorLines;
    };
    // The first two rows take the offered lines because there is one clip and it is the sheet's
    // own. The others break one condition at a time: the editor's list is empty, the lines belong
    // to another clip, or there are two clips. In those the transcript has to supply the lines.
    const std::vector<Case> cases = {
        {"single clip with editor lines", {first}, editorLines, {}, first.id, true},
        {"single clip, opener lines", {first}, std::nullopt, editorLines, first.id, true},
        {"editor lines left empty fall back", {first}, CaptionLines{}, {}, first.id, false},
        {"a snapshot of another clip", {first}, editorLines, {}, second.id, false},
        {"a batch never takes editor lines",
         {first, second},
         editorLines,
         editorLines,
         first.id,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake_.requests.clear();
        ExportViewModel model(services());
        // The switch is on by default, so it is turned off here to make the check on the request's
        // burnInCaptions below mean something.
        model.setBurnInCaptions(false);
        ExportViewModel::Start start;
        start.project = project_;
        start.clips = c.clips;
        start.editorCaptions = c.editor;
        start.initialCaptions = c.initial;
        start.sheetFirstClipId = c.sheetFirst;
        model.startExport(start);
        settle(model);
        ASSERT_EQ(fake_.requests.size(), 1u);
        const BatchExportRequest& request = fake_.requests.front();
        // Counts entries over all clips: in the batch the second clip, 10 to 14 s, has transcript
        // words of its own and must get an entry too.
        ASSERT_EQ(request.captionsByClip.size(), static_cast<qsizetype>(c.clips.size()));
        const CaptionLines& lines = request.captionsByClip.value(first.id);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front().text.startsWith("beans", Qt::CaseInsensitive),
                  c.firstUsesEditorLines)
            << lines.front().text.toStdString();
        if (!c.firstUsesEditorLines) {
            // Transcript words 2...6 s of the source, on the clip's own time line.
            EXPECT_TRUE(lines.front().text.startsWith("compost", Qt::CaseInsensitive))
                << lines.front().text.toStdString();
            // "compost" starts at 2.0 s in the source and the clip starts at 2 s, so on the clip's
            // own time line the word begins at 0.
            EXPECT_NEAR(lines.front().startTime, 0.0, 0.05);
        }
        // Lines exist, yet the user's switch stays off: nothing forces burn-in.
        EXPECT_FALSE(request.burnInCaptions);
        EXPECT_TRUE(model.isComplete());
    }
}

// A clip narrated over in the editor is captioned with the narration's words
// (kept beside its take) wherever it is exported from, not with the speech
// the narration covers; a take without captions leaves the transcript's.
TEST_F(ExportViewModelTest, ANarratedClipIsCaptionedWithItsVoiceOver) {
    // With the transcript in place both results can be told apart: narration lines open with
    // "narrated", while transcript lines for 2 to 6 s open with "compost".
    saveTranscript();
    const CaptionLines narration{CaptionLine::make(
        "narrated garden story", 0.2, 1.8,
        {WordTiming::make("narrated", 0.2, 0.7), WordTiming::make("garden", 0.8, 1.2),
         WordTiming::make("story", 1.3, 1.8)})};
    struct Case {
        const char* name;
        bool captionsFile;
        bool batch;
        const char* opening;
    };
    const Case cases[] = {{"single clip", true, false, "narrated"},
                          {"in a batch", true, true, "narrated"},
                          {"take without captions", false, false, "compost"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new clip per case also means a new id, and the take's path is made from that id. The
        // captions file written for one case is therefore not found beside the take of the case
        // without captions.
        core::Clip narrated = clipOf("Narrated", 2, 6);
        const QString take =
            *treatments::VoiceOverPaths::fileForClip(narrated.id.toString(QUuid::WithoutBraces));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(take).absolutePath()));
        // The take exists but is empty. The temporary QFile closes it at the end of the statement,
        // so it is on disk before the run looks for it.
        QFile(take).open(QIODevice::WriteOnly);
        if (c.captionsFile) {
            // The captions path is derived from the take's path, which is how the model finds the
            // narration's words without the clip naming them. The file closes at the end of this
            // block, so its content is written out before the run starts.
            QFile file(captions::VoiceOverCaptions::fileFor(take));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(
                QJsonDocument(QJsonObject{{"lines", captions::encodeCaptionLines(narration)}})
                    .toJson());
        }
        // The clip carries the stored form of the path, not the path the file was opened with, so
        // the run also has to resolve it back to the take.
        narrated.voiceOverPath = treatments::VoiceOverPaths::storedPath(take);
        fake_.requests.clear();
        ExportViewModel model(services());
        ExportViewModel::Start start;
        start.project = project_;
        start.clips = {narrated};
        if (c.batch) start.clips.push_back(clipOf("Other", 10, 14));
        start.sheetFirstClipId = narrated.id;
        model.startExport(start);
        settle(model);
        ASSERT_EQ(fake_.requests.size(), 1u);
        const CaptionLines& lines = fake_.requests.front().captionsByClip.value(narrated.id);
        ASSERT_FALSE(lines.empty());
        EXPECT_TRUE(lines.front().text.startsWith(c.opening, Qt::CaseInsensitive))
            << lines.front().text.toStdString();
    }
}

TEST_F(ExportViewModelTest, ProgressCompletionAndTheOutputFolder) {
    // The total of 9 disagrees with the two clips of the run on purpose: the model has to keep its
    // own count. The last report stops at 0.2 and 0.99, so the values of 1.0 checked at the end
    // can come from completion alone.
    fake_.reports = {
        {0, 9, 0.5, 0.25, "First", ExportPhase::encoding, "Rendering clip 1"},
        {1, 9, 0.2, 0.99, "Second", ExportPhase::finalizing, "Writing SRT"},
    };
    // Keeps the run open after its reports, so the state of the last one can be read before
    // completion replaces it.
    fake_.hold = true;
    ExportViewModel model(services());
    model.mutableSettings().openFolderAfterExport = true;
    QSignalSpy finished(&model, &ExportViewModel::exportFinished);
    ExportViewModel::Start start;
    start.project = project_;
    start.clips = {clipOf("First", 0, 5), clipOf("Second", 5, 10)};
    model.startExport(start);
    // No events have been processed since the start, so what is visible here was set by
    // startExport() itself: the run's clip count and the preparing phase.
    EXPECT_TRUE(model.isExporting());
    EXPECT_EQ(model.totalClips(), 2);
    EXPECT_EQ(model.exportPhase(), ExportPhase::preparing);

    // Waits for the second report's phase. Reports are applied in order, so from here on the
    // index, title and detail belong to the second clip.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.exportPhase() == ExportPhase::finalizing; }));
    EXPECT_EQ(model.currentClipIndex(), 1);
    EXPECT_EQ(model.currentClipTitle(), "Second");
    EXPECT_DOUBLE_EQ(model.overallProgress(), 0.99);
    EXPECT_EQ(model.exportPhaseDetail(), "Writing SRT");
    EXPECT_EQ(model.totalClips(), 2) << "the reports' own count is not taken";
    // A second press while the run goes on starts nothing.
    model.startExport(start);
    fake_.hold = false;
    settle(model);

    EXPECT_EQ(fake_.requests.size(), 1u);
    EXPECT_TRUE(model.isComplete());
    EXPECT_FALSE(model.error());
    // Completion lifts both progress values to the end whatever the last report said, while the
    // phase stays at the one last reported.
    EXPECT_DOUBLE_EQ(model.overallProgress(), 1.0);
    EXPECT_DOUBLE_EQ(model.clipPhaseProgress(), 1.0);
    EXPECT_EQ(model.exportPhase(), ExportPhase::finalizing);
    EXPECT_EQ(model.exportedFiles(), QStringList({"/out/First.mp4", "/out/Second.mp4"}));
    EXPECT_EQ(opened_, QStringList{"/exports"});
    EXPECT_EQ(finished.count(), 1);

    // Off: the folder stays closed.
    opened_.clear();
    // The same model can start again after a completed run. The setting is read for this run, so
    // turning it off now is enough to keep the folder closed.
    model.mutableSettings().openFolderAfterExport = false;
    model.startExport(start);
    settle(model);
    EXPECT_TRUE(opened_.isEmpty());
}

// A clip the transcript cannot caption may still hold speech when there is no
// transcript at all and the source has sound: the service is told which, so
// burning captions into it is not reported as done. A transcript with no words
// in a clip's range, or a source without sound, means no speech. Where the
// transcript heard words in a clip's range and the noise filter removed every
// one, the service is told that instead: the project has its transcript.
TEST_F(ExportViewModelTest, ClipsThatMayHoldSpeechButHaveNoTranscriptAreNamed) {
    // Real videos are made here, since whether the source has sound decides between "may hold
    // speech" and "no speech". An empty path means the video could not be made, which the check
    // below turns into a failure of the test.
    const QString silent = vantorel::testing::makeVideo(
        dir_.filePath("silent.mp4"),
        {.seconds = 1.0, .width = 64, .height = 48, .withAudio = false});
    const QString sound = vantorel::testing::makeVideo(dir_.filePath("sound.mp4"),
                                                       {.seconds = 1.0, .width = 64, .height = 48});
    ASSERT_FALSE(silent.isEmpty() || sound.isEmpty());
    const core::Clip spoken = clipOf("Spoken", 2, 6);
    const core::Clip after = clipOf("After", 30, 34);  // past the transcript's last word
    // Two seconds each over 0...20 s, as a speech engine writes them: lower
    // case, no punctuation. A stretched "sooooo" makes the filter judge the
    // words around it noise.
    const QStringList clean = QStringLiteral(
                                  "good soil starts with compost and patience so turn the pile "
                                  "every week keep it damp like a sponge add brown leaves with "
                                  "green scraps then wait for worms to arrive because they do "
                                  "the real work under the surface while you rest and plan")
                                  .split(' ');
    // Builds ten segments of 1.9 s, one every 2 s. Word w of segment s starts at 2s + 0.45w and
    // lasts 0.4 s, so in segment 1 four words start at 2.0, 2.45, 2.9 and 3.35 s and end by 3.75
    // s, inside the segment. With four words or fewer none spills into the next one.
    const auto segments = [&](const std::function<QString(int)>& wordsOf) {
        core::TranscriptSegments out;
        for (int s = 0; s < 10; ++s) {
            const QStringList said = wordsOf(s).split(' ', Qt::SkipEmptyParts);
            std::vector<WordTiming> words;
            for (qsizetype w = 0; w < said.size(); ++w)
                words.push_back(
                    WordTiming::make(said[w], s * 2.0 + w * 0.45, s * 2.0 + w * 0.45 + 0.4));
            out.push_back(
                core::TranscriptSegment::make(s * 2.0, s * 2.0 + 1.9, said.join(' '), 1.0F, words));
        }
        return out;
    };
    // Hands segment s its own four words of the clean text: segment 1 gets words 4 to 7, "compost
    // and patience so".
    const auto talk = [&](int s) { return clean.mid(s * 4, 4).join(' '); };
    const auto noisy = [](int) { return QStringLiteral("so sooooo we went"); };
    const core::TranscriptSegments cleanTalk = segments(talk);
    // Segments 1 and 2 run from 2.0 to 5.9 s, the part that falls inside the "Spoken" clip's 2 to
    // 6 s. The noise fills that clip's range, while the rest of the transcript stays clean.
    const core::TranscriptSegments noiseInSpoken =
        segments([&](int s) { return s == 1 || s == 2 ? noisy(s) : talk(s); });
    const core::TranscriptSegments allNoise = segments(noisy);
    const core::TranscriptSegments onlyTags =
        segments([](int) { return QStringLiteral("[BLANK_AUDIO]"); });
    // `named` lists the clips expected to be reported as without a transcript, `onlyNoise` those
    // whose words were all filtered out. A clip in neither set counts as having lines or as having
    // no speech.
    struct Case {
        const char* name;
        QString source;
        core::TranscriptSegments transcript;
        QSet<QUuid> named;
        QSet<QUuid> onlyNoise;
    };
    // "After" lies past the transcript's end, so with real words in the project it holds no speech
    // and is in neither set, even when all words are noise. Non-speech tags alone count like no
    // transcript, so with a source that has sound both clips are named again.
    for (const Case& c :
         {Case{"no transcript, sound", sound, {}, {spoken.id, after.id}, {}},
          Case{"no transcript, silent source", silent, {}, {}, {}},
          Case{"transcript", sound, cleanTalk, {}, {}},
          Case{"noise words fill one clip's range", sound, noiseInSpoken, {}, {spoken.id}},
          Case{"every word is noise", sound, allNoise, {}, {spoken.id}},
          Case{"only non-speech tags", sound, onlyTags, {spoken.id, after.id}, {}}}) {
        SCOPED_TRACE(c.name);
        // The source video belongs to the project, so each case makes and stores a project of its
        // own instead of using the fixture's, whose source file does not exist.
        core::Project project = core::Project::create("Garden Talk", c.source, 60);
        store_.saveProject(project);
        project_ = project;
        // An empty transcript is not saved at all, which leaves the project without one in the
        // store. That is the state the first two rows are about.
        if (!c.transcript.empty())
            store_.saveTranscriptSegments(project_.id, c.transcript, "test",
                                          core::TranscriptCacheSource::editorEdit);
        fake_.requests.clear();
        ExportViewModel model(services());
        ExportViewModel::Start start;
        start.project = project;
        start.clips = {spoken, after};
        model.startExport(start);
        settle(model);
        ASSERT_EQ(fake_.requests.size(), 1u);
        EXPECT_EQ(fake_.requests.front().clipsWithoutTranscript, c.named);
        EXPECT_EQ(fake_.requests.front().clipsWithOnlyNoise, c.onlyNoise);
        // A clip without usable lines has no entry in the map, rather than an entry with an empty
        // list. Only the clean transcript gives "Spoken" one.
        EXPECT_EQ(fake_.requests.front().captionsByClip.contains(spoken.id),
                  c.transcript == cleanTalk);
    }
}

// A batch that fails part way says which clips were saved and which were not.
TEST_F(ExportViewModelTest, AFailedBatchNamesTheClipsSavedAndNotSaved) {
    std::vector<core::Clip> clips;
    for (const char* title : {"One", "Two", "Three", "Four", "Five"})
        clips.push_back(clipOf(title, 0, 5));
    // The run stopped at the second of five clips, with one file made. The text has to find the
    // number 2 by looking up the failed title among the clips.
    ExportOutcome failed;
    failed.status = ExportStatus::failed;
    failed.errorMessage = "The source video could not be read.";
    failed.failedClipTitle = "Two";
    failed.outputPaths = {"/exports/One.mp4"};
    // Saved files go by file name without their folder, the rest by clip title. One path of five
    // clips leaves four not saved, and the failed clip is the first of those.
    EXPECT_EQ(ExportViewModel::failureText(failed, clips),
              "Clip 2 of 5 could not be exported: The source video could not be read.\n\n"
              "Saved (1 of 5): \u201COne.mp4\u201D.\n"
              "Not saved (4 of 5): \u201CTwo\u201D, \u201CThree\u201D, \u201CFour\u201D, "
              "\u201CFive\u201D.");
    // The hand-off failed after every clip was made.
    ExportOutcome handoff;
    // No failed clip is named and all five paths are present, so the text has neither the "Clip n
    // of 5" opening nor a "Not saved" part; the cause comes first as it is.
    handoff.status = ExportStatus::failed;
    handoff.errorMessage = "Could not write the editor hand-off file x.fcpxml: no room.";
    for (const auto& clip : clips) handoff.outputPaths << "/exports/" + clip.title + ".mp4";
    EXPECT_EQ(ExportViewModel::failureText(handoff, clips),
              handoff.errorMessage +
                  "\n\nSaved (5 of 5): \u201COne.mp4\u201D, \u201CTwo.mp4\u201D, "
                  "\u201CThree.mp4\u201D, \u201CFour.mp4\u201D, \u201CFive.mp4\u201D.");
    // One clip: its cause alone.
    EXPECT_EQ(ExportViewModel::failureText(failed, {clips.front()}), failed.errorMessage);

    // Through a run: the sheet's error is that text.
    ExportViewModel::Services s = services();
    // The outcome is captured by copy, since this runner is called on the worker thread. fake_
    // would add paths for the missing clips, and the text would then list more files as saved.
    s.run = [failed](const BatchExportRequest&, const ExportViewModel::ProgressSink&,
                     const core::CancellationToken&) { return failed; };
    ExportViewModel model(s);
    ExportViewModel::Start start;
    start.project = project_;
    start.clips = clips;
    model.startExport(start);
    settle(model);
    ASSERT_TRUE(model.error());
    EXPECT_EQ(*model.error(), ExportViewModel::failureText(failed, clips));
}

TEST_F(ExportViewModelTest, ConsoleNamesEveryClipBeforeTheRenderStarts) {
    struct Case {
        const char* name;
        std::vector<core::Clip> clips;
        QStringList running;
    };
    // The second title contains quotation marks and is printed unchanged inside the quotes around
    // it, without escaping.
    const std::vector<Case> cases = {
        {"two clips",
         {clipOf("First", 0, 5), clipOf("Second \"Take\"", 5, 10)},
         {"[Export] FFmpeg command running \u2014 clip 1/2: \"First\"",
          "[Export] FFmpeg command running \u2014 clip 2/2: \"Second \"Take\"\""}},
        {"no clips", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake_.requests.clear();
        ConsoleLines console;
        // Written on the worker when the service is entered and read after settle(). Like the
        // console capture it is declared before the model, so it still exists if the model is
        // destroyed with a run going on.
        QStringList runningWhenRendered;
        ExportViewModel::Services s = services();
        s.run = [&](const BatchExportRequest& request, const ExportViewModel::ProgressSink& sink,
                    const core::CancellationToken& token) {
            runningWhenRendered = console.starting("[Export] FFmpeg command running");
            return fake_.runner()(request, sink, token);
        };
        ExportViewModel logged(s);
        // exportClips() takes its lines from the caller and also runs an empty list: that run
        // completes with 0 files written, whereas startExport() refuses an empty list with an
        // error.
        logged.exportClips(c.clips, project_, {}, captions::CaptionStyle());
        settle(logged);
        EXPECT_EQ(runningWhenRendered, c.running) << "all named before the service runs";
        EXPECT_EQ(console.starting("[Export] FFmpeg command running"), c.running);
        EXPECT_EQ(console.starting("[Export] Export complete"),
                  QStringList{QStringLiteral("[Export] Export complete \u2014 %1 file(s) written")
                                  .arg(c.clips.size())});
    }
}

TEST_F(ExportViewModelTest, CancelLeavesTheProgressAtOnceAndEndsAsAFailedRun) {
    fake_.hold = true;
    ExportViewModel model(services());
    QSignalSpy finished(&model, &ExportViewModel::exportFinished);
    ExportViewModel::Start start;
    start.project = project_;
    start.clips = {clipOf("First", 0, 5)};
    model.startExport(start);
    // Makes sure the cancel arrives while the service is running. Without this wait it could hit
    // the run while its caption lines are still being gathered.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fake_.holding.load(); }));
    model.cancelExport();
    EXPECT_FALSE(model.isExporting()) << "the sheet leaves the progress view at once";
    EXPECT_FALSE(model.error()) << "until the run has ended";
    settle(model);
    // isExporting() has been false since the cancel, so settle() alone does not prove that the end
    // was applied. The signal does, and the cancelled message is set by then.
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }));
    EXPECT_EQ(model.error().value_or(""), ExportViewModel::cancelledMessage());
    EXPECT_FALSE(model.isComplete());
    EXPECT_FALSE(model.isExporting());

    // The service's own cancelled outcome reads the same; a failure keeps its words.
    fake_.hold = false;
    // Here the runner returns normally with a status. A cancelled one has no text of its own, so
    // the model supplies its message; a failed one shows the service's text, for one clip without
    // any addition.
    for (ExportStatus status : {ExportStatus::cancelled, ExportStatus::failed}) {
        fake_.outcome.status = status;
        fake_.outcome.errorMessage = status == ExportStatus::failed ? "Disk full" : "";
        model.startExport(start);
        EXPECT_FALSE(model.error()) << "a new run starts clean";
        settle(model);
        EXPECT_EQ(model.error().value_or(""), status == ExportStatus::failed
                                                  ? QStringLiteral("Disk full")
                                                  : ExportViewModel::cancelledMessage());
        EXPECT_FALSE(model.isComplete());
    }
    model.retryAfterFailure();
    EXPECT_FALSE(model.error());

    // A run that had already finished when Cancel came completes.
    fake_.outcome = {};
    model.startExport(start);
    // The worker is done when this returns, so the cancel that follows has nothing left to stop.
    // The files are made, and the run has to read as completed rather than cancelled.
    model.waitForRun();
    model.cancelExport();
    settle(model);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.isComplete(); }));
    EXPECT_FALSE(model.error());
}

// The marks follow the run's end, not its files: a completed run marks every
// clip it was given (that column only), a failed or cancelled one none.
TEST_F(ExportViewModelTest, OnlyACompletedRunMarksTheClipsItWasGivenExported) {
    struct Case {
        const char* name;
        ExportStatus status;
        bool marked;
    };
    // The completed case reports one file for two clips and still expects both marked, which shows
    // that the marks do not depend on the paths.
    const Case cases[] = {{"completed with fewer files than clips", ExportStatus::completed, true},
                          {"failed", ExportStatus::failed, false},
                          {"cancelled", ExportStatus::cancelled, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<core::Clip> clips = {clipOf("One", 0, 5), clipOf("Two", 5, 10)};
        // Stored in the same project but not handed to the run. It has to stay unmarked, so
        // marking by project instead of by clip id would be noticed.
        core::Clip other = clipOf("Other", 10, 15);
        other.projectId = project_.id;
        other.createdAt = QDateTime::currentDateTimeUtc();
        store_.saveClip(other);
        for (core::Clip& clip : clips) {
            clip.projectId = project_.id;
            clip.createdAt = QDateTime::currentDateTimeUtc();
            store_.saveClip(clip);
            // The title changes after saving, in the test's copy alone. The store keeps "One"
            // while the run is given the longer title, so a model that saved the whole clip to set
            // the mark would overwrite the stored title, and the check below would see it.
            clip.title += " (as the sheet opened it)";
        }
        ExportOutcome outcome;
        outcome.status = c.status;
        outcome.outputPaths = {"/out/One.mp4"};
        ExportViewModel::Services s = services();
        // A runner of its own, because fake_ would add a second path, and the case with fewer
        // files than clips would be lost.
        s.run = [outcome](const BatchExportRequest&, const ExportViewModel::ProgressSink&,
                          const core::CancellationToken&) { return outcome; };
        ExportViewModel model(s);
        model.exportClips(clips, project_, {}, captions::CaptionStyle());
        settle(model);
        for (const core::Clip& clip : clips) {
            const auto stored = store_.fetchClip(clip.id);
            ASSERT_TRUE(stored);
            EXPECT_EQ(stored->isExported, c.marked) << clip.title.toStdString();
            EXPECT_FALSE(stored->title.endsWith("(as the sheet opened it)"));
        }
        EXPECT_FALSE(store_.fetchClip(other.id)->isExported);
    }
}

TEST_F(ExportViewModelTest, NoClipsIsAnErrorAndLateReportsFindNoModel) {
    ExportViewModel model(services());
    ExportViewModel::Start start;
    start.project = project_;
    // The clip list is still empty. The refusal happens inside the call, so the error can be read
    // at once without waiting for a run.
    model.startExport(start);
    EXPECT_EQ(model.error().value_or(""), "No clips available to export.");
    EXPECT_TRUE(fake_.requests.empty());

    // A model closed during a run stops it; nothing it posts lands.
    fake_.hold = true;
    // Allocated by hand so that it can be destroyed in the middle of a run, at a moment the test
    // chooses.
    auto* closing = new ExportViewModel(services());
    start.clips = {clipOf("First", 0, 5)};
    closing->startExport(start);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fake_.holding.load(); }));
    delete closing;
    // `hold` is still true, so the runner can leave its loop only through the cancelled token.
    // `holding` turning false shows that destroying the model cancelled the run.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fake_.holding.load(); }));
    // Gives anything the worker had posted a chance to be delivered now that the model is gone; it
    // must not reach the deleted object.
    QCoreApplication::processEvents();
}

TEST(ExportViewModelFrameRate, CaptionLinesAreTimedAtTheExportRate) {
    core::Project plain;
    core::Project master;
    master.cfrMasterFrameRate = 25.0;
    struct Case {
        int settingsRate;
        const core::Project* project;
        double expected;
    };
    // A rate above zero in the settings wins: 60 beats the master's 25. Zero and negative rates
    // count as no choice, so the project's master rate is used, and 30 when it has none.
    for (const Case& c : {Case{0, &master, 25.0}, Case{0, &plain, 30.0}, Case{60, &master, 60.0},
                          Case{-1, &plain, 30.0}}) {
        ExportSettings settings;
        settings.frameRate = c.settingsRate;
        EXPECT_DOUBLE_EQ(ExportViewModel::captionFrameRate(settings, *c.project), c.expected);
    }
}

TEST_F(ExportViewModelTest, LinesGatheredByTheCallerGoToTheServiceUnchanged) {
    saveTranscript();
    ExportViewModel model(services());
    const core::Clip clip = clipOf("First", 2, 6);
    // The clip's range would give lines starting with "compost" from the stored transcript, so
    // finding exactly this line in the request shows that the caller's lines were used. It has no
    // word timings, and none are added.
    const CaptionLines lines{CaptionLine::make("own words", 0, 1, {})};
    model.exportClips({clip}, project_, {{clip.id, lines}},
                      captions::CaptionStyle::preset(captions::CaptionPreset::viral));
    settle(model);
    ASSERT_EQ(fake_.requests.size(), 1u);
    EXPECT_EQ(fake_.requests.front().captionsByClip.value(clip.id), lines)
        << "the transcript is not read again";
    EXPECT_TRUE(model.isComplete());
}

TEST_F(ExportViewModelTest, EachRunIsOneJobThatEndsAsTheRunDoes) {
    ExportViewModel model(services());
    EXPECT_EQ(model.job(), nullptr);
    ExportViewModel::Start start;
    start.project = project_;
    start.clips = {clipOf("First", 0, 5), clipOf("Second", 5, 10)};
    fake_.reports = {{0, 2, 0.5, 0.4, "First", ExportPhase::encoding, "Rendering clip 1"}};

    model.startExport(start);
    ASSERT_NE(model.job(), nullptr);
    EXPECT_EQ(model.job()->label(), QStringLiteral("Exporting 2 clips"));
    EXPECT_EQ(model.job()->state(), core::Job::State::running);
    settle(model);
    EXPECT_EQ(model.job()->state(), core::Job::State::completed);
    EXPECT_DOUBLE_EQ(model.job()->progress().fraction, 1.0);
    // The job's log receives the finished files in clip order, the same paths the runner made from
    // the titles.
    EXPECT_EQ(model.job()->logLines(), QStringList({"/out/First.mp4", "/out/Second.mp4"}));

    // Cancelled: the job's token is the one the service polls.
    fake_.hold = true;
    start.clips = {clipOf("First", 0, 5)};
    model.startExport(start);
    // The model owns the job and a new run makes a new one, so this pointer is used only until the
    // next startExport() call.
    const core::Job* cancelled = model.job();
    EXPECT_EQ(cancelled->label(), QStringLiteral("Exporting 1 clip"));
    // The scripted report is still in place and the run is held, so the job's message is seen
    // changing during the run. It also shows that the service has been entered before the cancel.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return cancelled->progress().message == QStringLiteral("Rendering clip 1"); }));
    model.cancelExport();
    EXPECT_TRUE(cancelled->token().isCancelled());
    settle(model);
    // The job stays active after the cancel until the worker's end has been applied, so its final
    // state is read after this wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !cancelled->isActive(); }));
    EXPECT_EQ(cancelled->state(), core::Job::State::cancelled);

    // Failed: the job carries the service's words.
    fake_.hold = false;
    fake_.outcome.status = ExportStatus::failed;
    fake_.outcome.errorMessage = "Disk full";
    model.startExport(start);
    settle(model);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.job()->isActive(); }));
    EXPECT_EQ(model.job()->state(), core::Job::State::failed);
    EXPECT_EQ(model.job()->errorMessage(), QStringLiteral("Disk full"));
}

// What the sheet opens with: the editable title, the hook card and, with a
// look, its captions switch and style.
TEST_F(ExportViewModelTest, OpensWithTheTitleAndLookItIsHanded) {
    const core::Clip first = clipOf("Interview", 1, 6);
    const core::Clip second = clipOf("Clip 2", 8, 12);
    // Has a title of blanks, which has to count as none, and switches captions off while carrying
    // a style. The other look has no style, so the default one is expected, and its title comes
    // with padding and quotation marks that must be removed.
    ExportEditorSnapshot blank;
    blank.clip = first;
    blank.title = "   ";
    blank.look.captionsOn = false;
    blank.look.captionStyle = captions::CaptionStyle::preset(captions::CaptionPreset::viral);
    ExportEditorSnapshot titled;
    titled.clip = first;
    titled.title = "  \"Soil Secrets\"  ";
    titled.look.captionsOn = true;

    struct Case {
        const char* name;
        std::vector<core::Clip> clips;
        std::optional<ExportEditorSnapshot> look;
        QString title;
        bool burnIn;
        std::optional<captions::CaptionStyle> style;  // none: the model's own
    };
    // The expected styles take their on/off state from the look's caption switch, whatever the
    // style itself says: off for the blank look, on for the titled one.
    captions::CaptionStyle blankStyle = *blank.look.captionStyle;
    blankStyle.isEnabled = false;
    captions::CaptionStyle titledStyle = model::ClipLook::defaultCaptionStyle();
    titledStyle.isEnabled = true;
    const std::vector<Case> cases = {
        {"no look: the first clip's title, captions burned in",
         {first, second},
         std::nullopt,
         "Interview",
         true,
         std::nullopt},
        {"a blank title reads the clip's; the look's switch",
         {first},
         blank,
         "Interview",
         false,
         blankStyle},
        {"the look's title, cleaned; its style",
         {first},
         titled,
         "Soil Secrets",
         true,
         titledStyle},
        {"no clips", {}, std::nullopt, {}, true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExportViewModel model(services());
        // Read before open(), so the rows without a look can check that opening leaves the model's
        // own style untouched.
        const captions::CaptionStyle own = model.captionStyle();
        QSignalSpy changed(&model, &ExportViewModel::changed);
        model.open({c.clips, project_, c.look, {}});
        // Opening may signal more than once, so the check asks for at least one signal and not for
        // a fixed number.
        EXPECT_GE(changed.count(), 1);
        EXPECT_EQ(model.clipCount(), static_cast<int>(c.clips.size()));
        EXPECT_EQ(model.editableTitle(), c.title);
        EXPECT_EQ(model.burnInCaptions(), c.burnIn);
        EXPECT_EQ(model.captionStyle(), c.style.value_or(own));
        EXPECT_EQ(model.screen(), ExportViewModel::Screen::settings);
        EXPECT_TRUE(saved_.empty()) << "opening stores nothing";
    }
}

// The sheet's choices land in the working settings; only Export stores them.
TEST_F(ExportViewModelTest, ChoicesEditTheWorkingSettings) {
    // The mark for a chosen frame rate lives in QSettings, outside the fixture's replaced settings
    // functions. It is removed before and after, so that neither an earlier run nor this one
    // influences what frameRateExplicitlySet() answers elsewhere.
    QSettings().remove(ExportSettings::frameRateExplicitlySetKey());
    ExportViewModel model(services());
    struct Pick {
        ExportAspectRatio aspect;
        ExportOutputSize size;
        ExportResolution expected;
    };
    // The resolution follows from both choices together. A 4:5 frame at the 4K size still gives
    // portrait1080p, while 9:16 at 720 gives portrait720p; with both at source the resolution is
    // source too.
    for (const Pick& p :
         {Pick{ExportAspectRatio::portrait45, ExportOutputSize::uhd4K,
               ExportResolution::portrait1080p},
          Pick{ExportAspectRatio::portrait, ExportOutputSize::hd720,
               ExportResolution::portrait720p},
          Pick{ExportAspectRatio::source, ExportOutputSize::source, ExportResolution::source}}) {
        model.setAspectRatio(p.aspect);
        model.setOutputSize(p.size);
        EXPECT_EQ(model.settings().resolution, p.expected);
    }
    model.setOutputFolder("/media/usb/Reels");
    model.setOutputFolder({});  // a cancelled folder dialog
    EXPECT_EQ(model.settings().outputFolder, "/media/usb/Reels");
    model.setLibraryPath({});
    EXPECT_TRUE(model.settings().fcpLibraryPath.isEmpty());
    EXPECT_FALSE(ExportSettings::frameRateExplicitlySet());
    model.setFrameRate(30);
    EXPECT_EQ(model.settings().frameRate, 30);
    EXPECT_TRUE(ExportSettings::frameRateExplicitlySet()) << "remembered at once";
    // Checks the switch and the style's own flag after each change, since the two have to move
    // together in both directions.
    model.setBurnInCaptions(false);
    EXPECT_FALSE(model.burnInCaptions());
    EXPECT_FALSE(model.captionStyle().isEnabled);
    model.setBurnInCaptions(true);
    EXPECT_TRUE(model.captionStyle().isEnabled);
    EXPECT_TRUE(saved_.empty());
    QSettings().remove(ExportSettings::frameRateExplicitlySetKey());
}

// Export stores the settings and exports what the sheet shows: for a single
// clip the editor's state asked once (or the typed title and the look's
// range), named as the title field says; a batch as handed in.
TEST_F(ExportViewModelTest, ExportSendsWhatTheSheetShows) {
    const core::Clip first = clipOf("Interview", 1, 6);
    const core::Clip second = clipOf("Clip 2", 8, 12);
    // The editor's range, 2 to 5.5 s, differs from the handed-in clip's 1 to 6 s, so the exported
    // range tells which of the two was used. The id is the same, as it is still the same clip.
    core::Clip edited = first;
    edited.startTime = 2;
    edited.endTime = 5.5;
    ExportEditorSnapshot opened;
    opened.clip = edited;
    opened.title = "Editor Title";
    opened.hookFrameText = "opened text";
    opened.look.hookCard.enabled = true;
    opened.look.captionStyle = captions::CaptionStyle::preset(captions::CaptionPreset::viral);
    opened.look.captionsOn = false;
    // The editor's state when Export is pressed. Title, hook line, card duration and captions
    // differ from the opened look, so a model that exported the state from opening would fail the
    // editor rows.
    ExportEditorSnapshot now = opened;
    now.title = "Editor Title Now";
    now.hookFrameText = "hook now";
    now.look.hookCard.duration = 1.5;
    now.captions = {beansGrowFast()};

    struct Case {
        const char* name;
        std::vector<core::Clip> clips;
        std::optional<ExportEditorSnapshot> look;
        bool fromEditor;
        QString typed;
        // What is exported.
        QString title;
        double start, end;
        // Nothing means that the request has no file title for the clip. An empty string is an
        // entry too: the title field was left empty, which is not the same as having no title
        // field, as in a batch.
        std::optional<QString> fileTitle;
        // Two separate expectations: the request's burn-in switch and the fallback style's own
        // flag. The first row expects the switch off and the style on.
        bool burnIn, styleOn;
        QString hookText;
        bool editorLines;
    };
    // For one clip the exported title is the typed one, trimmed, while the file title keeps the
    // blanks as typed. With an empty field the title comes from the editor's current state and the
    // file title stays empty. The batch has no look, so it keeps the first clip's own title and
    // range and the default caption switch.
    const std::vector<Case> cases = {
        {"grid, one clip: the typed title and the look's range",
         {first},
         opened,
         false,
         "  Soil Secrets  ",
         "Soil Secrets",
         2,
         5.5,
         "  Soil Secrets  ",
         false,
         true,
         "opened text",
         false},
        {"editor: its clip now, the typed name",
         {first},
         opened,
         true,
         "My Own Name",
         "My Own Name",
         2,
         5.5,
         "My Own Name",
         false,
         false,
         "hook now",
         true},
        {"editor, empty field: the editor's title, the file \"Clip\"",
         {first},
         opened,
         true,
         "",
         "Editor Title Now",
         2,
         5.5,
         "",
         false,
         false,
         "hook now",
         true},
        {"batch: as handed in",
         {first, second},
         std::nullopt,
         false,
         "",
         "Interview",
         1,
         6,
         std::nullopt,
         true,
         true,
         "",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake_.requests.clear();
        saved_.clear();
        ExportViewModel model(services());
        int asked = 0;
        ExportViewModel::Opening opening{c.clips, project_, c.look, {}};
        // Set for the editor rows only; elsewhere the function stays empty, and the model has to
        // fall back on the look it was opened with.
        if (c.fromEditor)
            opening.resolveEditorSnapshot = [&] {
                ++asked;
                return now;
            };
        model.open(opening);
        // Has to come after open(), which sets the title itself and would replace the typed one.
        model.setEditableTitle(c.typed);
        ConsoleLines console;
        model.start();
        EXPECT_EQ(console.starting("[Export] Export button"),
                  QStringList{QStringLiteral("[Export] Export button tapped \u2014 starting "
                                             "export for %1 clip(s)")
                                  .arg(c.clips.size())});
        EXPECT_EQ(model.screen(), ExportViewModel::Screen::progress);
        model.start();  // a second press while the run goes on
        settle(model);
        EXPECT_EQ(asked, c.fromEditor ? 1 : 0) << "the editor is asked once";
        // Two presses lead to one save, so the ignored second press does not store the settings
        // again either.
        ASSERT_EQ(saved_.size(), 1u) << "stored once, when the run started";
        ASSERT_EQ(fake_.requests.size(), 1u);
        const BatchExportRequest& request = fake_.requests.front();
        ASSERT_EQ(request.clips.size(), c.clips.size());
        const ExportClip& out = request.clips.front();
        EXPECT_EQ(out.id, first.id);
        EXPECT_EQ(out.title, c.title);
        EXPECT_DOUBLE_EQ(out.look.startTime, c.start);
        EXPECT_DOUBLE_EQ(out.look.endTime, c.end);
        if (c.clips.size() > 1) {
            EXPECT_EQ(request.clips[1].title, second.title);
        }
        EXPECT_EQ(request.fileTitles.contains(first.id), c.fileTitle.has_value());
        if (c.fileTitle) {
            EXPECT_EQ(request.fileTitles.value(first.id), *c.fileTitle);
        }
        EXPECT_EQ(request.burnInCaptions, c.burnIn);
        // The gathering's summary names the burn-in the run was given.
        EXPECT_EQ(console.starting("[Export] Loaded captions"),
                  QStringList{QStringLiteral("[Export] Loaded captions for %1 clip(s) \u2014 "
                                             "burnIn=%2")
                                  .arg(request.captionsByClip.size())
                                  .arg(c.burnIn ? "true" : "false")});
        EXPECT_EQ(request.fallbackCaptionStyle.isEnabled, c.styleOn);
        // The hook card the sheet shows; without a look the clip's stored one.
        const model::HookCard shown = !c.look        ? model::HookCard{}
                                      : c.fromEditor ? now.look.hookCard
                                                     : opened.look.hookCard;
        EXPECT_EQ(out.look.hookCard, shown);
        // The card's line is the card's: the clip keeps its own hook.
        EXPECT_EQ(out.hookCardText, c.hookText);
        EXPECT_EQ(out.look.hookText, first.hookText);
        // No transcript is stored in this test, so a row without editor lines can have no entry
        // here. value() then gives an empty list, and the emptiness check keeps front() from being
        // called on it.
        const CaptionLines lines = request.captionsByClip.value(first.id);
        EXPECT_EQ(!lines.empty() && lines.front().text == "beans grow fast", c.editorLines);
    }
}

// Export with no clips stores the settings and shows the sheet's own error.
TEST_F(ExportViewModelTest, ExportWithNoClipsIsRefused) {
    ExportViewModel model(services());
    model.open({{}, project_, std::nullopt, {}});
    // The refusal comes from start(), with its own message, and not from startExport(), which
    // words the same situation differently. The settings are saved before the clip list is
    // checked, hence the one entry in saved_.
    model.start();
    EXPECT_EQ(saved_.size(), 1u);
    EXPECT_EQ(model.error().value_or(""), "No clips to export. Add or select clips first.");
    EXPECT_EQ(model.screen(), ExportViewModel::Screen::failure);
    EXPECT_TRUE(fake_.requests.empty());
}

// From the grid the sheet opens on the first clip's look, its hook card with
// it, captions on.
TEST_F(ExportViewModelTest, FromTheGridTheFirstClipsLookOpensWithCaptionsOn) {
    core::Clip first = clipOf("Interview", 1, 6);
    // Stored switched off on purpose: the opening has to turn captions on even though the clip's
    // own style says otherwise.
    captions::CaptionStyle off = captions::CaptionStyle::preset(captions::CaptionPreset::viral);
    off.isEnabled = false;
    first.captionStyleJSON = off.toJsonText();
    model::HookCard card;
    card.enabled = true;
    card.duration = 1.5;
    first.hookCardJSON = card.toJSONText();
    const core::Clip second = clipOf("Clip 2", 8, 12);

    // One clip and two clips must open alike, with the look read from the first in both cases. The
    // second clip stores neither style nor card.
    for (const std::vector<core::Clip>& clips :
         {std::vector<core::Clip>{first}, std::vector<core::Clip>{first, second}}) {
        SCOPED_TRACE(clips.size());
        const ExportViewModel::Opening opening = ExportViewModel::gridOpening(clips, project_);
        ASSERT_EQ(opening.clips.size(), clips.size());
        EXPECT_FALSE(opening.resolveEditorSnapshot);
        ASSERT_TRUE(opening.look);
        EXPECT_EQ(opening.look->clip.id, first.id);
        ASSERT_TRUE(opening.look->look.captionStyle);
        EXPECT_TRUE(opening.look->look.captionStyle->isEnabled);
        EXPECT_TRUE(opening.look->look.captionsOn);
        EXPECT_EQ(opening.look->look.hookCard, card);

        ExportViewModel model(services());
        // The switch is already on in a new model. Turning it off first shows that open() sets it
        // from the look and does not merely leave it as it was.
        model.setBurnInCaptions(false);
        model.open(opening);
        EXPECT_TRUE(model.burnInCaptions());
        EXPECT_TRUE(model.captionStyle().isEnabled);
        EXPECT_EQ(model.editableTitle(), "Interview");
    }
    EXPECT_FALSE(ExportViewModel::gridOpening({}, project_).look) << "nothing to read a look from";
}

TEST_F(ExportViewModelTest, TheSheetsOwnClipTakesTheShownHookCardAndTheOthersTheirStoredOnes) {
    // Both clips have a hook of their own, and the second has a stored card with a duration of 1.5
    // against the sheet's 1.8. A card or text that reached the wrong clip would therefore show.
    core::Clip first = clipOf("First", 2, 6);
    first.hookText = "stored hook";
    core::Clip second = clipOf("Second", 8, 12);
    second.hookText = "second hook";
    second.hookCardJSON = model::HookCard{true, 1.5}.toJSONText();
    ExportViewModel model(services());
    // Captions are off for this run, yet the cards below are still expected in the request: a hook
    // card does not depend on the caption switch.
    model.setBurnInCaptions(false);
    ExportViewModel::Start start;
    start.project = project_;
    start.clips = {first, second};
    // Ties the shown card and its text to one clip by id. Unlike the editor's caption lines, which
    // a batch ignores, they apply here although two clips are exported.
    start.sheetFirstClipId = first.id;
    start.firstClipHookCard = model::HookCard{true, 1.8};
    start.firstClipHookText = "the editor's hook";
    model.startExport(start);
    settle(model);
    ASSERT_EQ(fake_.requests.size(), 1u);
    const BatchExportRequest& request = fake_.requests.front();
    ASSERT_EQ(request.clips.size(), 2u);
    // The extra parentheses keep the comma inside the braces from being read as a separator
    // between macro arguments.
    EXPECT_EQ(request.clips[0].look.hookCard, (model::HookCard{true, 1.8}));
    EXPECT_EQ(request.clips[0].hookCardText, "the editor's hook");
    EXPECT_EQ(request.clips[0].look.hookText, "stored hook") << "the hand-off names the clip's";
    EXPECT_EQ(request.clips[1].look.hookCard, (model::HookCard{true, 1.5}));
    // An empty card text means that the clip's own hook goes on its card, so the sheet's text must
    // not show up here.
    EXPECT_EQ(request.clips[1].hookCardText, "");
    EXPECT_EQ(request.clips[1].look.hookText, "second hook");
    EXPECT_FALSE(request.burnInCaptions);
}
