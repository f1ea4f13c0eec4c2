/*
 * Exercises the saving and thumbnail steps of AnalysisRun against a store in a temporary folder,
 * and checks the outcome in the returned clips, the database rows, the log and the thumbnail
 * store. SavingRun wires the project, store and model together, candidate() makes the input, and
 * save() passes it through a fresh run. The ids waiting for a title upgrade, the brand kit and the
 * transcription preferences sit in QSettings, and cached thumbnails in process memory, so they
 * outlast a SavingRun and the tests that touch them clear them. A LogCapture has to exist before
 * the save whose lines it is to collect.
 */
#include "pipeline/analysis_run.h"

#include "pipeline/clip_generation_service.h"

#include "brandkit/brand_kit.h"
#include "brandkit/brand_kit_store.h"
#include "captions/caption_style.h"
#include "core/database_service.h"
#include "core/notification_center.h"
#include "core/source_video_access.h"
#include "language/language_test_support.h"
#include "language/llm_schemas.h"
#include "language/llm_service.h"
#include "language/offline_title_upgrade_queue.h"
#include "language/offline_title_upgrade_service.h"
#include "media/thumbnail_cache.h"
#include "testing/file_bytes.h"
#include "testing/media_fixtures.h"
#include "testing/no_language_model.h"
#include "transcription/project_transcription_preferences.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <mutex>
#include <tuple>

using namespace vantorel;
using namespace vantorel::pipeline;

namespace {

// The log lines written while it lives, from any thread.
class LogCapture {
public:
    // The lock is held until previous_ is set, so a line logged by another thread just after the
    // handler is installed waits in handle() and still finds the handler to forward to. There is
    // one current() pointer, so captures are not meant to overlap.
    LogCapture() {
        std::lock_guard lock(mutex());
        current() = this;
        previous_ = qInstallMessageHandler(&LogCapture::handle);
    }
    // A thread that has already entered handle() and waits for the lock finds current() null
    // afterwards, so it drops its line instead of writing into a destroyed object.
    ~LogCapture() {
        std::lock_guard lock(mutex());
        qInstallMessageHandler(previous_);
        current() = nullptr;
    }
    QStringList lines() const {
        std::lock_guard lock(mutex());
        return lines_;
    }
    // Filters the copy that lines() returns, with the lock already released. Taking the lock here
    // as well would deadlock, because std::mutex cannot be locked twice by one thread.
    QStringList linesStartingWith(const QString& prefix) const {
        QStringList out;
        for (const QString& line : lines())
            if (line.startsWith(prefix)) out << line;
        return out;
    }

private:
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    // Qt's message handler is a plain function pointer without user data, so the static handle()
    // finds its instance through this pointer. Read and write it under mutex().
    static LogCapture*& current() {
        static LogCapture* c = nullptr;
        return c;
    }
    // The line is stored under the lock but forwarded after it is released, so a slow previous
    // handler does not hold up other threads that log. With no current capture, forward stays null
    // and the line goes nowhere.
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        QtMessageHandler forward = nullptr;
        {
            std::lock_guard lock(mutex());
            if (current()) {
                current()->lines_ << text;
                forward = current()->previous_;
            }
        }
        if (forward) forward(type, context, text);
    }

    QtMessageHandler previous_ = nullptr;
    QStringList lines_;
};

// Member order matters: members are destroyed in reverse, so the store goes before the temporary
// folder that holds its file. The services keep raw pointers to store and llm, which therefore
// have to outlive the runs made from them.
struct SavingRun {
    QTemporaryDir dir;
    core::DatabaseService store;
    std::unique_ptr<language::LLMService> llm = std::make_unique<language::LLMService>(
        std::make_shared<vantorel::testing::NoLanguageModel>());
    core::Project project;
    ProcessingServices services;

    SavingRun() {
        store.open(dir.filePath("store.db"));
        // The path names no real file. That is enough for saveClips, which does not open the
        // video; tests that generate thumbnails set sourceVideoURL to a real one.
        project = core::Project::create(QStringLiteral("Garden Talk"),
                                        QStringLiteral("/nowhere/source.mp4"), 120.0);
        store.saveProject(project);
        services.store = &store;
        services.llm = llm.get();
        services.prepareEditingProxy = false;
        services.sendCompletionNotice = false;
        // An empty folder would make generateClipThumbnails fall back to the application's own
        // thumbnail cache directory, so the tests would write there.
        services.thumbnailFolder = dir.filePath("thumbs");
    }
    // The run is built on each call, from the project and services as they stand then, so a test
    // can change either beforehand. Clips from an earlier call count as stored in the next one,
    // because saveClips reads the store when it starts.
    std::vector<core::Clip> save(const std::vector<core::ClipResult>& results) {
        AnalysisRun run(project, ProcessingOptions{}, services);
        return run.saveClips(results);
    }
    // Writes straight to the store, past saveClips, so this clip gets no styles and no mark for a
    // title upgrade. It serves as the row that candidates are compared with.
    void storeClip(double start, double end) {
        core::Clip clip;
        clip.id = QUuid::createUuid();
        clip.projectId = project.id;
        clip.title = QStringLiteral("Stored Clip");
        clip.startTime = start;
        clip.endTime = end;
        clip.createdAt = QDateTime::currentDateTimeUtc();
        store.saveClip(clip);
    }
};

// The default transcript is longer than the nine characters saveClips asks for and reads as
// ordinary speech, so the title is built from it and not from the category. The hook text is left
// unset: saveClips derives the saved hook from the transcript.
core::ClipResult candidate(
    double start, double end,
    const QString& transcript = QStringLiteral("the garden needs water every "
                                               "single morning before the sun")) {
    core::ClipResult r;
    r.startTime = start;
    r.endTime = end;
    r.score = 70;
    r.transcriptText = transcript;
    return r;
}

}  // namespace

// Every candidate gets its title line, also one that repeats a stored clip;
// a repeat of a stored clip (both ends closer than 0.25 s) is skipped with its
// own line, and candidates of one call are never compared with each other.
TEST(ClipSavingTest, RepeatsOfStoredClipsAreSkippedAndLogged) {
    SavingRun run;
    run.storeClip(10.0, 40.0);
    struct Case {
        const char* name;
        double start;
        double end;
        bool saved;
        QString skipLine;
    };
    // The test is a strict "less than 0.25" on both ends. 10.2 and 40.2 are each about 0.2 away
    // from 10 and 40, so that candidate is skipped. 10.25 is exactly 0.25 away, a value doubles
    // hold without rounding, so it is saved although its end matches. The last two are both saved
    // because saveClips compares with the list it fetched before writing anything. The skip lines
    // show whole numbers with ".0", as logNumber writes them.
    const std::vector<Case> cases{
        {"both ends 0.2 s away", 10.2, 40.2, false,
         QStringLiteral("[Clips] Skipping duplicate time range 10.2–40.2")},
        {"same range", 10.0, 40.0, false,
         QStringLiteral("[Clips] Skipping duplicate time range 10.0–40.0")},
        {"start 0.25 s away", 10.25, 40.0, true, {}},
        {"end 0.25 s away", 10.0, 40.25, true, {}},
        {"elsewhere", 50.0, 80.0, true, {}},
        {"elsewhere again, same range as the one before", 50.0, 80.0, true, {}},
    };
    std::vector<core::ClipResult> results;
    for (const Case& c : cases) results.push_back(candidate(c.start, c.end));
    LogCapture log;
    const auto saved = run.save(results);

    const QStringList skipLines = log.linesStartingWith(QStringLiteral("[Clips] Skipping"));
    size_t expectedSaved = 0;
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        expectedSaved += c.saved;
        // The number in the line is the candidate's position in the input, skipped ones included,
        // because titles are logged before the duplicate check. The prefix stops at the opening
        // quote, so the wording of the title is left open.
        EXPECT_EQ(log.linesStartingWith(QStringLiteral("[Titles] Clip %1: hasTranscript=true "
                                                       "llm=deferred → \"")
                                            .arg(i))
                      .size(),
                  1);
        // Exact comparison of doubles works because saveClips copies the times unchanged. The two
        // candidates at 50–80 both match the same saved clip here, so it is the count after the
        // loop that shows both were kept.
        const bool stored = std::any_of(saved.begin(), saved.end(), [&](const core::Clip& clip) {
            return clip.startTime == c.start && clip.endTime == c.end;
        });
        EXPECT_EQ(stored, c.saved);
        if (!c.saved) {
            EXPECT_TRUE(skipLines.contains(c.skipLine)) << skipLines.join('\n').toStdString();
        }
    }
    EXPECT_EQ(saved.size(), expectedSaved);
    EXPECT_EQ(skipLines.size(), 2);
    // Four candidates are saved and the clip stored at the start is still there, so the project
    // holds five.
    EXPECT_EQ(run.store.fetchClips(run.project.id).size(), expectedSaved + 1);
}

// The words of one recognised sentence that begins before the clip and runs
// on inside it: lower case, no punctuation, as the recogniser gives them.
core::TranscriptSegments sentenceAcrossTheInPoint() {
    // The pause between "barn", ending at 4.82, and "compost", starting at 8.41, leaves room for
    // an in point that cuts no word.
    const std::vector<std::tuple<const char*, double, double>> said{
        {"my", 0.31, 0.52},        {"grandmother", 0.61, 1.34}, {"planted", 1.47, 1.93},
        {"marigolds", 2.05, 2.77}, {"beside", 2.9, 3.31},       {"the", 3.38, 3.49},
        {"barn", 4.33, 4.82},      {"compost", 8.41, 8.93},     {"feeds", 9.12, 9.57},
        {"the", 9.74, 9.85},       {"soil", 10.06, 10.54},      {"beneath", 10.85, 11.42},
        {"your", 11.6, 11.78},     {"tomatoes", 11.97, 12.71},  {"every", 13.03, 13.42},
        {"spring", 13.6, 14.16},   {"so", 14.45, 14.59},        {"water", 14.77, 15.26},
        {"them", 15.44, 15.63},    {"each", 15.91, 16.15},      {"morning", 16.33, 16.98},
        {"before", 17.26, 17.62},  {"noon", 17.8, 18.32},       {"and", 18.61, 18.74},
        {"they", 18.93, 19.12},    {"grow", 19.31, 19.77},      {"fast", 19.96, 20.53}};
    std::vector<core::WordTiming> words;
    QStringList texts;
    for (const auto& [word, start, end] : said) {
        words.push_back(core::WordTiming::make(QString::fromUtf8(word), start, end));
        texts << QString::fromUtf8(word);
    }
    // One segment carries the whole sentence as its text, so a title taken from the segment text
    // would quote the words before the clip. The word timings are what allow the text to be cut at
    // the in point.
    return {core::TranscriptSegment::make(0.31, 20.53, texts.join(' '), 0.9F, words)};
}

// Looks for words that occur solely before the in point. "the" is left out because it is also
// spoken inside the clip, and a short word such as "my" could match inside another word, since
// contains() finds substrings. Case is ignored because titles may capitalise.
bool quotesOutside(const QString& text) {
    for (const char* word : {"grandmother", "planted", "marigolds", "barn"})
        if (text.contains(QString::fromUtf8(word), Qt::CaseInsensitive)) return true;
    return false;
}

// A clip whose in point falls inside a long recognised sentence is titled and
// hooked from the words after its in point only.
TEST(ClipSavingTest, TitlesAndHooksComeFromTheClipsOwnWords) {
    const core::TranscriptSegments transcript = sentenceAcrossTheInPoint();
    ClipGenerationInputs in;
    in.transcript = transcript;
    for (const auto& w : transcript.front().wordTimings) in.words.push_back(w);
    // The window from 8.2 to 20.8 holds the words from "compost" at 8.41 to "fast", which ends at
    // 20.53, and starts well after "barn".
    in.highlightWindows = {core::ScoredTimeRange{8.2, 20.8, 0.8, 0.6, {}, {}}};
    in.maxClips = 3;
    in.knownDuration = 120.0;
    const std::vector<ClipResult> found = ClipGenerationService().generateClips(in);
    ASSERT_EQ(found.size(), 1u);
    // Guards the premise: with an in point before 4.82, "barn" would be one of the clip's own
    // words and the checks below would prove nothing.
    ASSERT_GT(found[0].startTime, 4.82);
    EXPECT_FALSE(quotesOutside(found[0].transcriptText)) << found[0].transcriptText.toStdString();
    EXPECT_FALSE(quotesOutside(found[0].hookText)) << found[0].hookText.toStdString();

    SavingRun run;
    // The hook is checked again after saving because it comes by another route: saveClips makes
    // the stored hook from the transcript text and hands the candidate's own hookText to the title
    // enrichment instead.
    const auto saved = run.save(found);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_FALSE(saved[0].title.isEmpty());
    EXPECT_FALSE(quotesOutside(saved[0].title)) << saved[0].title.toStdString();
    EXPECT_FALSE(saved[0].hookText.isEmpty());
    EXPECT_FALSE(quotesOutside(saved[0].hookText)) << saved[0].hookText.toStdString();

    // A hook picked before the edges last moved is taken from the clip's own
    // words when it quotes words outside; a line of the model's own wording
    // and the stock line stay.
    const struct {
        const char* hook;
        bool replaced;
    } hooks[] = {{"My grandmother planted marigolds", true},
                 {"Why compost beats fertiliser", false},
                 {"Watch until the end", false},
                 {"Compost feeds the soil beneath your tomatoes", false}};
    for (const auto& h : hooks) {
        SCOPED_TRACE(h.hook);
        ClipResult r;
        r.startTime = 8.2;
        r.endTime = 20.8;
        r.hookText = QString::fromUtf8(h.hook);
        // The vector holds a copy, so r keeps the original hook and the comparison below shows
        // whether keepOwnWords changed it. The first hook quotes three words from before 8.2 and
        // is replaced; the last one quotes words spoken inside the range and stays.
        std::vector<ClipResult> clips{r};
        ClipGenerationService::keepOwnWords(clips, transcript);
        EXPECT_FALSE(quotesOutside(clips[0].transcriptText));
        EXPECT_EQ(clips[0].hookText != r.hookText, h.replaced) << clips[0].hookText.toStdString();
        EXPECT_FALSE(quotesOutside(clips[0].hookText));
    }
}

// New clips are marked as waiting for a title upgrade before they are
// written: a write that fails leaves them marked, and an upgrade pass finds
// no clip for them.
TEST(ClipSavingTest, NewClipsWaitForTheirTitleUpgradeBeforeTheWrite) {
    // The waiting ids live in the settings and not in the run's store, so ids left by other tests
    // would spoil the count of two below.
    QSettings().remove(QLatin1String(language::kPendingOfflineTitleUpgradeIDsKey));
    SavingRun run;
    // The trigger refuses inserts but leaves reads working. saveClips first fetches the stored
    // clips, so it gets as far as marking both new ids before the write throws.
    run.store.write([](core::SqlConnection& c) {
        c.execute(
            QStringLiteral("CREATE TRIGGER refuse_insert BEFORE INSERT ON clip BEGIN SELECT "
                           "RAISE(ABORT, 'disk is full'); END"));
    });
    // saveClips does not catch a failed write, so the error reaches the caller. By then the row
    // loop has marked one id per candidate, which gives the two ids expected next, while the clip
    // table is still empty.
    EXPECT_ANY_THROW(run.save({candidate(10.0, 40.0), candidate(50.0, 80.0)}));
    EXPECT_EQ(language::pendingOfflineTitleUpgradeIDs().size(), 2);
    EXPECT_TRUE(run.store.fetchClips(run.project.id).empty());
    QSettings().remove(QLatin1String(language::kPendingOfflineTitleUpgradeIDsKey));

    // A working store: every saved clip waits for its upgrade.
    SavingRun working;
    const auto saved = working.save({candidate(10.0, 40.0), candidate(50.0, 80.0)});
    ASSERT_EQ(saved.size(), 2u);
    for (const auto& clip : saved) EXPECT_TRUE(language::isPendingOfflineTitleUpgrade(clip.id));
    QSettings().remove(QLatin1String(language::kPendingOfflineTitleUpgradeIDsKey));
}

// The caption look a saved clip starts with: a project transcribed by
// dictation without word timings gets the clean preset whatever the brand
// kit says (its words cannot light up one by one); any other project gets the
// kit's style for new clips. The border always follows the kit.
TEST(ClipSavingTest, DictatedProjectsGetTheCleanCaptionsOverTheKit) {
    namespace bk = vantorel::brandkit;
    namespace prefs = vantorel::transcription::ProjectTranscriptionPreferences;
    struct Case {
        const char* name;
        bool kitAppliesToNewClips;
        bool dictatedWithoutWordTimings;
    };
    const std::vector<Case> cases{
        {"kit on, speech engine", true, false},
        {"kit on, dictation", true, true},
        {"kit off, speech engine", false, false},
        {"kit off, dictation", false, true},
    };
    // Styles are compared as JSON text, the form in which a clip stores them.
    const QString clean =
        captions::CaptionStyle::preset(captions::CaptionPreset::clean).toJsonText();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The kit settings are shared by the whole process, so each case drops what the previous
        // one saved before it writes its own kit.
        QSettings().remove(bk::BrandKitStore::settingsKey());
        QSettings().remove(bk::BrandKitStore::settingsNewerKey());
        bk::BrandKit kit = bk::BrandKit::makeDefault();
        kit.applyToAllNewClips = c.kitAppliesToNewClips;
        // The border is enabled in all four cases, so a clip without one can be put down to
        // applyToAllNewClips being off and not to a kit that has no border.
        kit.defaultBorderStyle.isEnabled = true;
        kit.defaultBorderStyle.colorHex = QStringLiteral("#12AB34");
        ASSERT_TRUE(bk::BrandKitStore::shared().saveKit(kit));
        // Expected styles are built from the kit as the store hands it back, not from the local
        // object, because that is the kit a save would read.
        const bk::BrandKit stored = bk::BrandKitStore::shared().load().activeKit();

        SavingRun run;
        transcription::TranscriptionJobResult job;
        job.engine = c.dictatedWithoutWordTimings
                         ? transcription::TranscriptionEngine::dictationTranscriber
                         : transcription::TranscriptionEngine::speechTranscriber;
        job.hasWordLevelTimings = !c.dictatedWithoutWordTimings;
        // Has to come before the save: saveClips looks up the styles by project id once, before it
        // builds its rows. The assertion below confirms that the preference is in place, so a
        // later mismatch points to the styles.
        prefs::save(job, run.project.id);
        ASSERT_EQ(prefs::usesDictationWithoutWordTimings(run.project.id),
                  c.dictatedWithoutWordTimings);

        const auto saved = run.save({candidate(10.0, 40.0)});
        ASSERT_EQ(saved.size(), 1u);
        // Dictation is tested first because it overrides the kit. "kit on, dictation" expects the
        // clean preset, "kit on, speech engine" the kit's own caption style, and "kit off, speech
        // engine" the default look.
        const QString expectedCaption =
            c.dictatedWithoutWordTimings
                ? clean
                : (c.kitAppliesToNewClips ? stored.makeCaptionStyle().toJsonText()
                                          : bk::BrandKit::defaultLookBase().toJsonText());
        EXPECT_EQ(saved[0].captionStyleJSON, expectedCaption);
        EXPECT_EQ(run.store.fetchClips(run.project.id)[0].captionStyleJSON, expectedCaption);
        // Depends on the kit switch alone. With the kit on and a dictated project, the clip has
        // clean captions and still gets the kit's border.
        if (c.kitAppliesToNewClips) {
            EXPECT_EQ(saved[0].borderStyleJSON, stored.defaultBorderStyle.toJsonText());
        } else {
            EXPECT_FALSE(saved[0].borderStyleJSON.has_value());
        }
        // These keys carry the project id and sit in the settings, so they would outlive the
        // temporary store if they were not removed here.
        for (const QString& key :
             {prefs::engineKey(run.project.id), prefs::wordTimingsKey(run.project.id),
              prefs::languageKey(run.project.id), prefs::resolvedLocaleKey(run.project.id)})
            QSettings().remove(key);
    }
    QSettings().remove(bk::BrandKitStore::settingsKey());
    QSettings().remove(bk::BrandKitStore::settingsNewerKey());
    QSettings().remove(QLatin1String(language::kPendingOfflineTitleUpgradeIDsKey));
}

// The stored thumbnails stand for the clips: a video written over since its
// analysis gives none, neither in memory nor as a file; the video as analysed
// gives each clip its frame.
TEST(ClipSavingTest, AVideoWrittenOverGivesNoThumbnails) {
    QTemporaryDir media;
    vantorel::testing::VideoFixture spec;
    // Thumbnails are grabbed two seconds after the clip starts, so the video has to be longer than
    // that for a clip starting at 0.
    spec.seconds = 3;
    spec.withAudio = false;
    vantorel::testing::VideoFixture otherSpec = spec;
    // A different picture gives the second video different bytes, so copying it over the first is
    // a real change of content.
    otherSpec.pattern = QStringLiteral("smptebars");
    const QString other = vantorel::testing::makeVideo(media.filePath("other.mp4"), otherSpec);
    for (const bool writtenOver : {false, true}) {
        SCOPED_TRACE(writtenOver ? "written over" : "as analysed");
        const QString video = vantorel::testing::makeVideo(
            media.filePath(QStringLiteral("source %1.mp4").arg(int(writtenOver))), spec);
        ASSERT_FALSE(video.isEmpty());
        SavingRun run;
        run.project.sourceVideoURL = video;
        // Taken before the file is overwritten, so it describes the video as analysed. Taken
        // afterwards, it would match the new content and the change would go unnoticed.
        run.project.cfrMasterSourceFingerprint = core::fileFingerprint(video);
        if (writtenOver) {
            vantorel::testing::writeFileBytes(video, vantorel::testing::fileBytes(other));
            QFile touched(video);
            ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
            // Moves the modification time five seconds ahead, so it differs from the original's
            // even if both writes fall within one tick of the file system's clock.
            touched.setFileTime(QDateTime::currentDateTimeUtc().addSecs(5),
                                QFileDevice::FileModificationTime);
        }
        const QString folder = run.services.thumbnailFolder;
        QDir().mkpath(folder);
        media::clearThumbnailMemoryCaches();
        core::Clip clip;
        clip.id = QUuid::createUuid();
        clip.startTime = 0.0;
        clip.endTime = 2.5;
        AnalysisRun analysis(run.project, ProcessingOptions{}, run.services);
        // The clip is not in the store and need not be, since the method uses its id and start
        // time. For the overwritten video it logs the changed source and returns without throwing,
        // so the missing thumbnail is the sign to check.
        analysis.generateClipThumbnails({clip}, {});
        EXPECT_EQ(QFileInfo::exists(media::thumbnailFilePath(clip.id, folder)), !writtenOver);
        EXPECT_EQ(media::loadCachedThumbnail(clip.id, media.filePath("no-such-folder")).has_value(),
                  !writtenOver);
    }
    media::clearThumbnailMemoryCaches();
}

// A clip's preview comes from the thumbnail store's memory first, then from
// its file, and only then from a frame grab, which goes into both; the
// progress follows the clips whatever each of them took.
TEST(ClipSavingTest, ThumbnailsReuseTheStoreBeforeGrabbingAFrame) {
    QTemporaryDir media;
    vantorel::testing::VideoFixture spec;
    spec.seconds = 4;
    spec.withAudio = false;
    const QString video = vantorel::testing::makeVideo(media.filePath("source.mp4"), spec);
    ASSERT_FALSE(video.isEmpty());
    SavingRun run;
    run.project.sourceVideoURL = video;
    const QString folder = run.services.thumbnailFolder;
    QDir().mkpath(folder);
    media::clearThumbnailMemoryCaches();

    // The end lies beyond the four-second video, which does not matter here: the frame is taken at
    // start + 2.0 and the end is not read.
    auto clipAt = [](double start) {
        core::Clip clip;
        clip.id = QUuid::createUuid();
        clip.startTime = start;
        clip.endTime = start + 10.0;
        return clip;
    };
    // A single flat colour survives JPEG compression almost unchanged, so the centre pixel is
    // enough to recognise the image later.
    auto filled = [](QColor color) {
        QImage image(90, 160, QImage::Format_RGB32);
        image.fill(color);
        return image;
    };
    // Only in memory (its file went to another folder).
    const core::Clip inMemory = clipAt(0.0);
    media::storeThumbnail(filled(Qt::red), inMemory.id, media.filePath("elsewhere"));
    // Only as a file in the run's folder.
    const core::Clip onDisk = clipAt(0.0);
    // Saved through QImage and not through storeThumbnail, which would also put the image in
    // memory and hide whether the file was read.
    ASSERT_TRUE(filled(Qt::blue).save(media::thumbnailFilePath(onDisk.id, folder), "JPEG", 90));
    // Nowhere yet.
    const core::Clip fresh = clipAt(0.0);

    // A plain vector is enough: progress is reported from the loop that waits for the grabs in the
    // calling thread, not from the pool's threads.
    std::vector<double> fractions;
    AnalysisRun analysis(run.project, ProcessingOptions{}, run.services);
    analysis.generateClipThumbnails({inMemory, onDisk, fresh}, [&](const core::Progress& p) {
        fractions.push_back(p.fraction);
    });
    // The loop reports (i + 1) / n after clip i, so three clips give 1/3, 2/3 and 1. Exact
    // equality holds because the expected values come from the same divisions.
    EXPECT_EQ(fractions, (std::vector<double>{1.0 / 3.0, 2.0 / 3.0, 1.0}));

    struct Case {
        const char* name;
        core::Clip clip;
        bool fileAfter;
        std::optional<QColor> centre;  // the stored image's colour, when known
    };
    // The missing file for the first clip shows that the grab returned at the memory lookup,
    // before anything was written. For the second, the file existed beforehand, so it is the blue
    // centre that shows no video frame replaced it.
    const std::vector<Case> cases{
        {"in memory: no frame grabbed", inMemory, false, QColor(Qt::red)},
        {"on disk: loaded, no frame grabbed", onDisk, true, QColor(Qt::blue)},
        {"fresh: grabbed into memory and file", fresh, true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QFileInfo::exists(media::thumbnailFilePath(c.clip.id, folder)), c.fileAfter);
        // What the grid reads: the memory layer alone, with no file to fall back on.
        const auto image = media::loadCachedThumbnail(c.clip.id, media.filePath("no-such-folder"));
        ASSERT_TRUE(image.has_value());
        if (c.centre) {
            const QColor centre = image->pixelColor(image->width() / 2, image->height() / 2);
            // The margin of 8 allows for JPEG rounding. Red and blue are enough to tell the images
            // apart: 255 and 0 for the first, 0 and 255 for the second.
            EXPECT_NEAR(centre.red(), c.centre->red(), 8);
            EXPECT_NEAR(centre.blue(), c.centre->blue(), 8);
        }
    }
    media::clearThumbnailMemoryCaches();
}

namespace {

// A model that titles every clip with the next of its titles.
class TitlingModel : public vantorel::testing::NoLanguageModel {
public:
    TitlingModel() : NoLanguageModel(true) {}
    QJsonObject generateGuided(const platform::LanguageModelRequest&, const QString& schemaName,
                               const core::json::OrderedObject&,
                               const core::CancellationToken&) override {
        // Answers title requests alone and throws for other schemas, so a different kind of
        // request cannot receive a title by accident.
        if (schemaName != language::TitleOptionsOutput::schemaName())
            throw core::Error(QStringLiteral("only titles here"));
        static const QStringList titles{"Water Your Garden Before the Sun",
                                        "Why Gardens Need Water Every Morning"};
        // Clips may be titled concurrently, so the counter is atomic and two calls get different
        // indexes. Call 0 takes the first title, call 1 the second, and call 2 would start over
        // with the first.
        return language::TitleOptionsOutput{"angle", titles[calls_++ % titles.size()], "", "", "",
                                            ""}
            .toGenerated()
            .toJsonObject();
    }

private:
    std::atomic<int> calls_{0};
};

}  // namespace

// With a model at hand the saved clips get its titles in the background,
// each claimed first and out of the queue once written, and the clip grid
// is told to reload its titles.
TEST(ClipSavingTest, AModelTitlesTheSavedClipsInTheBackground) {
    QSettings().remove(QLatin1String(language::kPendingOfflineTitleUpgradeIDsKey));
    SavingRun run;
    run.llm = std::make_unique<language::LLMService>(std::make_shared<TitlingModel>());
    // Replacing run.llm destroyed the service the old pointer referred to, so the services must
    // get the new one before save() builds its run.
    run.services.llm = run.llm.get();
    std::vector<QUuid> updatedProjects;
    QObject context;
    core::NotificationCenter::shared().observe(
        core::Notice::clipMetadataDidUpdate, &context,
        [&](const QVariantMap& info, const QVariant&) {
            updatedProjects.push_back(info.value(QStringLiteral("projectId")).toUuid());
        });
    const auto saved = run.save({candidate(10.0, 40.0), candidate(50.0, 80.0)});
    ASSERT_EQ(saved.size(), 2u);
    // The wait lets events be processed, so a notice queued to this thread can arrive. It also
    // keeps the store and the model alive while they are needed: the background task holds raw
    // pointers to both, and the notice is posted after its titles are written.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !updatedProjects.empty(); }, 30000));
    EXPECT_EQ(updatedProjects.front(), run.project.id);
    QSet<QString> titles;
    for (const auto& clip : saved) {
        // The returned clips are copies made before the background task ran and still carry the
        // offline titles. The row has to be read again to see the model's title, and the two can
        // then be compared.
        const auto stored = run.store.fetchClip(clip.id);
        ASSERT_TRUE(stored.has_value());
        EXPECT_NE(stored->title, clip.title);
        titles.insert(stored->title);
        EXPECT_FALSE(language::isPendingOfflineTitleUpgrade(clip.id));
        EXPECT_FALSE(language::OfflineTitleUpgradeService::isInFlight(clip.id));
    }
    // Two clips with two distinct titles: neither was given the other's.
    EXPECT_EQ(titles.size(), 2);
}
