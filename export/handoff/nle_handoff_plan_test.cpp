/*
 * Checks the plan from both ends: makeHandoffPlan as a whole, and the segment and placement
 * arithmetic on their own. Most tests walk a table of cases, with SCOPED_TRACE putting the case's
 * name into a failure message. Framing and keep lists are written into the clip as JSON and come
 * back through ExportClip::of, so the whole-plan tests also depend on that round trip. A temporary
 * directory stands behind the project because the choice of media looks for a real master file.
 */
#include "export/handoff/nle_handoff_plan.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace vantorel;
using namespace vantorel::exporting;
using Kind = NLEHandoffPlan::Media::Kind;

namespace {

core::Clip clipAt(double start, double end) {
    core::Clip clip;
    clip.id = QUuid::createUuid();
    clip.title = QStringLiteral("Clip");
    clip.startTime = start;
    clip.endTime = end;
    return clip;
}

// Goes through the plan's own serializer, so the text has the form the clip's reader expects.
QString fillerJson(const std::vector<core::FillerCutPlan::TimeRange>& keep) {
    core::FillerCutPlan plan;
    plan.keepSegments = keep;
    return plan.toJsonText();
}

// The directory and its contents are removed with the fixture, so it has to outlive the plans made
// from its projects.
struct ProjectFixture {
    QTemporaryDir dir;
    QString masterPath() const { return dir.filePath(QStringLiteral("master.mp4")); }
    QString sourcePath() const { return dir.filePath(QStringLiteral("talk.mp4")); }

    // The master path is set even when the master isn't ready or its file is absent, so each case
    // fails on the one condition it is about and not on a missing path.
    core::Project project(bool ready, bool masterFile, std::optional<double> rate) const {
        auto project = core::Project::create(QStringLiteral("Talk"), sourcePath(), 600.0);
        project.cfrMasterStatus = ready ? QStringLiteral("ready") : QStringLiteral("none");
        project.cfrMasterURL = masterPath();
        project.cfrMasterFrameRate = rate;
        if (masterFile) {
            QFile file(masterPath());
            // Opening for writing creates an empty file, which is enough because only its
            // existence is tested.
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        } else {
            // The cases of a test share one directory, so a master left behind by an earlier case
            // has to go.
            QFile::remove(masterPath());
        }
        return project;
    }
};

}  // namespace

TEST(NLEHandoffPlan, MediaChoiceFollowsTheFirstRuleThatApplies) {
    ProjectFixture fixture;
    core::ReframeTimelineSegment shot;
    shot.id = QUuid::createUuid();
    shot.endTime = 4.0;

    struct Case {
        const char* name;
        core::ReframeLayoutMode layout;
        bool sceneAware;
        bool withShots;
        bool ready;
        bool masterFile;
        std::optional<double> rate;
        std::optional<QString> reason;
    };
    // The first row meets two fallback conditions at once and expects the layout's reason, which
    // pins down the order of the checks. The last three rows each spoil one part of the master:
    // its file, its rate or its status.
    const Case cases[] = {
        {"two speakers beat scene-aware and a ready master",
         core::ReframeLayoutMode::stackedInterview, true, true, true, true, 30.0,
         HandoffFallbackReason::dualSpeaker()},
        {"scene-aware with shots", core::ReframeLayoutMode::single, true, true, true, true, 30.0,
         HandoffFallbackReason::sceneAware()},
        {"scene-aware without shots does not force the MP4", core::ReframeLayoutMode::single, true,
         false, true, true, 30.0, std::nullopt},
        {"ready master whose file is gone", core::ReframeLayoutMode::single, false, false, true,
         false, 30.0, HandoffFallbackReason::noConstantFrameRateMaster()},
        {"ready master without a rate", core::ReframeLayoutMode::single, false, false, true, true,
         std::nullopt, HandoffFallbackReason::noConstantFrameRateMaster()},
        {"master not ready", core::ReframeLayoutMode::single, false, false, false, true, 30.0,
         HandoffFallbackReason::noConstantFrameRateMaster()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        core::ClipReframeData framing;
        framing.layoutMode = c.layout;
        framing.sceneAwareEnabled = c.sceneAware;
        // Without shots the flag alone must not change the choice, so the list stays empty for
        // that case.
        if (c.withShots) framing.timelineSegments = {shot};
        auto clip = clipAt(10.0, 20.0);
        clip.cropRectJSON = framing.toJsonText();
        const auto project = fixture.project(c.ready, c.masterFile, c.rate);
        // A probed size is passed in, so the sequence size plays no part in these cases.
        const auto plan = makeHandoffPlan(
            ExportClip::of(clip), QStringLiteral("/out/Clip.mp4"), project, ExportSettings{},
            {1920, 1080, std::pair{1080, 1920}, fixture.masterPath()});
        EXPECT_EQ(plan.fallbackReason, c.reason);
        if (c.reason) {
            EXPECT_EQ(plan.media, (NLEHandoffPlan::Media{Kind::rendered, "/out/Clip.mp4"}));
            EXPECT_FALSE(plan.placement.has_value());
            ASSERT_EQ(plan.segments.size(), 1U);
            // The clip runs from 10 to 20 s in the source, but its rendered file starts at 0,
            // hence 0 to 10 here and 10 to 20 in the other branch.
            EXPECT_EQ(plan.segments[0], (NLEHandoffPlan::Segment{0.0, 10.0, 0.0}));
        } else {
            EXPECT_EQ(plan.media, (NLEHandoffPlan::Media{Kind::source, fixture.masterPath()}));
            EXPECT_EQ(plan.segments[0], (NLEHandoffPlan::Segment{10.0, 20.0, 0.0}));
        }
    }
}

TEST(NLEHandoffPlan, SourceSegmentsDropSlivers_SortAndLieBackToBack) {
    using R = core::FillerCutPlan::TimeRange;
    using S = NLEHandoffPlan::Segment;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        double clipStart;
        std::vector<R> keep;
        std::vector<S> expected;
    };
    // The limit is strict: a range of exactly 0.02 s drops and one of 0.021 s stays, while 5 to 3
    // has a negative length and drops as well. In the sorting row the range 1-2 comes first and
    // takes one second, so 4-6 starts at 1 on the timeline.
    const Case cases[] = {
        {"slivers and reversed ranges drop",
         100.0,
         {{0, 0.02}, {0, 0.021}, {5, 3}},
         {{100.0, 100.021, 0.0}}},
        {"sorted by start", 10.0, {{4, 6}, {1, 2}}, {{11.0, 12.0, 0.0}, {14.0, 16.0, 1.0}}},
        {"overlaps still lie back to back",
         0.0,
         {{0, 3}, {2, 4}},
         {{0.0, 3.0, 0.0}, {2.0, 4.0, 3.0}}},
        {"nothing left: the clip's range", 5.0, {{1, nan}, {2, 2.01}}, {{5.0, 9.0, 0.0}}},
        {"no keep list", 5.0, {}, {{5.0, 9.0, 0.0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each clip is 4 s long, so the rows that fall back to the clip's own range expect 5 to 9.
        const auto segments = NLEHandoffPlan::makeSourceSegments(
            model::ClipLook::of(clipAt(c.clipStart, c.clipStart + 4)), c.keep);
        // A wrong count must end the test here, since the loop indexes both lists by the same
        // number.
        ASSERT_EQ(segments.size(), c.expected.size());
        for (size_t i = 0; i < segments.size(); ++i) {
            EXPECT_DOUBLE_EQ(segments[i].sourceStart, c.expected[i].sourceStart);
            EXPECT_DOUBLE_EQ(segments[i].sourceEnd, c.expected[i].sourceEnd);
            EXPECT_DOUBLE_EQ(segments[i].timelineStart, c.expected[i].timelineStart);
        }
    }
}

TEST(NLEHandoffPlan, RenderedClipLengthAndFrameRate) {
    ProjectFixture fixture;
    struct Case {
        const char* name;
        std::optional<std::vector<core::FillerCutPlan::TimeRange>> keep;
        double clipLength;
        int settingsRate;
        std::optional<double> masterRate;
        double expectedLength;
        int expectedRate;
    };
    // The first row adds 2.0 and 3.5 to 5.5 s and, with an export rate of 0, rounds the master's
    // 29.97 to 30. The second prefers the export's 60 to the master's 25. The third has neither
    // rate and ends at 30.
    const Case cases[] = {
        {"keeps add up", std::vector<core::FillerCutPlan::TimeRange>{{0, 2.0}, {4, 7.5}}, 20.0, 0,
         29.97, 5.5, 30},
        {"tiny keeps become 0.04 s", std::vector<core::FillerCutPlan::TimeRange>{{0, 0.01}}, 20.0,
         60, 25.0, 0.04, 60},
        {"empty clip becomes 0.04 s", std::nullopt, 0.0, 0, std::nullopt, 0.04, 30},
        {"no keeps: the clip's length", std::nullopt, 12.5, 24, 30.0, 12.5, 24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto clip = clipAt(50.0, 50.0 + c.clipLength);
        if (c.keep) clip.fillerCutJSON = fillerJson(*c.keep);
        core::ClipReframeData framing;
        // A layout with two speakers forces the rendered branch, even though the project mostly
        // has a usable master.
        framing.layoutMode = core::ReframeLayoutMode::sideBySide;
        clip.cropRectJSON = framing.toJsonText();
        ExportSettings settings;
        settings.frameRate = c.settingsRate;
        // Empty inputs carry no probed size, so the sequence size is derived from the default
        // 1920x1080 source.
        const auto plan = makeHandoffPlan(ExportClip::of(clip), QStringLiteral("/out/a.mp4"),
                                          fixture.project(true, true, c.masterRate), settings, {});
        ASSERT_EQ(plan.segments.size(), 1U);
        EXPECT_NEAR(plan.segments[0].sourceEnd, c.expectedLength, 1e-9);
        EXPECT_EQ(plan.frameRate, c.expectedRate);
    }
}

TEST(NLEHandoffPlan, SourcePlanRateSizeAndPlacement) {
    ProjectFixture fixture;
    const auto project = fixture.project(true, true, 29.97);
    ExportSettings settings;
    settings.frameRate = 60;  // the source plan keeps the master's own rate

    auto clip = clipAt(0.0, 10.0);
    core::ClipReframeData framing;
    // Both values lie within the tolerance: 0.0005 is at most 0.001 and 0.9995 is at least 0.999,
    // so no placement is expected.
    framing.primaryCrop = {0.0005, 0.0, 0.9995, 1.0};  // counts as the whole frame
    clip.cropRectJSON = framing.toJsonText();
    auto plan = makeHandoffPlan(ExportClip::of(clip), "/out/a.mp4", project, settings,
                                {1920, 1080, {}, fixture.masterPath()});
    EXPECT_EQ(plan.frameRate, 30);
    EXPECT_FALSE(plan.placement.has_value());
    EXPECT_EQ(std::pair(plan.sequenceWidth, plan.sequenceHeight),
              settings.outputDimensions(1920, 1080));

    // A real crop now needs a placement, and the clip's JSON must be written again before the next
    // plan can see it.
    framing.primaryCrop = {0.34, 0.0, 0.316, 1.0};
    clip.cropRectJSON = framing.toJsonText();
    plan = makeHandoffPlan(ExportClip::of(clip), "/out/a.mp4", project, settings,
                           {1920, 1080, std::pair{1080, 1920}, fixture.masterPath()});
    EXPECT_EQ(plan.sequenceWidth, 1080);
    EXPECT_EQ(plan.sequenceHeight, 1920);
    ASSERT_TRUE(plan.placement.has_value());
    // The crop is 0.316 * 1920 = 606.72 pixels wide, and 1080 / 606.72 = 1.78006. Its centre lies
    // 3.84 pixels left of the media's centre, which scales to 6.835.
    EXPECT_NEAR(plan.placement->scale, 1.78006329, 1e-7);
    EXPECT_NEAR(plan.placement->offsetX, 6.83544, 1e-4);

    // Without a probed size the cropped delivery size is used.
    plan = makeHandoffPlan(ExportClip::of(clip), "/out/a.mp4", project, settings,
                           {1920, 1080, std::pair{0, 0}, fixture.masterPath()});
    // A probed size of 0x0 is treated like none at all.
    EXPECT_EQ(std::pair(plan.sequenceWidth, plan.sequenceHeight),
              settings.croppedOutputDimensions(1920, 1080, 0.34, 0.0, 0.316, 1.0));
}

TEST(CropTransformMath, PlacementCoversTheFrame) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        int sw, sh, qw, qh;
        core::CropRect crop;
        CropTransformMath::Placement expected;
    };
    // Full frame into portrait compares 1080 / 1920 with 1920 / 1080 and takes the larger, so the
    // height fits and the sides run over. The zero-width crop becomes one pixel wide, which puts
    // its centre at 960.5 and its scale at 1080. In the row with bad values, each coordinate is
    // clamped by itself and the result is the untouched frame.
    const Case cases[] = {
        {"worked example",
         1920,
         1080,
         1080,
         1920,
         {0.34, 0, 0.316, 1},
         {1080.0 / 606.72, 1080.0 / 606.72 * 3.84, 0}},
        {"full frame, same size", 1920, 1080, 1920, 1080, {0, 0, 1, 1}, {1, 0, 0}},
        {"full frame into portrait", 1920, 1080, 1080, 1920, {0, 0, 1, 1}, {1920.0 / 1080.0, 0, 0}},
        {"zero-width crop counts as one pixel",
         1920,
         1080,
         1080,
         1920,
         {0.5, 0, 0, 1},
         {1080.0, 1080.0 * (960.0 - 960.5), 0}},
        {"negative and NaN act as 0, above 1 as 1",
         1920,
         1080,
         1920,
         1080,
         {-0.3, nan, 1.5, 7},
         {1, 0, 0}},
        {"0×0 source acts as 1×1", 0, 0, 10, 10, {0, 0, 1, 1}, {10, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto p = CropTransformMath::placement(c.sw, c.sh, c.qw, c.qh, c.crop);
        EXPECT_NEAR(p.scale, c.expected.scale, 1e-6);
        EXPECT_NEAR(p.offsetX, c.expected.offsetX, 1e-6);
        EXPECT_NEAR(p.offsetY, c.expected.offsetY, 1e-6);
    }
}
