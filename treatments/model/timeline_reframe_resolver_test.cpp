/*
 * Checks the resolver's lookups, easing, export windows and merging on small hand-computed
 * timelines, then the preview layout and the JSON form of a shot. shot() builds the input,
 * expectCrop compares crops component by component, and expectContiguous checks the tiling of
 * exported windows. The ease tests reuse blend and smoothstep for their expected crops, so they
 * lean on the direct smoothstep check. The tests share constants only and do not depend on their
 * order.
 */
#include "treatments/model/timeline_reframe_resolver.h"
#include "treatments/model/reframe_preview_layout.h"

#include "core/json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vantorel::treatments {
namespace {

using core::CropRect;
using R = TimelineReframeResolver;
using Window = R::ExportWindow;

// The whole frame, and three crops that differ only in x. From kA to kB x moves by 0.5, so an ease
// weight of 0.5 puts it at 0.35, which is kC.
const CropRect kDefault{0.0, 0.0, 1.0, 1.0};
const CropRect kA{0.1, 0.0, 0.3, 1.0};
const CropRect kB{0.6, 0.0, 0.3, 1.0};
const CropRect kC{0.35, 0.0, 0.3, 1.0};

ReframeTimelineSegment shot(double start, double end, const CropRect& crop,
                            ReframeTransitionStyle enter = ReframeTransitionStyle::hard) {
    ReframeTimelineSegment s;
    // A fresh id per call lets the lookup test tell which shot came back.
    s.id = QUuid::createUuid();
    s.startTime = start;
    s.endTime = end;
    s.crop = crop;
    s.autoCrop = crop;
    s.enterTransition = enter;
    return s;
}

void expectCrop(const CropRect& actual, const CropRect& expected, double tolerance = 1e-9) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.width, expected.width, tolerance);
    EXPECT_NEAR(actual.height, expected.height, tolerance);
}

// Windows must tile [0, total] without gaps or overlaps.
void expectContiguous(const std::vector<Window>& windows, double total) {
    // ASSERT leaves only this helper, not the test that called it. It comes first because front()
    // and back() need a window.
    ASSERT_FALSE(windows.empty());
    EXPECT_DOUBLE_EQ(windows.front().start, 0.0);
    EXPECT_NEAR(windows.back().end, total, 0.02);
    for (size_t i = 1; i < windows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(windows[i].start, windows[i - 1].end);
        EXPECT_GT(windows[i].end, windows[i].start);
    }
}

TEST(TimelineReframeResolver, EaseClampAndSmoothstep) {
    const struct {
        double given;
        double expected;
    } cases[] = {{0.0, 0.2},  {-1.0, 0.2},  {std::numeric_limits<double>::quiet_NaN(), 0.2},
                 {0.19, 0.2}, {0.25, 0.25}, {0.35, 0.35},
                 {0.5, 0.35}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        EXPECT_DOUBLE_EQ(R::clampEase(c.given), c.expected);
    }
    EXPECT_DOUBLE_EQ(R::smoothstep(-1), 0.0);
    EXPECT_DOUBLE_EQ(R::smoothstep(0.5), 0.5);
    EXPECT_DOUBLE_EQ(R::smoothstep(2), 1.0);
    // 0.25 squared is 0.0625, times 3 − 0.5 gives 0.15625.
    EXPECT_DOUBLE_EQ(R::smoothstep(0.25), 0.15625);
}

TEST(TimelineReframeResolver, LookupsOnTouchingShots) {
    // Given out of order: the resolver sorts a copy and leaves the list alone.
    const std::vector<ReframeTimelineSegment> shots{shot(12, 15, kB), shot(10, 12, kA)};
    const auto before = shots;
    // The index refers to the unsorted list, so 1 is the shot that starts first. At 12 the shots
    // touch and the later one wins, since an end is exclusive. At 15 nothing starts, so the
    // inclusive second pass finds the last shot. At 16 there is no shot, yet cropAt still holds
    // the last crop.
    const struct {
        double t;
        std::optional<int> segment;  // index into `shots`
        CropRect crop;
    } cases[] = {{9, std::nullopt, kDefault}, {10, 1, kA}, {11.9, 1, kA}, {12, 0, kB}, {15, 0, kB},
                 {16, std::nullopt, kB}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        const auto found = R::segmentAt(shots, c.t);
        // Stops on a mismatch, because the id check dereferences c.segment.
        ASSERT_EQ(found.has_value(), c.segment.has_value());
        if (found) {
            EXPECT_EQ(found->id, shots[size_t(*c.segment)].id);
        }
        expectCrop(R::cropAt(shots, c.t, 0.25, kDefault), c.crop);
    }
    EXPECT_EQ(shots, before);
    EXPECT_FALSE(R::segmentAt({}, 3).has_value());
    expectCrop(R::cropAt({}, 3, 0.25, kC), kC);
}

TEST(TimelineReframeResolver, EasedEntryBlendsFromThePreviousShot) {
    const std::vector<ReframeTimelineSegment> shots{shot(10, 12, kA),
                                                    shot(12, 15, kB, ReframeTransitionStyle::ease)};
    // The weight comes from elapsed time over the clamped ease. 0.125 / 0.25 is halfway; an ease
    // of 0, −1 or NaN counts as 0.2, so 0.1 s is halfway; 0.5 is cut to 0.35, so 0.175 s is. At
    // 0.05 / 0.2 the progress of 0.25 gives 0.15625.
    const struct {
        double t;
        double ease;
        double weight;
    } cases[] = {{12.0, 0.25, 0.0},  {12.125, 0.25, 0.5}, {12.25, 0.25, 1.0},
                 {12.3, 0.25, 1.0},  {12.1, 0.0, 0.5},    {12.1, -1.0, 0.5},
                 {12.175, 0.5, 0.5}, {12.1, NAN, 0.5},    {12.05, 0.2, 0.15625}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        SCOPED_TRACE(c.ease);
        expectCrop(R::cropAt(shots, c.t, c.ease, kDefault), R::blend(kA, kB, c.weight));
    }
    // An eased shot that comes first enters hard.
    const std::vector<ReframeTimelineSegment> first{shot(10, 12, kB, ReframeTransitionStyle::ease)};
    expectCrop(R::cropAt(first, 10.0, 0.25, kDefault), kB);
    // The previous shot in sorted order, however far away it ends.
    const std::vector<ReframeTimelineSegment> apart{shot(0, 1, kA),
                                                    shot(5, 8, kB, ReframeTransitionStyle::ease)};
    expectCrop(R::cropAt(apart, 5.125, 0.25, kDefault), R::blend(kA, kB, 0.5));
}

TEST(TimelineReframeResolver, ExportWindowsWithoutUsableShots) {
    const struct {
        const char* name;
        std::vector<ReframeTimelineSegment> shots;
        double a, b;
        double total;
    } cases[] = {
        {"empty", {}, 10, 20, 10},
        {"short clip", {}, 10, 10.05, 0.1},
        {"reversed clip", {}, 10, 9, 0.1},
        {"outside", {shot(0, 5, kA)}, 10, 20, 10},
        {"overlap of 0.02 s", {shot(0, 10.02, kA)}, 10, 20, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The default passed in is kC, not the whole frame, so a match shows that the argument
        // itself was used. The reversed clip has length −1, which is raised to 0.1.
        const auto windows = R::exportWindows(c.shots, c.a, c.b, 0.25, kC, 24);
        ASSERT_EQ(windows.size(), 1u);
        EXPECT_EQ(windows[0], (Window{0.0, c.total, kC}));
    }
    // Just over 0.02 s of overlap counts.
    const auto windows = R::exportWindows({shot(0, 10.03, kA)}, 10, 20, 0.25, kC, 24);
    // The kept 0.03 s gives one short window, and the filler up to the clip's end takes the same
    // crop, so the two merge.
    ASSERT_EQ(windows.size(), 1u);
    expectCrop(windows[0].crop, kA);
}

TEST(TimelineReframeResolver, ExportWindowsStepThroughAnEase) {
    // Clip from 100 s; the eased shot starts 2 s into it.
    const std::vector<ReframeTimelineSegment> shots{
        shot(100, 102, kA), shot(102, 105, kB, ReframeTransitionStyle::ease)};
    // 0.3 s at 24 steps a second is 7.2 steps: seven whole ones and a last from 2.2917 to 2.3.
    // That last one has a weight of about 0.9994, so the steady part of B merges into it and the
    // run keeps the step's crop, not exactly kB.
    const auto windows = R::exportWindows(shots, 100, 105, 0.3, kDefault, 24);
    expectContiguous(windows, 5.0);
    // A, then steps of 1/24 s up to 2.3 (the first close to A merges into it), then B.
    ASSERT_GE(windows.size(), 3u);
    expectCrop(windows.front().crop, kA);
    // The last step lies within the merge tolerance of B and joins its window.
    EXPECT_NEAR(windows.back().start, 2.0 + 7.0 / 24, 1e-9);
    EXPECT_DOUBLE_EQ(windows.back().end, 5.0);
    expectCrop(windows.back().crop, kB, R::kMergeTolerance);
    // The first and last windows carry the steady crops and are left out. Writing i + 1 < size
    // avoids subtracting from an unsigned size.
    for (size_t i = 1; i + 1 < windows.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& w = windows[i];
        EXPECT_GE(w.start, 2.0 - 1e-9);
        EXPECT_LE(w.end, 2.3 + 1e-9);
        EXPECT_LE(w.end - w.start, 1.0 / 24 + 1e-9);
        const double weight = R::smoothstep(((w.start + w.end) / 2 - 2.0) / 0.3);
        // A merged run keeps its first crop, which lies within the tolerance.
        expectCrop(w.crop, R::blend(kA, kB, weight), 0.05);
    }
    // Unmerged, the first step [2.0, 2.0417) carries weight about 0.014.
    const auto first = R::blend(kA, kB, R::smoothstep((1.0 / 48) / 0.3));
    EXPECT_NEAR((first.x - kA.x) / (kB.x - kA.x), 0.014, 0.001);

    // A rate below 12 (or zero) steps by 1/12 s.
    for (double rate : {10.0, 0.0}) {
        SCOPED_TRACE(rate);
        // At 12 steps a second the ease takes 3.6 steps, so four windows between A and B make six
        // in all, against nine at 24.
        const auto slow = R::exportWindows(shots, 100, 105, 0.3, kDefault, rate);
        expectContiguous(slow, 5.0);
        for (size_t i = 1; i + 1 < slow.size(); ++i) {
            EXPECT_LE(slow[i].end - slow[i].start, 1.0 / 12 + 1e-9);
        }
        EXPECT_GT(slow.size(), 3u);
        EXPECT_LT(slow.size(), windows.size());
    }
}

TEST(TimelineReframeResolver, ExportWindowsFillTheClipWithoutGaps) {
    // The clip runs from 10 to 20. For the shot inside another, [2, 3] first gets a trailing
    // window [3, 10] with kB's crop; both disappear in contiguous because [0, 10] already covers
    // them.
    const struct {
        const char* name;
        std::vector<ReframeTimelineSegment> shots;
        std::vector<Window> expected;
    } cases[] = {
        {"leading stretch takes the first shot's crop", {shot(11, 20, kA)}, {{0, 10, kA}}},
        {"trailing stretch takes the last shot's crop", {shot(10, 15, kA)}, {{0, 10, kA}}},
        // A gap between two shots belongs to the shot before it, as in the
        // preview (cropAt keeps the earlier shot's crop in a gap).
        {"gap between shots", {shot(10, 13, kA), shot(14, 20, kB)}, {{0, 4, kA}, {4, 10, kB}}},
        {"overlap is cut from the later shot",
         {shot(10, 15, kA), shot(14, 20, kB)},
         {{0, 5, kA}, {5, 10, kB}}},
        {"shot inside another", {shot(10, 20, kA), shot(12, 13, kB)}, {{0, 10, kA}}},
        {"gap between equal crops merges", {shot(10, 13, kA), shot(14, 20, kA)}, {{0, 10, kA}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto windows = R::exportWindows(c.shots, 10, 20, 0.25, kDefault, 24);
        // Exact equality works because the times are whole numbers and the crops pass through
        // unblended.
        EXPECT_EQ(windows, c.expected);
        expectContiguous(windows, 10);
    }
}

TEST(TimelineReframeResolver, EaseEndsFlushWithTheSteadyWindow) {
    // An ease of 0.25 s at 24 frames a second leaves a last step that would
    // end up to 0.005 s short of the steady window; the windows still touch.
    const std::vector<ReframeTimelineSegment> shots{shot(0, 1, kA),
                                                    shot(1, 3, kB, ReframeTransitionStyle::ease)};
    // These eases cover both kinds of ending: 0.25 × 24 is six whole steps, where rounding decides
    // how close the last edge lands to the ease's end, and 0.35 × 24 is 8.4, which ends in a
    // partial step.
    for (double ease : {0.2, 0.25, 0.3, 0.35}) {
        SCOPED_TRACE(ease);
        expectContiguous(R::exportWindows(shots, 0, 3, ease, kDefault, 24), 3);
        expectContiguous(R::exportWindows(shots, 0, 3, ease, kDefault, 30), 3);
    }
}

TEST(TimelineReframeResolver, MergeToleranceIsAgainstTheRunsFirstCrop) {
    const CropRect base{0.5, 0.125, 0.25, 0.75};
    const auto shifted = [&](double d, bool allFour) {
        return CropRect{base.x + d, base.y + (allFour ? d : 0), base.width + (allFour ? d : 0),
                        base.height + (allFour ? d : 0)};
    };
    EXPECT_EQ(R::mergeWindows({{0, 1, base}, {1, 2, shifted(0.0019, true)}}),
              (std::vector<Window>{{0, 2, base}}));
    // One component at the limit is enough to split, since the comparison is strict and needs all
    // four within it.
    EXPECT_EQ(R::mergeWindows({{0, 1, base}, {1, 2, shifted(0.002, false)}}).size(), 2u);
    // A slow drift is cut into runs near their first crop.
    std::vector<Window> drift;
    // Each step moves x by 1/512, about 0.00195. One step stays within 0.002 of the run's first
    // crop and two do not, so ten windows form five pairs; comparing neighbours would join all
    // ten.
    for (int i = 0; i < 10; ++i) drift.push_back({double(i), i + 1.0, shifted(i / 512.0, false)});
    const auto merged = R::mergeWindows(drift);
    ASSERT_EQ(merged.size(), 5u);
    EXPECT_EQ(merged[1], (Window{2, 4, shifted(2 / 512.0, false)}));
}

TEST(ReframePreviewLayout, FitsTheFrameAndZoomsTheCropToCover) {
    using L = ReframePreviewLayout;
    const auto full = L::layout(400, 800, 16.0 / 9.0, kDefault);
    EXPECT_DOUBLE_EQ(full.videoWidth, 400);
    EXPECT_DOUBLE_EQ(full.videoHeight, 225);
    EXPECT_DOUBLE_EQ(full.scale, 1);
    EXPECT_DOUBLE_EQ(full.anchorX, 0.5);

    // The fitted video is 225 high, so filling 800 takes 800 / 225 = 3.5556, while filling the
    // width would take only 1 / 0.3164 = 3.16. The anchor is the crop's centre, 0.3 + 0.31640625 /
    // 2.
    const auto cropped = L::layout(400, 800, 16.0 / 9.0, {0.3, 0, 0.31640625, 1});
    EXPECT_NEAR(cropped.scale, 3.5556, 1e-4);
    EXPECT_DOUBLE_EQ(cropped.anchorX, 0.458203125);
    EXPECT_DOUBLE_EQ(cropped.anchorY, 0.5);
    // The crop's centre lands at the preview's centre; its full height fills it.
    EXPECT_NEAR(cropped.offsetX(400) + cropped.anchorX * cropped.drawnWidth(), 200.0, 1e-9);
    EXPECT_NEAR(cropped.offsetY(800), 0.0, 1e-9);
    EXPECT_NEAR(cropped.drawnHeight(), 800.0, 1e-9);

    // Wide previews fit by height; degenerate sizes and aspects are floored.
    const auto wide = L::layout(1000, 100, 1.0, kDefault);
    EXPECT_DOUBLE_EQ(wide.videoWidth, 100);
    EXPECT_DOUBLE_EQ(wide.videoHeight, 100);
    const auto tiny = L::layout(0, -5, NAN, kDefault);
    EXPECT_DOUBLE_EQ(tiny.videoWidth, 0.01);
    EXPECT_DOUBLE_EQ(tiny.videoHeight, 1);
}

TEST(ReframeTimelineSegmentJson, EveryKeyIsRequired) {
    const auto s = shot(1.5, 3.25, kA, ReframeTransitionStyle::ease);
    const QJsonObject full = s.toJson();
    EXPECT_EQ(ReframeTimelineSegment::fromJson(full), s);
    const QStringList keys{"id",       "startTime", "endTime", "crop",
                           "autoCrop", "isLocked",  "trigger", "enterTransition"};
    // Catches a key added to toJson but not to this list, which the loop below would leave
    // untested.
    EXPECT_EQ(full.keys().size(), keys.size());
    for (const QString& key : keys) {
        SCOPED_TRACE(key.toStdString());
        QJsonObject missing = full;
        missing.remove(key);
        EXPECT_THROW(ReframeTimelineSegment::fromJson(missing), core::json::DecodeError);
        QJsonObject wrongType = full;
        wrongType.insert(key, QJsonValue(QJsonArray{}));
        EXPECT_THROW(ReframeTimelineSegment::fromJson(wrongType), core::json::DecodeError);
    }
    for (const QString& key : {QStringLiteral("trigger"), QStringLiteral("enterTransition")}) {
        QJsonObject bad = full;
        // The type is right but the name is unknown under either key, so decoding must throw
        // instead of picking a default.
        bad.insert(key, QStringLiteral("Hard"));
        EXPECT_THROW(ReframeTimelineSegment::fromJson(bad), core::json::DecodeError);
    }
    QJsonObject extra = full;
    extra.insert(QStringLiteral("note"), 3);
    EXPECT_EQ(ReframeTimelineSegment::fromJson(extra), s);
}

}  // namespace
}  // namespace vantorel::treatments
