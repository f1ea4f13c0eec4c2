/*
 * Checks the reframing rules with plain numbers, then the detections on generated pictures and
 * videos. The ReframingRules tests call static functions with hand-made boxes and ratios, while
 * the ReframingDetection tests go through the shared service. Computed geometry is compared within
 * 1e-9, whereas positions that come from detectors get wide tolerances or only bounds. Tables of
 * cases run under SCOPED_TRACE, so a failure prints a value of its row.
 */
#include "treatments/reframing_service.h"

#include "treatments/reframe_test_support.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QTemporaryDir>

#include <cmath>

namespace vantorel::treatments {
namespace {

using core::CropRect;
using platform::NormalizedRect;
using S = ReframingService;

// Compares with a tolerance because the offsets and sides come from divisions, where exact
// equality could fail in the last bits.
void expectCrop(const CropRect& actual, const CropRect& expected, double tolerance = 1e-9) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.width, expected.width, tolerance);
    EXPECT_NEAR(actual.height, expected.height, tolerance);
}

// The split and focus rules read only box centres, so tests place boxes by centre and set the side
// only where the size matters.
NormalizedRect boxAt(double cx, double cy, double side = 0.1) {
    return {cx - side / 2, cy - side / 2, side, side};
}

TEST(ReframingRules, SubjectFocusFrameTimes) {
    const struct {
        double start, end;
        std::vector<double> times;
    } cases[] = {
        {10, 10.5, {10}},       {10, 10, {10}},      {10, 9, {10}},
        {10, 11.2, {10, 11.2}}, {0, 3, {0, 1.5, 3}},
    };
    // Ranges of half a second, zero and minus one second all give the start alone, while 1.2 s
    // rounds up to two frames. Exact comparison works because 10 + (11.2 - 10) returns 11.2
    // without rounding and the other times are whole or half numbers.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.end);
        EXPECT_EQ(S::subjectFocusTimes(c.start, c.end), c.times);
    }
    // Thirty seconds would ask for 30 frames and is capped at 12, which leaves 11 gaps of 30 / 11
    // = 2.727 s.
    const auto thirty = S::subjectFocusTimes(5, 35);
    ASSERT_EQ(thirty.size(), 12u);
    EXPECT_DOUBLE_EQ(thirty.front(), 5);
    EXPECT_DOUBLE_EQ(thirty.back(), 35);
    EXPECT_NEAR(thirty[1] - thirty[0], 30.0 / 11, 1e-9);
}

TEST(ReframingRules, SpeakerFrameTimes) {
    // Spans of 0.9 s and -1 s both fall below the one-second minimum.
    EXPECT_TRUE(S::speakerFrameTimes(3, 3.9).empty());
    EXPECT_TRUE(S::speakerFrameTimes(3, 2).empty());
    // A span of 2.7 s rounds down to two frames, so nothing is read at 5 although it lies inside
    // the range.
    EXPECT_EQ(S::speakerFrameTimes(3, 5.7), (std::vector<double>{3, 4}));
    EXPECT_EQ(S::speakerFrameTimes(0, 60).size(), 10u);
}

TEST(ReframingRules, CropAroundAFocus) {
    const double wide = 16.0 / 9.0;
    const double tall = 9.0 / 16.0;
    // This is (9 / 16) / (16 / 9) = 81 / 256, the width of an upright crop in a wide frame.
    const double w916 = 0.31640625;
    // The edge rows test the clamp: 0.05 - 0.158 is negative and becomes 0. Ratios of 1.775 and
    // 1.7778 differ by 0.0028, under the 0.01 limit, so the corner focus has no effect. For 1:1
    // from 4:3 the width is 0.75, and 0.9 - 0.375 = 0.525 is pulled back to 0.25.
    const struct {
        const char* name;
        FocusPoint focus;
        double target, source;
        CropRect crop;
    } cases[] = {
        {"9:16 from 16:9, centred", {0.5, 0.5}, tall, wide, {0.5 - w916 / 2, 0, w916, 1}},
        {"9:16, face at the left edge", {0.05, 0.5}, tall, wide, {0, 0, w916, 1}},
        {"9:16, face at the right edge", {0.95, 0.5}, tall, wide, {1 - w916, 0, w916, 1}},
        {"nearly the same ratio", {0.1, 0.1}, 1.775, 1.7778, {0, 0, 1, 1}},
        {"16:9 from a vertical source",
         {0.5, 0.2},
         wide,
         tall,
         {0, 0.2 - tall / wide / 2, 1, tall / wide}},
        {"1:1 from 4:3", {0.9, 0.5}, 1.0, 4.0 / 3, {0.25, 0, 0.75, 1}},
        {"no usable ratio", {0.3, 0.3}, 0.0, wide, {0, 0, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectCrop(S::cropAround(c.focus, c.target, c.source), c.crop);
    }
}

TEST(ReframingRules, SpeakerSplit) {
    // Faces only left of centre: the two leftmost become A, the others B.
    const std::vector<NormalizedRect> left{boxAt(0.4, 0.5), boxAt(0.1, 0.5), boxAt(0.3, 0.5),
                                           boxAt(0.2, 0.5)};
    // The boxes come in mixed order, so the result depends on the sort: 0.1 and 0.2 go to A, 0.3
    // and 0.4 to B, whose mean is 0.35.
    const auto groups = S::splitSpeakerFaces(left);
    ASSERT_EQ(groups.a.size(), 2u);
    ASSERT_EQ(groups.b.size(), 2u);
    EXPECT_NEAR(groups.a[0].midX(), 0.1, 1e-9);
    EXPECT_NEAR(groups.a[1].midX(), 0.2, 1e-9);
    EXPECT_NEAR(S::speakerFocus(groups.b).x, 0.35, 1e-9);

    // One face right of centre: speaker A is empty and centred.
    const auto lone = S::speakerCropsFromFaces({boxAt(0.8, 0.4)}, 9.0 / 16, 16.0 / 9);
    // Exact equality holds because an empty group returns the default point with no arithmetic.
    EXPECT_EQ(lone.focusA, (FocusPoint{0.5, 0.5}));
    EXPECT_NEAR(lone.focusB.x, 0.8, 1e-9);
    // The right edge falls at 0.8 + 0.158 = 0.958, still inside the frame, so the crop stays
    // centred on the face. From a focus of about 0.842 onwards the clamp would shift it.
    EXPECT_NEAR(lone.speakerB.x + lone.speakerB.width / 2, 0.8, 1e-9);
    expectCrop(lone.speakerA, S::cropAround({0.5, 0.5}, 9.0 / 16, 16.0 / 9));

    // Both sides and none: split as they are.
    const auto both = S::splitSpeakerFaces({boxAt(0.7, 0.5), boxAt(0.2, 0.5)});
    // The right-hand box is listed first, which shows that the centre decides the side and not the
    // order.
    EXPECT_EQ(both.a.size(), 1u);
    EXPECT_EQ(both.b.size(), 1u);
    EXPECT_TRUE(S::splitSpeakerFaces({}).a.empty());
}

TEST(ReframingRules, PrimaryFaceIsTheFirstFound) {
    // The last two rows hold the same boxes in opposite order, so choosing by size, largest or
    // smallest, would fail one of them.
    const struct {
        const char* name;
        std::vector<NormalizedRect> faces;
        std::optional<NormalizedRect> want;
    } cases[] = {
        {"no face", {}, std::nullopt},
        {"one face", {boxAt(0.3, 0.5)}, boxAt(0.3, 0.5)},
        {"a smaller face found first",
         {boxAt(0.2, 0.5, 0.05), boxAt(0.7, 0.5, 0.3)},
         boxAt(0.2, 0.5, 0.05)},
        {"a larger face found first",
         {boxAt(0.7, 0.5, 0.3), boxAt(0.2, 0.5, 0.05)},
         boxAt(0.7, 0.5, 0.3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = S::primaryFaceOf(c.faces);
        // The assertion ends the test when only one of the two has a value, so want can be
        // dereferenced below.
        ASSERT_EQ(got.has_value(), c.want.has_value());
        if (got) {
            EXPECT_DOUBLE_EQ(got->x, c.want->x);
            EXPECT_DOUBLE_EQ(got->width, c.want->width);
        }
    }
}

TEST(ReframingRules, SpeakerCropsTakeTheSourcesShape) {
    // The narrower ratio decides which side shrinks: 9:8 in 16:9 gives a width of 1.125 / 1.7778 =
    // 0.6328, while 9:8 in a square source is wider than the source and gives a height of 8 / 9.
    const struct {
        const char* name;
        double panel, source;
        double width, height;
    } cases[] = {
        {"9:16 panel, 16:9 source", 9.0 / 16, 16.0 / 9, 0.31640625, 1},
        {"9:8 panel, 16:9 source", 9.0 / 8, 16.0 / 9, 0.6328125, 1},
        {"16:9 panel, 16:9 source", 16.0 / 9, 16.0 / 9, 1, 1},
        // Sources of other shapes keep the panel's shape in pixels.
        {"9:16 panel, 4:3 source", 9.0 / 16, 4.0 / 3, 0.421875, 1},
        {"9:8 panel, 1:1 source", 9.0 / 8, 1.0, 1, 8.0 / 9},
        {"9:16 panel, vertical source", 9.0 / 16, 9.0 / 16, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CropRect crop = S::speakerCrop({0.5, 0.5}, c.panel, c.source);
        EXPECT_NEAR(crop.width, c.width, 1e-9);
        EXPECT_NEAR(crop.height, c.height, 1e-9);
        // The crop in pixels has the panel's shape (or is the full frame).
        if (crop.width < 1 || crop.height < 1) {
            // For the 4:3 row this is 0.421875 * 1.3333 / 1 = 0.5625, which is 9:16.
            EXPECT_NEAR(crop.width * c.source / crop.height, c.panel, 1e-9);
        }
    }
}

TEST(ReframingDetection, FindsTheDrawnFaceAndFallsBackOnAWall) {
    const auto& service = ReframingService::shared();
    const auto face = service.subjectPoint(testscenes::frameOf(testing::drawnFace()));
    ASSERT_TRUE(face.has_value());
    EXPECT_NEAR(face->x, 0.5, 0.05);
    EXPECT_NEAR(face->y, 0.5, 0.1);
    // A plain wall has no face, no body and nothing salient.
    EXPECT_FALSE(service.subjectPoint(testscenes::frameOf(testing::drawnFace(false))).has_value());
    // A bright box on the wall is the salient subject.
    QImage boxed = testing::drawnFace(false);
    // The box is centred on pixel 500, 360. The temporary painter is destroyed at the end of the
    // statement, so painting has ended before the image is turned into a frame.
    QPainter(&boxed).fillRect(QRect(440, 300, 120, 120), QColor(240, 240, 40));
    const auto salient = service.subjectPoint(testscenes::frameOf(boxed));
    ASSERT_TRUE(salient.has_value());
    // Spectral-residual saliency favours the box's edges, so only its quarter is certain.
    EXPECT_GT(salient->x, 0.6);
    EXPECT_GT(salient->y, 0.5);
    // An empty frame must give no point and no exception: subjectPoint turns both a
    // platform::VisionError and an empty result into nullopt.
    EXPECT_FALSE(service.subjectPoint(platform::ImageFrame{}).has_value());
}

TEST(ReframingDetection, SubjectFocusFollowsTheFaceInAVideo) {
    QTemporaryDir dir;
    const QString video = testscenes::movingFaceVideo(dir.path(), 4.0);
    ASSERT_FALSE(video.isEmpty());
    const auto& service = ReframingService::shared();
    const double tall = 9.0 / 16.0;
    // Over the first half second the face is near the left edge; over the
    // last, near the right edge; over the whole clip, on average central.
    const struct {
        double start, end;
        double centre;
    } cases[] = {{0.0, 0.4, 0.15}, {3.5, 3.9, 0.8}, {0.0, 4.0, 0.5}};
    // The two 0.4 s ranges read a single frame at their start; the 4 s range reads four, at 0,
    // 1.33, 2.67 and 4.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        const CropRect crop = service.detectSubjectFocus(video, c.start, c.end, 9, 16, 16.0 / 9);
        EXPECT_NEAR(crop.width, tall / (16.0 / 9), 1e-9);
        // The crop's centre cannot come closer to the edge than half its width, 0.158, so the
        // expected 0.15 is reached only through the tolerance.
        EXPECT_NEAR(crop.x + crop.width / 2, c.centre, 0.12);
    }
    // A missing file gives the fallback point's crop.
    const CropRect missing = service.detectSubjectFocus(dir.filePath("none.mp4"), 0, 2, 9, 16,
                                                        16.0 / 9, FocusPoint{0.9, 0.5});
    expectCrop(missing, S::cropAround({0.9, 0.5}, tall, 16.0 / 9));
}

TEST(ReframingDetection, SpeakerCropsFrameTheLeftAndRightFaces) {
    QTemporaryDir dir;
    // The second size is 4:3. If the crops assumed 16:9 there, their width would be 0.3164 and
    // their shape in pixels 0.3164 * 1.3333 = 0.42 in place of 0.5625.
    for (const auto& [w, h] : {std::pair{1280, 720}, std::pair{960, 720}}) {
        SCOPED_TRACE(w);
        const QString video = testscenes::twoFacesVideo(dir.path(), 3.0, w, h);
        ASSERT_FALSE(video.isEmpty());
        const double source = double(w) / h;
        const auto crops = ReframingService::shared().detectSpeakerCrops(video, 0, 3, 9, 16);
        EXPECT_NEAR(crops.focusA.x, 0.25, 0.05);
        EXPECT_NEAR(crops.focusB.x, 0.75, 0.05);
        for (const CropRect& crop : {crops.speakerA, crops.speakerB}) {
            EXPECT_NEAR(crop.width * source / crop.height, 9.0 / 16, 1e-9);
        }
        // Each crop has to hold its own focus strictly between its left and right edges.
        EXPECT_LT(crops.speakerA.x, crops.focusA.x);
        EXPECT_GT(crops.speakerA.x + crops.speakerA.width, crops.focusA.x);
        EXPECT_LT(crops.speakerB.x, crops.focusB.x);
        EXPECT_GT(crops.speakerB.x + crops.speakerB.width, crops.focusB.x);
    }
    // Under a second no frame is read: both centred.
    const QString video = testscenes::twoFacesVideo(dir.path(), 3.0);
    const auto brief = ReframingService::shared().detectSpeakerCrops(video, 0, 0.9, 9, 16);
    // Both crops come from the same centred focus and the same ratios, so they can be compared
    // exactly.
    EXPECT_EQ(brief.speakerA, brief.speakerB);
    EXPECT_EQ(brief.focusA, (FocusPoint{0.5, 0.5}));
}

}  // namespace
}  // namespace vantorel::treatments
