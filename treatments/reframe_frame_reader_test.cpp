#include "treatments/reframe_frame_reader.h"

#include "testing/media_fixtures.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace vantorel::treatments {
namespace {

// Mean blue, green and red of a frame.
std::array<double, 3> meanColour(const platform::ImageFrame& frame) {
    std::array<double, 3> sum{0, 0, 0};
    const std::size_t pixels = std::size_t(frame.width) * std::size_t(frame.height);
    for (std::size_t i = 0; i < pixels; ++i) {
        for (int c = 0; c < 3; ++c) sum[size_t(c)] += frame.pixels[i * 3 + size_t(c)];
    }
    for (auto& v : sum) v /= double(pixels);
    return sum;
}

char dominant(const platform::ImageFrame& frame) {
    const auto [b, g, r] = meanColour(frame);
    if (r > 150 && g > 150 && b > 150) return 'w';
    if (r > g && r > b) return 'r';
    if (g > r && g > b) return 'g';
    return 'b';
}

TEST(ReframeFrameReader, SelectExpressionKeepsTheFirstFrameAtEachTime) {
    EXPECT_EQ(
        frameSelectExpression({0.0, 0.5}),
        "gte(t,0.000000)*isnan(prev_selected_t)+gte(t,0.500000)*lt(prev_selected_t,0.500000)");
}

TEST(ReframeFrameReader, FramesComeFromTheirTimes) {
    QTemporaryDir dir;
    const QString video = testing::makeSceneVideo(
        dir.filePath("scenes.mp4"), {"red", "green", "blue", "white"}, 0.5, 1280, 720);
    ASSERT_FALSE(video.isEmpty());
    const auto source = openReframeSource(video);
    ASSERT_TRUE(source.has_value());
    EXPECT_NEAR(source->aspect(), 16.0 / 9, 1e-9);
    const struct {
        const char* name;
        std::vector<double> times;
        std::string colours;
    } cases[] = {
        {"one run", {0.1, 0.6, 1.1, 1.6}, "rgbw"},
        {"from a later start", {0.7, 1.2, 1.7}, "gbw"},
        {"times within a frame read one by one", {0.6, 0.61, 1.1}, "ggb"},
        {"past the end", {1.9, 5.0}, "w"},
        {"just one", {1.2}, "b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string seen;
        std::vector<int> indexes;
        readFramesAt(*source, c.times, [&](int index, const platform::ImageFrame& frame) {
            EXPECT_EQ(frame.width, kReframeFrameWidth);
            EXPECT_EQ(frame.height, 360);
            indexes.push_back(index);
            seen += dominant(frame);
        });
        EXPECT_EQ(seen, c.colours);
        for (size_t i = 0; i < indexes.size(); ++i) EXPECT_EQ(indexes[i], int(i));
    }
    EXPECT_FALSE(openReframeSource(dir.filePath("none.mp4")).has_value());
}

}  // namespace
}  // namespace vantorel::treatments
