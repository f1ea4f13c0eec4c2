#include "customclip/custom_clip_service.h"

#include "core/app_paths.h"
#include "core/temporary_folder_lease.h"

#include "analysis/heuristic_scanner_service.h"
#include "core/clip_rationale.h"
#include "core/database_service.h"
#include "core/source_video_access.h"
#include "customclip/custom_clip_test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>

namespace vantorel::customclip {
namespace {

using core::TranscriptSegment;
using core::WordTiming;

// Builds a segment whose bounds are the first word's start and the last word's end and whose text
// is the words joined by spaces. The list must hold at least one word, since front() and back()
// are read unchecked, and it must be in time order, as nothing is sorted here.
TranscriptSegment segmentOf(const std::vector<std::tuple<QString, double, double>>& words) {
    std::vector<WordTiming> timings;
    QStringList texts;
    for (const auto& [word, start, end] : words) {
        timings.push_back(WordTiming::make(word, start, end));
        texts << word;
    }
    const double first = timings.front().start;
    const double last = timings.back().end;
    return TranscriptSegment::make(first, last, texts.join(' '), 0.9F, timings);
}

// Flattens the words in stored order without sorting, so a comparison with its result also checks
// the order in which a merge left the segments.
std::vector<QString> wordsOf(const core::TranscriptSegments& segments) {
    std::vector<QString> out;
    for (const auto& s : segments)
        for (const auto& w : s.wordTimings) out.push_back(w.word);
    return out;
}

// A store with one project of `duration` seconds whose source is a plain path.
struct ServiceWorld {
    // Declared before the store because members are destroyed in reverse order: the database goes
    // first, and only then is the folder that holds its file removed.
    QTemporaryDir dir;
    core::DatabaseService store;
    core::Project project;
    analysis::HeuristicScannerService scanner;
    // With this model a clip without words or analysed moments ends at the heuristic score, which
    // is what the expected 12 further down rests on.
    language::LLMService llm{std::make_shared<clips::testsupport::SilentModel>(false)};
    QStringList banners;
    std::vector<std::pair<double, double>> extractions;  // start, length
    std::function<transcription::TranscriptionJobResult(const QString&)> transcribe;

    explicit ServiceWorld(double duration = 60.0) {
        store.open(dir.filePath("clips.db"));
        project = core::Project::create(QStringLiteral("Garden Talk"), dir.filePath("talk.mp4"),
                                        duration);
        store.saveProject(project);
    }

    // The lambdas capture this and the pointers lead to members, so the world must outlive every
    // service built from the result and must stay where it is in memory.
    CustomClipServices services() {
        CustomClipServices s;
        s.store = &store;
        s.llm = &llm;
        s.scanner = &scanner;
        s.workFolder = dir.filePath("work");
        s.savePreferences = false;
        s.captionStyleJSON = [] { return std::optional<QString>(); };
        s.borderStyleJSON = [] { return std::optional<QString>(); };
        s.onCaptionFailure = [this](const QString& m) { banners << m; };
        s.extractAudio = [this](const QString&, const QString& wav, double start, double length,
                                const core::CancellationToken&) {
            // Records what was asked for before writing, so tests can check the padded window and
            // also that no audio was read at all.
            extractions.emplace_back(start, length);
            QFile file(wav);
            file.open(QIODevice::WriteOnly);
            file.write("RIFF");
        };
        s.transcribe = [this](const QString& wav, const core::CancellationToken&) {
            // Pins the order of the steps: the audio must have been written, and must not have
            // been removed yet, when transcription starts.
            EXPECT_TRUE(QFile::exists(wav));
            if (transcribe) return transcribe(wav);
            // Without an answer set by the test the recogniser succeeds but hears nothing, which
            // differs from the failure that raises a banner.
            return transcription::TranscriptionJobResult{};
        };
        return s;
    }
    CustomClipService service() { return CustomClipService(services()); }
};

// Goes through the limits as a pure check first, then makes one refused clip through the service
// to show that the same message arrives as an exception and no row is written.
TEST(CustomClipServiceTest, RefusedRangesGiveTheirMessagesAndWriteNothing) {
    struct Case {
        double start, end, duration;
        const char* message;  // empty: accepted
    };
    // The rows sit close to the limits: 10 to 10.99 is 0.99 s and too short, while an end 0.01 s
    // past the duration still passes and 0.02 s does not. Comparisons with NaN are false, so such
    // a start slips through a plain length test and has to be caught separately as an invalid
    // range. With a duration of zero even the shortest permitted range ends too late.
    const Case cases[] = {
        {10.0, 10.99, 100.0, "Clip must be at least 1 second."},
        {-3.0, -2.5, 100.0, "Clip must be at least 1 second."},  // the length test comes first
        {-0.5, 5.0, 100.0, "Invalid time range."},
        {5.0, 2.0, 100.0, "Clip must be at least 1 second."},
        {90.0, 100.01, 100.0, ""},
        {90.0, 100.02, 100.0, "End time exceeds video duration."},
        {0.0, 1.0, 0.0, "End time exceeds video duration."},
        {std::nan(""), 5.0, 100.0, "Invalid time range."},
    };
    for (const Case& c : cases) {
        // An accepted range gives no message, which value_or turns into an empty string so that it
        // can be compared with the empty text in the table.
        const auto error = CustomClipService::rangeError(c.start, c.end, c.duration);
        EXPECT_EQ(error.value_or(QString()), QString::fromUtf8(c.message))
            << c.start << "-" << c.end << " of " << c.duration;
    }
    ServiceWorld world(100.0);
    try {
        world.service().createCustomClip(world.project, -0.5, 5.0);
        // Reached only when nothing was thrown. An exception of another type is not caught below
        // and fails the test as well.
        ADD_FAILURE() << "an invalid range was saved";
    } catch (const CustomClipError& error) {
        EXPECT_EQ(error.userMessage(), QStringLiteral("Invalid time range."));
    }
    EXPECT_TRUE(world.store.fetchClips(world.project.id).empty());
}

// The range of 2 to 12 s is valid for the 60 s project, so the refusal can only come from the
// closed store.
TEST(CustomClipServiceTest, WithoutAnOpenLibraryTheClipIsNotReportedAsCreated) {
    ServiceWorld world;
    world.store.close();
    EXPECT_THROW(world.service().createCustomClip(world.project, 2.0, 12.0), CustomClipError);
    // The library is checked before the costly work, so no audio is extracted for a clip that
    // could not be saved.
    EXPECT_TRUE(world.extractions.empty());
}

// Adding the offset of 8 s puts the words at 8 to 9, 9.5 to 10.5, 11 to 12 and 21 to 22 s. Against
// the range of 10 to 20 s the first and last drop out, the second loses its first half second and
// the third stays whole.
TEST(CustomClipServiceTest, SegmentsAreCutToTheRange) {
    const TranscriptSegment window = segmentOf(
        {{"before", 0.0, 1.0}, {"edge", 1.5, 2.5}, {"inside", 3.0, 4.0}, {"after", 13.0, 14.0}});
    // The window starts at 8 s; the range is 10...20.
    const auto cut = CustomClipService::clipSegmentToRange(window, 8.0, 10.0, 20.0);
    ASSERT_TRUE(cut);
    ASSERT_EQ(cut->wordTimings.size(), 2u);
    EXPECT_EQ(cut->text, QStringLiteral("edge inside"));
    EXPECT_DOUBLE_EQ(cut->wordTimings[0].start, 10.0);  // clipped to the range
    EXPECT_DOUBLE_EQ(cut->wordTimings[0].end, 10.5);
    EXPECT_DOUBLE_EQ(cut->startTime, 10.0);
    EXPECT_DOUBLE_EQ(cut->endTime, 12.0);
    EXPECT_NE(cut->wordTimings[0].id, window.wordTimings[1].id);
    EXPECT_FALSE(cut->wordTimings[0].speakerID);
    // With an offset of 30 s the earliest word starts at 30 s, past the range's end at 20 s, so no
    // segment comes back rather than an empty one.
    EXPECT_FALSE(CustomClipService::clipSegmentToRange(window, 30.0, 10.0, 20.0));

    EXPECT_EQ(
        CustomClipService::rangeAudioFileName(QUuid("{2b1c0e7e-1d2f-4b5a-9c8d-0e1f2a3b4c5d}"), 0.4),
        QStringLiteral("2B1C0E7E-1D2F-4B5A-9C8D-0E1F2A3B4C5D_custom_0.wav"));
    // The seconds are cut off, not rounded: 125.7 gives 125. Two ranges of one project that start
    // within the same second therefore share a file name.
    EXPECT_TRUE(CustomClipService::rangeAudioFileName(QUuid::createUuid(), 125.7)
                    .endsWith(QStringLiteral("_custom_125.wav")));
}

// Makes a clip over 10 to 20 s of a project whose first cached segment runs from 5 to 13.7 s,
// across the range's start. The merge has to split that segment: its words before the range stay,
// those inside give way to the fresh ones.
TEST(CustomClipServiceTest, RangeTranscriptionKeepsCachedWordsOnBothSidesAndItsAudio) {
    ServiceWorld world;
    world.store.saveTranscriptSegments(
        world.project.id,
        {segmentOf({{"gardens", 5.0, 5.6},
                    {"need", 7.0, 7.5},
                    {"patience", 9.0, 10.0},
                    {"mulch", 11.0, 11.6},
                    {"matters", 13.0, 13.7}}),
         segmentOf({{"water", 25.0, 25.4}, {"early", 26.0, 26.5}, {"morning", 27.0, 27.6}})},
        QStringLiteral("test"), core::TranscriptCacheSource::editorEdit);
    // Shifted by the window's start at 8 s, "compost" lies at 9.6 to 10.4 s and crosses into the
    // range, so it is kept. "beneath" starts at 20.5 s and "tomatoes" at 21.3 s, in the padding
    // behind the range, so both are dropped.
    world.transcribe = [](const QString&) {
        transcription::TranscriptionJobResult job;
        // Window time: the audio starts 2 s before the range at 10 s.
        job.segments = {segmentOf({{"compost", 1.6, 2.4},
                                   {"feeds", 3.1, 3.5},
                                   {"the", 3.6, 3.7},
                                   {"soil", 3.8, 4.3},
                                   {"beneath", 12.5, 13.2},
                                   {"tomatoes", 13.3, 14.1}})};
        return job;
    };
    // A file left by an earlier run for the same start is replaced.
    const QString wavName = CustomClipService::rangeAudioFileName(world.project.id, 10.0);
    QDir().mkpath(world.dir.filePath("work"));
    {
        QFile earlier(QDir(world.dir.filePath("work")).filePath(wavName));
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("an earlier run");
    }
    const core::Clip clip = world.service().createCustomClip(world.project, 10.0, 20.0);
    // One extraction shows that the two cached words inside the range, "mulch" and "matters", did
    // not count as usable captions for ten seconds.
    ASSERT_EQ(world.extractions.size(), 1u);
    EXPECT_DOUBLE_EQ(world.extractions[0].first, 8.0);
    // Two seconds of padding on either side of the 10 s range: 8 to 22 s, so 14 s of audio.
    EXPECT_DOUBLE_EQ(world.extractions[0].second, 14.0);
    // The range audio stays once it was transcribed, as this run wrote it.
    EXPECT_EQ(QDir(world.dir.filePath("work")).entryList(QDir::Files), QStringList{wavName});
    {
        QFile kept(QDir(world.dir.filePath("work")).filePath(wavName));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), QByteArray("RIFF"));
    }

    const auto cached = world.store.loadLatestTranscript(world.project.id);
    ASSERT_TRUE(cached);
    const std::vector<QString> words = wordsOf(*cached);
    // "patience" ends exactly at the range's start of 10 s and counts as outside, so it survives.
    // The fresh words stand between the two cached groups, which keeps the transcript in time
    // order.
    const std::vector<QString> expected{"gardens", "need", "patience", "compost", "feeds",
                                        "the",     "soil", "water",    "early",   "morning"};
    EXPECT_EQ(words, expected);
    const auto stored = world.store.fetchClip(clip.id);
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->isCustom);
    EXPECT_NE(stored->title, CustomClipService::kPlaceholderTitle);
    // A row is first saved with a score of 0, so a score of at least 1 shows that the final update
    // reached the store.
    EXPECT_GE(stored->viralityScore, 1);
    EXPECT_TRUE(world.banners.isEmpty());
}

// The range audio written in the temporary folder is covered by this
// process's lease there, which another instance's start-up sweep respects.
TEST(CustomClipServiceTest, RangeAudioInTheTemporaryFolderIsHeldByTheLease) {
    ServiceWorld world;
    CustomClipServices services = world.services();
    // An empty work folder sends the audio to the application's temporary folder, the place the
    // lease covers.
    services.workFolder.clear();
    QString written;
    services.extractAudio = [&written](const QString&, const QString& wav, double, double,
                                       const core::CancellationToken&) {
        written = wav;
        QFile file(wav);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("RIFF");
    };
    // Gives the check after the clip its meaning: the lease must be absent now, so that its later
    // presence is owed to making the clip. This needs a process in which nothing has taken the
    // lease yet.
    ASSERT_FALSE(QFile::exists(core::TemporaryFolderLease::ownPath()));
    CustomClipService(services).createCustomClip(world.project, 10.0, 20.0);
    ASSERT_FALSE(written.isEmpty());
    EXPECT_EQ(QFileInfo(written).absolutePath(), QDir(core::AppPaths::tempDir()).absolutePath());
    EXPECT_TRUE(QFile::exists(core::TemporaryFolderLease::ownPath()));
    // The audio lies outside the world's own temporary directory, whose clean-up therefore does
    // not reach it.
    QFile::remove(written);
}

// The same range is made into a clip three times in one store, so each new clip meets the titles
// of its earlier siblings and has to find another in the same words.
TEST(CustomClipServiceTest, AClipOverWordsAnotherClipHasTakesATitleOfItsOwn) {
    ServiceWorld world;
    world.transcribe = [](const QString&) {
        transcription::TranscriptionJobResult job;
        // The recogniser's words: lower case, no punctuation.
        job.segments = {segmentOf({{"compost", 2.1, 2.6},
                                   {"feeds", 2.7, 3.0},
                                   {"the", 3.1, 3.2},
                                   {"soil", 3.3, 3.7},
                                   {"beneath", 3.8, 4.2},
                                   {"your", 4.3, 4.5},
                                   {"tomatoes", 4.6, 5.2},
                                   {"every", 6.4, 6.7},
                                   {"spring", 6.8, 7.3},
                                   {"and", 7.4, 7.5},
                                   {"autumn", 7.6, 8.2}})};
        return job;
    };
    // A transcript clip and two custom clips over the same words.
    QStringList titles;
    for (int i = 0; i < 3; ++i) {
        const core::Clip clip = world.service().createCustomClip(world.project, 10.0, 20.0);
        const auto stored = world.store.fetchClip(clip.id);
        ASSERT_TRUE(stored);
        SCOPED_TRACE(stored->title.toStdString());
        EXPECT_NE(stored->title, CustomClipService::kPlaceholderTitle);
        // Compared without regard to case, so a title that differs from a sibling's only in
        // capitals counts as taken.
        EXPECT_FALSE(titles.contains(stored->title, Qt::CaseInsensitive))
            << titles.join(" | ").toStdString();
        titles << stored->title;
    }
}

// The chosen range starts inside a recognised sentence: the clip's title and
// hook come from the words after its in point, in the stored transcript and
// in a fresh transcription alike.
TEST(CustomClipServiceTest, TitleAndHookComeFromTheRangesOwnWords) {
    // The recogniser's words: lower case, no punctuation.
    const TranscriptSegment sentence =
        segmentOf({{"my", 0.31, 0.52},        {"grandmother", 0.61, 1.34}, {"planted", 1.47, 1.93},
                   {"marigolds", 2.05, 2.77}, {"beside", 2.9, 3.31},       {"the", 3.38, 3.49},
                   {"old", 3.6, 3.88},        {"red", 3.97, 4.21},         {"barn", 4.33, 4.82},
                   {"compost", 5.41, 5.93},   {"feeds", 6.02, 6.37},       {"the", 6.44, 6.55},
                   {"soil", 6.66, 7.04},      {"beneath", 7.15, 7.62},     {"your", 7.7, 7.88},
                   {"tomatoes", 7.97, 8.71},  {"every", 8.83, 9.12},       {"spring", 9.2, 9.66},
                   {"so", 9.75, 9.89},        {"water", 9.97, 10.36},      {"them", 10.44, 10.63},
                   {"each", 10.71, 10.95},    {"morning", 11.03, 11.58}});
    // Looks for words spoken before 5.2 s, the in point used below. It matches parts of words too
    // and ignores case, so a capitalised title cannot hide one.
    const auto quotesOutside = [](const QString& text) {
        for (const char* word : {"grandmother", "planted", "marigolds", "barn"})
            if (text.contains(QString::fromUtf8(word), Qt::CaseInsensitive)) return true;
        return false;
    };
    // "barn" ends at 4.82 s and "compost" starts at 5.41 s, so the in point of 5.2 s falls in the
    // pause between them, and the last word ends at 11.58 s, before the out point. Only the words
    // are taken, not the text of the whole segment that starts at 0.31 s.
    const QString own = CustomClipService::rangeTranscriptText({sentence}, 5.2, 11.8);
    EXPECT_EQ(own.toStdString(),
              "compost feeds the soil beneath your tomatoes every spring so water them each "
              "morning");
    // A word that only touches an edge is outside; a segment without words
    // gives its whole text.
    EXPECT_EQ(CustomClipService::rangeTranscriptText({sentence}, 4.82, 5.41).toStdString(), "");
    // The segment runs from 20 to 24 s and the range starts at 23 s. With no word times there is
    // nothing to cut by, so an overlapping segment gives all its text.
    EXPECT_EQ(
        CustomClipService::rangeTranscriptText(
            {TranscriptSegment::make(20.0, 24.0, QStringLiteral("no words here"))}, 23.0, 30.0)
            .toStdString(),
        "no words here");

    // In the pass with the stored transcript the recogniser keeps its empty default answer, so
    // title and hook can only come from the cached words.
    for (const bool cached : {true, false}) {
        SCOPED_TRACE(cached ? "stored transcript" : "fresh transcription");
        ServiceWorld world;
        if (cached)
            world.store.saveTranscriptSegments(world.project.id, {sentence}, QStringLiteral("test"),
                                               core::TranscriptCacheSource::editorEdit);
        else
            world.transcribe = [&sentence](const QString&) {
                transcription::TranscriptionJobResult job;
                job.segments = {sentence};
                return job;
            };
        const core::Clip clip = world.service().createCustomClip(world.project, 5.2, 11.8);
        const auto stored = world.store.fetchClip(clip.id);
        ASSERT_TRUE(stored);
        EXPECT_NE(stored->title, CustomClipService::kPlaceholderTitle);
        EXPECT_FALSE(quotesOutside(stored->title)) << stored->title.toStdString();
        EXPECT_FALSE(stored->hookText.isEmpty());
        EXPECT_FALSE(quotesOutside(stored->hookText)) << stored->hookText.toStdString();
    }
}

// The audio window starts at 18 s, which puts the two recognised words at 18.2 to 18.6 and 18.7 to
// 19.9 s, all in the padding before the range. With nothing to merge, the stored transcript must
// stay as it was.
TEST(CustomClipServiceTest, ATranscriptionWithoutWordsInTheRangeLeavesTheCacheAlone) {
    ServiceWorld world;
    const core::TranscriptSegments cached = {
        segmentOf({{"gardens", 1.0, 1.6}, {"need", 2.0, 2.5}, {"patience", 2.6, 3.4}})};
    world.store.saveTranscriptSegments(world.project.id, cached, QStringLiteral("test"),
                                       core::TranscriptCacheSource::editorEdit);
    world.transcribe = [](const QString&) {
        transcription::TranscriptionJobResult job;
        // Window time from 18 s: words before 20 s only.
        job.segments = {segmentOf({{"hello", 0.2, 0.6}, {"there", 0.7, 1.9}})};
        return job;
    };
    world.service().createCustomClip(world.project, 20.0, 30.0);
    const auto after = world.store.loadLatestTranscript(world.project.id);
    ASSERT_TRUE(after);
    ASSERT_EQ(after->size(), 1u);
    // Equal words alone would also fit a transcript that was rebuilt; the unchanged id shows that
    // the segment itself was kept.
    EXPECT_EQ(after->front().id, cached.front().id);
    EXPECT_EQ(wordsOf(*after), wordsOf(cached));
}

// A recogniser error does not stop the clip: it is saved under the placeholder title with a
// heuristic score, and the problem is told once through the callback.
TEST(CustomClipServiceTest, FailedCaptionsStillSaveTheClipAndSaySo) {
    ServiceWorld world;
    // The return type has to be spelled out. A lambda that only throws is deduced to return void,
    // which does not convert to a function that returns a result.
    world.transcribe = [](const QString&) -> transcription::TranscriptionJobResult {
        throw core::Error(QStringLiteral("The recogniser stopped."));
    };
    const core::Clip clip = world.service().createCustomClip(world.project, 3.0, 13.0);
    ASSERT_EQ(world.banners.size(), 1);
    EXPECT_EQ(world.banners.front(),
              QStringLiteral("Custom clip saved, but caption transcription failed: The recogniser "
                             "stopped."));
    const auto stored = world.store.fetchClip(clip.id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->title, CustomClipService::kPlaceholderTitle);
    // No words: heuristics with averages of 0.5 and empty text give 12.
    EXPECT_EQ(stored->viralityScore, 12);
    EXPECT_EQ(stored->aiReason,
              QStringLiteral("Estimated from visual energy, audio, and speech density in this "
                             "range"));
    // The audio also stays when transcription fails; only a cancelled run takes its file away
    // again.
    EXPECT_EQ(QDir(world.dir.filePath("work")).entryList(QDir::Files),
              QStringList{CustomClipService::rangeAudioFileName(world.project.id, 3.0)});
}

TEST(CustomClipServiceTest, AFailedFinalUpdateKeepsTheRowAsFirstSaved) {
    ServiceWorld world;
    // The trigger stops updates of clip rows but lets inserts through. The first save therefore
    // succeeds and the final update with title and score fails, which is the split this test
    // needs.
    world.store.write([](core::SqlConnection& c) {
        c.execute(
            QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON clip BEGIN SELECT "
                           "RAISE(ABORT, 'disk is read-only'); END"));
    });
    // The store's own error reaches the caller and is not turned into a CustomClipError.
    EXPECT_THROW(world.service().createCustomClip(world.project, 3.0, 13.0), core::DatabaseError);
    const auto rows = world.store.fetchClips(world.project.id);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(rows.front().isCustom);
    EXPECT_EQ(rows.front().title, CustomClipService::kPlaceholderTitle);
    // A finished score lies between 1 and 100, so 0 marks a row that was never scored.
    EXPECT_EQ(rows.front().viralityScore, 0);
    EXPECT_DOUBLE_EQ(rows.front().startTime, 3.0);
    EXPECT_DOUBLE_EQ(rows.front().endTime, 13.0);
}

// Cancels from inside the recogniser, after the audio was written. Unlike a failed transcription,
// this ends the whole creation, and both the row and the audio file have to be gone afterwards.
TEST(CustomClipServiceTest, ACancelledCreationLeavesNoRow) {
    ServiceWorld world;
    core::CancellationToken token;
    world.transcribe = [&token](const QString&) -> transcription::TranscriptionJobResult {
        // The lambda holds the very token that is passed to the service, so this has the same
        // effect as the user cancelling during transcription.
        token.cancel();
        token.throwIfCancelled();
        return {};
    };
    EXPECT_THROW(world.service().createCustomClip(world.project, 3.0, 13.0, {}, token),
                 core::CancelledError);
    EXPECT_TRUE(world.store.fetchClips(world.project.id).empty());
    // The audio of a run that never finished is not kept.
    EXPECT_TRUE(QDir(world.dir.filePath("work")).entryList(QDir::Files).isEmpty());
}

TEST(CustomClipServiceTest, MomentPoolScoresByOverlap) {
    const auto moment = [](double start, double end, double score) {
        core::ScoredMoment m;
        m.segment.startTime = start;
        m.segment.endTime = end;
        m.viralityScore = score;
        return m;
    };
    // An empty score means that no moment covers enough of the range. The overlap's share of the
    // range only decides which moment wins; the result is that moment's own score times 100, so
    // 0.8 gives 80 even at a share of 0.35. The result is held within 1 to 100: 0.004 would round
    // to 0 and becomes 1, and 1.2 would give 120 and becomes 100.
    struct Case {
        std::vector<core::ScoredMoment> pool;
        std::optional<qint64> score;
    };
    // The range is 0...10 s.
    const std::vector<Case> cases = {
        {{moment(9.5, 10.5, 0.9)}, std::nullopt},  // an overlap of exactly 0.5 s
        {{moment(0.0, 3.5, 0.8)}, 80},             // a ratio of exactly 0.35
        {{moment(0.0, 3.4, 0.8)}, std::nullopt},   // a ratio below it
        // Equal weights (0.5 x 0.6 and 1 x 0.3): the earlier moment wins.
        {{moment(0.0, 5.0, 0.6), moment(0.0, 10.0, 0.3)}, 60},
        {{moment(0.0, 10.0, 0.3), moment(2.0, 4.0, 0.9)}, 30},  // 0.3 beats 0.2 x 0.9
        {{moment(0.0, 10.0, 0.004)}, 1},
        {{moment(0.0, 10.0, 1.2)}, 100},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        ServiceWorld world;
        // The world is new for each case, so moments of an earlier row cannot win in a later one.
        world.store.saveMomentPool(world.project.id, c.pool);
        const auto score = world.service().scoreFromMomentPool(world.project.id, 0.0, 10.0);
        // This has to be an assertion that stops the test, because both optionals are read below
        // once the score is known to be present.
        ASSERT_EQ(score.has_value(), c.score.has_value()) << "case " << i;
        if (!score) continue;
        EXPECT_EQ(score->score, *c.score) << "case " << i;
        EXPECT_EQ(score->category, core::ClipCategory::insight);
        EXPECT_FALSE(score->reason.isEmpty());
        EXPECT_TRUE(score->rationaleJSON);
    }
}

TEST(CustomClipServiceTest, HeuristicsWeighPictureSoundAndSpeech) {
    struct Case {
        const char* text;
        double visual, audio;
        core::ClipCategory category;
    };
    // The first two rows keep picture and sound at a middling 0.5, so their category comes from
    // the words. The last two share text and sound and differ only in picture: 0.71 gives emotion,
    // exactly 0.7 does not.
    const Case cases[] = {
        {"multiple reasons", 0.5, 0.5, core::ClipCategory::tutorial},
        {"i remember the summer", 0.5, 0.5, core::ClipCategory::story},
        {"quiet garden", 0.71, 0.34, core::ClipCategory::emotion},
        {"quiet garden", 0.7, 0.34, core::ClipCategory::insight},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            CustomClipService::heuristicCategory(QString::fromUtf8(c.text), c.visual, c.audio),
            c.category)
            << c.text << " " << c.visual;

    ServiceWorld world;
    const CustomClipScore silent = world.service().heuristicScore({}, 0.0, 10.0);
    EXPECT_EQ(silent.score, 12);  // (0.45 x 0.5 + 0.25 x 0.5) x 0.35
    // Fifty characters in ten seconds is full speech: 0.35 + 0.3.
    const CustomClipScore spoken = world.service().heuristicScore(
        QStringLiteral("Compost feeds the soil and keeps every garden green"), 0.0, 10.0);
    // Picture and sound still stand at 0.5 and give 0.225 + 0.125 = 0.35. Full speech adds 0.3,
    // and the factor of 0.35 that pulled the silent range down no longer applies, so the sum of
    // 0.65 becomes 65.
    EXPECT_EQ(spoken.score, 65);
    const auto rationale = core::ClipRationale::fromJSON(spoken.rationaleJSON);
    ASSERT_TRUE(rationale);
    // Only picture and sound are listed as signals, although it is speech that lifts this score
    // above the silent one.
    ASSERT_EQ(rationale->signalList.size(), 2u);
    EXPECT_EQ(rationale->signalList[0].name, QStringLiteral("Visual Saliency"));
    EXPECT_EQ(rationale->signalList[0].description, QStringLiteral("Moderate visual interest"));
    EXPECT_EQ(rationale->signalList[1].name, QStringLiteral("Audio Energy"));
}

// A failing model does not throw out of scoreRange and does not lead on to the heuristics either:
// the result is a fixed middle score with its own reason, and the range's text serves as the hook.
TEST(CustomClipServiceTest, AnAvailableModelThatFailsGivesTheOfflineScore) {
    ServiceWorld world;
    language::LLMService failing(std::make_shared<clips::testsupport::SilentModel>(true));
    CustomClipServices services = world.services();
    services.llm = &failing;
    const CustomClipScore score = CustomClipService(services).scoreRange(
        world.project, QStringLiteral("Compost feeds the soil"), 0.0, 10.0);
    EXPECT_EQ(score.score, 50);
    EXPECT_EQ(score.category, core::ClipCategory::insight);
    EXPECT_EQ(score.reason, QStringLiteral("LLM unavailable — offline fallback score"));
    EXPECT_EQ(score.hookText, QStringLiteral("Compost feeds the soil"));
}

// The real road: ffmpeg cuts the range's audio from the analysed talk and the
// recogniser transcribes it; the clip is saved with words, title, hook and score.
TEST(CustomClipServiceTest, ARangeOfARealTalkBecomesAFinishedClip) {
    using namespace clips::testsupport;
    // The analysed talk is shared by several tests, so an error from preparing it is reported here
    // first instead of showing up as odd failures below.
    ASSERT_TRUE(analysedTalk().error.isEmpty()) << analysedTalk().error.toStdString();
    GridWorld grid;
    grid.seedFromTalk();
    const core::Project& project = analysedTalk().project;
    const core::TranscriptSegments& talk = analysedTalk().transcript;
    // The third and fourth segments are read by index just below.
    ASSERT_GE(talk.size(), 4u);
    // The range covers the third and fourth segments; the cache keeps only the
    // others, so the range has to be transcribed again.
    const double start = std::max(0.0, talk[2].startTime - 0.2);
    // The margin of 0.2 s keeps the edge words clear of the cut, and the clamp keeps the range
    // inside the source, as an end past the duration would be refused.
    const double end = std::min(project.duration, talk[3].endTime + 0.2);
    core::TranscriptSegments outside;
    for (const auto& s : talk)
        if (s.endTime <= start || s.startTime >= end) outside.push_back(s);
    grid.store.saveTranscriptSegments(project.id, outside, QStringLiteral("test"),
                                      core::TranscriptCacheSource::editorEdit);

    QTemporaryDir work;
    // Scanner, extraction and recogniser are left empty, so the application's own are used; only
    // the store, the model and the work folder belong to the test.
    CustomClipServices services;
    services.store = &grid.store;
    services.llm = grid.llm.get();
    services.workFolder = work.path();
    QStringList banners;
    services.onCaptionFailure = [&banners](const QString& m) { banners << m; };
    const core::Clip clip = CustomClipService(services).createCustomClip(project, start, end);
    // A failed transcription would still give a saved clip, so the empty banner list is what shows
    // that the real recogniser did its work.
    EXPECT_TRUE(banners.isEmpty()) << banners.join(' ').toStdString();
    // The range's audio, as ffmpeg cut it, stays for the start-up sweep.
    const QFileInfo audio(
        QDir(work.path()).filePath(CustomClipService::rangeAudioFileName(project.id, start)));
    EXPECT_TRUE(audio.exists());
    // The header of a plain PCM WAV file takes 44 bytes, so a larger file holds sound as well.
    EXPECT_GT(audio.size(), 44);

    const auto stored = grid.store.fetchClip(clip.id);
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->isCustom);
    EXPECT_NE(stored->title, CustomClipService::kPlaceholderTitle);
    EXPECT_FALSE(stored->hookText.isEmpty());
    EXPECT_GE(stored->viralityScore, 1);
    EXPECT_LE(stored->viralityScore, 100);
    EXPECT_NE(stored->aiReason, QStringLiteral("Manually created clip"));

    const auto cached = grid.store.loadLatestTranscript(project.id);
    ASSERT_TRUE(cached);
    // One counter takes words lying wholly inside the range, the other those wholly outside. A
    // word across an edge counts in neither.
    int inside = 0;
    int kept = 0;
    for (const auto& s : *cached)
        for (const auto& w : s.wordTimings) {
            if (w.start >= start && w.end <= end) ++inside;
            if (w.end <= start || w.start >= end) ++kept;
        }
    EXPECT_GE(inside, 4);  // the range has captions again
    int outsideWords = 0;
    for (const auto& s : outside) outsideWords += int(s.wordTimings.size());
    // Up to about a tenth of the outside words may be lost to the merge at the edges. The division
    // is in whole numbers: of 47 words, 42 have to remain.
    EXPECT_GE(kept, outsideWords * 9 / 10);  // the words outside stay
}

// A video written over since its analysis (its master the same file under a
// second name) would give the clip another video's words, merged into the
// stored transcript: the clip is refused with the sentence before anything is
// read or saved.
TEST(CustomClipServiceTest, AClipOfAVideoWrittenOverSinceItsAnalysisIsRefused) {
    using namespace clips::testsupport;
    ASSERT_TRUE(analysedTalk().error.isEmpty()) << analysedTalk().error.toStdString();
    GridWorld grid;
    grid.seedFromTalk();
    const core::Project project = vantorel::testing::rewrittenTalkProject(grid.dir.path());
    grid.store.saveProject(project);
    // The seeded project may already have clips, so the number before and after is compared
    // instead of expecting none.
    const std::size_t clipsBefore = grid.store.fetchClips(project.id).size();
    const auto transcriptBefore = grid.store.loadLatestTranscript(project.id);

    QTemporaryDir work;
    CustomClipServices services;
    services.store = &grid.store;
    services.llm = grid.llm.get();
    services.workFolder = work.path();
    int reads = 0;
    // Counts calls and writes no file: the refusal has to come before the source's audio is read
    // even once.
    services.extractAudio = [&reads](const QString&, const QString&, double, double,
                                     const core::CancellationToken&) { ++reads; };
    const core::TranscriptSegments& talk = analysedTalk().transcript;
    ASSERT_GE(talk.size(), 2u);
    try {
        CustomClipService(services).createCustomClip(project, talk[0].startTime, talk[1].endTime);
        ADD_FAILURE() << "a clip of the other video was made";
    } catch (const core::SourceChangedError& error) {
        EXPECT_EQ(error.userMessage(), vantorel::testing::rewrittenTalkSentence());
    }
    EXPECT_EQ(reads, 0);
    EXPECT_EQ(grid.store.fetchClips(project.id).size(), clipsBefore);
    // Compares the whole transcript, as words of the other video merged into it would outlast the
    // refused clip.
    EXPECT_EQ(grid.store.loadLatestTranscript(project.id), transcriptBefore);
}

}  // namespace
}  // namespace vantorel::customclip
