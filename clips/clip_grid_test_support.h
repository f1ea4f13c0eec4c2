#pragma once

// Shared by the grid's tests: language models that never answer, and a store
// of the test's own holding a copy of the analysed talk.

#include "clips/clip_grid_view_model.h"
#include "core/clip_feedback_service.h"
#include "core/database_service.h"
#include "language/llm_service.h"
#include "platform/language_model.h"
#include "testing/analysed_talk.h"
#include "testing/no_language_model.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <memory>

namespace vantorel::clips::testsupport {

// Reports `available` as asked and fails every request, so titles and scores
// come from the offline rules.
using SilentModel = vantorel::testing::NoLanguageModel;

// The grid's tests read the analysed talk as their own.
using vantorel::testing::AnalysedTalk;
using vantorel::testing::analysedTalk;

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
        const vantorel::testing::AnalysedTalk& talk = vantorel::testing::analysedTalk();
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
        s.processing = vantorel::testing::offlineProcessingServices(dir.path());
        return s;
    }
};

// Waits until the filtered list has caught up with the last input.
inline bool waitForFilters(const ClipGridViewModel& model, int ms = 5000) {
    return QTest::qWaitFor([&] { return !model.isFilterPending(); }, ms);
}

// Waits until the model has no title pass running.
inline void waitForTitlePasses(ClipGridViewModel& model, int ms = 20000) {
    QSignalSpy spy(&model, &ClipGridViewModel::titlePassFinished);
    while (model.runningTitlePasses() > 0)
        if (!spy.wait(ms)) break;
}

}  // namespace vantorel::clips::testsupport
