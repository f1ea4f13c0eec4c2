/*
 * Checks the scene segmentation in two stages. The rule tests call the static steps with
 * hand-built samples, so the thresholds are met without decoding any video, and the last of them
 * runs the steps together through segment() with a crop callback that records its ranges. The
 * analysis tests then run analyze() on generated clips and on sources that give no usable picture.
 * The helpers at the top build requests, prints, faces and samples with known geometry; the
 * expected numbers follow from that geometry and from the constants in the header, so a changed
 * threshold means working the cases out again.
 */
#include "treatments/timeline_reframe_service.h"

#include "core/json.h"

#include "treatments/model/timeline_reframe_resolver.h"
#include "treatments/reframe_test_support.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

namespace vantorel::treatments {
namespace {

using core::CropRect;
using T = TimelineReframeService;
using Trigger = ReframeSegmentTrigger;
using Transition = ReframeTransitionStyle;

// Leaves all but the times at their defaults: a 9:16 output from a 16:9 source, no path and no
// locked shots. Tests that need more set it on the result.
T::AnalysisRequest request(double start, double end) {
    T::AnalysisRequest r;
    r.startTime = start;
    r.endTime = end;
    return r;
}

// The print of a flat wall. The green and blue walls used below lie further apart than the cut
// threshold, which the threshold test confirms; the boundary cases depend on that.
platform::FeaturePrint printOf(const QColor& color) {
    QImage image(64, 36, QImage::Format_RGB32);
    image.fill(color);
    return *platform::generateFeaturePrint(testscenes::frameOf(image));
}

// Whatever a case leaves out is absent from the sample, as if the detector had found nothing.
T::FrameSample sample(double time, std::optional<FocusPoint> subject = std::nullopt,
                      std::vector<platform::NormalizedRect> faces = {},
                      std::optional<platform::FeaturePrint> print = std::nullopt) {
    // Aggregate initialisation goes by position, and FrameSample declares its fields in another
    // order than this function's arguments. Reordering the struct means reordering this line.
    return {time, std::move(print), std::move(faces), subject};
}

// A square in normalised coordinates centred at (cx, 0.5): cx 0.2 with side 0.1 gives x 0.15 and y
// 0.45. All centres share one height, so the distance between two faces is purely horizontal.
platform::NormalizedRect face(double cx, double side = 0.1) {
    return {cx - side / 2, 0.5 - side / 2, side, side};
}

// The crop and the automatic crop start out equal, and the fresh id lets a test see whether a new
// segment has taken over this shot's identity.
ReframeTimelineSegment lockedShot(double start, double end, const CropRect& crop) {
    ReframeTimelineSegment s;
    s.id = QUuid::createUuid();
    s.startTime = start;
    s.endTime = end;
    s.crop = crop;
    s.autoCrop = crop;
    s.isLocked = true;
    return s;
}

TEST(SceneReframeRules, SampleAndCropFrameTimes) {
    // The end is first raised to 10.5. One sample (⌈2 × 0.5⌉) is then lifted to the minimum of 3,
    // and both ends are included, hence steps of 0.25 s.
    EXPECT_EQ(T::sampleTimes(request(10, 10.2)), (std::vector<double>{10, 10.25, 10.5}));
    // 400 samples are cut down to 180. The spacing widens instead of the range shrinking, so the
    // last sample still falls on 200.
    EXPECT_EQ(T::sampleTimes(request(0, 200)).size(), 180u);
    EXPECT_EQ(T::sampleTimes(request(0, 200)).back(), 200);
    // Eight samples with both ends included leave seven gaps of about 0.57 s, not 0.5 s.
    EXPECT_EQ(T::sampleTimes(request(0, 4)).size(), 8u);
    // A length of 0.05 s counts as 0.1 and rounds up to one part, whose middle is 2.025.
    EXPECT_EQ(T::cropFrameTimes(2, 2.05), (std::vector<double>{2.025}));
    EXPECT_EQ(T::cropFrameTimes(2, 4), (std::vector<double>{2.5, 3.5}));
    // Twenty parts are capped at five of 4 s each, sampled at their middles.
    EXPECT_EQ(T::cropFrameTimes(0, 20), (std::vector<double>{2, 6, 10, 14, 18}));
    // A reversed range is legal input and becomes half a second from its start.
    EXPECT_DOUBLE_EQ(T::effectiveEnd(request(3, 1)), 3.5);
}

// The drawn face on a 16:9 wall of `wall` colour, centred at `x` (of the width).
platform::FeaturePrint faceScene(double x, const QColor& wall = QColor(60, 120, 90)) {
    QImage scene(640, 360, QImage::Format_RGB32);
    scene.fill(wall);
    // 240 pixels high and drawn at y 60 in a picture of 360, the face is centred vertically; only
    // x varies between scenes.
    QImage face = testing::drawnFace().scaledToHeight(240);
    QPainter painter(&scene);
    painter.drawImage(QPointF(x * 640 - face.width() / 2.0, 60), face);
    // Painting has to end before the image is read for its print.
    painter.end();
    return *platform::generateFeaturePrint(testscenes::frameOf(scene));
}

// Ties the constant to real prints: the motion pairs must stay at or below it and the cut pairs
// above it, so a change to either the print or the threshold shows up here.
TEST(SceneReframeRules, CutThresholdSeparatesCutsFromMotionInOneShot) {
    // Half a second of the moving-face scene moves the face by 1/16 of the
    // width; a fast walk by twice that.
    const struct {
        const char* name;
        platform::FeaturePrint a, b;
        bool cut;
    } cases[] = {
        {"slow glide", faceScene(0.4), faceScene(0.4625), false},
        {"fast walk", faceScene(0.3), faceScene(0.425), false},
        {"cut to another room", faceScene(0.3), faceScene(0.7, QColor(40, 40, 160)), true},
        {"cut between walls", printOf(QColor(60, 120, 90)), printOf(QColor(40, 40, 160)), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto d = platform::featurePrintDistance(c.a, c.b);
        ASSERT_TRUE(d.has_value());
        EXPECT_EQ(*d > T::shotBoundaryThreshold, c.cut) << *d;
    }
}

TEST(SceneReframeRules, BoundariesInOrderOfPrecedence) {
    const auto green = printOf(QColor(60, 120, 90));
    const auto blue = printOf(QColor(40, 40, 160));
    const struct {
        const char* name;
        std::vector<T::FrameSample> samples;
        std::vector<T::Boundary> expected;
    } cases[] = {
        {"cut wins over a face change",
         {sample(0, {}, {face(0.2)}, green), sample(1, {}, {face(0.8)}, blue)},
         {{0, Trigger::clipStart}, {1, Trigger::hardCut}}},
        {"face change on the largest face",
         {sample(0, {}, {face(0.2, 0.3), face(0.8)}, green),
          sample(1, {}, {face(0.2), face(0.8, 0.3)}, green)},
         {{0, Trigger::clipStart}, {1, Trigger::faceChange}}},
        {"face within reach is no change",
         {sample(0, {}, {face(0.2)}), sample(1, {}, {face(0.37)})},
         {{0, Trigger::clipStart}}},
        {"subject jump",
         {sample(0, FocusPoint{0.2, 0.5}), sample(1, FocusPoint{0.5, 0.5})},
         {{0, Trigger::clipStart}, {1, Trigger::subjectMotion}}},
        {"a slow drift is measured between neighbours only",
         {sample(0, FocusPoint{0.2, 0.5}), sample(1, FocusPoint{0.3, 0.5}),
          sample(2, FocusPoint{0.4, 0.5}), sample(3, FocusPoint{0.5, 0.5}),
          sample(4, FocusPoint{0.6, 0.5}), sample(5, FocusPoint{0.7, 0.5})},
         {{0, Trigger::clipStart}}},
        {"missing prints and subjects",
         {sample(0), sample(1), sample(2)},
         {{0, Trigger::clipStart}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(T::detectBoundaries(c.samples, 0), c.expected);
    }
}

TEST(SceneReframeRules, SubjectIsTheFirstFoundFace) {
    // The detector's order decides, not the size: the face it reports first
    // is the one the shot is framed on.
    QImage wall(64, 36, QImage::Format_RGB32);
    // The wall holds no face of its own, so the subject can only come from the list passed in.
    wall.fill(QColor(60, 120, 90));
    const auto frame = testscenes::frameOf(wall);
    const struct {
        const char* name;
        std::vector<platform::NormalizedRect> faces;
        double expectedX;
    } cases[] = {
        {"small face found first", {face(0.2, 0.1), face(0.7, 0.4)}, 0.2},
        {"large face found first", {face(0.7, 0.4), face(0.2, 0.1)}, 0.7},
        {"one face", {face(0.45)}, 0.45},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto subject = T::subjectOf(frame, c.faces);
        ASSERT_TRUE(subject.has_value());
        EXPECT_NEAR(subject->x, c.expectedX, 1e-9);
        EXPECT_NEAR(subject->y, 0.5, 1e-9);
    }
}

// The merge gap is 0.4 s. In the third case 1.3 is 0.3 s after 1 and goes, while 1.5 is measured
// from 1, not from the dropped 1.3, and stays. In the last case the cut at 10.25 becomes the new
// reference, so 10.5 is only 0.25 s away and goes too.
TEST(SceneReframeRules, CloseBoundariesMerge) {
    using B = T::Boundary;
    const struct {
        const char* name;
        std::vector<B> given;
        std::vector<B> expected;
    } cases[] = {
        {"face change too close is dropped",
         {{0, Trigger::clipStart}, {2, Trigger::hardCut}, {2.3, Trigger::faceChange}},
         {{0, Trigger::clipStart}, {2, Trigger::hardCut}}},
        {"a cut replaces the last kept boundary",
         {{0, Trigger::clipStart}, {2, Trigger::faceChange}, {2.3, Trigger::hardCut}},
         {{0, Trigger::clipStart}, {2.3, Trigger::hardCut}}},
        {"distances count from the boundary kept last",
         {{0, Trigger::clipStart},
          {1, Trigger::subjectMotion},
          {1.3, Trigger::subjectMotion},
          {1.5, Trigger::subjectMotion}},
         {{0, Trigger::clipStart}, {1, Trigger::subjectMotion}, {1.5, Trigger::subjectMotion}}},
        {"a cut near the start replaces the opening",
         {{10, Trigger::clipStart}, {10.25, Trigger::hardCut}, {10.5, Trigger::faceChange}},
         {{10.25, Trigger::hardCut}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(T::mergeCloseBoundaries(c.given), c.expected);
    }
}

TEST(SceneReframeRules, RangesAndShortPieces) {
    using R = T::Range;
    // Pieces of 0.5, 0.5 and 3 s: the second joins the first, the third stands.
    const std::vector<R> pieces{
        {0, 0.5, Trigger::clipStart}, {0.5, 1, Trigger::faceChange}, {1, 4, Trigger::hardCut}};
    // The joined piece keeps the trigger of its first part, so the face change at 0.5 disappears.
    // After joining it is 1 s long, above the minimum of 0.8, and therefore does not swallow the
    // next piece.
    EXPECT_EQ(T::mergeShortRanges(pieces, 4),
              (std::vector<R>{{0, 1, Trigger::clipStart}, {1, 4, Trigger::hardCut}}));
    // A long piece after a short opening joins it; the end reaches E.
    EXPECT_EQ(T::mergeShortRanges({{0, 0.5, Trigger::clipStart}, {0.5, 3, Trigger::hardCut}}, 3.5),
              (std::vector<R>{{0, 3.5, Trigger::clipStart}}));
    // Ranges under 0.05 s drop out; none left gives the opening range.
    EXPECT_EQ(T::rangesFrom({{0, Trigger::clipStart}, {0.03, Trigger::hardCut}}, 0, 2),
              (std::vector<R>{{0.03, 2, Trigger::hardCut}}));
    // The only range would last 0.02 s and is dropped. The fallback then starts at the given start
    // time 0, not at the boundary's 1.98.
    EXPECT_EQ(T::rangesFrom({{1.98, Trigger::clipStart}}, 0, 2),
              (std::vector<R>{{0, 2, Trigger::clipStart}}));
}

TEST(SceneReframeRules, LockedShotsSurviveByOverlap) {
    std::vector<ReframeTimelineSegment> fresh;
    // Two adjoining unlocked shots, [0, 4) and [4, 8).
    for (double start : {0.0, 4.0}) {
        ReframeTimelineSegment s;
        s.id = QUuid::createUuid();
        s.startTime = start;
        s.endTime = start + 4;
        fresh.push_back(s);
    }
    const CropRect mine{0.1, 0, 0.3, 1};
    // Locked [7.5, 9.5): exactly a quarter of its 2 s with the second: dropped.
    EXPECT_EQ(T::preserveLockedSegments(fresh, {lockedShot(7.5, 9.5, mine)}), fresh);
    // Locked [7.4, 9.4): more than a quarter: carried over.
    const auto locked = lockedShot(7.4, 9.4, mine);
    // The overlap with [4, 8) is 0.6 s, which is 0.3 of the locked shot's 2 s; the shorter of the
    // two lengths is what counts.
    const auto kept = T::preserveLockedSegments(fresh, {locked});
    EXPECT_EQ(kept[0], fresh[0]);
    EXPECT_EQ(kept[1].id, locked.id);
    EXPECT_EQ(kept[1].crop, mine);
    EXPECT_TRUE(kept[1].isLocked);
    // The times are not taken over: the shot still starts at 4, not at the locked shot's 7.4.
    EXPECT_EQ(kept[1].startTime, 4.0);
    // Unlocked shots are not preserved.
    auto unlocked = locked;
    unlocked.isLocked = false;
    EXPECT_EQ(T::preserveLockedSegments(fresh, {unlocked}), fresh);
    // A locked shot only lends its crop to new segments; it never adds one, so an empty list stays
    // empty.
    EXPECT_TRUE(T::preserveLockedSegments({}, {locked}).empty());
}

TEST(SceneReframeRules, SegmentsFromGivenSamples) {
    auto r = request(10, 14);
    r.targetWidth = 9;
    r.targetHeight = 16;
    r.sourceAspect = 16.0 / 9;
    const auto green = printOf(QColor(60, 120, 90));
    const auto blue = printOf(QColor(40, 40, 160));
    std::vector<T::Range> measured;
    // Records every range it is asked about and puts the range's start into the crop's x (10.25
    // gives 0.1025), so a crop can be traced back to its range.
    const auto crop = [&](const T::Range& range) {
        measured.push_back(range);
        return CropRect{range.start / 100, 0, 0.3, 1};
    };
    // A cut 0.25 s in, a speaker change at 12 s.
    std::vector<T::FrameSample> samples{sample(10, {}, {}, green)};
    // Runs from 10.25 to 13.75, all exact in binary. The face is at 0.2 up to 11.75 and at 0.8
    // from 12.25, so the change at 12 s is first seen at 12.25, where the second shot begins.
    for (double t = 10.25; t < 14.01; t += 0.5) {
        samples.push_back(sample(t, {}, {face(t < 12 ? 0.2 : 0.8)}, blue));
    }
    const auto segments = T::segment(r, samples, crop);
    ASSERT_EQ(segments.size(), 2u);
    // The cut takes the opening's place: the first shot begins at the cut and
    // the instants before it belong to no shot.
    EXPECT_DOUBLE_EQ(segments[0].startTime, 10.25);
    EXPECT_EQ(segments[0].trigger, Trigger::hardCut);
    EXPECT_EQ(segments[0].enterTransition, Transition::hard);
    // Crops are measured on the merged ranges: the first one asked for already begins at the cut.
    EXPECT_DOUBLE_EQ(measured[0].start, 10.25);
    EXPECT_FALSE(TimelineReframeResolver::segmentAt(segments, 10.1).has_value());
    EXPECT_EQ(segments[1].trigger, Trigger::faceChange);
    EXPECT_EQ(segments[1].enterTransition, Transition::ease);
    EXPECT_DOUBLE_EQ(segments[1].startTime, 12.25);
    EXPECT_EQ(segments[1].endTime, 14);
    EXPECT_EQ(segments[1].crop, segments[1].autoCrop);
    EXPECT_FALSE(segments[1].isLocked);

    // No samples: one centred shot, locked ones not carried.
    r.preserveLocked = {lockedShot(10, 14, {0, 0, 0.2, 1})};
    // For a range starting at 10 the callback's crop would be centred at 0.25, and the locked crop
    // is centred at 0.1. The centre of 0.5 expected below shows that neither was used.
    const auto none = T::segment(r, {}, crop);
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0].startTime, 10);
    EXPECT_EQ(none[0].endTime, 14);
    EXPECT_NEAR(none[0].crop.x + none[0].crop.width / 2, 0.5, 1e-9);
    EXPECT_EQ(none[0].trigger, Trigger::clipStart);
    EXPECT_FALSE(none[0].isLocked);

    // Same aspect: every crop is the whole frame.
    EXPECT_EQ(T::cropForPoints({{0.1, 0.9}}, 16.0 / 9, 1.7778), CropRect::fullFrame());
}

TEST(SceneReframeAnalysis, FollowsACutAndAMovingFace) {
    QTemporaryDir dir;
    // Face left of centre, then a cut 2 s in to another room with the face right.
    const QString cut = testscenes::cutFaceVideo(dir.path(), 2.0, 4.0);
    ASSERT_FALSE(cut.isEmpty());
    T::AnalysisRequest r = request(0, 4);
    r.videoPath = cut;
    const auto segments = T::shared().analyze(r);
    std::string shots;
    // The shots are attached as JSON to any failure below, since the segmentation of a decoded
    // clip cannot be read from the test itself.
    for (const auto& s : segments) shots += core::json::toText(s.toJson()).toStdString() + "\n";
    SCOPED_TRACE(shots);
    ASSERT_GE(segments.size(), 2u);
    EXPECT_EQ(segments.front().startTime, 0);
    EXPECT_EQ(segments.back().endTime, 4);
    const auto centre = [](const CropRect& c) { return c.x + c.width / 2; };
    // A 9:16 crop of full height covers about 0.316 of a 16:9 picture, so its centre can lie at
    // 0.2 or 0.8 without the crop leaving the frame.
    EXPECT_NEAR(centre(segments.front().crop), 0.2, 0.1);
    EXPECT_NEAR(centre(segments.back().crop), 0.8, 0.1);
    bool cutFound = false;
    for (const auto& s : segments) {
        // The eight planned samples are about 0.57 s apart. Those at 1.71 and 2.29 enclose the
        // cut, and a boundary takes the later time, so 2.29 is expected and 0.5 s of slack covers
        // it.
        if (s.trigger == Trigger::hardCut && std::abs(s.startTime - 2.0) <= 0.5) cutFound = true;
    }
    EXPECT_TRUE(cutFound);

    // A face gliding across the frame: the shots follow it.
    const QString moving = testscenes::movingFaceVideo(dir.path(), 4.0);
    ASSERT_FALSE(moving.isEmpty());
    r.videoPath = moving;
    // A face gliding across the frame moves too little between neighbouring
    // samples to start a shot: one shot, framed on its mean position.
    const auto follow = T::shared().analyze(r);
    ASSERT_EQ(follow.size(), 1u);
    EXPECT_EQ(follow[0].trigger, Trigger::clipStart);
}

TEST(SceneReframeAnalysis, AnUnreadableSourceGivesOneCentredShot) {
    QTemporaryDir dir;
    const QString video = testing::makeVideo(dir.filePath("whole.mp4"));
    ASSERT_FALSE(video.isEmpty());
    const struct {
        const char* name;
        QString path;
    } cases[] = {
        {"missing file", dir.filePath("none.mp4")},
        {"not a video", testing::makeGarbageFile(dir.filePath("garbage.mp4"))},
        {"sound without a picture", testing::makeToneWav(dir.filePath("tone.wav"), 2.0)},
        {"cut-off file", testing::truncatedCopy(video, dir.filePath("cut.mp4"), 0.3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.path.isEmpty());
        // The range starts at 1 rather than 0, so the single shot must take its times from the
        // request.
        T::AnalysisRequest r = request(1, 3);
        r.videoPath = c.path;
        std::vector<ReframeTimelineSegment> shots;
        // The assignment sits inside the macro's own block, so the vector is declared before it to
        // stay readable afterwards.
        ASSERT_NO_THROW(shots = T::shared().analyze(r));
        ASSERT_EQ(shots.size(), 1u);
        EXPECT_EQ(shots[0].startTime, 1);
        EXPECT_EQ(shots[0].endTime, 3);
        EXPECT_NEAR(shots[0].crop.x + shots[0].crop.width / 2, 0.5, 1e-9);
        EXPECT_EQ(shots[0].trigger, Trigger::clipStart);
    }
}

}  // namespace
}  // namespace vantorel::treatments
