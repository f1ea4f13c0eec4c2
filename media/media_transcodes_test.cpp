#include "media/media_transcodes.h"
#include "core/app_paths.h"
#include "media/ffmpeg_error.h"
#include "media/frame_grab.h"
#include "media/media_probes.h"
#include "testing/media_fixtures.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>

using namespace vantorel;
using namespace vantorel::media;
namespace fx = vantorel::testing;

TEST(MediaTranscodes, TargetRateRule) {
    const std::pair<double, int> cases[] = {
        {30000.0 / 1001, 30}, {60000.0 / 1001, 60}, {50, 60}, {49.99, 30}, {48, 30}, {120, 60},
        {std::nan(""), 30}};
    for (const auto& [rate, target] : cases) EXPECT_EQ(cfrTargetRate(rate), target) << rate;
}

TEST(MediaTranscodes, MasterIsConstantRateAndNeverOverwritten) {
    QTemporaryDir dir;
    const QString source = fx::makeVideo(dir.filePath("src.mp4"), {.seconds = 2.0, .fps = 25});
    std::vector<double> progress;
    const CFRMasterResult first = makeCFRMaster(
        source, 2.0, [&](const core::Progress& p) { progress.push_back(p.fraction); });
    const CFRMasterResult second = makeCFRMaster(source, 2.0);
    EXPECT_EQ(first.frameRate, 30.0);
    EXPECT_NE(first.path, second.path);
    EXPECT_TRUE(QFileInfo(first.path).fileName().startsWith("cfr_master_"));
    EXPECT_TRUE(first.path.startsWith(core::AppPaths::mediaDir()));
    EXPECT_NEAR(probeFrameRate(first.path), 30.0, 0.01);
    EXPECT_TRUE(probeHasAudioStream(first.path));
    EXPECT_EQ(progress.back(), 1.0);
}

TEST(MediaTranscodes, ProxyIsAtMost854Wide) {
    QTemporaryDir dir;
    const std::tuple<int, int, int, int> cases[] = {
        {1280, 720, 854, 480}, {640, 360, 640, 360}, {360, 640, 360, 640}};
    for (const auto& [w, h, pw, ph] : cases) {
        const QString source =
            fx::makeVideo(dir.filePath("src.mp4"), {.seconds = 1.0, .width = w, .height = h});
        const QString proxy = dir.filePath("proxy.mp4");
        makeEditingProxy(source, proxy);
        EXPECT_EQ(probeVideoSize(proxy), (VideoSize{pw, ph})) << w << "x" << h;
        EXPECT_NEAR(probeFrameRate(proxy), 30.0, 0.01);
    }
}

TEST(MediaTranscodes, DiskSpaceRefusalText) {
    EXPECT_NO_THROW(checkDiskSpace(1000, 1000));
    try {
        checkDiskSpace(3LL * 1073741824, 1073741824 + 1);
        FAIL() << "expected an error";
    } catch (const FFmpegError& error) {
        EXPECT_EQ(error.userMessage(),
                  "Insufficient disk space. Need 3.0 GB, only 1.0 GB available.");
    }
    EXPECT_NO_THROW(availableDiskSpaceBytes(1));
}

TEST(FrameGrab, GrabsAFrameAndRefusesAMissingFile) {
    QTemporaryDir dir;
    const QString source =
        fx::makeVideo(dir.filePath("src.mp4"), {.seconds = 2.0, .width = 320, .height = 240});
    const QImage image = extractThumbnailFrame(source, 1.25);
    EXPECT_EQ(image.size(), QSize(320, 240));
    EXPECT_THROW(extractThumbnailFrame(dir.filePath("missing.mp4"), 0), FFmpegError);
}
