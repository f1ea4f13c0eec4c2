#include "import/batch_queue_view_model.h"

#include "core/database_service.h"
#include "language/llm_service.h"
#include "platform/language_model.h"
#include "platform/power_inhibitor.h"
#include "testing/media_fixtures.h"
#include "testing/no_language_model.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vantorel;
using importer::BatchQueueViewModel;
using Status = BatchQueueViewModel::BatchStatus;

namespace {

using NoModel = vantorel::testing::NoLanguageModel;

// The speech of the test video, four sentences joined by spaces. The full run further down expects
// the finished row to last more than five seconds, so the text can't be cut much shorter.
const QString kTalk = vantorel::testing::gardenTalkSentences().mid(0, 4).join(QLatin1Char(' '));

// Member order matters here. services_ holds plain pointers to store_ and llm_, and members are
// destroyed from last to first, so the pointers go before what they point at, and the database
// goes before the folder its file lies in. Models are locals of the tests and die before all of
// these.
class BatchQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test works on a folder
        // that was not created.
        ASSERT_TRUE(dir_.isValid());
        store_.open(dir_.filePath(QStringLiteral("store.db")));
        llm_ = std::make_unique<language::LLMService>(std::make_shared<NoModel>());
        services_.store = &store_;
        services_.llm = llm_.get();
        services_.prepareEditingProxy = false;
        services_.sendCompletionNotice = false;
        // Both output folders lie inside the temporary folder and are removed along with it.
        services_.thumbnailFolder = dir_.filePath(QStringLiteral("thumbs"));
        services_.exportsFolder = dir_.filePath(QStringLiteral("exports"));
    }

    // Waits at most ms, four minutes by default. A model that is no longer processing has already
    // sent its signal, and waiting for another would just time out, hence the check first. A
    // failed assertion here leaves this helper, not the test that called it.
    static void runToEnd(BatchQueueViewModel& model, int ms = 240000) {
        QSignalSpy finished(&model, &BatchQueueViewModel::runFinished);
        if (model.isProcessing()) {
            ASSERT_TRUE(finished.wait(ms));
        }
    }

    QString path(const QString& name) const { return dir_.filePath(name); }

    QTemporaryDir dir_;
    core::DatabaseService store_;
    std::unique_ptr<language::LLMService> llm_;
    pipeline::ProcessingServices services_;
};

}  // namespace

TEST(BatchQueueTexts, StatusesLabelsAndNotices) {
    // Turning a status into its raw value and back must give the same status.
    for (Status s :
         {Status::pending, Status::transcribing, Status::analyzing, Status::ready, Status::error})
        EXPECT_EQ(BatchQueueViewModel::statusFromRawValue(BatchQueueViewModel::rawValue(s)), s);
    // Raw values are not the enumerator names: this spelling matches none, and the result is an
    // empty optional.
    EXPECT_FALSE(BatchQueueViewModel::statusFromRawValue(QStringLiteral("ready")));
    // Three wordings depend on the count: 0 names no number, 1 takes the singular, 12 the plural.
    EXPECT_EQ(BatchQueueViewModel::completionNoticeBody(QStringLiteral("talk.mov"), 0),
              QStringLiteral("✂️ talk.mov — Clips ready in Vantorel.ai"));
    EXPECT_EQ(BatchQueueViewModel::completionNoticeBody(QStringLiteral("talk.mov"), 1),
              QStringLiteral("✂️ talk.mov — 1 clip ready in Vantorel.ai"));
    EXPECT_EQ(BatchQueueViewModel::completionNoticeBody(QStringLiteral("talk.mov"), 12),
              QStringLiteral("✂️ talk.mov — 12 clips ready in Vantorel.ai"));
    EXPECT_EQ(BatchQueueViewModel::stepLabel(
                  pipeline::ProcessingViewModel::ProcessingStep::scoringWithAI),
              QStringLiteral("Scoring clips with AI"));
}

TEST(PowerInhibitorTest, ReleasesWhatItHoldsAndDoesNothingWithoutLogind) {
    platform::PowerInhibitor inhibitor;
    const bool held = inhibitor.acquire(QStringLiteral("test"));
    // Comparing with isAvailable instead of a fixed value lets the test pass on machines with
    // logind and on those without it.
    EXPECT_EQ(held, platform::PowerInhibitor::isAvailable());
    EXPECT_EQ(inhibitor.isHeld(), held);
    inhibitor.release();
    // The second release finds nothing held and must change nothing.
    inhibitor.release();
    EXPECT_FALSE(inhibitor.isHeld());
}

TEST_F(BatchQueueTest, AnEmptyRunCompletesAtOnce) {
    BatchQueueViewModel model(services_);
    model.startProcessing();
    // Even with no rows the run ends on a later turn of the event loop, not inside
    // startProcessing, so a listener connected right after the call still hears the end.
    EXPECT_TRUE(model.isProcessing());
    model.startProcessing();  // ignored while running
    runToEnd(model);
    EXPECT_FALSE(model.isProcessing());
    // With no rows there is nothing to divide by, and the progress must still read as full.
    EXPECT_EQ(model.overallProgress(), 1.0);
    EXPECT_EQ(model.currentStepLabel(), QStringLiteral("Batch complete"));
    EXPECT_FALSE(model.holdsSleepInhibit());
}

TEST_F(BatchQueueTest, QueuedFilesGetTheSingleImportChecks) {
    const QString text = vantorel::testing::makeGarbageFile(path(QStringLiteral("notes.txt")), 10);
    const QString broken = vantorel::testing::makeGarbageFile(path(QStringLiteral("broken.mp4")));
    const QString removed = vantorel::testing::makeGarbageFile(path(QStringLiteral("removed.mp4")));
    BatchQueueViewModel model(services_);
    model.addFiles({text, broken, removed});
    // The id is taken before the run starts, because a position in the list would change with the
    // removal.
    const QUuid removedId = model.queueItems().back().id;
    QStringList labels;
    // The changed signal also fires when the label stayed the same, so a label is noted just when
    // it differs from the one before it.
    QObject::connect(&model, &BatchQueueViewModel::changed, [&] {
        if (labels.isEmpty() || labels.back() != model.currentStepLabel())
            labels << model.currentStepLabel();
    });
    model.startProcessing();
    EXPECT_TRUE(model.removeItem(removedId));  // rows are addressed by id: the run skips it
    runToEnd(model);
    ASSERT_EQ(model.queueItems().size(), 2u);
    for (const auto& row : model.queueItems()) {
        EXPECT_EQ(row.status, Status::error) << row.filename.toStdString();
        ASSERT_TRUE(row.error.has_value());
        EXPECT_FALSE(row.error->isEmpty());
        // A row that failed must not point at a project, and the database below must hold none
        // either.
        EXPECT_FALSE(row.projectId.has_value());
    }
    EXPECT_TRUE(model.queueItems()[0].error->contains(QStringLiteral("video files")));
    EXPECT_TRUE(store_.fetchAllProjects().empty());
    EXPECT_EQ(model.currentStepLabel(), QStringLiteral("Batch complete"));
    // Each video is named, then its steps are counted against the run's size.
    int from = 0;
    // The totals read 3 although one row was removed right after the start: the run's size is
    // fixed when it begins. Each search starts where the last match was found, which checks the
    // order too. A missing label gives -1, fails the check and leaves the starting point where it
    // was.
    for (const QString& expected :
         {QStringLiteral("Video 1 of 3: notes.txt"), QStringLiteral("Video 1/3: Extracting audio"),
          QStringLiteral("Video 2 of 3: broken.mp4"),
          QStringLiteral("Video 2/3: Extracting audio")}) {
        SCOPED_TRACE(expected.toStdString());
        const int at = int(labels.indexOf(expected, from));
        EXPECT_GE(at, from) << labels.join(QLatin1String(" | ")).toStdString();
        from = std::max(from, at);
    }
}

TEST_F(BatchQueueTest, RunsAVideoToSavedClipsAndStopEndsTheNextRun) {
    const QString video =
        vantorel::testing::makeTalkVideo(path(QStringLiteral("garden talk.mp4")), kTalk, 160, 120);
    ASSERT_FALSE(video.isEmpty());
    BatchQueueViewModel model(services_);
    QSignalSpy completed(&model, &BatchQueueViewModel::videoCompleted);
    model.addFiles({video});
    model.startProcessing();
    runToEnd(model);
    const auto& row = model.queueItems().front();
    ASSERT_EQ(row.status, Status::ready) << row.error.value_or(QString()).toStdString();
    EXPECT_GT(row.duration, 5.0);
    ASSERT_TRUE(row.projectId.has_value());
    const auto project = store_.fetchProject(*row.projectId);
    ASSERT_TRUE(project.has_value());
    // The project's title is the file name without its extension.
    EXPECT_EQ(project->title, QStringLiteral("garden talk"));
    ASSERT_EQ(completed.size(), 1);
    // The signal's second argument is the clip count, and it must agree with what was saved in the
    // database.
    EXPECT_EQ(completed.front().at(1).toInt(), int(store_.fetchClips(*row.projectId).size()));

    // A second run of two videos, stopped while the first runs: the pipeline is
    // cancelled and waited for, the row fails, the other stays pending.
    model.addFiles({video, video});
    // Row 0 is the finished video of the first run. The same path queued twice made rows 1 and 2,
    // which the ids tell apart.
    const QUuid first = model.queueItems()[1].id;
    const QUuid second = model.queueItems()[2].id;
    QSignalSpy changed(&model, &BatchQueueViewModel::changed);
    model.startProcessing();
    // Stopping is tested on work under way, so this waits until the first new row is current and
    // shows some progress. Each wait allows a minute for the next change.
    while (model.currentItemId() != first || model.queueItems()[1].progress <= 0.0)
        ASSERT_TRUE(changed.wait(60000));
    model.stopProcessing();
    EXPECT_TRUE(model.isProcessing());  // until the pipeline has wound down
    runToEnd(model);
    EXPECT_EQ(model.currentStepLabel(), QStringLiteral("Batch stopped"));
    EXPECT_FALSE(model.holdsSleepInhibit());
    for (const auto& r : model.queueItems()) {
        if (r.id == first) {
            EXPECT_EQ(r.status, Status::error);
        }
        if (r.id == second) {
            EXPECT_EQ(r.status, Status::pending);
        }
    }
}
