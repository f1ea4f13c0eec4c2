/*
 * Runs the title upgrade passes against a database in a temporary directory and a model whose
 * answers the tests write, then checks the stored title, the pending queue and the in-flight
 * claims. The project and grid passes reach their model through a test HTTP server, while
 * background enrichment uses an in-process model with a gate. Some tests change the database from
 * inside the model's answer, because that moment lies after the claim and before the title write.
 * Queue and claims are process-wide and outlive a fixture, so the fixture empties the queue and
 * the case that takes a claim itself also releases it.
 */
#include "language/offline_title_upgrade_service.h"

#include "language/language_test_support.h"
#include "language/llm_schemas.h"
#include "language/offline_title_upgrade_queue.h"
#include "platform/language_model_http.h"
#include "testing/language_model_test_server.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QSettings>
#include <QTemporaryDir>

#include <QTest>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace vantorel;
using namespace vantorel::language;
using Server = vantorel::testing::LanguageModelTestServer;

namespace {

// Runs the work on a second thread and blocks the caller until it ends, so the result can be read
// without a lock. The result type must be default constructible and not void, and an exception
// that leaves the work ends the process, as with any std::thread.
template <typename F>
auto offGuiThread(F&& work) {
    decltype(work()) result;
    std::thread t([&] { result = work(); });
    t.join();
    return result;
}

// One project with a cached transcript, and no queued ids at the start. The directory is declared
// before the store, so the store is destroyed first and its database file is still there at that
// point.
struct UpgradeFixture {
    QTemporaryDir dir;
    core::DatabaseService store;
    core::Project project;
    const QString transcript =
        "Leather boots crack when you skip conditioner. Rub conditioner into leather boots every "
        "month and the leather boots stay soft for years.";

    UpgradeFixture() {
        // The queue lives in the user defaults, not in the temporary database. Without this, ids
        // queued by an earlier test or an earlier run would still be pending here.
        QSettings().remove(kPendingOfflineTitleUpgradeIDsKey);
        store.open(dir.filePath("vantorel.db"));
        project.id = QUuid::createUuid();
        project.title = "Boot Care";
        project.createdAt = project.updatedAt = QDateTime::currentDateTimeUtc();
        store.saveProject(project);
        // The project pass receives no transcript from its caller, so the words have to be in the
        // store. The single segment covers 0 to 10 seconds, the same range the test clips use.
        store.saveTranscriptSegments(project.id, {core::TranscriptSegment::make(0, 10, transcript)},
                                     "test", core::TranscriptCacheSource::editorEdit);
    }

    // Returns a stored clip that carries its offline title and waits in the queue, which is the
    // starting point of most upgrade cases.
    core::Clip queuedClip() {
        core::Clip clip;
        clip.id = QUuid::createUuid();
        clip.projectId = project.id;
        clip.startTime = 0;
        clip.endTime = 10;
        clip.createdAt = QDateTime::currentDateTimeUtc();
        // Passing false for the model's availability is what queues the clip. The id enters the
        // queue before the row is saved, and the title set here is the one saveClip then stores.
        OfflineTitleUpgradeService::titleClipOffline(clip, transcript, project.title, false);
        store.saveClip(clip);
        return clip;
    }

    // Runs one project pass with a service built just for this call, so no availability result is
    // carried from one call to the next through the service object. Returns the number of titles
    // changed.
    int upgrade(const QString& url) {
        platform::HttpLanguageModelBackend::Config c;
        c.baseURLs = {url};
        c.requestTimeoutSeconds = 5;
        c.probeTimeoutMs = 1000;
        LLMService online(std::make_shared<platform::HttpLanguageModelBackend>(c));
        return offGuiThread([&] {
            return OfflineTitleUpgradeService::upgradeProject(project.id, store, online,
                                                              core::CancellationToken::none());
        });
    }
};

// A model answer with a single title filled in and the other options empty. Its main words
// (leather, boots, crack, conditioner) all occur in the fixture's transcript, so it can count as
// grounded.
QString titleAnswer() {
    const TitleOptionsOutput options{
        "angle", "Why Leather Boots Crack Without Conditioner", "", "", "", ""};
    return QString::fromUtf8(options.toGenerated().toJson());
}

}  // namespace

// The pass writes only while the stored title is the one it started from, so a rename during
// generation wins.
TEST(OfflineTitleUpgradeServiceTest, RenameDuringGenerationIsKept) {
    UpgradeFixture f;
    const core::Clip clip = f.queuedClip();
    ASSERT_TRUE(isPendingOfflineTitleUpgrade(clip.id));
    // The user renames the clip while the model is writing its title.
    Server server([&](const Server::Received&) {
        // This runs while the pass waits for its answer, so the new title is in the database
        // before the pass compares and writes.
        core::Clip renamed = *f.store.fetchClip(clip.id);
        renamed.title = "My Own Title";
        f.store.updateClipColumns(renamed, {core::Clip::Column::title});
        return Server::chat(titleAnswer());
    });
    EXPECT_EQ(f.upgrade(server.baseURL()), 0);
    EXPECT_EQ(f.store.fetchClip(clip.id)->title, "My Own Title");
    // Losing to a rename counts as finished, not as failed: the clip leaves the queue for good, so
    // no later pass tries to replace the user's title.
    EXPECT_FALSE(isPendingOfflineTitleUpgrade(clip.id));
    EXPECT_FALSE(OfflineTitleUpgradeService::isInFlight(clip.id));
}

// The queue keeps what it was given: the id of a deleted clip stays (no pass
// claims it, since the passes walk stored clips), and an id queued before its
// clip's row is written is still there, and upgraded, once the row is.
TEST(OfflineTitleUpgradeServiceTest, QueuedIdsStayWhetherOrNotTheirClipIsStored) {
    UpgradeFixture f;
    const core::Clip deleted = f.queuedClip();
    f.store.deleteClip(deleted.id);
    core::Clip unwritten;
    unwritten.id = QUuid::createUuid();
    unwritten.projectId = f.project.id;
    unwritten.startTime = 0;
    unwritten.endTime = 10;
    unwritten.createdAt = QDateTime::currentDateTimeUtc();
    // Sets the title on the object in memory and queues the id; the store has no row for it until
    // saveClip below.
    OfflineTitleUpgradeService::titleClipOffline(unwritten, f.transcript, f.project.title, false);
    ASSERT_TRUE(isPendingOfflineTitleUpgrade(unwritten.id));

    Server server([&](const Server::Received&) { return Server::chat(titleAnswer()); });
    // Two ids are queued but neither has a row, so nothing is claimed and both are still pending
    // afterwards.
    EXPECT_EQ(f.upgrade(server.baseURL()), 0);
    EXPECT_TRUE(isPendingOfflineTitleUpgrade(deleted.id));
    EXPECT_TRUE(isPendingOfflineTitleUpgrade(unwritten.id));

    f.store.saveClip(unwritten);
    // The row now exists, so the same queued id is claimed and upgraded without being queued
    // again. The deleted clip's id still adds nothing to the count.
    EXPECT_EQ(f.upgrade(server.baseURL()), 1);
    EXPECT_EQ(f.store.fetchClip(unwritten.id)->title,
              "Why Leather Boots Crack Without Conditioner");
    EXPECT_FALSE(isPendingOfflineTitleUpgrade(unwritten.id));
    EXPECT_TRUE(isPendingOfflineTitleUpgrade(deleted.id));
}

// The grid's pass asks for viral titles and names the other shown clips'
// titles, as they read, as the siblings to stay away from.
TEST(OfflineTitleUpgradeServiceTest, TheGridPassAsksViralTitlesBesideTheOtherClipsTitles) {
    UpgradeFixture f;
    // Stores a clip with the given title without queueing it, so whether the grid pass works on it
    // depends on the title alone.
    const auto storedClip = [&](const QString& title) {
        core::Clip clip;
        clip.id = QUuid::createUuid();
        clip.projectId = f.project.id;
        clip.title = title;
        clip.startTime = 0;
        clip.endTime = 10;
        clip.createdAt = QDateTime::currentDateTimeUtc();
        f.store.saveClip(clip);
        return clip;
    };
    // The first title is an offline placeholder and is to be replaced. The second is neither a
    // placeholder nor queued, so it only serves as a sibling title to avoid.
    const core::Clip placeholder = storedClip("Insight Clip");
    const core::Clip named = storedClip("Leather Boots, Month By Month!");
    QStringList prompts;
    // Joins the text of all messages in a request, so the checks below don't depend on which
    // message carries which part of the prompt.
    Server server([&](const Server::Received& r) {
        QString text;
        for (const QJsonValue& m : r.body.value("messages").toArray())
            text += m.toObject().value("content").toString() + "\n";
        prompts << text;
        return Server::chat(titleAnswer());
    });
    platform::HttpLanguageModelBackend::Config c;
    c.baseURLs = {server.baseURL()};
    c.requestTimeoutSeconds = 5;
    c.probeTimeoutMs = 1000;
    LLMService online(std::make_shared<platform::HttpLanguageModelBackend>(c));
    const auto written = offGuiThread([&] {
        return OfflineTitleUpgradeService::upgradeShownTitles(
            {{placeholder, f.transcript}, {named, f.transcript}}, f.project.title, f.store, online,
            core::CancellationToken::none());
    });
    // One title written and one prompt sent show that the named clip was left alone and that the
    // placeholder took a single request.
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written.front().clipId, placeholder.id);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].contains("Mix Safe SEO and curiosity hooks"))
        << prompts[0].toStdString();
    // The blank line straight after entry 1 proves that the list ends there: the clip's own
    // placeholder title is not among the siblings. Comma, capitals and exclamation mark must
    // arrive unchanged.
    EXPECT_TRUE(prompts[0].contains(
        "do NOT copy these shells or near-duplicates:\n1. Leather Boots, Month By Month!\n\n"))
        << prompts[0].toStdString();
}

// A clip that is not queued (the clip grid claimed it, or it was never
// queued) is never upgraded, placeholder title or not.
TEST(OfflineTitleUpgradeServiceTest, OnlyClaimedClipsAreUpgraded) {
    // The clip has the same placeholder title that the grid pass replaces, but the project pass
    // goes by the queue alone. The request count of 0 shows that the model isn't even asked.
    UpgradeFixture f;
    core::Clip clip;
    clip.id = QUuid::createUuid();
    clip.projectId = f.project.id;
    clip.title = "Insight Clip";
    clip.startTime = 0;
    clip.endTime = 10;
    clip.createdAt = QDateTime::currentDateTimeUtc();
    f.store.saveClip(clip);
    ASSERT_FALSE(isPendingOfflineTitleUpgrade(clip.id));
    Server server([&](const Server::Received&) { return Server::chat(titleAnswer()); });
    EXPECT_EQ(f.upgrade(server.baseURL()), 0);
    EXPECT_EQ(f.store.fetchClip(clip.id)->title, "Insight Clip");
    EXPECT_EQ(server.chatRequestCount(), 0);
}

namespace {

// A model whose title answers wait at a gate the test opens: it shows how
// many generations run at once. Each answer comes from `answer` (a throw is
// the model failing); a cancelled wait gives up like a real request.
class GatedTitleModel : public platform::LanguageModelBackend {
public:
    // Each answer its own title, as clips of one video get.
    std::function<TitleOptionsOutput(const QString& userText)> answer = [this](const QString&) {
        // Seven titles, enough for the largest batch case; an eighth call would start again at the
        // first. The first call on a new model gives "Keep Leather Boots Soft for Years", which
        // the outcome test relies on.
        static const QStringList titles{
            "Keep Leather Boots Soft for Years",       "Conditioner Keeps Leather Boots Soft",
            "Stop Leather Boots From Cracking",        "Rub Conditioner Into Your Leather Boots",
            "Soft Leather Boots Need Conditioner",     "Skip Conditioner and Leather Boots Crack",
            "Conditioner Stops Leather Boots Cracking"};
        return TitleOptionsOutput{"angle", titles[calls_++ % titles.size()], "", "", "", ""};
    };
    // When false, answers pass without a permit. Set it before a pass starts, because the tests
    // write it without taking the mutex.
    bool gated = true;

    platform::LanguageModelAvailability availability() override {
        platform::LanguageModelAvailability a;
        a.reason = platform::LanguageModelAvailability::Reason::available;
        return a;
    }
    void invalidateAvailability() override {}
    int contextSize() override { return 4096; }
    std::optional<int> countTokens(const QString&, const core::CancellationToken&) override {
        return std::nullopt;
    }
    // Titles are expected through generateGuided, so a pass that asks for a plain answer fails
    // here.
    QString generate(const platform::LanguageModelRequest&,
                     const core::CancellationToken&) override {
        throw core::Error(QStringLiteral("no plain answers here"));
    }
    QJsonObject generateGuided(const platform::LanguageModelRequest& request, const QString&,
                               const core::json::OrderedObject&,
                               const core::CancellationToken& token) override {
        {
            // The lock covers only the counting and the wait. The answer is made after it is
            // released, so answers can run side by side and may use the database without blocking
            // the getters.
            std::unique_lock lock(mutex_);
            ++waiting_;
            peak_ = std::max(peak_, waiting_);
            while (gated && permits_ == 0) {
                if (token.isCancelled()) {
                    --waiting_;
                    throw core::CancelledError();
                }
                // Cancelling the token does not signal this condition variable, so the wait wakes
                // every 20 ms to look at the token again.
                opened_.wait_for(lock, std::chrono::milliseconds(20));
            }
            // Each generation uses up one permit, so open(3) lets exactly three through and a
            // fourth keeps waiting.
            if (gated) --permits_;
            --waiting_;
            // Counted before the answer is made, so a generation whose answer then throws is
            // included as well.
            ++answered_;
        }
        return answer(request.userText).toGenerated().toJsonObject();
    }

    // Permits add up and stay until used. All waiters are woken, and the permit count decides how
    // many of them leave the loop.
    void open(int count) {
        std::lock_guard lock(mutex_);
        permits_ += count;
        opened_.notify_all();
    }
    int waiting() const {
        std::lock_guard lock(mutex_);
        return waiting_;
    }
    int peak() const {
        std::lock_guard lock(mutex_);
        return peak_;
    }
    int answered() const {
        std::lock_guard lock(mutex_);
        return answered_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable opened_;
    int waiting_ = 0;
    int peak_ = 0;
    int permits_ = 0;
    int answered_ = 0;
    // Atomic because answers are made outside the mutex, possibly by several generations at once.
    std::atomic<int> calls_{0};
};

// The test keeps its own pointer to the model that the service uses, so it can work the gate
// during a pass. The model must be declared before the service, whose initializer reads it.
struct EnrichmentFixture : UpgradeFixture {
    std::shared_ptr<GatedTitleModel> model = std::make_shared<GatedTitleModel>();
    LLMService service{model};

    ClipTitleEnrichmentItem savedClip() {
        const core::Clip clip = queuedClip();
        return {clip.id, QStringLiteral("hook"), core::ClipCategory::insight, transcript,
                clip.title};
    }
};

}  // namespace

// Up to `concurrency` generations run at once, batch after batch (values
// below 1 count as 1), and every clip ends upgraded and out of the queue.
TEST(OfflineTitleUpgradeServiceTest, EnrichmentRunsItsGenerationsInBatches) {
    struct Case {
        const char* name;
        int items;
        int concurrency;
        // The expected size of each batch in order: 7 items by 3 give 3, 3 and 1, and concurrency
        // 0 is treated as 1, giving 1 and 1.
        std::vector<int> batches;
    };
    const std::vector<Case> cases{
        {"7 items by 3", 7, 3, {3, 3, 1}},
        {"2 items, concurrency 0", 2, 0, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnrichmentFixture f;
        std::vector<ClipTitleEnrichmentItem> items;
        for (int i = 0; i < c.items; ++i) items.push_back(f.savedClip());
        // Starts at -1 so that a pass that never stored its result can't be taken for one that
        // wrote no titles.
        std::atomic<int> written{-1};
        // Not offGuiThread, which would block until the pass ends: this thread has to open the
        // gate while the pass is running.
        std::thread worker([&] {
            written = OfflineTitleUpgradeService::enrichTitlesInBackground(
                items, f.project.title, f.project.id, c.concurrency, f.store, f.service);
        });
        int answered = 0;
        for (const int batch : c.batches) {
            // The whole batch waits at the gate, and no more than it.
            EXPECT_TRUE(QTest::qWaitFor([&] { return f.model->waiting() == batch; }, 20000));
            // The peak is the highest count so far and never falls, so it is compared with the
            // first and largest batch even while the last batch holds a single clip.
            EXPECT_EQ(f.model->peak(), c.batches.front());
            f.model->open(batch);
            answered += batch;
            // Waits until the opened batch has left the gate. Otherwise the next round could see
            // the old batch still waiting, for example 3 again, and take it for the new one.
            EXPECT_TRUE(QTest::qWaitFor([&] { return f.model->answered() == answered; }, 20000));
        }
        worker.join();
        EXPECT_EQ(f.model->peak(), c.batches.front());
        EXPECT_EQ(written.load(), c.items);
        for (const auto& item : items) {
            EXPECT_NE(f.store.fetchClip(item.clipId)->title, item.offlineTitle);
            EXPECT_FALSE(isPendingOfflineTitleUpgrade(item.clipId));
            EXPECT_FALSE(OfflineTitleUpgradeService::isInFlight(item.clipId));
        }
    }
}

// What becomes of one clip, by what happened while its title was made.
TEST(OfflineTitleUpgradeServiceTest, EnrichmentOutcomes) {
    enum class Title { offline, upgraded, users, deleted };
    struct Case {
        const char* name;
        // Runs after the clip is saved and before the pass starts, either to change the clip's
        // state or to replace the model's answer.
        std::function<void(EnrichmentFixture&, const ClipTitleEnrichmentItem&)> setUp;
        Title title;
        bool pendingAfter;
        bool modelAsked = true;
    };
    const QString grounded = QStringLiteral("Keep Leather Boots Soft for Years");
    const std::vector<Case> cases{
        {"grounded model title", [](auto&, const auto&) {}, Title::upgraded, false},
        {"claimed by the clip grid first",
         [](EnrichmentFixture&, const ClipTitleEnrichmentItem& item) {
             // Claims the clip as the grid would, which takes it out of the queue, so the pass
             // under test can't claim it. A failed ASSERT leaves only this lambda, not the whole
             // test.
             ASSERT_TRUE(OfflineTitleUpgradeService::claim(item.clipId));
         },
         Title::offline, false, false},
        {"renamed by the user meanwhile",
         [grounded](EnrichmentFixture& f, const ClipTitleEnrichmentItem& item) {
             // The fixture is captured by reference, which holds because the fixture owns the
             // model that stores this function. The id is copied, since the function outlives the
             // setup call.
             f.model->answer = [&f, grounded, id = item.clipId](const QString&) {
                 core::Clip renamed = *f.store.fetchClip(id);
                 renamed.title = "My Own Title";
                 f.store.updateClipColumns(renamed, {core::Clip::Column::title});
                 return TitleOptionsOutput{"angle", grounded, "", "", "", ""};
             };
         },
         Title::users, false},
        {"deleted meanwhile",
         [grounded](EnrichmentFixture& f, const ClipTitleEnrichmentItem& item) {
             f.model->answer = [&f, grounded, id = item.clipId](const QString&) {
                 // The row disappears after the claim, so there is nothing to write to. The clip
                 // must end neither queued nor in flight.
                 f.store.deleteClip(id);
                 return TitleOptionsOutput{"angle", grounded, "", "", "", ""};
             };
         },
         Title::deleted, false},
        {"no title passes the gate",
         [](EnrichmentFixture& f, const ClipTitleEnrichmentItem&) {
             // Both titles are turned down by the quality gate, so the generation has no grounded
             // title and counts as a failure, which puts the clip back in the queue.
             f.model->answer = [](const QString&) {
                 return TitleOptionsOutput{"angle", "Ok", "Wow", "", "", ""};
             };
         },
         Title::offline, true},
        {"the model fails",
         [](EnrichmentFixture& f, const ClipTitleEnrichmentItem&) {
             // The return type is spelled out because a body that only throws would be deduced as
             // void and would not fit the function's type.
             f.model->answer = [](const QString&) -> TitleOptionsOutput {
                 throw core::Error(QStringLiteral("model crashed"));
             };
         },
         Title::offline, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnrichmentFixture f;
        f.model->gated = false;
        const ClipTitleEnrichmentItem item = f.savedClip();
        c.setUp(f, item);
        const int written = offGuiThread([&] {
            return OfflineTitleUpgradeService::enrichTitlesInBackground(
                {item}, f.project.title, f.project.id, 3, f.store, f.service);
        });
        EXPECT_EQ(written, c.title == Title::upgraded ? 1 : 0);
        const auto stored = f.store.fetchClip(item.clipId);
        switch (c.title) {
            case Title::offline:
                ASSERT_TRUE(stored.has_value());
                EXPECT_EQ(stored->title, item.offlineTitle);
                break;
            case Title::upgraded:
                ASSERT_TRUE(stored.has_value());
                EXPECT_EQ(stored->title, grounded);
                break;
            case Title::users:
                ASSERT_TRUE(stored.has_value());
                EXPECT_EQ(stored->title, "My Own Title");
                break;
            case Title::deleted:
                EXPECT_FALSE(stored.has_value());
                break;
        }
        // Answers are counted even when they throw, so this also holds for the failing model; only
        // the clip claimed beforehand leaves the count at 0.
        EXPECT_EQ(f.model->answered() > 0, c.modelAsked);
        if (!c.modelAsked) {
            // The grid still holds its claim; this pass never touched it.
            EXPECT_TRUE(OfflineTitleUpgradeService::isInFlight(item.clipId));
            // Releases the claim taken in the setup, so the two checks below hold for this case
            // too and no claim is left behind in the process.
            OfflineTitleUpgradeService::finish(item.clipId);
        }
        EXPECT_EQ(isPendingOfflineTitleUpgrade(item.clipId), c.pendingAfter);
        EXPECT_FALSE(OfflineTitleUpgradeService::isInFlight(item.clipId));
    }
}

// A generation that outlasts its time limit gives up and leaves the clip
// queued for a later pass.
TEST(OfflineTitleUpgradeServiceTest, AGenerationPastItsLimitRequeuesTheClip) {
    EnrichmentFixture f;  // the gate never opens
    const ClipTitleEnrichmentItem item = f.savedClip();
    const int written = offGuiThread([&] {
        // With the gate shut, a generation can leave its wait only through a cancelled token, so
        // the 0.2 second limit has to reach the model for this call to return.
        return OfflineTitleUpgradeService::enrichTitlesInBackground(
            {item}, f.project.title, f.project.id, 3, f.store, f.service, 0.2);
    });
    EXPECT_EQ(written, 0);
    EXPECT_EQ(f.store.fetchClip(item.clipId)->title, item.offlineTitle);
    EXPECT_TRUE(isPendingOfflineTitleUpgrade(item.clipId));
    EXPECT_FALSE(OfflineTitleUpgradeService::isInFlight(item.clipId));
}
