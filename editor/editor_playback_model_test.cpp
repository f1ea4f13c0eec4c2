#include "editor/editor_playback_model.h"
#include "captions/filler_word_removal_service.h"
#include "core/app_paths.h"
#include "core/database_service.h"
#include "core/source_video_access.h"
#include "editor/clip_editor_test_support.h"
#include "media/editing_media_service.h"
#include "media/media_probes.h"
#include "testing/console_lines.h"
#include "testing/event_loop.h"
#include "testing/media_fixtures.h"
#include "treatments/clip_audio_view_model.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QMediaPlayer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <QVideoSink>

#include <cmath>

namespace vantorel::editor {
namespace {

namespace fx = vantorel::testing;

using testsupport::FakePlayer;
using testsupport::servicesFor;
using testsupport::VideoWorld;

// The talk's first clip moved to 10-20 s of the source, keeping only
// `kept` (clip-relative seconds, in any order) of it.
core::Clip clipTenToTwentyKeeping(const testsupport::EditorWorld& world,
                                  std::vector<core::FillerCutPlan::TimeRange> kept) {
    core::Clip clip = world.clips.front();
    clip.startTime = 10;
    clip.endTime = 20;
    core::FillerCutPlan plan;
    plan.keepSegments = std::move(kept);
    clip.fillerCutJSON = plan.toJsonText();
    return clip;
}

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

// The waveform covers the clip and some surroundings with peaks of the
// talk's speech; a trim past the covered stretch loads it again; a silent
// source has none.
TEST(EditorPlaybackModel, WaveformCoversTheClipRange) {
    testsupport::EditorWorld world;
    ASSERT_TRUE(world.open()) << vantorel::testing::analysedTalk().error.toStdString();
    const core::Clip clip = world.clips.front();
    ClipEditorViewModel model(clip, world.project,
                              servicesFor(world.store, world.dir.filePath("work")));
    QSignalSpy changed(&model.playback(), &EditorPlaybackModel::waveformChanged);
    ASSERT_TRUE(changed.wait(20000));
    const auto& peaks = model.playback().waveformPeaks();
    ASSERT_FALSE(peaks.empty());
    EXPECT_LE(model.playback().waveformStart(), clip.startTime);
    EXPECT_GE(model.playback().waveformEnd(),
              std::min(clip.endTime, world.project.duration) - 0.01);
    EXPECT_TRUE(std::all_of(peaks.begin(), peaks.end(), [](float p) { return p >= 0 && p <= 1; }));
    EXPECT_GT(*std::max_element(peaks.begin(), peaks.end()), 0.5f) << "speech, not silence";

    // Reaching the source's start with the in point leaves the covered stretch
    // only when it started later; either way the waveform covers the new range.
    if (model.playback().waveformStart() > 0.5) {
        model.trim().setInPoint(0.0);
        ASSERT_TRUE(changed.wait(20000));
        EXPECT_LE(model.playback().waveformStart(), model.startTime());
    }

    QTemporaryDir dir;
    fx::VideoFixture silent;
    silent.withAudio = false;
    VideoWorld quiet;
    ASSERT_TRUE(quiet.open(fx::makeVideo(dir.filePath("silent.mp4"), silent), 0.5, 2.5));
    ClipEditorViewModel mute(quiet.clip, quiet.project,
                             servicesFor(core::DatabaseService::shared(), dir.filePath("w")));
    QSignalSpy muteChanged(&mute.playback(), &EditorPlaybackModel::waveformChanged);
    ASSERT_TRUE(muteChanged.wait(20000));
    EXPECT_TRUE(mute.playback().waveformPeaks().empty());
}

// The preview shows the picture at the playhead without playing: when the
// clip opens, when In is moved to a word, and when the range is undone.
TEST(EditorPlaybackModel, ThePreviewShowsThePlayheadsPictureWithoutPlaying) {
    VideoWorld world;
    ASSERT_TRUE(world.open(fx::makeSceneVideo(world.dir.filePath("scenes.mp4"),
                                              {"red", "lime", "blue", "yellow"}, 1.0),
                           0.0, 4.0));
    auto player = std::make_shared<QtPlayerBackend>();
    player->mediaPlayer()->setAudioOutput(nullptr);
    QVideoSink preview;
    player->setVideoSink(&preview);
    testsupport::ShownColour shown(preview);
    ClipEditorViewModel model(world.clip, world.project, world.services(player));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.is(Qt::red); }, 15000)) << "opened";

    model.trim().setInPointAtWord({QUuid::createUuid(), QStringLiteral("sun"), 2.2, 2.6, {}});
    EXPECT_DOUBLE_EQ(model.playback().currentTime(), 2.2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.is(Qt::blue); }, 15000)) << "in at a word";
    model.undoStack()->undo();
    model.playback().jumpToStart();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.is(Qt::red); }, 15000)) << "undone";
    EXPECT_FALSE(model.playback().isPlaying());
}

// A large source gets its proxy in the background. Announced while the clip
// plays, it waits; on pause the player moves to it keeping the playhead.
TEST(EditorPlaybackModel, ProxyIsMadeAndSwappedInKeepingThePlayhead) {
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
    EXPECT_EQ(model.playback().currentPlaybackMediaType(), "original");
    model.playback().seek(2.25);
    model.playback().play();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.playback().isProxySwapPending(); }, 60000));
    EXPECT_EQ(player->source(), world.project.sourceVideoURL) << "no swap while playing";

    model.playback().pause();
    const QString proxy = media::EditingMediaService::proxyPath(world.project.id);
    EXPECT_EQ(player->source(), proxy);
    EXPECT_EQ(model.playback().currentPlaybackMediaType(), "proxy");
    EXPECT_FALSE(model.playback().isProxySwapPending());
    EXPECT_DOUBLE_EQ(player->position(), 2.25);
    EXPECT_DOUBLE_EQ(model.playback().currentTime(), 2.25);
    const auto size = fx::probeVideoSize(proxy);
    EXPECT_LE(size.first, 854);
    EXPECT_NEAR(double(size.first) / size.second, 16.0 / 9.0, 0.02);

    // A second editor opens straight on the ready proxy and makes no other.
    auto again = std::make_shared<testsupport::FakePlayer>();
    ClipEditorViewModel reopened(
        world.clip, *core::DatabaseService::shared().fetchProject(world.project.id),
        servicesFor(core::DatabaseService::shared(), world.dir.filePath("work"), again));
    EXPECT_EQ(again->source(), proxy);

    // A small source without a proxy gets one too, as any source does.
    VideoWorld small;
    ASSERT_TRUE(small.open(fx::makeVideo(small.dir.filePath("small.mp4")), 0.5, 2.5));
    auto smallPlayer = std::make_shared<testsupport::FakePlayer>();
    ClipEditorViewModel plain(
        small.clip, small.project,
        servicesFor(core::DatabaseService::shared(), small.dir.filePath("work"), smallPlayer));
    EXPECT_EQ(smallPlayer->source(), small.project.sourceVideoURL);
    const QString smallProxy = media::EditingMediaService::proxyPath(small.project.id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return smallPlayer->source() == smallProxy; }, 60000))
        << smallPlayer->source().toStdString();
    EXPECT_EQ(plain.playback().currentPlaybackMediaType(), "proxy");
}

// Many drag steps reach the real player as few seeks, a step within one
// scrub interval of the last seek only moves the playhead (no seek follows
// it later), and the drag's end seeks once, to where it ended.
TEST(EditorPlaybackModel, ScrubbingEndsAtTheLastAskedPosition) {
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
    for (int i = 1; i <= steps; ++i) model.playback().scrubToSourceTime(1.0 + 3.0 * i / steps);
    EXPECT_TRUE(model.playback().isScrubbing());
    EXPECT_DOUBLE_EQ(model.playback().currentTime(), 4.0);
    EXPECT_LT(player->seekCount - before, steps / 3);
    const int dragged = player->seekCount;
    model.playback().endScrub();
    EXPECT_EQ(player->seekCount, dragged + 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(player->position() - 4.0) < 0.05; }, 5000))
        << player->position();

    model.playback().scrubToSourceTime(2.0);  // the first step of a drag seeks
    const int seeked = player->seekCount;
    model.playback().scrubToSourceTime(3.0);  // too soon for another
    EXPECT_DOUBLE_EQ(model.playback().currentTime(), 3.0);
    // Were a seek left for later, it would be due within one scrub interval
    // (1/30 s); a timer started after the step with twice that fires after it.
    bool intervalPassed = false;
    QTimer::singleShot(67, Qt::PreciseTimer, [&] { intervalPassed = true; });
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return intervalPassed && std::abs(player->position() - 2.0) < 0.05; }, 5000))
        << player->position();
    EXPECT_EQ(player->seekCount, seeked) << "a step between seeks seeks nothing later";
    model.playback().endScrub();
    EXPECT_EQ(player->seekCount, seeked + 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(player->position() - 3.0) < 0.05; }, 5000))
        << player->position();

    model.playback().scrubToClipOffset(5.0);
    model.playback().endScrub();
    EXPECT_FALSE(model.playback().isScrubbing());
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(player->position() - 5.0) < 0.05; }, 5000));
    // The first step of a new drag seeks at once.
    const int settled = player->seekCount;
    model.playback().scrubToSourceTime(0.5);
    EXPECT_EQ(player->seekCount, settled + 1);
    model.playback().endScrub(0.75);
    EXPECT_DOUBLE_EQ(model.playback().currentTime(), 0.75);
}

// A cut clip plays its rendered splice: the player runs on without a seek
// across the cut while the playhead (a source time) jumps the removed gap;
// the spliced picture at a cut time is the source's picture at the mapped
// source time; dropping the cut returns the player to the source at the start.
TEST(EditorPlaybackModel, CutClipPlaysAcrossTheCutWithoutSeeking) {
    testsupport::EditorWorld world;
    ASSERT_TRUE(world.open()) << vantorel::testing::analysedTalk().error.toStdString();
    const core::Clip clip = clipTenToTwentyKeeping(world, {{3, 5}, {0, 2}});
    auto player = std::make_shared<testsupport::FakePlayer>();
    ClipEditorViewModel model(clip, world.project,
                              servicesFor(world.store, world.dir.filePath("work"), player));
    // The picture is laid out at once: the clip plays by jumping its gaps
    // until the splice is ready, so the preview is never blank meanwhile.
    EXPECT_TRUE(model.isPreviewGeometryReady());
    model.playback().seek(13.5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.playback().isSplicedPreviewActive(); }, 60000));
    EXPECT_TRUE(model.isPreviewGeometryReady());
    const QString spliced = player->source();
    ASSERT_NE(spliced, world.project.sourceVideoURL);
    EXPECT_NEAR(fx::probeDuration(spliced), 4.0, 0.15);
    EXPECT_DOUBLE_EQ(player->position(), 2.5) << "the playhead keeps its source moment";
    EXPECT_DOUBLE_EQ(model.playback().currentTime(), 13.5);
    EXPECT_EQ(model.playback().compressedSegmentIndex(1.9), 0);
    EXPECT_EQ(model.playback().compressedSegmentIndex(2.0005), 0);
    EXPECT_EQ(model.playback().compressedSegmentIndex(2.5), 1);
    EXPECT_EQ(model.playback().compressedSegmentIndex(10), 1);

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

    model.playback().seek(10.5);
    model.playback().play();
    const size_t seeks = player->seeks.size();
    player->advanceTo(1.9);
    model.playback().playbackTick();
    EXPECT_NEAR(model.playback().currentTime(), 11.9, 1e-9);
    player->advanceTo(2.1);
    model.playback().playbackTick();
    EXPECT_NEAR(model.playback().currentTime(), 13.1, 1e-9) << "across the removed gap";
    EXPECT_EQ(player->seeks.size(), seeks) << "no seek at the cut";
    EXPECT_TRUE(model.playback().isPlaying());
    player->advanceTo(3.99);
    model.playback().playbackTick();
    EXPECT_FALSE(model.playback().isPlaying()) << "the splice's end is the clip's end";

    model.cuts().clearFillerCut();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.playback().isSplicedPreviewActive(); }, 5000));
    EXPECT_EQ(player->source(), world.project.sourceVideoURL);
    EXPECT_DOUBLE_EQ(model.playback().currentTime(), 10.0);
    EXPECT_DOUBLE_EQ(player->position(), 10.0);
}

// A cut taken away while its preview is still rendering stops the render,
// and the stopped render is no failure: the clip is not left marked as one
// whose preview cannot be made.
TEST(EditorPlaybackModel, CutRemovedWhileItsPreviewRendersIsNoFailure) {
    testsupport::EditorWorld world;
    ASSERT_TRUE(world.open()) << vantorel::testing::analysedTalk().error.toStdString();
    // A cut no other test previews, so no finished preview of it is on disk.
    const core::Clip clip = clipTenToTwentyKeeping(world, {{0, 2.5}, {4, 6}});
    auto player = std::make_shared<testsupport::FakePlayer>();
    ClipEditorViewModel model(clip, world.project,
                              servicesFor(world.store, world.dir.filePath("work"), player));
    const QDir spliced(QDir(core::AppPaths::tempDir()).filePath(QStringLiteral("spliced")));
    const auto rendering = [&] {
        return !spliced.entryList({QStringLiteral("splice_*.part.mp4")}, QDir::Files).isEmpty();
    };
    ASSERT_TRUE(QTest::qWaitFor(rendering, 60000)) << "the preview render starts";

    model.cuts().clearFillerCut();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rendering(); }, 30000)) << "the render stops";
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(model.playback().splicedPreviewFailed());
    EXPECT_FALSE(model.playback().isSplicedPreviewActive());
    EXPECT_EQ(player->source(), world.project.sourceVideoURL);
}

// Playback of a cut clip skips the removed stretch and stops at the kept end.
TEST(EditorPlaybackModel, PlaybackSkipsCutGaps) {
    testsupport::EditorWorld world;
    ASSERT_TRUE(world.open()) << vantorel::testing::analysedTalk().error.toStdString();
    const core::Clip clip = clipTenToTwentyKeeping(world, {{0, 2}, {3, 5}});
    auto player = std::make_shared<FakePlayer>();
    auto services = world.services(60000);
    services.player = player;
    double now = 100.0;
    services.clock = [&now] { return now; };
    ClipEditorViewModel model(clip, world.project, services);
    EXPECT_DOUBLE_EQ(model.effectiveDuration(), 4.0);
    model.playback().seek(13.5);
    EXPECT_DOUBLE_EQ(model.playback().clipPlaybackTime(), 2.5);
    EXPECT_DOUBLE_EQ(model.playback().sourceTimeForClipTime(2.5), 13.5);

    model.playback().seek(12.4);  // inside the removed gap
    model.playback().play();
    EXPECT_DOUBLE_EQ(player->position(), 13.0);
    // For half a second after the restart the player's stale word on where
    // it is neither stops playback nor moves it.
    player->advanceTo(14.99);
    model.playback().playbackTick();
    EXPECT_TRUE(model.playback().isPlaying());
    EXPECT_DOUBLE_EQ(player->position(), 14.99);
    now += 0.6;
    player->advanceTo(12.5);
    model.playback().playbackTick();
    EXPECT_DOUBLE_EQ(player->position(), 13.0);
    player->advanceTo(14.99);
    {
        // Stopping at the end is no rate change anybody asked for.
        QSignalSpy rateChanges(&media::EditingMediaNotifier::shared(),
                               &media::EditingMediaNotifier::clipEditorPlaybackRateChanged);
        model.playback().playbackTick();
        EXPECT_FALSE(model.playback().isPlaying());
        EXPECT_FALSE(player->playing);
        EXPECT_EQ(rateChanges.count(), 0);
    }
    model.playback().setLoopsPreview(true);
    model.playback().play();
    EXPECT_DOUBLE_EQ(player->position(), 10.0);
    now += 0.6;
    player->advanceTo(15.0);
    model.playback().playbackTick();
    EXPECT_TRUE(model.playback().isPlaying());
    EXPECT_TRUE(player->playing);
    EXPECT_DOUBLE_EQ(player->position(), 10.0);
    model.playback().setLoopsPreview(false);

    // The end of a drag opens the same window.
    now += 0.6;
    model.playback().scrubToSourceTime(14.99);
    model.playback().endScrub();
    model.playback().playbackTick();
    EXPECT_TRUE(model.playback().isPlaying());
    now += 0.6;
    model.playback().playbackTick();
    EXPECT_FALSE(model.playback().isPlaying());

    // Jumps pause, then land on the first kept moment or half a second before
    // the kept end.
    const struct {
        const char* name;
        void (EditorPlaybackModel::*jump)();
        double lands;
    } jumps[] = {{"to end", &EditorPlaybackModel::jumpToEnd, 14.5},
                 {"to start", &EditorPlaybackModel::jumpToStart, 10.0}};
    for (const auto& j : jumps) {
        SCOPED_TRACE(j.name);
        model.playback().seek(13.5);
        model.playback().play();
        ASSERT_TRUE(model.playback().isPlaying());
        (model.playback().*j.jump)();
        EXPECT_FALSE(model.playback().isPlaying());
        EXPECT_FALSE(player->playing);
        EXPECT_DOUBLE_EQ(model.playback().currentTime(), j.lands);
        EXPECT_DOUBLE_EQ(player->position(), j.lands);
    }

    treatments::AudioAdjustments loud;
    loud.volume = 2.0;
    loud.gainDb = 6;
    model.audioModel().updateAudioAdjustments([&](auto& a) { a = loud; });
    EXPECT_DOUBLE_EQ(player->volume, 1.0);
    loud.isMuted = true;
    model.audioModel().updateAudioAdjustments([&](auto& a) { a = loud; });
    EXPECT_DOUBLE_EQ(player->volume, 0.0);
    EXPECT_TRUE(player->muted);
}

// A proxy the player cannot decode is dropped for the source; the project
// row changes only in its editing-media columns, and the editor's own
// project not at all.
TEST(EditorPlaybackModel, FailedProxyFallsBackToTheSource) {
    testsupport::EditorWorld world;
    ASSERT_TRUE(world.open()) << vantorel::testing::analysedTalk().error.toStdString();
    core::Project project = world.project;
    const QString source = project.playbackSourcePath();
    const QString proxy = media::EditingMediaService::proxyPath(project.id);
    ASSERT_TRUE(QFile::copy(source, proxy));
    project.editingMediaStatus = QStringLiteral("ready");
    project.editingMediaURL = proxy;
    project.editingMediaType = QStringLiteral("proxyH264720p");
    project.editingMediaSourceFingerprint = media::EditingMediaService::sourceFingerprint(source);
    world.store.saveProject(project);

    auto player = std::make_shared<FakePlayer>();
    auto services = world.services(60000);
    services.player = player;
    ClipEditorViewModel model(world.clips.front(), project, services);
    EXPECT_EQ(model.playback().currentPlaybackMediaType(), QStringLiteral("proxy"));
    EXPECT_EQ(player->source(), proxy);
    world.store.updateProjectTitle(project.id, QStringLiteral("Renamed In The Hub"),
                                   QDateTime::currentDateTimeUtc());

    vantorel::testing::ConsoleLines console;
    emit player->failed(QStringLiteral("decoder error"));
    EXPECT_EQ(console.starting(QStringLiteral("[Player]")),
              QStringList({QStringLiteral("[Player] Proxy failed to decode. Deleting corrupt proxy "
                                          "and falling back to original media."),
                           QStringLiteral("[Player] Setting up player with: ") +
                               QFileInfo(source).fileName(),
                           QStringLiteral("[Player] Re-queueing proxy generation in the "
                                          "background...")}));
    EXPECT_EQ(model.playback().currentPlaybackMediaType(), QStringLiteral("original"));
    EXPECT_EQ(player->source(), source);
    EXPECT_FALSE(QFile::exists(proxy));
    const core::Project stored = *world.store.fetchProject(project.id);
    EXPECT_EQ(stored.title, QStringLiteral("Renamed In The Hub"));
    EXPECT_EQ(stored.editingMediaStatus, QStringLiteral("failed"));
    EXPECT_FALSE(stored.editingMediaURL.has_value());
    EXPECT_FALSE(stored.editingMediaType.has_value());
    // The editor's own project is left as it was opened.
    EXPECT_EQ(model.project().editingMediaStatus, QStringLiteral("ready"));
    EXPECT_EQ(model.project().editingMediaURL, std::optional<QString>(proxy));
    // A failure of the source itself changes nothing more.
    emit player->failed(QStringLiteral("again"));
    EXPECT_EQ(player->source(), source);
    EXPECT_EQ(console.starting(QStringLiteral("[Player] Playback failed on original media")).size(),
              1);
}

// An editor on a clip whose video was written over since its analysis (its
// master the same file under a second name) says the sentence once and keeps
// the clip's words to read, but gives the player nothing, makes no proxy of
// it and draws no waveform from it, however the range moves or the media is
// chosen. The talk as analysed is played and drawn.
TEST(EditorPlaybackModel, AVideoWrittenOverIsNeitherPlayedNorDrawn) {
    testsupport::EditorWorld world;
    ASSERT_TRUE(world.open()) << vantorel::testing::analysedTalk().error.toStdString();
    const core::Project rewritten = vantorel::testing::rewrittenTalkProject(world.dir.path());
    struct Case {
        const char* name;
        core::Project project;
        bool refused;
    };
    const Case cases[] = {{"written over", rewritten, true}, {"as analysed", world.project, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world.errors.clear();
        auto player = std::make_shared<FakePlayer>();
        vantorel::testing::ConsoleLines console;
        ClipEditorViewModel model(world.clips.front(), c.project, world.servicesWithPlayer(player));
        EXPECT_FALSE(model.captionText().wordTrimWords().empty());
        if (c.refused) {
            EXPECT_FALSE(model.readableVideo().has_value());
            model.trim().setInPoint(0.0);  // past the drawn stretch
            model.playback().setPlaybackMediaPreference(PlaybackMediaPreference::original);
            model.playback().play();
            EXPECT_TRUE(player->sources.isEmpty()) << player->sources.join(' ').toStdString();
            EXPECT_TRUE(model.playback().waveformPeaks().empty());
            EXPECT_EQ(world.errors, QStringList{vantorel::testing::rewrittenTalkSentence()});
            EXPECT_TRUE(console.starting("[Proxy]").isEmpty());
        } else {
            const QString video = core::ReadableVideo::open(c.project).path();
            EXPECT_EQ(model.readableVideo(), std::optional<QString>(video));
            ASSERT_FALSE(player->sources.isEmpty());
            EXPECT_EQ(player->sources.front(), video);
            ASSERT_TRUE(
                QTest::qWaitFor([&] { return !model.playback().waveformPeaks().empty(); }, 20000));
            EXPECT_TRUE(world.errors.isEmpty()) << world.errors.join('\n').toStdString();
        }
    }
}

// What the editor reads of its video besides the player on a video written
// over since its analysis: the opening's probe of the picture's shape and the
// look for two speakers that a split layout starts run nothing, and no line
// names an empty path in place of the reason. On the video as analysed both
// look at it.
TEST(EditorPlaybackModel, ARefusedVideoIsNeitherProbedNorSearchedForSpeakers) {
    testsupport::EditorWorld world;
    ASSERT_TRUE(world.open()) << vantorel::testing::analysedTalk().error.toStdString();
    const QString sentence = vantorel::testing::rewrittenTalkSentence();
    ASSERT_TRUE(QDir().mkpath(world.dir.filePath("rewritten")) &&
                QDir().mkpath(world.dir.filePath("linked")));
    const struct {
        const char* name;
        core::Project project;
        bool refused;
    } cases[] = {
        {"written over", vantorel::testing::rewrittenTalkProject(world.dir.filePath("rewritten")),
         true},
        {"as analysed", vantorel::testing::linkedTalkProject(world.dir.filePath("linked")), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        world.errors.clear();
        vantorel::testing::ConsoleLines console;
        ClipEditorServices services = world.servicesWithPlayer();
        services.sourceAspectRatio.reset();  // the opening probes the picture's shape
        ClipEditorViewModel model(world.clips.front(), c.project, services);
        EditorFramingModel& framing = model.framing();
        framing.setReframeLayoutMode(core::ReframeLayoutMode::sideBySide);
        const core::CropRect refitA = framing.speakerCropRect(SpeakerLayer::a);
        const core::CropRect refitB = framing.speakerCropRect(SpeakerLayer::b);
        if (c.refused) {
            EXPECT_FALSE(framing.isDetectingSpeakers());
            // Whatever was started has ended and said so by now.
            QThreadPool::globalInstance()->waitForDone();
            QCoreApplication::processEvents();
            EXPECT_FALSE(framing.isDetectingSpeakers());
            EXPECT_EQ(framing.speakerCropRect(SpeakerLayer::a), refitA);
            EXPECT_EQ(framing.speakerCropRect(SpeakerLayer::b), refitB);
            EXPECT_EQ(framing.reframeMessage(), sentence);
            EXPECT_DOUBLE_EQ(model.sourceVideoAspectRatio(), 16.0 / 9.0);
            EXPECT_EQ(world.errors, QStringList{sentence});
            const QStringList lines = console.starting(QString());
            for (const QString& line : lines) {
                EXPECT_FALSE(line.contains(QStringLiteral("\"\""))) << line.toStdString();
                EXPECT_FALSE(line.contains(QStringLiteral("cannot be found")))
                    << line.toStdString();
                EXPECT_FALSE(line.startsWith(QStringLiteral("[DualSpeaker]")))
                    << line.toStdString();
                EXPECT_FALSE(line.startsWith(QStringLiteral("[Reframe]"))) << line.toStdString();
                EXPECT_FALSE(line.startsWith(QStringLiteral("[ClipEditor] Probing")))
                    << line.toStdString();
            }
        } else {
            EXPECT_TRUE(framing.isDetectingSpeakers());
            ASSERT_TRUE(QTest::qWaitFor([&] { return !framing.isDetectingSpeakers(); }, 60000));
            // The talk's own shape, which is not the 16:9 the editor starts with.
            const auto shown = media::probeMedia(c.project.sourceVideoURL).displaySize();
            const double shape = double(shown.width) / double(shown.height);
            ASSERT_GT(std::abs(shape - 16.0 / 9.0), 0.01);
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return std::abs(model.sourceVideoAspectRatio() - shape) < 0.01; }, 20000))
                << model.sourceVideoAspectRatio();
            EXPECT_TRUE(framing.reframeMessage().isEmpty())
                << framing.reframeMessage().toStdString();
            EXPECT_TRUE(world.errors.isEmpty()) << world.errors.join('\n').toStdString();
            EXPECT_TRUE(
                console.starting(QStringLiteral("[DualSpeaker] Detection failed")).isEmpty());
        }
        model.close();
    }
}

}  // namespace
}  // namespace vantorel::editor
