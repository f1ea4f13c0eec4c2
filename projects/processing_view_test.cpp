/*
 * Checks the screen at two levels. The text helpers are static, so their tests pass in plain
 * values and need no widget or run. The screen tests build real view models: one is fed progress
 * by hand and its rendered picture and labels are inspected, while the other starts two real runs
 * against a temporary store and waits on their callbacks. In that last test the runs report
 * through counters captured by reference, so the objects' order of declaration matters.
 */
#include "projects/processing_view.h"

#include "core/database_service.h"
#include "core/notification_center.h"
#include "language/language_model_watch.h"
#include "language/llm_service.h"
#include "pipeline/processing_view_model.h"
#include "testing/media_fixtures.h"
#include "testing/no_language_model.h"
#include "testing/test_pictures.h"
#include "ui/app_error_handler.h"
#include "ui/design_tokens.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using vantorel::projects::ProcessingView;

TEST(ProcessingViewText, TimeLeftOnlyOnceTheEstimateMeansSomething) {
    struct Case {
        double progress;
        double elapsed;
        std::optional<double> left;
    };
    // The expected value is elapsed * (1 - progress) / progress: a quarter done after 20 s leaves
    // 20 * 0.75 / 0.25 = 60 s. 4 % done and 4 s in each fall just short of a threshold, a finished
    // run has nothing left to estimate, and a NaN progress must not leak into the label.
    const Case cases[] = {
        {0.0, 30.0, std::nullopt},          {0.04, 30.0, std::nullopt}, {0.5, 4.0, std::nullopt},
        {1.0, 60.0, std::nullopt},          {0.25, 20.0, 60.0},         {0.5, 90.0, 90.0},
        {std::nan(""), 30.0, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto left = ProcessingView::estimateTimeRemaining(c.progress, c.elapsed);
        // Fatal on purpose: it ensures that c.left holds a value before the comparison below
        // dereferences it.
        ASSERT_EQ(left.has_value(), c.left.has_value()) << c.progress << " " << c.elapsed;
        if (left) {
            EXPECT_DOUBLE_EQ(*left, *c.left);
        }
    }
}

TEST(ProcessingViewText, RunningPercentagesShareOneLogLine) {
    EXPECT_EQ(ProcessingView::logStem(QStringLiteral("Transcribing speech… 40%")),
              ProcessingView::logStem(QStringLiteral("Transcribing speech… 85%")));
    // Only numbers at the very end are dropped. Here "2/5" and "3" are followed by words, so the
    // message is its own key and the next segment gets a new line.
    EXPECT_EQ(ProcessingView::logStem(QStringLiteral("Segment 2/5 done — 3 clips ready")),
              QStringLiteral("Segment 2/5 done — 3 clips ready"));
    EXPECT_NE(ProcessingView::logStem(QStringLiteral("Extracting audio master…")),
              ProcessingView::logStem(QStringLiteral("Preparing speech audio… 10%")));
}

TEST(ProcessingViewText, AToolLogIsCutToItsLastWordInTheAlert) {
    // The lead is what stands before the tool's own banner, and the closing line break must not
    // make the last line count as empty.
    const QString log = QStringLiteral(
        "FFmpeg process failed: ffmpeg version 5.1\n  built with gcc 12\n  configuration: x\n"
        "  libavutil 57\n/tmp/broken.mp4: Invalid data found when processing input\n");
    EXPECT_EQ(ProcessingView::alertText(log),
              QStringLiteral("FFmpeg process failed: /tmp/broken.mp4: Invalid data found when "
                             "processing input"));
    // A message without a tool log comes through unchanged.
    EXPECT_EQ(ProcessingView::alertText(QStringLiteral("No speech was found in this video.")),
              QStringLiteral("No speech was found in this video."));
}

// Transcription beside the scans: the header names both and a long live
// transcript line stays inside the window.
TEST(ProcessingViewScreen, OverlappingStepsShowTogether) {
    using Step = vantorel::pipeline::ProcessingViewModel::ProcessingStep;
    const auto project = vantorel::core::Project::create("talk", "/nonexistent.mp4", 60);
    vantorel::pipeline::ProcessingViewModel vm(project, {});
    // The view is never shown, so the run does not start and the calls below are the only source
    // of progress. grab() renders it all the same.
    ProcessingView view(&vm, {}, [] {});
    view.resize(1366, 768);
    vm.reportProgress(Step::extractingAudio, std::nullopt, true, 1.0);
    vm.reportProgress(
        Step::scanningHeuristics,
        QStringLiteral("so today we are going to talk about how the garden changes through the "
                       "seasons and what you can plant in early spring to get the most out of it"),
        true, 0.3);
    // Reported last and without a message; the header must still name the scan that is under way
    // beside it.
    vm.reportProgress(Step::transcribing, std::nullopt, false, 0.4);
    const QImage shot = view.grab().toImage();
    shot.save(vantorel::testing::picturePath(QStringLiteral("processing_overlap.png")));
    // The overall bar draws its filled part and its track, not a bare percentage.
    QProgressBar* bar = view.progressBar();
    // Halfway down the bar, in the view's coordinates. They are used directly as image pixels,
    // which holds at a device pixel ratio of 1. The samples sit 4 pixels in from the left end and
    // 6 from the right, so the overall progress must lie between those two points.
    const QPoint origin = bar->mapTo(&view, QPoint(0, bar->height() / 2));
    const QColor filled = shot.pixelColor(origin + QPoint(4, 0));
    const QColor track = shot.pixelColor(origin + QPoint(bar->width() - 6, 0));
    EXPECT_EQ(filled, vantorel::ui::DS::accent());
    EXPECT_EQ(track, vantorel::ui::DS::separator());
    // Called on the spot; findChildren() also returns hidden labels, so labels on other pages are
    // included.
    auto texts = [&] {
        QStringList all;
        for (auto* label : view.findChildren<QLabel*>()) all << label->text();
        return all;
    }();
    const QString header =
        vantorel::pipeline::ProcessingViewModel::title(Step::scanningHeuristics) +
        QStringLiteral(" · ") + vantorel::pipeline::ProcessingViewModel::title(Step::transcribing);
    EXPECT_TRUE(texts.contains(header)) << texts.join(QLatin1Char('|')).toStdString();
}

// Two screens over runs of two projects with the same title: each follows
// its own run. The captions run completes on its screen alone, the other
// project's failure ends only its own screen, and the only notice is the one
// the captions run posts itself.
TEST(ProcessingViewScreen, FollowsItsOwnRunNotAnotherProjectOfTheSameTitle) {
    namespace core = vantorel::core;
    namespace pipeline = vantorel::pipeline;
    // Declared first and so destroyed last, after the store, runs and views that use files in it.
    QTemporaryDir dir;
    const QString video = vantorel::testing::makeSceneTalkVideo(
        dir.filePath("talk.mp4"), {vantorel::testing::gardenTalkSentences().front()}, 0.5);
    ASSERT_FALSE(video.isEmpty());
    core::DatabaseService store;
    store.open(dir.filePath("store.db"));
    vantorel::language::LLMService llm(std::make_shared<vantorel::testing::NoLanguageModel>());
    vantorel::language::LanguageModelWatch watch;
    pipeline::ProcessingServices services;
    services.store = &store;
    services.llm = &llm;
    services.languageModelWatch = &watch;
    services.prepareEditingProxy = false;
    services.sendCompletionNotice = false;
    services.thumbnailFolder = dir.filePath("thumbs");
    services.exportsFolder = dir.filePath("exports");
    const auto captioned = core::Project::create("Talk", video, 0);
    // This file is never created, so the second run has to fail.
    const auto missing = core::Project::create("Talk", dir.filePath("gone.mp4"), 60);
    store.saveProject(captioned);
    store.saveProject(missing);
    pipeline::ProcessingOptions captionsOnly;
    captionsOnly.exportMode = core::ExportMode::captionsOnly;

    struct Screen {
        int completed = 0;
        int ended = 0;
    } shownCaptions, shownMissing;
    // Set up before either run starts. The center is shared by the whole process, so a stray
    // notice from the failing run would be recorded here too.
    QSignalSpy notices(&core::NotificationCenter::shared(), &core::NotificationCenter::posted);
    pipeline::ProcessingViewModel captionsRun(captioned, captionsOnly, services);
    pipeline::ProcessingViewModel missingRun(missing, {}, services);
    // The views come after their runs and the counters, so they are destroyed before what they
    // refer to.
    ProcessingView captionsView(&captionsRun, captionsOnly, [&] { ++shownCaptions.completed; });
    ProcessingView missingView(&missingRun, {}, [&] { ++shownMissing.completed; });
    // Set before show(), since showing the view starts the run and the callback must be in place
    // by then.
    captionsView.onEnded = [&] { ++shownCaptions.ended; };
    missingView.onEnded = [&] { ++shownMissing.ended; };
    missingView.show();
    captionsView.show();  // each starts its own run

    // qWaitFor() keeps the event loop turning, which lets both runs go on, and returns as soon as
    // the condition holds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownMissing.ended == 1; }, 30000));
    EXPECT_EQ(shownCaptions.ended, 0) << "another project's failure";
    EXPECT_FALSE(captionsView.showsFinale());
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownCaptions.completed == 1; }, 300000))
        << captionsRun.errorMessage().toStdString();
    // onComplete comes after the closing card's time is up, and the card is still the current page
    // then.
    EXPECT_TRUE(captionsView.showsFinale());
    EXPECT_EQ(captionsView.finaleLabel()->text(), QStringLiteral("Captions ready"));
    EXPECT_EQ(shownMissing.completed, 0);
    EXPECT_FALSE(missingView.showsFinale());

    QStringList posted;
    for (const auto& notice : notices) posted << notice.at(0).toString();
    // Compares the whole list, so a second notice or a repeated one fails as well as a missing
    // one.
    EXPECT_EQ(posted, QStringList{core::Notice::captionsOnlyExportCompleted});
    ASSERT_FALSE(notices.isEmpty());
    EXPECT_EQ(notices.front().at(1).toMap().value("path").toString(),
              captionsRun.captionsOnlyOutputPath());
    // The error handler is shared by the process, so an alert left open would outlast this test.
    vantorel::ui::AppErrorHandler::shared().acknowledgeError();  // the missing source's alert
}
