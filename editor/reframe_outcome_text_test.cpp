#include "editor/reframe_outcome_text.h"

#include "editor/editor_framing_model.h"

#include <gtest/gtest.h>

namespace vantorel::editor {
namespace {

// Every result of Auto-Reframe is told: nothing changed, a change too small to
// see, or where the crop went.
TEST(ReframeOutcomeText, EveryResultIsToldInWords) {
    const core::CropRect centre{0.3, 0.0, 0.4, 1.0};
    const double pixel = 1.0 / 1920.0;
    struct Case {
        const char* name;
        core::CropRect after;
        const char* want;
    };
    const Case cases[] = {
        {"identical", centre,
         "Auto-Reframe found nothing to change: the framing already follows the subject."},
        {"a third of a pixel",
         {0.3 + pixel / 3, 0.0, 0.4, 1.0},
         "Auto-Reframe found nothing to change: the framing already follows the subject."},
        {"one pixel",
         {0.3 + pixel, 0.0, 0.4, 1.0},
         "Auto-Reframe found the subject where the framing already was and nudged the crop "
         "slightly (less than 1% of the picture)."},
        {"twelve percent left",
         {0.18, 0.0, 0.4, 1.0},
         "Auto-Reframe found the subject and moved the crop 12% to the left."},
        {"right, zoomed in",
         {0.35, 0.05, 0.4, 0.9},
         "Auto-Reframe found the subject and moved the crop 5% to the right and zoomed in."},
        {"left and up",
         {0.2, 0.0, 0.4, 0.9},
         "Auto-Reframe found the subject and moved the crop 10% to the left, 5% up and zoomed "
         "in."},
        {"zoomed out only",
         {0.25, 0.0, 0.5, 1.0},
         "Auto-Reframe found the subject and zoomed out."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(reframeOutcomeText(centre, c.after).toStdString(), c.want);
    }
    EXPECT_EQ(reframeOutcomeText(centre, centre), EditorFramingModel::kFramingUnchangedMessage);
}

TEST(ReframeOutcomeText, ShotCountsAndFailures) {
    const std::pair<int, const char*> shots[] = {
        {0, "Auto-Reframe found no shots to frame; the clip keeps its crop."},
        {1, "Auto-Reframe found one shot and framed it on the subject."},
        {3, "Auto-Reframe found 3 shots and framed each on its subject."},
    };
    for (const auto& [count, want] : shots) EXPECT_EQ(shotsFoundText(count).toStdString(), want);
    EXPECT_EQ(reframeFailureText(QStringLiteral("The video could not be opened.")).toStdString(),
              "Auto-Reframe could not look at this clip: The video could not be opened.");
}

}  // namespace
}  // namespace vantorel::editor
