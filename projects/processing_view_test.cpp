#include "projects/processing_view.h"

#include "pipeline/processing_view_model.h"
#include "ui/design_tokens.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QProgressBar>

using vantorel::projects::ProcessingView;

TEST(ProcessingViewText, TimeLeftOnlyOnceTheEstimateMeansSomething) {
    struct Case {
        double progress;
        double elapsed;
        std::optional<double> left;
    };
    const Case cases[] = {
        {0.0, 30.0, std::nullopt},          {0.04, 30.0, std::nullopt}, {0.5, 4.0, std::nullopt},
        {1.0, 60.0, std::nullopt},          {0.25, 20.0, 60.0},         {0.5, 90.0, 90.0},
        {std::nan(""), 30.0, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto left = ProcessingView::estimateTimeRemaining(c.progress, c.elapsed);
        ASSERT_EQ(left.has_value(), c.left.has_value()) << c.progress << " " << c.elapsed;
        if (left) {
            EXPECT_DOUBLE_EQ(*left, *c.left);
        }
    }
}

TEST(ProcessingViewText, RunningPercentagesShareOneLogLine) {
    EXPECT_EQ(ProcessingView::logStem(QStringLiteral("Transcribing speech… 40%")),
              ProcessingView::logStem(QStringLiteral("Transcribing speech… 85%")));
    EXPECT_EQ(ProcessingView::logStem(QStringLiteral("Segment 2/5 done — 3 clips ready")),
              QStringLiteral("Segment 2/5 done — 3 clips ready"));
    EXPECT_NE(ProcessingView::logStem(QStringLiteral("Extracting audio master…")),
              ProcessingView::logStem(QStringLiteral("Preparing speech audio… 10%")));
}

TEST(ProcessingViewText, AToolLogIsCutToItsLastWordInTheAlert) {
    const QString log = QStringLiteral(
        "FFmpeg process failed: ffmpeg version 5.1\n  built with gcc 12\n  configuration: x\n"
        "  libavutil 57\n/tmp/broken.mp4: Invalid data found when processing input\n");
    EXPECT_EQ(ProcessingView::alertText(log),
              QStringLiteral("FFmpeg process failed: /tmp/broken.mp4: Invalid data found when "
                             "processing input"));
    EXPECT_EQ(ProcessingView::alertText(QStringLiteral("No speech was found in this video.")),
              QStringLiteral("No speech was found in this video."));
}

// Transcription beside the scans: the header names both and a long live
// transcript line stays inside the window.
TEST(ProcessingViewScreen, OverlappingStepsShowTogether) {
    using Step = vantorel::pipeline::ProcessingViewModel::ProcessingStep;
    const auto project = vantorel::core::Project::create("talk", "/nonexistent.mp4", 60);
    vantorel::pipeline::ProcessingViewModel vm(project, {});
    ProcessingView view(&vm, {}, [] {});
    view.resize(1366, 768);
    vm.reportProgress(Step::extractingAudio, std::nullopt, true, 1.0);
    vm.reportProgress(
        Step::scanningHeuristics,
        QStringLiteral("so today we are going to talk about how the garden changes through the "
                       "seasons and what you can plant in early spring to get the most out of it"),
        true, 0.3);
    vm.reportProgress(Step::transcribing, std::nullopt, false, 0.4);
    const QImage shot = view.grab().toImage();
    shot.save(QDir::temp().filePath(QStringLiteral("processing_overlap.png")));
    // The overall bar draws its filled part and its track, not a bare percentage.
    QProgressBar* bar = view.progressBar();
    const QPoint origin = bar->mapTo(&view, QPoint(0, bar->height() / 2));
    const QColor filled = shot.pixelColor(origin + QPoint(4, 0));
    const QColor track = shot.pixelColor(origin + QPoint(bar->width() - 6, 0));
    EXPECT_EQ(filled, vantorel::ui::DS::accent());
    EXPECT_EQ(track, vantorel::ui::DS::separator());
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
