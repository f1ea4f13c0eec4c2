/*
 * Runs ClipGridViewModel against a store seeded with the clips of one analysed talk, then checks
 * both what the grid shows and what the store holds. Long work ends on the thread pool and reports
 * back through the event loop, so a test waits on a signal or a helper before it reads the
 * outcome. Store failures are staged with SQL triggers that refuse one kind of write to the clip
 * table. Tests that must act while a title pass runs, or that need another project, build the
 * model themselves instead of through the fixture.
 */
#include "clips/clip_grid_view_model.h"

#include "analysis/heuristic_scanner_service.h"
#include "clips/clip_grid_test_support.h"
#include "language/offline_title_upgrade_queue.h"
#include "language/offline_title_upgrade_service.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

using namespace vantorel;
using namespace vantorel::clips;
using namespace vantorel::clips::testsupport;
using core::ClipFeedback;

namespace {

// gtest makes a new fixture object for each test, so rows, triggers and collected errors in
// `world` never carry over to the next one. The analysed talk is reached through a free function
// and serves the whole suite.
class ClipGridViewModelTest : public ::testing::Test {
protected:
    // Called for its effect alone: gtest runs this once, ahead of the first SetUp, so the talk is
    // asked for before any test body starts.
    static void SetUpTestSuite() { (void)analysedTalk(); }

    // A fatal failure here makes gtest skip the test body. The tests can therefore take the front
    // clip of the talk without checking for an empty list.
    void SetUp() override {
        const AnalysedTalk& talk = analysedTalk();
        ASSERT_TRUE(talk.error.isEmpty()) << talk.error.toStdString();
        ASSERT_GE(talk.clips.size(), 1u) << "the analysis made no clip";
        world.seedFromTalk();
    }

    // Reads the project back from the store, so the model starts from the row as saved. Waiting
    // for the title passes matters: a pass writes titles and would otherwise change rows, or run
    // into a trigger, in the middle of a test.
    std::unique_ptr<ClipGridViewModel> makeModel() {
        auto model = std::make_unique<ClipGridViewModel>(
            world.store.fetchProject(analysedTalk().project.id).value(), world.services());
        waitForTitlePasses(*model);
        return model;
    }

    // Feedback events are written in the background; without the wait the rows could be read
    // before the last event is in.
    std::vector<ClipFeedback> feedbackRows() {
        world.feedback->waitForPendingEvents();
        return world.store.fetchAllClipFeedback();
    }

    // Makes every later write to the clip table fail, as a broken store does.
    void breakClipWrites(const char* operation) {
        // The operation is spliced in twice: "UPDATE" gives a trigger refuse_UPDATE that fires
        // BEFORE UPDATE. RAISE(ABORT) fails the statement with the given text, which a test can
        // look for in the error shown. Other operations and all reads keep working. Call it after
        // makeModel(), or the first title pass may meet the trigger too.
        world.store.write([operation](core::SqlConnection& c) {
            c.execute(QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE %1 ON clip BEGIN SELECT "
                                     "RAISE(ABORT, 'disk is read-only'); END")
                          .arg(QString::fromLatin1(operation)));
        });
    }

    // Clip count of the grid right after seeding: the talk's own clips and two further rows. Tests
    // that remove one clip expect this number less one.
    size_t seeded() { return analysedTalk().clips.size() + 2; }

    // Leaves only the short clip at the opening, so most of the talk is
    // uncovered again.
    void keepOnlyTheOpeningClip() {
        // The loop walks a fetched copy, so deleting rows does not disturb it. Only clips starting
        // exactly at 0 survive; the tests that use this rely on there being one such clip.
        for (const auto& clip : world.store.fetchClips(analysedTalk().project.id))
            if (clip.startTime > 0.0) world.store.deleteClip(clip.id);
    }

    // Owns the store and services that the models point to. A model local to a test body is
    // destroyed before the fixture, so those pointers outlive it.
    GridWorld world;
};

// A model that only knows how to summarise a video's topic.
class SummaryModel : public SilentModel {
public:
    SummaryModel() : SilentModel(true) {}
    QJsonObject generateGuided(const platform::LanguageModelRequest& request, const QString& name,
                               const core::json::OrderedObject& schema,
                               const core::CancellationToken& token) override {
        // Requests for other schemas, titles among them, go to the silent base class. A stored
        // summary that names home gardeners can thus only come from the reply below.
        if (name != language::TopicSummary::schemaName())
            return SilentModel::generateGuided(request, name, schema, token);
        language::TopicSummary summary;
        summary.main_thesis = QStringLiteral("A small garden can feed a family");
        summary.key_themes = {QStringLiteral("soil"), QStringLiteral("water")};
        summary.target_audience = QStringLiteral("home gardeners");
        summary.tone = QStringLiteral("friendly");
        return summary.toGenerated().toJsonObject();
    }
};

// Strict comparisons, so ranges that merely touch do not overlap: 0–20 and 20–30 give 20 < 20,
// which is false. A new clip may begin right where an old one ends.
bool overlapsAny(const core::Clip& clip, const std::vector<core::Clip>& others) {
    for (const auto& o : others)
        if (clip.startTime < o.endTime && o.startTime < clip.endTime) return true;
    return false;
}

}  // namespace

TEST_F(ClipGridViewModelTest, LoadsFiltersSearchesAndSortsTheAnalysedClips) {
    auto model = makeModel();
    const auto stored = world.store.fetchClips(analysedTalk().project.id);
    ASSERT_EQ(model->clips().size(), stored.size());
    // The list is filtered only after the debounce time, so it has to catch up before its size and
    // order mean anything.
    ASSERT_TRUE(waitForFilters(*model));
    EXPECT_EQ(model->filteredClips().size(), stored.size());
    // Compares neighbours in the default order, highest score first; equal scores are allowed.
    for (size_t i = 1; i < model->filteredClips().size(); ++i)
        EXPECT_GE(model->filteredClips()[i - 1].viralityScore,
                  model->filteredClips()[i].viralityScore);
    EXPECT_FALSE(model->latestScoredMoments().empty());

    // A burst of edits filters once, with the last values.
    QSignalSpy filtered(model.get(), &ClipGridViewModel::filteredClipsChanged);
    // Upper-cased so that the search has to ignore case. As the first word of a stored title it
    // matches at least that clip, which the non-empty check further down depends on.
    const QString word = stored.front().title.section(QLatin1Char(' '), 0, 0).toUpper();
    // The three setters run without a turn of the event loop, so the timer cannot fire between
    // them. "zz" is replaced before it is ever applied, and a single filteredClipsChanged follows.
    model->setSearchText(QStringLiteral("zz"));
    model->setSortOrder(SortOrder::duration);
    model->setSearchText(word);
    ASSERT_TRUE(waitForFilters(*model));
    EXPECT_EQ(filtered.count(), 1);
    EXPECT_EQ(model->filteredClips().size(),
              applyFilters(stored, {}, word, SortOrder::duration).size());
    EXPECT_FALSE(model->filteredClips().empty());

    // Search and category change while the sort order stays at duration from the burst above,
    // which is why the last loop expects lengths that never grow.
    model->setSearchText({});
    model->setSelectedCategories({stored.front().category});
    ASSERT_TRUE(waitForFilters(*model));
    for (const auto& clip : model->filteredClips())
        EXPECT_EQ(clip.category, stored.front().category);
    for (size_t i = 1; i < model->filteredClips().size(); ++i) {
        const auto& a = model->filteredClips()[i - 1];
        const auto& b = model->filteredClips()[i];
        EXPECT_GE(a.endTime - a.startTime, b.endTime - b.startTime);
    }
}

TEST_F(ClipGridViewModelTest, FavouriteWritesOnlyItsColumnThenRecordsFeedback) {
    auto model = makeModel();
    const core::Clip shown = model->clips().front();
    // Saved elsewhere after the grid loaded: the favourite must not undo it.
    core::Clip elsewhere = shown;
    // `shown` still holds the old hook text. If the favourite wrote the whole row from that copy,
    // this edit would be lost.
    elsewhere.hookText = QStringLiteral("edited in the editor");
    world.store.updateClip(elsewhere);

    model->toggleFavorite(shown);
    const auto stored = world.store.fetchClip(shown.id).value();
    EXPECT_TRUE(stored.isFavorite);
    EXPECT_EQ(stored.hookText, QStringLiteral("edited in the editor"));
    auto rows = feedbackRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].eventType, ClipFeedback::EventType::favorited);
    EXPECT_EQ(rows[0].clipId, shown.id);
    EXPECT_EQ(rows[0].scoreAtEvent, shown.viralityScore);

    // `shown` was copied before the first toggle and still carries the old flag, so the row is
    // read again to toggle back.
    model->toggleFavorite(world.store.fetchClip(shown.id).value());
    EXPECT_FALSE(world.store.fetchClip(shown.id)->isFavorite);
    rows = feedbackRows();
    ASSERT_EQ(rows.size(), 2u);
    // The newest event comes first: with two rows, index 0 is the second toggle.
    EXPECT_EQ(rows[0].eventType, ClipFeedback::EventType::unfavorited);
}

// What the user asked for is feedback even when the store refuses it: the
// event goes in first, and the reload shows what the store really holds.
TEST_F(ClipGridViewModelTest, FailedFavouriteOrDeleteStillRecordsTheUsersChoice) {
    auto model = makeModel();
    const core::Clip first = model->clips().front();
    const core::Clip second = model->clips().back();
    // Set only now, after the model's title pass has ended. Just updates are refused, so the
    // delete below and the feedback rows still go through.
    breakClipWrites("UPDATE");
    model->toggleFavorite(first);
    EXPECT_FALSE(world.store.fetchClip(first.id)->isFavorite);

    world.store.deleteClip(second.id);  // gone behind the grid's back
    model->deleteClip(second);
    const auto rows = feedbackRows();
    const std::vector<std::pair<QUuid, ClipFeedback::EventType>> expected{
        {first.id, ClipFeedback::EventType::favorited},
        {second.id, ClipFeedback::EventType::deleted}};
    ASSERT_EQ(rows.size(), expected.size());
    for (const auto& [clipId, type] : expected) {
        SCOPED_TRACE(clipId.toString().toStdString());
        // Counted by clip and event type, so the check does not lean on the order of the rows and
        // also catches an event recorded twice.
        EXPECT_EQ(std::count_if(rows.begin(), rows.end(),
                                [&](const ClipFeedback& row) {
                                    return row.clipId == clipId && row.eventType == type;
                                }),
                  1);
    }
    // One fewer only because `second` was removed; the refused favourite costs no clip. The reload
    // after the delete brings both facts into the grid.
    EXPECT_EQ(model->clips().size(), seeded() - 1);
    EXPECT_FALSE(model->clips().front().isFavorite);
}

// A clip just made by hand shows first, whatever order the user had chosen;
// a failed one leaves the order alone.
TEST_F(ClipGridViewModelTest, NewCustomClipSortsTheGridByDateCreated) {
    struct Case {
        const char* name;
        bool succeeds;
        SortOrder expected;
    };
    for (const Case& c : {Case{"made", true, SortOrder::dateCreated},
                          Case{"refused", false, SortOrder::duration}}) {
        SCOPED_TRACE(c.name);
        auto model = makeModel();
        // Duration is neither the default order nor the one a new clip brings, so a reset and an
        // untouched order can be told apart.
        model->setSortOrder(SortOrder::duration);
        std::optional<bool> created;
        // The maker runs on the thread pool and gets its own copy of the flag. The `done` callback
        // runs on the GUI thread, so it may write to `created` by reference.
        const bool succeeds = c.succeeds;
        ASSERT_TRUE(model->createCustomClip(
            1.0, 4.0,
            [succeeds](const core::Project& project, double start, double end) {
                if (!succeeds) throw std::runtime_error("no room on disk");
                core::Clip clip;
                clip.projectId = project.id;
                clip.startTime = start;
                clip.endTime = end;
                return clip;
            },
            [&created](bool ok) { created = ok; }));
        ASSERT_TRUE(QTest::qWaitFor([&] { return created.has_value(); }));
        EXPECT_EQ(*created, c.succeeds);
        EXPECT_EQ(model->sortOrder(), c.expected);
    }
}

TEST_F(ClipGridViewModelTest, DeleteRemovesTheRowAndRecordsTheEvent) {
    auto model = makeModel();
    const core::Clip victim = model->clips().front();
    model->deleteClip(victim);
    EXPECT_FALSE(world.store.fetchClip(victim.id).has_value());
    EXPECT_EQ(model->clips().size(), seeded() - 1);
    // Read after the row is gone: the event must outlive the clip it names.
    const auto rows = feedbackRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].eventType, ClipFeedback::EventType::deleted);
    EXPECT_EQ(rows[0].clipId, victim.id);
}

TEST_F(ClipGridViewModelTest, MetadataUpdatePatchesTitlesInPlaceOrReplaces) {
    auto model = makeModel();
    model->setSortOrder(SortOrder::duration);
    // Lets the run scheduled by the sort change finish first; otherwise it could be counted by the
    // spy created below.
    ASSERT_TRUE(waitForFilters(*model));
    const auto before = model->clips();
    core::Clip renamed = before.back();
    renamed.title = QStringLiteral("A better title");
    // Writes the title alone, so the stored rows differ from the grid's in nothing else and the
    // in-place path is taken.
    world.store.updateClipColumns(renamed, {core::Clip::Column::title});

    QSignalSpy filtered(model.get(), &ClipGridViewModel::filteredClipsChanged);
    // The empty map names no clip, so the change has to be found by comparing with the store. The
    // count is checked without running the event loop, so the list must be filtered within the
    // call and not after the debounce.
    model->handleClipMetadataUpdate({});
    ASSERT_EQ(model->clips().size(), before.size());
    EXPECT_EQ(model->clips().back().title, QStringLiteral("A better title"));
    EXPECT_EQ(filtered.count(), 1);
    model->handleClipMetadataUpdate({});  // nothing differs now
    EXPECT_EQ(filtered.count(), 1);

    // A missing row is more than a title change, so the handler has to replace the whole list.
    world.store.deleteClip(before.front().id);
    model->handleClipMetadataUpdate({});
    EXPECT_EQ(model->clips().size(), before.size() - 1);
}

TEST_F(ClipGridViewModelTest, GenerateMoreAddsClipsOnlyInUncoveredRanges) {
    keepOnlyTheOpeningClip();
    auto model = makeModel();
    const auto kept = model->clips();
    ASSERT_EQ(kept.size(), 1u);
    // Precondition: without a gap the run would end with the no-gaps banner and the test would
    // prove nothing.
    const auto gaps = findUncoveredGaps(clipRanges(kept), model->project().duration);
    ASSERT_FALSE(gaps.empty());

    QSignalSpy done(model.get(), &ClipGridViewModel::generateMoreFinished);
    model->generateMore();
    EXPECT_TRUE(model->isGeneratingMore());
    // wait() runs the event loop, which the result needs to get back from the pool. The limit is
    // three minutes, as the run does real analysis.
    ASSERT_TRUE(done.wait(180000));
    EXPECT_FALSE(model->isGeneratingMore());
    EXPECT_TRUE(world.errors.isEmpty()) << world.errors.join("; ").toStdString();

    const auto now = world.store.fetchClips(analysedTalk().project.id);
    // Takes off the one clip that was kept: four rows now mean three added, and the banner must
    // say the same number.
    const int added = int(now.size()) - 1;
    ASSERT_GE(added, 1) << model->generateMoreBanner().value_or("none").toStdString();
    EXPECT_EQ(model->generateMoreBanner(), addedBanner(added));
    EXPECT_EQ(model->sortOrder(), SortOrder::dateCreated);
    // Progress stays at 1 after a run that added clips; the runs below that add none end at 0.
    EXPECT_DOUBLE_EQ(model->generateMoreProgress(), 1.0);
    EXPECT_TRUE(model->generateMoreStatus().isEmpty());
    EXPECT_EQ(model->clips().size(), now.size());
    for (const auto& clip : now) {
        if (clip.id == kept.front().id) continue;
        EXPECT_FALSE(overlapsAny(clip, kept)) << clip.startTime << "-" << clip.endTime;
        EXPECT_FALSE(clip.isFavorite || clip.isCustom);
    }
}

// Generate More has no stop of its own: a grid that closes while it runs
// loses only the banner and the reload; the clips the run finds are saved.
TEST_F(ClipGridViewModelTest, GenerateMoreOfAClosedGridStillSavesItsClips) {
    struct Case {
        const char* name;
        QString closeAt;  // the status at which the grid closes; empty: at once
    };
    for (const Case& c :
         {Case{"at once", {}}, Case{"while scanning", GenerateMoreText::scanning}}) {
        SCOPED_TRACE(c.name);
        // Repeated for each case, because the clips saved by the previous round would otherwise
        // cover the gaps.
        keepOnlyTheOpeningClip();
        // Without the analysis's kept lists the run decodes the talk, which
        // leaves time to close the grid while it scans.
        analysis::HeuristicScannerService::shared().forget(
            analysedTalk().project.id.toString(QUuid::WithoutBraces));
        auto model = makeModel();
        QSignalSpy done(model.get(), &ClipGridViewModel::generateMoreFinished);
        model->generateMore();
        if (!c.closeAt.isEmpty()) {
            // Also stops waiting if the run ends early, so a missed status fails at the check
            // below instead of using up the full time.
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return model->generateMoreStatus() == c.closeAt || !done.isEmpty(); },
                180000));
        }
        ASSERT_TRUE(done.isEmpty()) << "finished before the grid closed";
        model.reset();
        // The run may still be writing after the model is gone, so the pool has to be idle before
        // the store is read. The event loop then turns once to deliver whatever the run had queued
        // for the closed grid.
        ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(180000));
        QCoreApplication::processEvents();
        EXPECT_TRUE(world.errors.isEmpty()) << world.errors.join("; ").toStdString();
        EXPECT_GT(world.store.fetchClips(analysedTalk().project.id).size(), 1u);
    }
}

TEST_F(ClipGridViewModelTest, GenerateMoreReportsAStoreThatRefusesTheNewClips) {
    keepOnlyTheOpeningClip();
    auto model = makeModel();
    breakClipWrites("INSERT");

    QSignalSpy done(model.get(), &ClipGridViewModel::generateMoreFinished);
    model->generateMore();
    ASSERT_TRUE(done.wait(180000));
    EXPECT_EQ(world.store.fetchClips(analysedTalk().project.id).size(), 1u);
    // What was found could not be stored: no "Added", and the store's error shows.
    EXPECT_EQ(model->generateMoreBanner(), GenerateMoreText::failed);
    EXPECT_DOUBLE_EQ(model->generateMoreProgress(), 0.0);
    // One alert for the whole run, carrying the trigger's own text.
    ASSERT_EQ(world.errors.size(), 1);
    EXPECT_TRUE(world.errors.front().contains("read-only")) << world.errors.front().toStdString();
    EXPECT_FALSE(model->isGeneratingMore());
}

// Generate More over a video written over since its analysis fails before
// it reads anything, and Re-Analyze would be refused in the same words: the
// banner gives the sentence's own advice instead of sending the user there.
// A failure of another kind (the video gone from its folder) keeps the
// banner that points to Re-Analyze.
TEST_F(ClipGridViewModelTest, GenerateMoreOverARewrittenVideoSaysToImportItAgain) {
    keepOnlyTheOpeningClip();
    struct Case {
        const char* name;
        core::Project project;
        QString banner;
    };
    // The path is replaced and the bookmark and master fields are cleared as well, so the project
    // names no other file that the run could read instead.
    core::Project gone = world.store.fetchProject(analysedTalk().project.id).value();
    gone.sourceVideoURL = world.dir.filePath("gone.mp4");
    gone.sourceVideoBookmarkData.reset();
    gone.cfrMasterURL.reset();
    gone.cfrMasterStatus = QStringLiteral("none");
    gone.cfrMasterSourceFingerprint.reset();
    gone.cfrMasterMadeBy.reset();
    const Case cases[] = {
        {"written over", vantorel::testing::rewrittenTalkProject(world.dir.path()),
         vantorel::testing::rewrittenTalkSentence()},
        {"video gone", gone, GenerateMoreText::failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world.store.saveProject(c.project);
        // Cleared before the model exists, so the last check counts an error shown while the grid
        // opens as well as one from the run.
        world.errors.clear();
        const auto before = world.store.fetchClips(c.project.id);
        // Built directly because makeModel() always opens the talk's own project.
        auto model = std::make_unique<ClipGridViewModel>(c.project, world.services());
        waitForTitlePasses(*model);
        QSignalSpy done(model.get(), &ClipGridViewModel::generateMoreFinished);
        model->generateMore();
        ASSERT_TRUE(done.wait(180000));
        EXPECT_EQ(model->generateMoreBanner().value_or(QString()), c.banner);
        EXPECT_FALSE(model->isGeneratingMore());
        EXPECT_EQ(world.store.fetchClips(c.project.id).size(), before.size());
        EXPECT_FALSE(world.errors.isEmpty());
    }
}

TEST_F(ClipGridViewModelTest, GenerateMoreWithoutGapsScansNothing) {
    core::Project project = analysedTalk().project;
    // A new id keeps the seeded clips out of this project. Its only clip covers 0–20 of 30
    // seconds; the remaining ten seconds are expected to be too short to count as a gap.
    project.id = QUuid::createUuid();
    project.duration = 30.0;
    world.store.saveProject(project);
    core::Clip whole = analysedTalk().clips.front();
    whole.id = QUuid::createUuid();
    whole.projectId = project.id;
    whole.startTime = 0.0;
    whole.endTime = 20.0;
    world.store.saveClip(whole);
    ClipGridViewModel model(project, world.services());
    QSignalSpy done(&model, &ClipGridViewModel::generateMoreFinished);
    model.generateMore();
    ASSERT_TRUE(done.wait(20000));
    EXPECT_EQ(model.generateMoreBanner(), GenerateMoreText::noGaps);
    EXPECT_DOUBLE_EQ(model.generateMoreProgress(), 0.0);
    // Nothing was added, so the default order stays.
    EXPECT_EQ(model.sortOrder(), SortOrder::viralityScore);
    waitForTitlePasses(model);
}

TEST_F(ClipGridViewModelTest, ReAnalysisKeepsExistingClipsOut) {
    auto model = makeModel();
    const auto existing = model->clips();
    const auto options = model->reAnalysisOptions();
    EXPECT_EQ(options.maxClips, 10);
    EXPECT_DOUBLE_EQ(options.targetClipDuration, 45.0);
    EXPECT_TRUE(options.forceFreshTranscription);
    // One excluded range per clip; this is what keeps the new clips off the old ones in the
    // overlap check below.
    ASSERT_EQ(options.excludeRanges.size(), existing.size());

    ASSERT_TRUE(model->beginReAnalysis());
    EXPECT_TRUE(model->isReAnalyzing());
    auto run = model->makeReAnalysisRun();
    QSignalSpy finished(run.get(), &pipeline::ProcessingViewModel::finished);
    run->startProcessing();
    ASSERT_TRUE(finished.wait(240000));
    ASSERT_TRUE(run->isComplete()) << run->errorMessage().toStdString();
    // Comes after the run has finished, since the grid then picks up the saved clips from the
    // store it shares with the run.
    model->finishReAnalysis();
    EXPECT_FALSE(model->isReAnalyzing());
    EXPECT_EQ(model->sortOrder(), SortOrder::dateCreated);

    for (const auto& clip : run->savedClips())
        EXPECT_FALSE(overlapsAny(clip, existing)) << clip.startTime << "-" << clip.endTime;
    // The sum shows that no old clip was replaced and that each saved one appears in the grid.
    EXPECT_EQ(model->clips().size(), existing.size() + run->savedClips().size());
    for (const auto& clip : existing) EXPECT_TRUE(world.store.fetchClip(clip.id).has_value());
    waitForTitlePasses(*model);
}

TEST_F(ClipGridViewModelTest, PlaceholderTitlesGetRuleTitlesInTheTitleColumnOnly) {
    core::Clip clip = world.store.fetchClips(analysedTalk().project.id).front();
    // Stored before the model is made, because creating the grid already starts the title pass.
    clip.title = QStringLiteral("Clip 3");
    world.store.updateClip(clip);
    auto model = makeModel();
    const auto stored = world.store.fetchClip(clip.id).value();
    EXPECT_NE(stored.title, QStringLiteral("Clip 3"));
    EXPECT_FALSE(language::isOfflinePlaceholderTitle(stored.title)) << stored.title.toStdString();
    // Looked up by id, as the clip's place in the grid is not part of the check. The grid's copy
    // must have the new title, not just the row.
    const auto shown = std::find_if(model->clips().begin(), model->clips().end(),
                                    [&](const core::Clip& c) { return c.id == clip.id; });
    ASSERT_NE(shown, model->clips().end());
    EXPECT_EQ(shown->title, stored.title);
}

TEST_F(ClipGridViewModelTest, QueuedTitleWaitsForTheModelAndStaysQueuedWhenItCannotBeStored) {
    const core::Clip clip = analysedTalk().clips.front();  // in both stores
    // The queue is reached through free functions and belongs to neither world, so both models
    // below see this entry. It is taken out again at the end to keep it from later tests.
    language::addPendingOfflineTitleUpgrade(clip.id);
    {
        // No model: a real-looking offline title stays as it is, still queued.
        auto model = makeModel();
        EXPECT_EQ(world.store.fetchClip(clip.id)->title, clip.title);
        EXPECT_TRUE(language::pendingOfflineTitleUpgradeIDs().contains(
            language::canonicalClipIDText(clip.id)));
    }
    GridWorld available(true);
    available.seedFromTalk();
    // Set before the model is made, because its first title pass is the one whose write must fail.
    // The fixture's helper cannot be used, as it acts on the other store.
    available.store.write([](core::SqlConnection& c) {
        c.execute(
            QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON clip BEGIN SELECT "
                           "RAISE(ABORT, 'disk is read-only'); END"));
    });
    ClipGridViewModel model(available.store.fetchProject(analysedTalk().project.id).value(),
                            available.services());
    waitForTitlePasses(model);
    ASSERT_TRUE(available.store.fetchClip(clip.id).has_value());
    EXPECT_EQ(available.store.fetchClip(clip.id)->title, clip.title);
    EXPECT_TRUE(
        language::pendingOfflineTitleUpgradeIDs().contains(language::canonicalClipIDText(clip.id)));
    // The failed write must still release the clip's in-flight mark, while its place in the queue
    // stays.
    EXPECT_FALSE(language::OfflineTitleUpgradeService::isInFlight(clip.id));
    language::removePendingOfflineTitleUpgrade(clip.id);
}

TEST_F(ClipGridViewModelTest, TitleUpgradeKeepsColumnsSavedWhileTheTitleWasMade) {
    core::Clip clip = world.store.fetchClips(analysedTalk().project.id).front();
    clip.title = QStringLiteral("Untitled Clip");
    world.store.updateClip(clip);
    // makeModel() would wait for the title pass to end; here it must still be under way when the
    // edit is saved.
    ClipGridViewModel model(world.store.fetchProject(analysedTalk().project.id).value(),
                            world.services());
    // The editor saves while the pass is still making the title.
    core::Clip edited = clip;
    edited.hookText = QStringLiteral("saved by the editor meanwhile");
    edited.isFavorite = true;
    world.store.updateClip(edited);
    waitForTitlePasses(model);

    const auto stored = world.store.fetchClip(clip.id).value();
    // The title comes from the pass, the other two values from the edit. Had the pass written the
    // whole row from the clip it started with, both would be back to their old values.
    EXPECT_NE(stored.title, QStringLiteral("Untitled Clip"));
    EXPECT_EQ(stored.hookText, QStringLiteral("saved by the editor meanwhile"));
    EXPECT_TRUE(stored.isFavorite);
}

TEST_F(ClipGridViewModelTest, GenerateMoreStoresTheSummaryWithoutUndoingNewerProjectFields) {
    keepOnlyTheOpeningClip();
    // Replaced before makeModel(), since the services handed to the grid hold a plain pointer to
    // the model service.
    world.llm = std::make_unique<language::LLMService>(std::make_shared<SummaryModel>());
    auto model = makeModel();
    ASSERT_FALSE(model->project().topicSummaryJSON.has_value());
    // Renamed in the projects hub after the grid opened.
    world.store.updateProjectTitle(model->project().id, QStringLiteral("Renamed Talk"),
                                   QDateTime::currentDateTime());

    QSignalSpy done(model.get(), &ClipGridViewModel::generateMoreFinished);
    model->generateMore();
    ASSERT_TRUE(done.wait(180000));
    const auto project = world.store.fetchProject(model->project().id).value();
    // The grid was opened under the old title. Saving that whole project along with the summary
    // would bring the old title back.
    EXPECT_EQ(project.title, QStringLiteral("Renamed Talk"));
    const auto summary = language::decodeTopicSummary(project.topicSummaryJSON);
    ASSERT_TRUE(summary.has_value());
    EXPECT_EQ(summary->target_audience, QStringLiteral("home gardeners"));
}
