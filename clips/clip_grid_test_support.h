#pragma once

// Shared by the grid's tests: language models that never answer, and one
// project whose clips were made by a real analysis run over a short generated
// talk (made once per test binary and copied into each test's own store).

#include "clips/clip_grid_view_model.h"
#include "core/clip_feedback_service.h"
#include "core/database_service.h"
#include "language/llm_service.h"
#include "pipeline/processing_view_model.h"
#include "platform/language_model.h"
#include "testing/media_fixtures.h"
#include "testing/no_language_model.h"
#include "testing/shared_fixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>
#include <QThreadPool>

#include <memory>

namespace vantorel::clips::testsupport {

// Reports `available` as asked and fails every request, so titles and scores
// come from the offline rules.
using SilentModel = vantorel::testing::NoLanguageModel;

// The garden talk's first nine sentences and its closing advice.
inline const QStringList& talkSentences() {
    static const QStringList sentences = [] {
        const QStringList& talk = vantorel::testing::gardenTalkSentences();
        return talk.mid(0, 9) << talk.at(17);
    }();
    return sentences;
}

// What one analysis run left in its store.
struct AnalysedTalk {
    QTemporaryDir dir;
    QString video;
    core::Project project;
    std::vector<core::Clip> clips;
    core::TranscriptSegments transcript;
    QString error;  // why the run failed, empty on success
};

inline pipeline::ProcessingServices offlineProcessingServices(const QString& folder) {
    pipeline::ProcessingServices services;
    services.prepareEditingProxy = false;
    services.sendCompletionNotice = false;
    services.thumbnailFolder = folder + QStringLiteral("/thumbs");
    services.exportsFolder = folder + QStringLiteral("/exports");
    return services;
}

// Runs the pipeline over a ~40 s generated talk once for all the test
// processes of this binary; each process reads its own copy of the store.
inline AnalysedTalk& analysedTalk() {
    static AnalysedTalk* talk = [] {
        auto* t = new AnalysedTalk;
        QString runError;
        const QString folder = vantorel::testing::sharedFixtureFolder(
            QStringLiteral("clip-grid-talk"), [&runError](const QString& folder) {
                const QString video = vantorel::testing::makeSceneTalkVideo(
                    QDir(folder).filePath("garden talk.mp4"), talkSentences(), 1.6, 12.0, 160, 120);
                if (video.isEmpty()) {
                    runError = QStringLiteral("no talk video");
                    return false;
                }
                core::DatabaseService store;
                store.open(QDir(folder).filePath("analysis.db"));
                language::LLMService llm(std::make_shared<SilentModel>());
                const core::Project project = core::Project::create(
                    QStringLiteral("Garden Talk"), video, vantorel::testing::probeDuration(video));
                store.saveProject(project);
                pipeline::ProcessingServices services = offlineProcessingServices(folder);
                services.store = &store;
                services.llm = &llm;
                pipeline::ProcessingViewModel run(project, {}, services);
                QSignalSpy finished(&run, &pipeline::ProcessingViewModel::finished);
                run.startProcessing();
                if (run.isRunning() && !finished.wait(240000)) runError = "run timed out";
                if (!run.isComplete()) runError += run.errorMessage();
                return runError.isEmpty();
            });
        if (folder.isEmpty()) {
            t->error = runError.isEmpty() ? QStringLiteral("the analysed talk could not be made")
                                          : runError;
            return t;
        }
        t->video = QDir(folder).filePath("garden talk.mp4");
        QFile::copy(QDir(folder).filePath("analysis.db"), t->dir.filePath("analysis.db"));
        core::DatabaseService store;
        store.open(t->dir.filePath("analysis.db"));
        const auto projects = store.fetchAllProjects();
        if (projects.empty()) {
            t->error = QStringLiteral("the analysed talk's store holds no project");
            return t;
        }
        t->project = projects.front();
        t->clips = store.fetchClips(t->project.id);
        t->transcript =
            store.loadLatestTranscript(t->project.id).value_or(core::TranscriptSegments{});
        return t;
    }();
    return *talk;
}

// One test's own store holding a copy of the analysed project.
struct GridWorld {
    QTemporaryDir dir;
    core::DatabaseService store;
    std::unique_ptr<core::ClipFeedbackService> feedback;
    std::unique_ptr<language::LLMService> llm;
    QStringList errors;

    explicit GridWorld(bool modelAvailable = false) {
        store.open(dir.filePath("grid.db"));
        feedback = std::make_unique<core::ClipFeedbackService>(store);
        llm = std::make_unique<language::LLMService>(std::make_shared<SilentModel>(modelAvailable));
    }
    // Background work a model started (title passes, Generate More) still
    // uses this store; it ends before the store does.
    ~GridWorld() {
        QThreadPool::globalInstance()->waitForDone();
        feedback->waitForPendingEvents();
    }

    // Copies the analysed project, its clips and its transcript, and adds two
    // clips of other categories, scores and lengths around the first one (a
    // short talk gives the analysis room for few clips).
    void seedFromTalk() {
        const AnalysedTalk& talk = analysedTalk();
        store.saveProject(talk.project);
        store.saveClips(talk.clips);
        const core::Clip& base = talk.clips.front();
        core::Clip before = base;
        before.id = QUuid::createUuid();
        before.title = QStringLiteral("Why Compost Comes First");
        before.hookText = QStringLiteral("Good soil starts here");
        before.category = base.category == core::ClipCategory::tutorial
                              ? core::ClipCategory::story
                              : core::ClipCategory::tutorial;
        before.viralityScore = std::min<qint64>(base.viralityScore + 7, 100);
        before.startTime = 0.0;
        before.endTime = std::min(5.0, base.startTime);
        before.createdAt = base.createdAt.addSecs(-60);
        core::Clip after = base;
        after.id = QUuid::createUuid();
        after.title = QStringLiteral("The Beans Trick");
        after.hookText = QStringLiteral("Plant beans next to corn");
        after.category = core::ClipCategory::emotion;
        after.viralityScore = std::max<qint64>(base.viralityScore - 9, 0);
        after.startTime = base.endTime + 1.0;
        after.endTime = std::min(base.endTime + 13.0, talk.project.duration);
        after.createdAt = base.createdAt.addSecs(-30);
        store.saveClips({before, after});
        if (!talk.transcript.empty())
            store.saveTranscriptSegments(talk.project.id, talk.transcript, QStringLiteral("test"),
                                         core::TranscriptCacheSource::editorEdit);
    }

    ClipGridServices services() {
        ClipGridServices s;
        s.store = &store;
        s.feedback = feedback.get();
        s.llm = llm.get();
        s.showError = [this](const QString& message) { errors << message; };
        s.processing = offlineProcessingServices(dir.path());
        return s;
    }
};

// Waits until the model has no title pass running.
inline void waitForTitlePasses(ClipGridViewModel& model, int ms = 20000) {
    QSignalSpy spy(&model, &ClipGridViewModel::titlePassFinished);
    while (model.runningTitlePasses() > 0)
        if (!spy.wait(ms)) break;
}

}  // namespace vantorel::clips::testsupport
