// A beat-synced montage of the analysed garden talk over a generated song,
// rendered end to end through the session, and the render's failure roads.

#include "montage/montage_render.h"
#include "brandkit/watermark_config.h"
#include "clips/clip_grid_view_model.h"
#include "export/model/export_settings.h"
#include "media/ffmpeg_error.h"
#include "media/media_probes.h"
#include "montage/beat_grid.h"
#include "montage/montage_session.h"
#include "montage/montage_test_support.h"
#include "montage/montage_timeline.h"
#include "testing/analysed_talk.h"
#include "testing/file_bytes.h"
#include "testing/media_fixtures.h"
#include "testing/test_pictures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cmath>
#include <exception>

using namespace vantorel;
using namespace vantorel::montage;
namespace ts = vantorel::montage::testsupport;

namespace {

bool waitForPhase(MontageSession& session, MontagePhase phase, int ms = 120000) {
    return QTest::qWaitFor([&] { return session.phase() == phase; }, ms);
}

class MontageRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(vantorel::testing::analysedTalk().error.isEmpty())
            << vantorel::testing::analysedTalk().error.toStdString();
    }
};

TEST_F(MontageRenderTest, BeatSyncedMontageWithASongAndCaptionsJoinsTheGrid) {
    ts::TalkWorld world;
    ASSERT_FALSE(world.moments.empty());
    const QString song = ts::makeClickSong(world.dir.filePath("click 120.m4a"), 120.0, 24.0, 0.25);
    ASSERT_FALSE(song.isEmpty());

    MontageSession session(world.project(), world.moments, MontageMode::beatSync,
                           world.montageServices());
    session.setTargetDuration(TargetDurationChoice::seconds15);
    session.setSongPath(song);
    session.setCaptionsEnabled(true);
    session.runAnalysis();
    ASSERT_TRUE(waitForPhase(session, MontagePhase::review));
    ASSERT_TRUE(session.plan());
    const MontagePlan plan = *session.plan();
    ASSERT_GE(plan.segments.size(), 2u);
    ASSERT_TRUE(plan.beatGrid);
    ASSERT_GT(plan.beatGrid->bpm, 0.0);
    EXPECT_LE(std::abs(60.0 / plan.beatGrid->bpm - 0.5), 512.0 / kBeatSampleRate);
    EXPECT_TRUE(plan.musicSync);
    ASSERT_TRUE(plan.hasSong());
    EXPECT_NE(*plan.songFilePath, song);  // the render plays a private copy
    const auto layout = MontageTimeline::layout(plan.segments);

    session.exportMasterEdit();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return session.phase() != MontagePhase::exporting; }, 240000));
    ASSERT_EQ(session.phase(), MontagePhase::done)
        << session.exportError().value_or(QString()).toStdString();
    const QString master = session.masterPath();
    EXPECT_TRUE(master.endsWith("Garden Talk — Beat Sync_master.mp4")) << master.toStdString();
    EXPECT_EQ(world.revealed, QStringList{master});
    EXPECT_EQ(vantorel::testing::probeVideoSize(master), std::make_pair(360, 640));
    EXPECT_NEAR(vantorel::testing::probeDuration(master), layout.totalDuration, 0.15);

    // The saved row is a montage clip the grid shows after a reload.
    ASSERT_TRUE(session.savedClip());
    clips::ClipGridViewModel grid(world.project(), world.services());
    grid.reloadClips();
    const auto& shown = grid.clips();
    const auto it =
        std::find_if(shown.begin(), shown.end(), [&](const core::Clip& c) { return c.isMontage; });
    ASSERT_NE(it, shown.end());
    EXPECT_TRUE(it->isCustom);
    EXPECT_EQ(it->renderedFileURL, std::optional<QString>(master));
    EXPECT_EQ(it->startTime, 0.0);
    EXPECT_NEAR(it->endTime, layout.totalDuration, 1e-6);
    EXPECT_EQ(it->category, core::ClipCategory::emotion);

    // A second export of the same plan keeps the first master, which a row
    // points to, and writes beside it.
    session.exportMasterEdit();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return session.phase() != MontagePhase::exporting; }, 240000));
    ASSERT_EQ(session.phase(), MontagePhase::done);
    EXPECT_NE(session.masterPath(), master);
    EXPECT_TRUE(QFileInfo::exists(master));
    EXPECT_TRUE(session.masterPath().endsWith("Garden Talk — Beat Sync_master 2.mp4"));
}

// The captions of the rendered master come from the talk's words: a frame
// during speech differs where the captions sit from the same render without
// them.
TEST_F(MontageRenderTest, CaptionsAreBurnedAndSpeechlessMontagesRenderWithoutThem) {
    ts::TalkWorld world;
    const auto& talk = vantorel::testing::analysedTalk();
    MontagePlan plan;
    plan.id = QUuid::createUuid();
    plan.projectId = talk.project.id;
    plan.title = "t";
    plan.createdAt = QDateTime::currentDateTimeUtc();
    const auto& first = talk.transcript.front();
    MontageSegment a{QUuid::createUuid(),
                     first.startTime,
                     first.startTime + 2.5,
                     Transition::hardCut,
                     Transition::crossFade,
                     std::nullopt,
                     0.8};
    MontageSegment b{QUuid::createUuid(),
                     first.startTime + 6.0,
                     first.startTime + 8.5,
                     Transition::crossFade,
                     Transition::hardCut,
                     std::nullopt,
                     0.6};
    plan.segments = {a, b};

    MontageRenderRequest request;
    request.source = talk.video;
    request.plan = plan;
    request.settings = world.montageServices().exportSettings();
    request.transcript = talk.transcript;
    request.captionStyle = captions::CaptionStyle::preset(captions::CaptionPreset::clean);
    struct Case {
        const char* name;
        bool burn;
        bool withTranscript;
        bool expectCaptions;
    };
    const Case cases[] = {{"with", true, true, true},
                          {"without", false, true, false},
                          {"no speech", true, false, false}};
    QImage frames[3];
    for (int i = 0; i < 3; ++i) {
        request.burnCaptions = cases[i].burn;
        request.transcript = cases[i].withTranscript ? talk.transcript : core::TranscriptSegments{};
        request.output = world.dir.filePath(QStringLiteral("%1.mp4").arg(i));
        MontageRenderResult result;
        ASSERT_NO_THROW(result = exportMontage(request)) << cases[i].name;
        EXPECT_EQ(result.captionEvents > 0, cases[i].expectCaptions) << cases[i].name;
        EXPECT_EQ(result.captionScript.isEmpty(), !cases[i].expectCaptions) << cases[i].name;
        EXPECT_FALSE(QFileInfo::exists(result.captionScript)) << cases[i].name;  // removed
        EXPECT_NEAR(vantorel::testing::probeDuration(request.output), 4.7, 0.15) << cases[i].name;
        frames[i] = vantorel::testing::grabFrame(request.output, 1.5);
        ASSERT_FALSE(frames[i].isNull());
    }
    frames[0].save(vantorel::testing::picturePath("montage-captions.png"));
    const auto differing = [](const QImage& x, const QImage& y) {
        int n = 0;
        for (int yy = 0; yy < x.height(); ++yy)
            for (int xx = 0; xx < x.width(); ++xx)
                if (std::abs(qGray(x.pixel(xx, yy)) - qGray(y.pixel(xx, yy))) > 60) ++n;
        return n;
    };
    EXPECT_GT(differing(frames[0], frames[1]), 200);
    EXPECT_LT(differing(frames[1], frames[2]), 50);
}

// Every template at its default settings (the export settings' own
// defaults, the source's frame rate among them; the mode's own cuts and
// captions) exports its master whole, hard cuts and fades alike.
TEST_F(MontageRenderTest, EveryTemplateExportsItsMasterAtItsDefaultSettings) {
    ts::TalkWorld world;
    ASSERT_FALSE(world.moments.empty());
    MontageServices services = world.montageServices();
    const QString folder = world.dir.filePath("exports");
    services.exportSettings = [folder] {
        exporting::ExportSettings settings;
        settings.outputFolder = folder;
        settings.maxOutputShortEdge = 180;  // small and quick; the length is the defaults'
        return settings;
    };
    for (const MontageMode mode : allMontageModes()) {
        SCOPED_TRACE(modeInfo(mode).title.toStdString());
        MontageSession session(world.project(), world.moments, mode, services);
        session.runAnalysis();
        ASSERT_TRUE(waitForPhase(session, MontagePhase::review));
        ASSERT_TRUE(session.plan());
        ASSERT_FALSE(session.plan()->segments.empty());
        const auto layout = MontageTimeline::layout(session.plan()->segments);
        session.exportMasterEdit();
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return session.phase() != MontagePhase::exporting; }, 240000));
        ASSERT_EQ(session.phase(), MontagePhase::done)
            << session.exportError().value_or(QString()).toStdString();
        EXPECT_NEAR(vantorel::testing::probeDuration(session.masterPath()), layout.totalDuration,
                    0.5);
    }
}

TEST_F(MontageRenderTest, RefusesAPlanWithoutSegmentsAndReportsFfmpegFailures) {
    const auto& talk = vantorel::testing::analysedTalk();
    QTemporaryDir dir;
    MontageRenderRequest request;
    request.source = talk.video;
    request.output = dir.filePath("x.mp4");
    try {
        exportMontage(request);
        FAIL() << "an empty plan rendered";
    } catch (const media::FFmpegError& e) {
        EXPECT_EQ(e.userMessage(),
                  "This montage has no moments to put in it; add at least one, then export "
                  "again.");
    }
    request.plan.segments = {
        {QUuid::createUuid(), 0, 2, Transition::hardCut, Transition::hardCut, std::nullopt, 0.5}};
    request.source = dir.filePath("missing.mp4");
    EXPECT_THROW(exportMontage(request), media::FFmpegError);
}

// The talk written over in place once ffmpeg reports the montage under way:
// whatever ffmpeg made of it, the user reads that the video changed, and
// nothing is saved.
TEST_F(MontageRenderTest, AVideoWrittenOverWhileItRendersSaysTheVideoChanged) {
    const auto& talk = vantorel::testing::analysedTalk();
    QTemporaryDir dir;
    const QString source = dir.filePath("talk.mp4");
    ASSERT_TRUE(QFile::copy(talk.video, source));
    const QByteArray other =
        vantorel::testing::fileBytes(vantorel::testing::makeAnotherVideo(dir.path()));
    ASSERT_FALSE(other.isEmpty());
    MontageRenderRequest request;
    request.source = source;
    request.output = dir.filePath("out/montage.mp4");
    request.settings.maxOutputShortEdge = 160;
    request.burnCaptions = false;
    request.plan.segments = {
        {QUuid::createUuid(), 1, 12, Transition::hardCut, Transition::hardCut, std::nullopt, 0.5},
        {QUuid::createUuid(), 20, 32, Transition::hardCut, Transition::hardCut, std::nullopt, 0.5}};
    request.expectedSource = core::ExpectedVideo{
        source, core::fileFingerprint(source).value_or(QString()), talk.project.title};

    std::atomic<bool> written = false;
    QString said = QStringLiteral("it finished");
    try {
        exportMontage(request, [&](const core::Progress& p) {
            if (p.fraction <= 0.0 || written.exchange(true)) return;
            vantorel::testing::writeOverInPlace(source, other);
        });
    } catch (const std::exception& error) {
        said = core::userMessage(error);
    }
    ASSERT_TRUE(written.load()) << "no progress was reported: " << said.toStdString();
    EXPECT_EQ(said.toStdString(), vantorel::testing::rewrittenTalkSentence().toStdString());
    EXPECT_TRUE(QDir(dir.filePath("out")).isEmpty());
}

// A brand overlay whose stored position is not one this application writes
// falls back to its corner instead of reaching the filter graph.
TEST_F(MontageRenderTest, ForeignOverlayExpressionsFallBackToTheCorner) {
    const auto& talk = vantorel::testing::analysedTalk();
    QTemporaryDir dir;
    QImage logo(32, 32, QImage::Format_ARGB32);
    logo.fill(Qt::red);
    ASSERT_TRUE(logo.save(dir.filePath("logo.png")));
    MontageRenderRequest request;
    request.source = talk.video;
    request.output = dir.filePath("o.mp4");
    request.settings.maxOutputShortEdge = 160;
    request.burnCaptions = false;
    request.plan.segments = {
        {QUuid::createUuid(), 1, 2.5, Transition::hardCut, Transition::hardCut, std::nullopt, 0.5}};
    brandkit::WatermarkConfig mark;
    mark.imagePath = dir.filePath("logo.png");
    mark.position = brandkit::WatermarkPosition::topLeft;
    mark.overlayExpression = QStringLiteral("0:0[x];[x]drawtext=text=owned");
    request.watermark = mark;
    ASSERT_NO_THROW(exportMontage(request));
    const QImage frame = vantorel::testing::grabFrame(request.output, 0.5);
    ASSERT_FALSE(frame.isNull());
    const QColor corner =
        frame.pixelColor(frame.width() * 10 / 160 + 2, frame.height() * 10 / 284 + 2);
    EXPECT_GT(corner.red(), 180);
    EXPECT_LT(corner.green(), 90);
}

// Every render, the preview's and the master's, is one job that ends as the
// render does; stopping the job stops the render and leaves no file behind,
// and closing the session stops the render it has under way.
TEST_F(MontageRenderTest, EveryRenderIsAJobThatEndsWithIt) {
    using core::Job;
    ts::TalkWorld world;
    auto session = std::make_unique<MontageSession>(
        world.project(), world.moments, MontageMode::processShowcase, world.montageServices(160));
    session->setTargetDuration(TargetDurationChoice::seconds15);
    EXPECT_EQ(session->job(), nullptr);
    session->runAnalysis();
    ASSERT_TRUE(waitForPhase(*session, MontagePhase::review));
    const QString title = session->plan()->title;
    const QDir exports(world.dir.filePath("exports"));
    const auto masters = [&] {
        return QDir(exports).entryList({QStringLiteral("*.mp4")}, QDir::Files);
    };

    // The preview: a job that completes with the file it wrote.
    session->previewMasterEdit();
    ASSERT_NE(session->job(), nullptr);
    const Job* preview = session->job();
    EXPECT_EQ(preview->label(), QStringLiteral("Preparing the preview of \"%1\"").arg(title));
    EXPECT_EQ(preview->state(), Job::State::running);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !session->isPreparingPreview(); }, 120000));
    EXPECT_EQ(preview->state(), Job::State::completed);
    EXPECT_EQ(preview->logLines(), QStringList{session->previewPath()});

    // The master, stopped through its job: back to the review, nothing saved
    // and no master file.
    session->exportMasterEdit();
    Job* stopped = session->job();
    ASSERT_NE(stopped, preview);
    EXPECT_EQ(stopped->label(), QStringLiteral("Exporting \"%1\"").arg(title));
    EXPECT_EQ(stopped->state(), Job::State::running);
    stopped->cancel();
    EXPECT_TRUE(stopped->token().isCancelled());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return session->phase() != MontagePhase::exporting; }, 120000));
    EXPECT_EQ(session->phase(), MontagePhase::review);
    EXPECT_EQ(stopped->state(), Job::State::cancelled);
    EXPECT_FALSE(session->exportError());
    EXPECT_FALSE(session->savedClip());
    EXPECT_TRUE(masters().isEmpty()) << masters().join(", ").toStdString();

    // The master to its end: the job completes with the master's path and
    // the render's own progress.
    session->exportMasterEdit();
    const Job* master = session->job();
    double lastFraction = 0.0;
    QObject::connect(master, &Job::progressChanged,
                     [&] { lastFraction = std::max(lastFraction, master->progress().fraction); });
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return session->phase() != MontagePhase::exporting; }, 240000));
    ASSERT_EQ(session->phase(), MontagePhase::done)
        << session->exportError().value_or(QString()).toStdString();
    EXPECT_EQ(master->state(), Job::State::completed);
    EXPECT_EQ(master->logLines(), QStringList{session->masterPath()});
    EXPECT_GT(lastFraction, 0.0);
    EXPECT_DOUBLE_EQ(master->progress().fraction, 1.0);

    // Closing the session while a master renders stops the render: no second
    // master is written.
    session->exportMasterEdit();
    ASSERT_EQ(session->phase(), MontagePhase::exporting);
    session.reset();
    EXPECT_EQ(masters().size(), 1) << masters().join(", ").toStdString();
}

// A master that rendered but could not be saved as a clip is reported, not
// shown as done, and the file stays.
TEST_F(MontageRenderTest, AFailedClipInsertIsReported) {
    ts::TalkWorld world;
    MontageSession session(world.project(), world.moments, MontageMode::processShowcase,
                           world.montageServices(160));
    session.setTargetDuration(TargetDurationChoice::seconds15);
    session.runAnalysis();
    ASSERT_TRUE(waitForPhase(session, MontagePhase::review));
    ASSERT_FALSE(session.isContentInsufficient());
    world.store.close();
    session.exportMasterEdit();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return session.phase() != MontagePhase::exporting; }, 240000));
    EXPECT_EQ(session.phase(), MontagePhase::review);
    ASSERT_TRUE(session.exportError());
    EXPECT_TRUE(session.exportError()->contains("could not be added to the project's clips"));
    EXPECT_TRUE(QFileInfo::exists(session.masterPath()));
    EXPECT_FALSE(session.savedClip());
    ASSERT_NE(session.job(), nullptr);
    EXPECT_EQ(session.job()->state(), core::Job::State::failed);
    EXPECT_EQ(session.job()->errorMessage(), *session.exportError());
}

// A video written over since its analysis, its master the same file under a
// second name: the montage would show the other video under the talk's
// captions. The preview and the master are refused with the sentence and
// write nothing.
TEST_F(MontageRenderTest, AMontageOfAVideoWrittenOverSinceItsAnalysisIsRefused) {
    ts::TalkWorld world;
    const core::Project project = vantorel::testing::rewrittenTalkProject(world.dir.path());
    world.store.saveProject(project);
    MontageSession session(project, world.moments, MontageMode::processShowcase,
                           world.montageServices(160));
    session.setTargetDuration(TargetDurationChoice::seconds15);
    session.runAnalysis();
    ASSERT_TRUE(waitForPhase(session, MontagePhase::review));
    const QString sentence = vantorel::testing::rewrittenTalkSentence();

    session.previewMasterEdit();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !session.isPreparingPreview(); }, 120000));
    EXPECT_EQ(session.previewError().value_or(QString()),
              QStringLiteral("The preview could not be made: ") + sentence);

    session.exportMasterEdit();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return session.phase() != MontagePhase::exporting; }, 240000));
    EXPECT_EQ(session.phase(), MontagePhase::review);
    EXPECT_EQ(session.exportError().value_or(QString()), sentence);
    EXPECT_FALSE(session.savedClip());
    const QDir exports(world.dir.filePath("exports"));
    EXPECT_TRUE(exports.entryList({QStringLiteral("*.mp4")}, QDir::Files).isEmpty());
}

// The master is rendered with the export settings as the user stored them:
// codec, shape, size and quality, not only the folder.
TEST_F(MontageRenderTest, TheMasterTakesTheStoredExportSettings) {
    ts::TalkWorld world;
    exporting::ExportSettings stored = exporting::ExportSettings::defaults();
    stored.codec = exporting::ExportCodec::h265;
    stored.aspectRatio = exporting::ExportAspectRatio::portrait45;
    stored.outputSize = exporting::ExportOutputSize::hd720;
    stored.quality = core::ExportQuality::low;
    stored.outputFolder = world.dir.filePath("stored exports");
    stored.save();
    MontageServices services = world.montageServices();
    services.exportSettings = nullptr;  // the stored settings
    MontageSession session(world.project(), world.moments, MontageMode::talkingHead,
                           std::move(services));
    session.setTargetDuration(TargetDurationChoice::seconds15);
    session.runAnalysis();
    ASSERT_TRUE(waitForPhase(session, MontagePhase::review));
    session.exportMasterEdit();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return session.phase() != MontagePhase::exporting; }, 240000));
    ASSERT_EQ(session.phase(), MontagePhase::done)
        << session.exportError().value_or(QString()).toStdString();
    EXPECT_TRUE(session.masterPath().startsWith(stored.outputFolder));
    const media::MediaInfo info = media::probeMedia(session.masterPath());
    EXPECT_EQ(info.videoCodec, "hevc");
    EXPECT_EQ(std::make_pair(info.width, info.height), std::make_pair(720, 900));
}

}  // namespace
