#include "projects/processing_view.h"

#include <gtest/gtest.h>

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
