/*
 * Runs the generation on projects in a temporary store and checks the chapters or the error that
 * comes back, often with the phases reported on the way. Store supplies the database, language
 * service and recognizer; its recognizer reads nothing, so results rest on the transcript until a
 * test swaps in the platform's. The fallback, excerpt and final steps are called directly with
 * hand-made chapters. The last test works on a rendered talk from buildTalk, whose drawn titles,
 * speech and expected starts all come from the one list in sections().
 */
#include "chapters/chapter_generation_service.h"

#include "chapters/chapter_overlay_scanner.h"
#include "chapters/chapter_review_view_model.h"
#include "chapters/chapter_titles.h"
#include "chapters/chapters_error.h"
#include "core/json.h"
#include "core/source_video_access.h"
#include "language/llm_service.h"
#include "testing/file_bytes.h"
#include "testing/media_fixtures.h"
#include "testing/no_language_model.h"
#include "testing/shared_fixture.h"
#include "transcription/core_transcription_service.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace vantorel;
using namespace vantorel::chapters;
namespace gen = vantorel::chapters::ChapterGenerationService;

namespace {

// A recogniser that reads nothing: a video without on-screen titles.
class ScriptedRecognizer : public platform::TextRecognizer {
public:
    std::vector<platform::TextObservation> recognize(const platform::ImageFrame&) const override {
        return {};
    }
};

// Builds a segment whose words share its span evenly, as the tests give sentences and not word
// times. Six words over 0 to 2 s get a third of a second each, so the third word runs from 0.67 to
// 1.0.
core::TranscriptSegment segment(double start, double end, const QString& text) {
    std::vector<core::WordTiming> words;
    const QStringList tokens = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // The lower bound of 1 keeps an empty text from dividing by zero; the loop then adds no words.
    const double step = (end - start) / std::max<qsizetype>(1, tokens.size());
    for (int i = 0; i < tokens.size(); ++i)
        words.push_back(
            core::WordTiming::make(tokens[i], start + i * step, start + (i + 1) * step));
    return core::TranscriptSegment::make(start, end, text, 1.0F, words);
}

// The folder is declared first so that it exists when the constructor opens the database in it.
// Members are destroyed in reverse order, so the database object goes before the folder is
// removed.
struct Store {
    QTemporaryDir dir;
    core::DatabaseService database;
    language::LLMService llm{std::make_shared<vantorel::testing::NoLanguageModel>()};
    Store() { database.open(dir.filePath("store.db")); }

    // The context points into this Store and must not outlive it. The recognizer is made anew on
    // each call and owned by the context.
    gen::GenerationContext context() {
        return {&database, &llm, std::make_shared<ScriptedRecognizer>()};
    }
    // Saves the project before returning it, so the store has a row for its id. Fields a test sets
    // afterwards are in its own copy until it saves again.
    core::Project project(const QString& video, double duration) {
        auto p = core::Project::create(QStringLiteral("Workshop"), video, duration);
        database.saveProject(p);
        return p;
    }
};

}  // namespace

// ---- The order of checks and the cache

TEST(ChapterGenerationTest, MissingVideoComesBeforeMissingTranscriptAndNothingIsReported) {
    // This project lacks both the video file and a transcript, so the kind of error tells which
    // check ran first.
    Store store;
    const auto project = store.project(store.dir.filePath("gone.mp4"), 90);
    std::vector<gen::Phase> phases;
    try {
        gen::generate(
            project, true, [&](gen::Phase p) { phases.push_back(p); }, store.context());
        FAIL() << "no error";
    } catch (const ChaptersError& e) {
        EXPECT_EQ(e.kind(), ChaptersError::Kind::videoUnreadable);
        EXPECT_EQ(e.userMessage(),
                  QStringLiteral("Could not open the source video for chapter scanning."));
    }
    // The first phase is reported after both checks have passed, so an early refusal shows no
    // progress.
    EXPECT_TRUE(phases.empty());

    // A file of zero bytes is enough here: the check before the transcript asks whether the path
    // is a file and does not decode it.
    QFile file(store.dir.filePath("video.mp4"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const auto withFile = store.project(file.fileName(), 90);
    try {
        // An empty function is a valid progress argument, since generate tests it before each
        // call.
        gen::generate(withFile, true, {}, store.context());
        FAIL() << "no error";
    } catch (const ChaptersError& e) {
        EXPECT_EQ(e.kind(), ChaptersError::Kind::noTranscript);
    }
}

TEST(ChapterGenerationTest, CurrentCacheIsReturnedWithoutReadingAnythingUnlessForced) {
    Store store;
    // The path names no file, so getting chapters at all shows that the cache was answered before
    // the video was looked at.
    auto project = store.project(store.dir.filePath("gone.mp4"), 90);
    // The starts run 0, 40, 20 on purpose: a result sorted by time would differ from the saved
    // list.
    const std::vector<Chapter> saved{Chapter::make(0, "Intro", ChapterSource::opener),
                                     Chapter::make(40, "Middle", ChapterSource::speech),
                                     Chapter::make(20, "Early", ChapterSource::overlay)};
    project = ChapterExportService::saveCached(saved, project, store.database);

    std::vector<gen::Phase> phases;
    const auto got = gen::generate(
        project, false, [&](gen::Phase p) { phases.push_back(p); }, store.context());
    EXPECT_EQ(got, saved);  // saved order, not re-sorted
    EXPECT_EQ(phases, std::vector<gen::Phase>{gen::Phase::done});

    // A forced run skips the cache and so meets the missing video.
    EXPECT_THROW(gen::generate(project, true, {}, store.context()), ChaptersError);
    // A cache for another state of the source is ignored.
    project.cfrMasterSourceFingerprint = QStringLiteral("rebuilt-master");
    EXPECT_THROW(gen::generate(project, false, {}, store.context()), ChaptersError);
}

// A video written over since its analysis, its master the same file under a
// second name: its on-screen titles are another video's. Refused with the
// sentence before anything is read; a forced run too.
TEST(ChapterGenerationTest, AVideoWrittenOverSinceItsAnalysisIsRefused) {
    Store store;
    const QString video = vantorel::testing::makeVideo(store.dir.filePath("workshop.mp4"),
                                                       {.seconds = 2.0, .fps = 30});
    const QString master = store.dir.filePath("cfr_master_workshop.mp4");
    // A hard link, not a copy: both names lead to the same data, so the master offers no untouched
    // version to fall back on once the video is written over.
    ASSERT_EQ(::link(QFile::encodeName(video).constData(), QFile::encodeName(master).constData()),
              0);
    auto project = store.project(video, 2.0);
    project.cfrMasterURL = master;
    project.cfrMasterStatus = QStringLiteral("ready");
    // Taken before the overwrite below, so the project records the state of the file at its
    // analysis.
    project.cfrMasterSourceFingerprint = core::fileFingerprint(video);
    project.cfrMasterMadeBy = QStringLiteral("linking");
    store.database.saveProject(project);
    // With a transcript stored, a run that let the changed video through would not be stopped by
    // noTranscript and would go on towards chapters.
    store.database.saveTranscriptSegments(
        project.id, {segment(0, 2, "welcome everyone to the workshop today.")}, "test",
        core::TranscriptCacheSource::editorEdit);
    // The replacement is a playable video with another length and picture, so the refusal comes
    // from the change and not from an unreadable file.
    vantorel::testing::writeFileBytes(
        video,
        vantorel::testing::fileBytes(vantorel::testing::makeVideo(
            store.dir.filePath("other.mp4"), {.seconds = 3.0, .fps = 30, .pattern = "smptebars"})));

    std::vector<gen::Phase> phases;
    // Another type of exception would leave this block uncaught, which gtest counts as a failure,
    // so a general chapters error cannot pass for the refusal.
    try {
        gen::generate(
            project, true, [&](gen::Phase p) { phases.push_back(p); }, store.context());
        FAIL() << "chapters of the other video were made";
    } catch (const core::SourceChangedError& e) {
        EXPECT_EQ(e.userMessage(),
                  QStringLiteral("The video of \"Workshop\" changed since it was analyzed, so "
                                 "its clips no longer match it. Import the video again to make "
                                 "clips of it as it is now."));
    }
    EXPECT_TRUE(phases.empty());
}

// The chapters cached for a video whose master is the same file under a
// second name: once the video is written over, the cache still carries the
// fingerprint recorded at the analysis, yet its chapters are of a video that
// is gone. Neither the generation, the grid's copy and save nor the review
// sheet answers with them; the sheet says the sentence. With the video as
// analysed all three answer with the cache, in its saved order.
TEST(ChapterGenerationTest, TheCacheOfAVideoWrittenOverIsNotAnswered) {
    const std::vector<Chapter> saved{Chapter::make(0, "Intro", ChapterSource::opener),
                                     Chapter::make(40, "Middle", ChapterSource::speech),
                                     Chapter::make(20, "Early", ChapterSource::overlay)};
    // Both passes run the same checks on a fresh Store. The untouched pass shows that the setup
    // does produce a usable cache, without which the refusals in the other pass would prove
    // little.
    for (const bool writtenOver : {true, false}) {
        SCOPED_TRACE(writtenOver ? "written over" : "as analysed");
        Store store;
        const QString video = store.dir.filePath("workshop.mp4");
        // Plain bytes do instead of a real video, because the expected outcomes, a cached answer
        // or a refusal, both come before any frame is decoded.
        vantorel::testing::writeFileBytes(video, QByteArray(2048, 'a'));
        const QString master = store.dir.filePath("cfr_master_workshop.mp4");
        ASSERT_EQ(
            ::link(QFile::encodeName(video).constData(), QFile::encodeName(master).constData()), 0);
        auto project = store.project(video, 90);
        project.cfrMasterURL = master;
        project.cfrMasterStatus = QStringLiteral("ready");
        project.cfrMasterSourceFingerprint = core::fileFingerprint(video);
        project.cfrMasterMadeBy = QStringLiteral("linking");
        // Saved after the master fields are set, because the cache goes with the fingerprint the
        // project carries: with another fingerprint it is ignored, as an earlier test shows. The
        // returned project is the one that holds the cache.
        project = ChapterExportService::saveCached(saved, project, store.database);
        // A transcript is present so that a run which passed over the cache and the changed video
        // could not end in noTranscript instead.
        store.database.saveTranscriptSegments(
            project.id, {segment(0, 90, "welcome everyone to the workshop today.")}, "test",
            core::TranscriptCacheSource::editorEdit);
        if (writtenOver) {
            // The size changes from 2048 to 4096 bytes along with the content.
            vantorel::testing::writeFileBytes(video, QByteArray(4096, 'b'));
            QFile touched(video);
            ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
            // Moves the modification time 5 s ahead, so it differs from that of the first write
            // even when both writes fall within the same tick of the file system's clock.
            touched.setFileTime(QDateTime::currentDateTimeUtc().addSecs(5),
                                QFileDevice::FileModificationTime);
        }
        // Built from the error type with this project's title, so the generation and the review
        // sheet are held to the same wording.
        const QString sentence = core::SourceChangedError(project.title).userMessage();

        ChapterReviewViewModel::Dependencies dependencies;
        // The sheet works with pointers into store, which is declared before it and therefore
        // outlives it.
        dependencies.generation = store.context();
        ChapterReviewViewModel review(project, dependencies);
        review.loadOnAppear();
        // The wait runs the event loop, so a result delivered through events can arrive. It gives
        // up after 30 s, and the assertion then ends the test.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !review.isGenerating(); }, 30000));
        if (writtenOver) {
            EXPECT_FALSE(ChapterExportService::currentCachedChapters(project));
            EXPECT_FALSE(ChapterExportService::cachedForTheVideo(project));
            try {
                gen::generate(project, false, {}, store.context());
                // Records the failure and carries on, where FAIL would return from the test and
                // skip the checks on the sheet below.
                ADD_FAILURE() << "the cached chapters were answered";
            } catch (const core::SourceChangedError& e) {
                EXPECT_EQ(e.userMessage(), sentence);
            }
            // The sheet has to show no chapters as well as the sentence; stale chapters beside an
            // error would still be wrong.
            EXPECT_TRUE(review.chapters().empty());
            EXPECT_EQ(review.errorMessage().value_or(QString()), sentence);
        } else {
            EXPECT_EQ(ChapterExportService::currentCachedChapters(project), saved);
            EXPECT_EQ(gen::generate(project, false, {}, store.context()), saved);
            EXPECT_EQ(review.chapters(), saved);
            EXPECT_FALSE(review.errorMessage());
        }
        // The stored cache is left as it was either way.
        const auto row = store.database.fetchProject(project.id);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->chaptersJSON, project.chaptersJSON);
    }
}

TEST(ChapterGenerationTest, SpokenCuesAloneGiveValidChaptersAndEveryPhaseInOrder) {
    Store store;
    // The empty file holds no picture to scan. Whether the scan throws or finds no cues, generate
    // goes on, so the transcript alone supplies the chapters.
    QFile file(store.dir.filePath("video.mp4"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const auto project = store.project(file.fileName(), 120);
    // The later two segments open with spoken cues, "step two" and "in conclusion", and start 30 s
    // and 40 s after the one before, well beyond the 10 s spacing.
    store.database.saveTranscriptSegments(
        project.id,
        {segment(0, 10, "welcome everyone to the workshop today."),
         segment(30, 40, "step two sanding the rough edges carefully."),
         segment(70, 80, "in conclusion the finished table looks great.")},
        "test", core::TranscriptCacheSource::editorEdit);
    std::vector<gen::Phase> phases;
    const auto chapters = gen::generate(
        project, true, [&](gen::Phase p) { phases.push_back(p); }, store.context());
    EXPECT_EQ(phases, (std::vector<gen::Phase>{gen::Phase::readingOverlays,
                                               gen::Phase::analyzingTranscript, gen::Phase::fusing,
                                               gen::Phase::polishing, gen::Phase::done}));
    // Three chapters are above the fallback limit. Fallback sections for 120 s would start at 40
    // and 80, so the starts of 30 and 70 below show that the spoken cues set them.
    ASSERT_EQ(chapters.size(), 3u);
    EXPECT_EQ(chapters[0].timestamp, 0.0);
    EXPECT_EQ(chapters[0].title, QStringLiteral("Intro"));
    EXPECT_NEAR(chapters[1].timestamp, 30.0, 0.01);
    // The cue words "step two" are gone from the title, and it stops before "carefully".
    EXPECT_EQ(chapters[1].title, QStringLiteral("Sanding the rough edges"));
    EXPECT_EQ(chapters[1].source, ChapterSource::speech);
    EXPECT_NEAR(chapters[2].timestamp, 70.0, 0.01);
    // An empty result means that no rule is broken.
    EXPECT_FALSE(ChapterExportService::validate(chapters, project.duration));
}

// ---- Fallback structure and the final pass

TEST(ChapterGenerationTest, FallbackSectionsAreAddedAwayFromExistingChapters) {
    // The segments sit where the sections of a 90 s video begin, so each section finds its own
    // text. The excerpt from 30 to 60 leaves out the second segment, which starts exactly at its
    // end.
    const core::TranscriptSegments transcript{segment(30, 40, "sanding the rough edges"),
                                              segment(60, 70, "painting the table top")};
    struct Case {
        const char* name;
        std::vector<Chapter> input;
        double duration;
        std::vector<double> starts;
    };
    // In the second case the intro goes in at 0 and "Hello" at 3, less than 10 s away, is merged
    // into it. The duration limit is inclusive, so exactly 20 s adds nothing. In the last case 35
    // is 5 s from the section at 30 and blocks it, while 60 is 25 s away and stays.
    const std::vector<Case> cases{
        {"two sections for 90 s",
         {Chapter::make(0, "Intro", ChapterSource::opener)},
         90,
         {0, 30, 60}},
        {"a late first chapter gets an intro",
         {Chapter::make(3, "Hello", ChapterSource::speech)},
         90,
         {0, 30, 60}},
        {"25 s: the first section is too close to the opener",
         {Chapter::make(0, "Intro", ChapterSource::opener)},
         25,
         {0, 25.0 * 2 / 3}},
        {"20 s gets none", {Chapter::make(0, "Intro", ChapterSource::opener)}, 20, {0}},
        {"a chapter near a third keeps that section out",
         {Chapter::make(0, "Intro", ChapterSource::opener),
          Chapter::make(35, "Sanding", ChapterSource::overlay)},
         90,
         {0, 35, 60}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto out = gen::ensureMinimumStructure(c.input, transcript, c.duration);
        std::vector<double> starts;
        for (const auto& ch : out) starts.push_back(ch.timestamp);
        // Checked before the loop below, which indexes both lists by the same position.
        ASSERT_EQ(starts.size(), c.starts.size());
        // Thirds of a duration have no exact binary form, hence the tiny tolerance.
        for (std::size_t i = 0; i < starts.size(); ++i) EXPECT_NEAR(starts[i], c.starts[i], 1e-9);
    }
    // With no transcript the excerpts are empty, so the titles have to come from the numbered
    // fallback.
    const auto titled =
        gen::ensureMinimumStructure({Chapter::make(0, "Intro", ChapterSource::opener)}, {}, 90);
    ASSERT_EQ(titled.size(), 3u);
    EXPECT_EQ(titled[1].title, QStringLiteral("Section 2"));
    EXPECT_EQ(titled[2].title, QStringLiteral("Section 3"));
}

TEST(ChapterGenerationTest, FinalPassKeepsTheLastChapterLongEnough) {
    // A chapter at the very end would be a 0.1 s chapter; it is pulled back and
    // folded into its neighbour instead.
    const auto out =
        gen::finalizeChapters({Chapter::make(-2, "Intro", ChapterSource::opener),
                               Chapter::make(30, "Middle", ChapterSource::speech),
                               Chapter::make(65, "Late", ChapterSource::semantic),
                               Chapter::make(200, "After the end", ChapterSource::speech)},
                              70);
    // With 70 s the latest allowed start is 60. The starts -2, 30, 65 and 200 become 0, 30, 60 and
    // 60, and the last two share one chapter after the merge.
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].timestamp, 0.0);
    EXPECT_EQ(out[2].timestamp, 60.0);
    EXPECT_FALSE(ChapterExportService::validate(out, 70));

    const core::TranscriptSegments transcript{segment(0, 10, "a"), segment(10, 20, "b"),
                                              segment(50, 60, "c")};
    // The chapters are passed in reverse to show that excerpts follow time. The one at 0 covers 0
    // to 10 and gets "a"; the one at 10 reaches to 55 and gets "b" as well as "c", which starts at
    // 50.
    const auto excerpts = gen::chapterExcerpts(
        {Chapter::make(10, "", ChapterSource::speech), Chapter::make(0, "", ChapterSource::opener)},
        transcript);
    EXPECT_EQ(excerpts, (QStringList{"a", "b c"}));  // the last one runs 45 s
}

// ---- A real video: titles drawn on screen, spoken cues, transcribed speech

namespace {

struct Section {
    double start;
    QString title;
    QString speech;
};

// The single source for the drawn titles, the spoken script and the starts the test expects. The
// title and the speech of a section name the same subject, so either one can lead to its chapter.
const std::vector<Section>& sections() {
    static const std::vector<Section> list{
        {0, "Getting Started",
         "welcome to the workshop. today we build a small wooden table together."},
        {14, "Step 2: Sanding",
         "now let's talk about sanding. sand the rough edges of every board until smooth."},
        {28, "Step 3: Painting",
         "moving on to painting. paint the table with two thin coats of paint."},
    };
    return list;
}
// The starts in sections() must be multiples of this, because the audio parts are joined end to
// end: the third begins at 2 x 14 = 28 s.
constexpr double kSectionSeconds = 14.0;

// Makes talk.mp4 and transcript.json in the folder, and returns false at the first step that
// fails. Speech comes first, because the joined audio is both the video's sound and what the
// speech engine listens to.
bool buildTalk(const QString& folder) {
    const QDir dir(folder);
    QStringList parts;
    for (std::size_t i = 0; i < sections().size(); ++i) {
        const QString speech = vantorel::testing::makeSpeechMaster(
            dir.filePath(QString("s%1.wav").arg(i)), sections()[i].speech, 0.3, 0.0, 125);
        if (speech.isEmpty()) return false;
        const QString padded = dir.filePath(QString("p%1.wav").arg(i));
        // The filter pads short speech with silence up to 14 s and -t cuts anything longer, so
        // each part lasts one section and the following ones start on time.
        if (!vantorel::testing::runFFmpeg({"-y", "-v", "error", "-i", speech, "-af",
                                           QString("apad=whole_dur=%1").arg(kSectionSeconds), "-t",
                                           QString::number(kSectionSeconds), "-ar", "16000", "-ac",
                                           "1", padded}))
            return false;
        parts << padded;
    }
    const QString master = vantorel::testing::concatWavs(dir.filePath("master.wav"), parts);
    if (master.isEmpty()) return false;

    // Each title is visible for 5 s, beginning half a second into its section: the second one from
    // 14.5 to 19.5. The colon in "Step 2:" is escaped because drawtext separates its options with
    // colons.
    QStringList draws;
    for (const auto& s : sections())
        draws << QString(
                     "drawtext=fontfile=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf:"
                     "text='%1':fontsize=44:fontcolor=white:x=(w-text_w)/2:y=90:"
                     "enable='between(t,%2,%3)'")
                     .arg(QString(s.title).replace(":", "\\:"))
                     .arg(s.start + 0.5)
                     .arg(s.start + 5.5);
    // Three sections of 14 s give 42 s, the length of the plain background the titles are drawn
    // on.
    const double total = kSectionSeconds * double(sections().size());
    if (!vantorel::testing::runFFmpeg({"-y",
                                       "-v",
                                       "error",
                                       "-f",
                                       "lavfi",
                                       "-i",
                                       QString("color=c=0x1e293b:s=640x360:r=10:d=%1").arg(total),
                                       "-i",
                                       master,
                                       "-vf",
                                       draws.join(","),
                                       "-c:v",
                                       "libx264",
                                       "-preset",
                                       "ultrafast",
                                       "-pix_fmt",
                                       "yuv420p",
                                       "-c:a",
                                       "aac",
                                       "-shortest",
                                       dir.filePath("talk.mp4")}))
        return false;

    // The speech engine hears espeak's voice poorly, so its words are replaced
    // by the script (lower case, no punctuation, as the engine writes them),
    // spread over the spans it heard speech in: times from the audio, words
    // from the script.
    const auto heard = transcription::CoreTranscriptionService::shared().transcribe(
        master, transcription::TranscriptionLanguage::english);
    core::TranscriptSegments segments;
    for (const auto& section : sections()) {
        // A value of -1 marks a section in which no speech has been heard so far.
        double from = -1, to = -1;
        for (const auto& h : heard) {
            // A heard segment belongs to the section its start falls in. The range is half-open,
            // so one starting at exactly 14 counts for the second section and not for the first
            // too.
            if (h.startTime < section.start || h.startTime >= section.start + kSectionSeconds)
                continue;
            from = from < 0 ? h.startTime : std::min(from, h.startTime);
            to = std::max(to, h.endTime);
        }
        // A section without heard speech is skipped here, and the comparison of counts below then
        // fails the whole build.
        if (from < 0) continue;
        QString spoken = section.speech.toLower();
        // Removes full stops and commas but leaves the apostrophe, so the cue "now let's" stays
        // whole.
        spoken.remove(QRegularExpression(QStringLiteral("[.,]")));
        segments.push_back(segment(from, to, spoken));
    }
    QFile out(dir.filePath("transcript.json"));
    // The count is compared first, so an incomplete transcript does not even open the file for
    // writing.
    if (segments.size() != sections().size() || !out.open(QIODevice::WriteOnly)) return false;
    out.write(core::json::toText(core::encodeSegments(segments)).toUtf8());
    return true;
}

}  // namespace

TEST(ChapterGenerationTest, GeneratedTalkGetsChaptersAtItsSections) {
    const QString folder = vantorel::testing::sharedFixtureFolder("chapters-talk-v3", buildTalk);
    ASSERT_FALSE(folder.isEmpty());
    // Reading the drawn titles needs the text model, so without it the test is skipped and not
    // failed.
    if (!platform::vision::hasTextModel()) GTEST_SKIP() << "tesseract-ocr-eng is not installed";
    Store store;
    const QString video = QDir(folder).filePath("talk.mp4");
    // Measured from the file, as the encoded length need not be exactly 42 s.
    auto project = store.project(video, vantorel::testing::probeDuration(video));
    QFile transcriptFile(QDir(folder).filePath("transcript.json"));
    ASSERT_TRUE(transcriptFile.open(QIODevice::ReadOnly));
    const auto segments = core::decodeSegments(*core::json::parseArray(transcriptFile.readAll()));
    store.database.saveTranscriptSegments(project.id, segments, "pocketsphinx",
                                          core::TranscriptCacheSource::editorEdit);

    auto context = store.context();
    // Replaces the recognizer that reads nothing with the platform's, so the titles are read from
    // the frames.
    context.recognizer = platform::vision::textRecognizer();
    const auto chapters = gen::generate(project, true, {}, context);

    EXPECT_FALSE(ChapterExportService::validate(chapters, project.duration));
    ASSERT_EQ(chapters.size(), sections().size());
    for (std::size_t i = 0; i < chapters.size(); ++i) {
        SCOPED_TRACE(chapters[i].title.toStdString());
        // The tolerance leaves room for titles that appear half a second into a section and for
        // speech that starts after its beginning.
        EXPECT_NEAR(chapters[i].timestamp, sections()[i].start, 3.0);
    }
    // This section has both a drawn title and the spoken cue "now let's", so the check shows that
    // the one on screen wins.
    EXPECT_EQ(chapters[1].source, ChapterSource::overlay);
    EXPECT_TRUE(chapters[1].title.contains(QStringLiteral("Sanding"), Qt::CaseInsensitive));
    EXPECT_TRUE(chapters[2].title.contains(QStringLiteral("Painting"), Qt::CaseInsensitive));

    const QStringList lines = ChapterExportService::descriptionText(chapters).split('\n');
    ASSERT_EQ(lines.size(), 3);
    // Each line must be minutes, a colon, two digits for the seconds, one space and then a title
    // that does not begin with a blank.
    static const QRegularExpression line(QStringLiteral("^\\d+:\\d\\d \\S.*$"));
    for (const auto& l : lines) EXPECT_TRUE(line.match(l).hasMatch()) << l.toStdString();
    // YouTube reads chapters from a description when the first timestamp is 0:00.
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("0:00 ")));

    // Without the picture the spoken cues ("now let's", "moving on to") carry
    // the same sections.
    context.recognizer = std::make_shared<ScriptedRecognizer>();
    const auto spoken = gen::generate(project, true, {}, context);
    ASSERT_EQ(spoken.size(), sections().size());
    for (std::size_t i = 0; i < spoken.size(); ++i) {
        SCOPED_TRACE(spoken[i].title.toStdString());
        EXPECT_NEAR(spoken[i].timestamp, sections()[i].start, 3.0);
    }
    // The same section that was credited to the overlay above now has to come from speech, which
    // shows that the picture was really left out.
    EXPECT_EQ(spoken[1].source, ChapterSource::speech);
}
