// Generate More on a real source: where its highlight windows come from and
// what it reports while it scans.

#include "analysis/heuristic_scanner_service.h"
#include "core/database_service.h"
#include "language/llm_service.h"
#include "pipeline/analysis_run.h"
#include "pipeline/generate_more_rules.h"
#include "testing/media_fixtures.h"
#include "testing/no_language_model.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <mutex>

using namespace vantorel;
using namespace vantorel::pipeline;
namespace vt = vantorel::testing;

namespace {

struct Fractions : RunObserver {
    std::mutex mutex;
    std::vector<double> seen;
    void progress(const core::Progress& p) override {
        std::lock_guard lock(mutex);
        seen.push_back(p.fraction);
    }
    // Reports strictly inside the scan's share of the run.
    int duringScan() {
        std::lock_guard lock(mutex);
        return int(std::count_if(seen.begin(), seen.end(), [](double f) {
            return f > scanProgress(0.0) && f <= scanProgress(1.0);
        }));
    }
};

}  // namespace

// A project analysed in this session keeps its per-second loudness and
// saliency; Generate More takes its windows from them without decoding the
// source again, and scans when what was kept does not fit the source.
TEST(GenerateMoreRoad, WindowsComeFromTheAnalysisKeptListsWhenTheyFit) {
    QTemporaryDir dir;
    // Black and silent: a scan of it scores every second alike.
    const QString video = vt::makeVideo(dir.filePath("dark.mp4"), {.seconds = 60.0,
                                                                   .width = 160,
                                                                   .height = 120,
                                                                   .fps = 10,
                                                                   .withAudio = false,
                                                                   .pattern = "color"});
    ASSERT_FALSE(video.isEmpty());
    core::DatabaseService store;
    store.open(dir.filePath("store.db"));
    language::LLMService llm(std::make_shared<vt::NoLanguageModel>());
    ProcessingServices services;
    services.store = &store;
    services.llm = &llm;
    services.prepareEditingProxy = false;
    services.sendCompletionNotice = false;
    services.thumbnailFolder = dir.filePath("thumbs");
    services.exportsFolder = dir.filePath("exports");

    struct Case {
        const char* name;
        std::size_t keptSeconds;  // 0: nothing kept
        bool scans;
    };
    for (const Case& c :
         {Case{"kept lists of the source's length", 60, false},
          Case{"kept lists of another length", 30, true}, Case{"nothing kept", 0, true}}) {
        SCOPED_TRACE(c.name);
        const core::Project project = core::Project::create("Dark", video, 60.0);
        store.saveProject(project);
        core::Clip opening;
        opening.id = QUuid::createUuid();
        opening.projectId = project.id;
        opening.startTime = 0.0;
        opening.endTime = 1.0;
        opening.createdAt = QDateTime::currentDateTime();
        store.saveClip(opening);
        const QString key = project.id.toString(QUuid::WithoutBraces);
        if (c.keptSeconds > 0) {
            // Loud and striking over the last ten seconds only.
            std::vector<double> scores(c.keptSeconds, 0.0);
            for (std::size_t s = c.keptSeconds - 10; s < c.keptSeconds; ++s) scores[s] = 1.0;
            analysis::HeuristicScannerService::shared().keepScores(key, scores, scores);
        }

        Fractions observer;
        AnalysisRun run(project, {}, services, &observer);
        const GenerateMoreOutcome outcome = run.generateMore({opening});
        analysis::HeuristicScannerService::shared().forget(key);

        ASSERT_EQ(outcome.kind, GenerateMoreOutcome::Kind::added)
            << outcome.error.value_or("").toStdString();
        EXPECT_EQ(observer.duringScan() > 0, c.scans);
        std::vector<core::Clip> added;
        for (const core::Clip& clip : store.fetchClips(project.id))
            if (clip.id != opening.id) added.push_back(clip);
        ASSERT_EQ(added.size(), 1u);
        // One gap (1–60 s): one 45 s window. Alike seconds give the earliest
        // free one; the kept lists pull it to the loud end.
        if (c.scans)
            EXPECT_LT(added[0].startTime, 5.0);
        else
            EXPECT_GE(added[0].startTime, 10.0);
        EXPECT_GE(added[0].startTime, 1.0);
    }
}
