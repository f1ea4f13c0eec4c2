#include "editor/clip_editor_view_model.h"

#include "captions/filler_word_removal_service.h"
#include "core/database_service.h"
#include "editor/clip_editor_test_support.h"
#include "media/editing_media_service.h"
#include "testing/event_loop.h"
#include "testing/media_fixtures.h"
#include "treatments/reframe_test_support.h"

#include <gtest/gtest.h>

#include <QMediaPlayer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <cmath>

namespace vantorel::editor {
namespace {

namespace fx = vantorel::testing;

// The Qt player without sound (the test machine has no sound device), counting seeks.
class CountingQtPlayer : public QtPlayerBackend {
public:
    CountingQtPlayer() { mediaPlayer()->setAudioOutput(nullptr); }
    void seek(double seconds) override {
        ++seekCount;
        QtPlayerBackend::seek(seconds);
    }
    bool waitLoaded() {
        return QTest::qWaitFor(
            [this] {
                const auto status = mediaPlayer()->mediaStatus();
                return status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia;
            },
            15000);
    }
    int seekCount = 0;
};

ClipEditorServices servicesFor(core::DatabaseService& store, const QString& work,
                               std::shared_ptr<PlayerBackend> player = {}) {
    ClipEditorServices s;
    s.store = &store;
    s.player = std::move(player);
    s.workFolder = work;
    s.sourceAspectRatio = 16.0 / 9.0;
    s.autoSaveDelayMs = 60000;
    return s;
}

// A project of one generated video in the application's shared store, and a
// clip of it.
struct VideoWorld {
    QTemporaryDir dir;
    core::Project project;
    core::Clip clip;

    bool open(const QString& video, double start, double end) {
        if (video.isEmpty()) return false;
        core::DatabaseService::shared().open(dir.filePath("store.db"));
        project =
            core::Project::create(QStringLiteral("Generated"), video, fx::probeDuration(video));
        core::DatabaseService::shared().saveProject(project);
        clip.id = QUuid::createUuid();
        clip.projectId = project.id;
        clip.title = QStringLiteral("Generated clip");
        clip.startTime = start;
        clip.endTime = end;
        clip.createdAt = QDateTime::currentDateTimeUtc();
        core::DatabaseService::shared().saveClips({clip});
        return true;
    }
    ~VideoWorld() { core::DatabaseService::shared().close(); }
};

// The waveform covers the clip and some surroundings with peaks of the
// talk's speech; a trim past the covered stretch loads it again; a silent
// source has none.
TEST(ClipEditorPlayback, WaveformCoversTheClipRange) {
    testsupport::EditorWorld world;
    ASSERT_TRUE(world.open()) << vantorel::testing::analysedTalk().error.toStdString();
    const core::Clip clip = world.clips.front();
    ClipEditorViewModel model(clip, world.project,
                              servicesFor(world.store, world.dir.filePath("work")));
    QSignalSpy changed(&model, &ClipEditorViewModel::waveformChanged);
    ASSERT_TRUE(changed.wait(20000));
    const auto& peaks = model.waveformPeaks();
    ASSERT_FALSE(peaks.empty());
    EXPECT_LE(model.waveformStart(), clip.startTime);
    EXPECT_GE(model.waveformEnd(), std::min(clip.endTime, world.project.duration) - 0.01);
    EXPECT_TRUE(std::all_of(peaks.begin(), peaks.end(), [](float p) { return p >= 0 && p <= 1; }));
    EXPECT_GT(*std::max_element(peaks.begin(), peaks.end()), 0.5f) << "speech, not silence";

    // Reaching the source's start with the in point leaves the covered stretch
    // only when it started later; either way the waveform covers the new range.
    if (model.waveformStart() > 0.5) {
        model.trim().setInPoint(0.0);
        ASSERT_TRUE(changed.wait(20000));
        EXPECT_LE(model.waveformStart(), model.startTime());
    }

    QTemporaryDir dir;
    fx::VideoFixture silent;
    silent.withAudio = false;
    VideoWorld quiet;
    ASSERT_TRUE(quiet.open(fx::makeVideo(dir.filePath("silent.mp4"), silent), 0.5, 2.5));
    ClipEditorViewModel mute(quiet.clip, quiet.project,
                             servicesFor(core::DatabaseService::shared(), dir.filePath("w")));
    QSignalSpy muteChanged(&mute, &ClipEditorViewModel::waveformChanged);
    ASSERT_TRUE(muteChanged.wait(20000));
    EXPECT_TRUE(mute.waveformPeaks().empty());
}

// A large source gets its proxy in the background. Announced while the clip
// plays, it waits; on pause the player moves to it keeping the playhead.
TEST(ClipEditorPlayback, ProxyIsMadeAndSwappedInKeepingThePlayhead) {
    VideoWorld world;
    fx::VideoFixture large;
    large.seconds = 4.0;
    large.width = 1280;
    large.height = 720;
    ASSERT_TRUE(world.open(fx::makeVideo(world.dir.filePath("large.mp4"), large), 0.5, 3.5));
    auto player = std::make_shared<testsupport::FakePlayer>();
    ClipEditorViewModel model(
        world.clip, world.project,
        servicesFor(core::DatabaseService::shared(), world.dir.filePath("work"), player));
    EXPECT_EQ(model.currentPlaybackMediaType(), "original");
    model.seek(2.25);
    model.play();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.isProxySwapPending(); }, 60000));
    EXPECT_EQ(player->source(), world.project.sourceVideoURL) << "no swap while playing";

    model.pause();
    const QString proxy = media::EditingMediaService::proxyPath(world.project.id);
    EXPECT_EQ(player->source(), proxy);
    EXPECT_EQ(model.currentPlaybackMediaType(), "proxy");
    EXPECT_FALSE(model.isProxySwapPending());
    EXPECT_DOUBLE_EQ(player->position(), 2.25);
    EXPECT_DOUBLE_EQ(model.currentTime(), 2.25);
    const auto size = fx::probeVideoSize(proxy);
    EXPECT_LE(size.first, 854);
    EXPECT_NEAR(double(size.first) / size.second, 16.0 / 9.0, 0.02);

    // A second editor opens straight on the ready proxy and makes no other.
    auto again = std::make_shared<testsupport::FakePlayer>();
    ClipEditorViewModel reopened(
        world.clip, *core::DatabaseService::shared().fetchProject(world.project.id),
        servicesFor(core::DatabaseService::shared(), world.dir.filePath("work"), again));
    EXPECT_EQ(again->source(), proxy);

    // A small source plays as it is: no proxy is made.
    VideoWorld small;
    ASSERT_TRUE(small.open(fx::makeVideo(small.dir.filePath("small.mp4")), 0.5, 2.5));
    auto smallPlayer = std::make_shared<testsupport::FakePlayer>();
    ClipEditorViewModel plain(
        small.clip, small.project,
        servicesFor(core::DatabaseService::shared(), small.dir.filePath("work"), smallPlayer));
    // The proxy is decided and made on the shared pool: once it is idle, the
    // small source has been probed and any proxy would exist.
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return QThreadPool::globalInstance()->activeThreadCount() == 0; }, 60000));
    vantorel::testing::processPendingEvents();
    EXPECT_FALSE(QFileInfo::exists(media::EditingMediaService::proxyPath(small.project.id)));
    EXPECT_EQ(smallPlayer->source(), small.project.sourceVideoURL);
}

// Many drag steps reach the real player as few seeks, and the drag ends on
// the last position asked for; an exact seek made during a drag is never
// undone by the drag's deferred seek.
TEST(ClipEditorPlayback, ScrubbingEndsAtTheLastAskedPosition) {
    VideoWorld world;
    fx::VideoFixture spec;
    spec.seconds = 6.0;
    spec.withAudio = false;
    ASSERT_TRUE(world.open(fx::makeVideo(world.dir.filePath("scrub.mp4"), spec), 0.0, 6.0));
    auto player = std::make_shared<CountingQtPlayer>();
    ClipEditorViewModel model(
        world.clip, world.project,
        servicesFor(core::DatabaseService::shared(), world.dir.filePath("work"), player));
    ASSERT_TRUE(player->waitLoaded());
    const int before = player->seekCount;
    const int steps = 90;
    for (int i = 1; i <= steps; ++i) model.scrubToSourceTime(1.0 + 3.0 * i / steps);
    EXPECT_TRUE(model.isScrubbing());
    EXPECT_DOUBLE_EQ(model.currentTime(), 4.0);
    EXPECT_LT(player->seekCount - before, steps / 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(player->position() - 4.0) < 0.05; }, 5000))
        << player->position();

    model.scrubToSourceTime(2.0);
    model.scrubToSourceTime(3.0);  // deferred
    model.seek(1.5);
    const int afterExactSeek = player->seekCount;
    // The deferred step is due within one scrub interval (1/30 s); a timer
    // started after it with twice that interval fires after it.
    bool deferredStepDue = false;
    QTimer::singleShot(67, Qt::PreciseTimer, [&] { deferredStepDue = true; });
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return deferredStepDue && std::abs(player->position() - 1.5) < 0.05; }, 5000))
        << player->position();
    EXPECT_EQ(player->seekCount, afterExactSeek) << "the dropped step seeks nothing";
    EXPECT_NEAR(player->position(), 1.5, 0.05);
    EXPECT_DOUBLE_EQ(model.currentTime(), 1.5);

    model.scrubToClipOffset(5.0);
    model.endScrub();
    EXPECT_FALSE(model.isScrubbing());
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(player->position() - 5.0) < 0.05; }, 5000));
    // The first step of a new drag seeks at once.
    const int settled = player->seekCount;
    model.scrubToSourceTime(0.5);
    EXPECT_EQ(player->seekCount, settled + 1);
    model.endScrub(0.75);
    EXPECT_DOUBLE_EQ(model.currentTime(), 0.75);
}

// A cut clip plays its rendered splice: the player runs on without a seek
// across the cut while the playhead (a source time) jumps the removed gap;
// the spliced picture at a cut time is the source's picture at the mapped
// source time; dropping the cut returns the player to the source at the start.
TEST(ClipEditorPlayback, CutClipPlaysAcrossTheCutWithoutSeeking) {
    testsupport::EditorWorld world;
    ASSERT_TRUE(world.open()) << vantorel::testing::analysedTalk().error.toStdString();
    core::Clip clip = world.clips.front();
    clip.startTime = 10;
    clip.endTime = 20;
    core::FillerCutPlan plan;
    plan.keepSegments = {{3, 5}, {0, 2}};
    clip.fillerCutJSON = plan.toJsonText();
    auto player = std::make_shared<testsupport::FakePlayer>();
    ClipEditorViewModel model(clip, world.project,
                              servicesFor(world.store, world.dir.filePath("work"), player));
    // The picture is laid out once the splice plays, not on the uncut source.
    EXPECT_FALSE(model.isPreviewGeometryReady());
    model.seek(13.5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.isSplicedPreviewActive(); }, 60000));
    EXPECT_TRUE(model.isPreviewGeometryReady());
    const QString spliced = player->source();
    ASSERT_NE(spliced, world.project.sourceVideoURL);
    EXPECT_NEAR(fx::probeDuration(spliced), 4.0, 0.15);
    EXPECT_DOUBLE_EQ(player->position(), 2.5) << "the playhead keeps its source moment";
    EXPECT_DOUBLE_EQ(model.currentTime(), 13.5);
    EXPECT_EQ(model.compressedSegmentIndex(1.9), 0);
    EXPECT_EQ(model.compressedSegmentIndex(2.0005), 0);
    EXPECT_EQ(model.compressedSegmentIndex(2.5), 1);
    EXPECT_EQ(model.compressedSegmentIndex(10), 1);

    // The same picture: the splice at cut time 2.5 and the source at 13.5.
    const QImage cutFrame = fx::grabFrame(spliced, 2.5);
    const QImage sourceFrame = fx::grabFrame(world.project.sourceVideoURL, 13.5);
    ASSERT_FALSE(cutFrame.isNull());
    ASSERT_FALSE(sourceFrame.isNull());
    const QColor a =
        cutFrame.scaled(1, 1, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).pixelColor(0, 0);
    const QColor b =
        sourceFrame.scaled(1, 1, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).pixelColor(0, 0);
    EXPECT_LT(std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                  std::abs(a.blue() - b.blue()),
              40);

    model.seek(10.5);
    model.play();
    const size_t seeks = player->seeks.size();
    player->advanceTo(1.9);
    model.playbackTick();
    EXPECT_NEAR(model.currentTime(), 11.9, 1e-9);
    player->advanceTo(2.1);
    model.playbackTick();
    EXPECT_NEAR(model.currentTime(), 13.1, 1e-9) << "across the removed gap";
    EXPECT_EQ(player->seeks.size(), seeks) << "no seek at the cut";
    EXPECT_TRUE(model.isPlaying());
    player->advanceTo(3.99);
    model.playbackTick();
    EXPECT_FALSE(model.isPlaying()) << "the splice's end is the clip's end";

    model.clearFillerCut();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isSplicedPreviewActive(); }, 5000));
    EXPECT_EQ(player->source(), world.project.sourceVideoURL);
    EXPECT_DOUBLE_EQ(model.currentTime(), 10.0);
    EXPECT_DOUBLE_EQ(player->position(), 10.0);
}

// Choosing a two-speaker layout finds the speakers, and so does moving to the
// other split layout (its panels have another shape); choosing the active
// layout again does not; a panel the user moves meanwhile stays where the
// user put it.
TEST(ClipEditorPlayback, TwoSpeakerLayoutFindsTheSpeakers) {
    VideoWorld world;
    ASSERT_TRUE(world.open(treatments::testscenes::twoFacesVideo(world.dir.path()), 0.0, 3.0));
    ClipEditorViewModel model(
        world.clip, world.project,
        servicesFor(core::DatabaseService::shared(), world.dir.filePath("work")));
    model.framing().setReframeLayoutMode(core::ReframeLayoutMode::sideBySide);
    EXPECT_TRUE(model.framing().isDetectingSpeakers());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.framing().isDetectingSpeakers(); }, 30000));
    const auto centre = [](const core::CropRect& c) { return c.x + c.width / 2; };
    EXPECT_NEAR(centre(model.framing().speakerCropRect(SpeakerLayer::a)), 0.25, 0.06);
    EXPECT_NEAR(centre(model.framing().speakerCropRect(SpeakerLayer::b)), 0.75, 0.06);
    EXPECT_TRUE(model.hasUnsavedChanges());

    model.framing().setReframeLayoutMode(core::ReframeLayoutMode::sideBySide);
    EXPECT_FALSE(model.framing().isDetectingSpeakers()) << "the same layout again";
    model.framing().setReframeLayoutMode(core::ReframeLayoutMode::stackedInterview);
    EXPECT_TRUE(model.framing().isDetectingSpeakers()) << "the other split layout";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.framing().isDetectingSpeakers(); }, 30000));
    const core::CropRect stacked = model.framing().speakerCropRect(SpeakerLayer::a);
    EXPECT_LE(stacked.x, 0.25);
    EXPECT_GE(stacked.x + stacked.width, 0.25);

    ClipEditorViewModel other(
        world.clip, world.project,
        servicesFor(core::DatabaseService::shared(), world.dir.filePath("work")));
    other.framing().setReframeLayoutMode(core::ReframeLayoutMode::sideBySide);
    other.framing().setSelectedSpeakerLayer(SpeakerLayer::a);
    other.framing().nudgeSelectedSpeakerCrop(-1.0, 0.0);  // to the left edge
    const core::CropRect placed = other.framing().speakerCropRect(SpeakerLayer::a);
    const core::CropRect untouched = other.framing().speakerCropRect(SpeakerLayer::b);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !other.framing().isDetectingSpeakers(); }, 30000));
    EXPECT_EQ(other.framing().speakerCropRect(SpeakerLayer::a), placed);
    EXPECT_EQ(other.framing().speakerCropRect(SpeakerLayer::b), untouched);
}

}  // namespace
}  // namespace vantorel::editor
