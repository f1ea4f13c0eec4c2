/*
 * Runs the vision functions and the feature prints on pictures drawn in memory, where the position
 * of each object is known. Helpers build a QImage and fromImage() repacks it as the BGR frame the
 * functions take. Besides the detections, the tests cover the failure paths: empty frames, unequal
 * sizes, pictures below the flow's window and a cascade folder that does not exist. Position
 * checks use wide tolerances because the detectors give approximate boxes.
 */
#include "platform/vision_service.h"
#include "platform/feature_print.h"

#include "testing/media_fixtures.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cstring>
#include <thread>

using namespace vantorel::platform;
using vantorel::testing::drawnFace;

namespace {

ImageFrame fromImage(const QImage& source) {
    const QImage image = source.convertToFormat(QImage::Format_BGR888);
    ImageFrame frame;
    frame.width = image.width();
    frame.height = image.height();
    frame.format = PixelFormat::Bgr24;
    frame.pixels.resize(frame.byteCount());
    // QImage pads its rows to 4 bytes while the frame is packed, so rows are copied one by one: a
    // 2 px wide picture has 6 bytes of pixels in an 8 byte row.
    for (int y = 0; y < image.height(); ++y) {
        std::memcpy(frame.pixels.data() + std::size_t(y) * std::size_t(frame.width) * 3,
                    image.constScanLine(y), std::size_t(frame.width) * 3);
    }
    return frame;
}

QImage boxOnGrey(int x, int y, int size = 60) {
    QImage image(320, 240, QImage::Format_RGB32);
    image.fill(QColor(128, 128, 128));
    QPainter p(&image);
    p.fillRect(x, y, size, size, QColor(230, 30, 30));
    return image;
}

}  // namespace

TEST(Vision, FindsTheDrawnFaceAndNoneOnAPlainWall) {
    const auto faces = vision::detectFaces(fromImage(drawnFace()));
    // Stops the test here if the count is wrong, since faces[0] is read next.
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_NEAR(faces[0].midX(), 0.5, 0.1);
    QImage wall(640, 480, QImage::Format_RGB32);
    wall.fill(QColor(60, 120, 90));
    EXPECT_TRUE(vision::detectFaces(fromImage(wall)).empty());
}

TEST(Vision, BodiesOnAPlainWallAndAnEmptyFrame) {
    QImage wall(640, 480, QImage::Format_RGB32);
    wall.fill(QColor(60, 120, 90));
    // With no person found by HOG, this call also goes through the upper-body cascade, so its file
    // must be installed.
    EXPECT_TRUE(vision::detectBodies(fromImage(wall)).empty());
    // Too small for the people detector: the cascade still answers.
    EXPECT_TRUE(vision::detectBodies(fromImage(wall.scaled(48, 40))).empty());
    EXPECT_THROW(vision::detectBodies(ImageFrame{}), VisionError);
}

TEST(Vision, MissingCascadeIsAClearError) {
    // The detector is loaded once per thread: use a fresh thread.
    qputenv("VANTOREL_HAAR_DIR", "/nonexistent");
    std::string message;
    // The variable is set before the thread starts because the folder is read during the load.
    // join() comes before the message is read and the variable removed, so neither overlaps with
    // the thread's work.
    std::thread([&] {
        try {
            vision::detectFaces(fromImage(drawnFace()));
        } catch (const VisionError& error) {
            message = error.what();
        }
    }).join();
    qunsetenv("VANTOREL_HAAR_DIR");
    // The text names which detector failed, so matching "face detector" shows that the error came
    // from the cascade load.
    EXPECT_NE(message.find("face detector"), std::string::npos);
}

TEST(Vision, SaliencyFindsTheObjectAndNothingOnFlatFrames) {
    const auto observation = vision::attentionSaliency(fromImage(boxOnGrey(200, 40)));
    ASSERT_FALSE(observation.salientObjects.empty());
    const auto& box = observation.salientObjects.front();
    // The 60 px box has its centre at (230, 70), or about 0.72 and 0.29 of the picture. The
    // tolerance leaves room for the blur and the dilation.
    EXPECT_NEAR(box.midX(), (200 + 30) / 320.0, 0.12);
    EXPECT_NEAR(box.midY(), (40 + 30) / 240.0, 0.12);
    EXPECT_GT(vision::saliencyScore(observation), 0.0);

    QImage flat(320, 240, QImage::Format_RGB32);
    flat.fill(QColor(10, 200, 30));
    const auto none = vision::attentionSaliency(fromImage(flat));
    EXPECT_TRUE(none.salientObjects.empty());
    EXPECT_DOUBLE_EQ(vision::saliencyScore(none), 0.0);
}

TEST(Vision, SaliencyScoreIsTwiceTheAreaCappedAtOne) {
    SaliencyObservation quarter{{{0, 0, 0.5, 0.5}}};
    EXPECT_DOUBLE_EQ(vision::saliencyScore(quarter), 0.5);
    SaliencyObservation two{{{0, 0, 1, 0.3}, {0, 0.5, 1, 0.3}}};
    // The areas add up to 0.6, and twice that is 1.2, which the cap brings down to 1.
    EXPECT_DOUBLE_EQ(vision::saliencyScore(two), 1.0);
}

TEST(Vision, FlowFollowsTheMovingBox) {
    const auto still =
        vision::meanOpticalFlow(fromImage(boxOnGrey(100, 90)), fromImage(boxOnGrey(100, 90)));
    const auto moved =
        vision::meanOpticalFlow(fromImage(boxOnGrey(100, 90)), fromImage(boxOnGrey(108, 90)));
    EXPECT_LT(still, 0.05);
    // The mean covers the whole picture. The box fills 3600 of 76800 px, so a shift of 8 px on it
    // alone averages about 0.38, hence a limit far below 8.
    EXPECT_GT(moved, 0.1);
    // The drawn face must differ in size from the 320×240 box picture for this to throw.
    EXPECT_THROW(vision::meanOpticalFlow(fromImage(boxOnGrey(0, 0)), fromImage(drawnFace())),
                 VisionError);
    EXPECT_THROW(vision::attentionSaliency(ImageFrame{}), VisionError);
}

// Frames as the scans decode a 2 × 2 and a 16000 × 64 video (at most 256 px
// wide, even sides): too small for the flow's window, said in our words.
TEST(Vision, FlowOnPicturesTooSmallIsOurError) {
    for (const QSize size : {QSize(2, 2), QSize(256, 2)}) {
        SCOPED_TRACE(size.width());
        QImage image(size, QImage::Format_RGB32);
        image.fill(QColor(128, 128, 128));
        try {
            vision::meanOpticalFlow(fromImage(image), fromImage(image));
            // Reached only if the flow returned a value instead of throwing.
            ADD_FAILURE() << "measured";
        } catch (const VisionError& error) {
            EXPECT_EQ(error.userMessage(), QStringLiteral("The picture is too small to analyse."));
        }
    }
}

TEST(FeaturePrints, DistancesSeparateScenesAndSurviveStorage) {
    const auto a = generateFeaturePrint(fromImage(boxOnGrey(100, 90)));
    const auto b = generateFeaturePrint(fromImage(boxOnGrey(104, 90)));
    const auto c = generateFeaturePrint(fromImage(drawnFace()));
    // The distances below dereference all three prints, so the test stops here if one is missing.
    ASSERT_TRUE(a && b && c);
    EXPECT_NEAR(*featurePrintDistance(*a, *a), 0.0, 1e-6);
    // A shift of 4 px must stay below 0.1 while a different scene exceeds 0.3; the gap leaves
    // callers room for a cut-off.
    EXPECT_LT(*featurePrintDistance(*a, *b), 0.1);
    EXPECT_GT(*featurePrintDistance(*a, *c), 0.3);
    const auto restored = FeaturePrint::fromData(a->toData());
    ASSERT_TRUE(restored);
    // Storing and reading back must give an equal print, not merely a close one.
    EXPECT_EQ(*restored, *a);
    EXPECT_FALSE(FeaturePrint::fromData(QByteArray("short")));
    EXPECT_FALSE(generateFeaturePrint(ImageFrame{}));
    // A default-constructed print cannot be compared: the result is empty, not a distance of 0.
    EXPECT_FALSE(featurePrintDistance(FeaturePrint{}, *a));
}
