// The montage sheet driven through its phases offscreen, and the player
// panel, with screenshots saved to the temporary folder for a look.

#include "montage/montage_test_support.h"
#include "montage/views/montage_creator_view.h"
#include "montage/views/montage_player_sheet.h"
#include "platform/language_model_http.h"
#include "players/player_layer_view.h"
#include "players/video_frame_hook.h"
#include "testing/language_model_test_server.h"
#include "testing/test_pictures.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMediaPlayer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <memory>

using namespace vantorel;
using namespace vantorel::montage;
namespace ts = vantorel::montage::testsupport;

namespace {

void shoot(QWidget& w, const QString& name) {
    QApplication::processEvents();  // pending layouts first
    w.grab().save(vantorel::testing::picturePath("montage-" + name + ".png"));
}

template <typename T = QPushButton>
T* find(QWidget& root, const QString& name) {
    return root.findChild<T*>(name);
}

class MontageSheetTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(vantorel::testing::analysedTalk().error.isEmpty())
            << vantorel::testing::analysedTalk().error.toStdString();
    }
};

TEST_F(MontageSheetTest, WalksFromConfigureThroughReviewAndExportToDone) {
    ts::TalkWorld world;
    auto services = world.montageServices(240);
    services.stepTickMs = 5;
    services.exportTickMs = 1;
    auto* session =
        new MontageSession(world.project(), world.moments, MontageMode::automatic, services);
    MontageCreatorView view(session);
    const QString song =
        ts::makeClickSong(world.dir.filePath("a rather long song name.m4a"), 110, 20);
    view.setSongChooser([song] { return std::optional<QString>(song); });
    view.show();
    QSignalSpy dismissed(&view, &MontageCreatorView::dismissed);

    // Configure: ASMR turns captions off and locks them; Beat Sync shows the
    // song section and locks the order switch.
    find(view, "montage.mode.2")->click();
    EXPECT_FALSE(session->captionsEnabled());
    EXPECT_FALSE(find<QWidget>(view, "montage.captions")->isEnabled());
    find(view, "montage.mode.0")->click();
    EXPECT_TRUE(session->captionsEnabled());
    find(view, "montage.mode.3")->click();
    EXPECT_FALSE(find<QWidget>(view, "montage.order")->isEnabled());
    find(view, "montage.chooseSong")->click();
    EXPECT_EQ(session->songPath(), std::optional<QString>(song));
    find(view, "montage.duration.0")->click();
    EXPECT_EQ(session->targetDuration(), TargetDurationChoice::seconds15);
    find<QWidget>(view, "montage.captions")->setProperty("checked", true);
    shoot(view, "configure");

    // Analyzing: no close button; the bar climbs.
    find(view, "montage.start")->click();
    EXPECT_EQ(session->phase(), MontagePhase::analyzing);
    EXPECT_FALSE(find(view, "montage.close")->isVisible());
    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_EQ(dismissed.count(), 0);  // no way out while it runs
    ASSERT_TRUE(QTest::qWaitFor([&] { return session->analysisProgress() > 0.5; }, 60000));
    shoot(view, "analyzing");

    ASSERT_TRUE(QTest::qWaitFor([&] { return session->phase() == MontagePhase::review; }, 60000));
    EXPECT_TRUE(find(view, "montage.close")->isVisible());
    EXPECT_TRUE(find(view, "montage.export")->isEnabled());
    EXPECT_TRUE(find<QLabel>(view, "montage.summary")->text().contains("Beat Sync will mute"));
    shoot(view, "review");

    // Preview: the plan rendered small plays in the player panel before any
    // export; closing it leaves the sheet in review.
    QPushButton* preview = find(view, "montage.preview");
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->isEnabled());
    preview->click();
    EXPECT_TRUE(session->isPreparingPreview());
    EXPECT_FALSE(preview->isEnabled());
    EXPECT_EQ(preview->text(), "Preparing Preview…");
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return view.findChild<MontagePlayerSheet*>() != nullptr; }, 240000))
        << session->previewError().value_or(QString()).toStdString();
    auto* previewPlayer = view.findChild<MontagePlayerSheet*>();
    const QString previewFile = session->previewPath();
    EXPECT_TRUE(previewPlayer->fileFound());
    EXPECT_TRUE(QFileInfo::exists(previewFile));
    EXPECT_EQ(previewPlayer->player()->source(), QUrl::fromLocalFile(previewFile));
    const auto previewSize = vantorel::testing::probeVideoSize(previewFile);
    EXPECT_EQ(previewSize.first, 240);
    EXPECT_NEAR(previewSize.second, 427, 2);
    EXPECT_NEAR(vantorel::testing::probeDuration(previewFile), session->totalDuration(), 0.15);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return previewPlayer->player()->playbackState() == QMediaPlayer::PlayingState; },
        10000));
    // It really plays: the clock moves through the preview, and the upright
    // picture shows whole in the wide panel, on black at its sides.
    EXPECT_TRUE(QTest::qWaitFor([&] { return previewPlayer->player()->position() > 0; }, 10000));
    players::PlayerLayerView* previewPicture = previewPlayer->picture();
    ASSERT_NE(previewPicture, nullptr);
    EXPECT_EQ(previewPicture->fit(), players::PlayerLayerView::Fit::contain);
    ASSERT_TRUE(QTest::qWaitFor([&] { return previewPicture->frameHook().hasFrame(); }, 10000));
    // The source's colour bars span the master's width: on a row through them
    // the picture starts and ends where the fitted frame does.
    const QImage shown = previewPicture->grab().toImage();
    const int row = shown.height() * 2 / 5;
    int first = -1;
    int last = -1;
    for (int x = 0; x < shown.width(); ++x) {
        if (shown.pixelColor(x, row).value() <= 40) continue;
        if (first < 0) first = x;
        last = x;
    }
    const double fitted = shown.height() * double(previewSize.first) / previewSize.second;
    EXPECT_NEAR(first, (shown.width() - fitted) / 2, 6);
    EXPECT_NEAR(last, (shown.width() + fitted) / 2, 6);
    EXPECT_TRUE(preview->isEnabled());
    EXPECT_TRUE(session->savedClip() == std::nullopt);  // nothing saved by a preview
    QWidget* previewDialog = view.findChild<QWidget*>("montage.previewDialog");
    ASSERT_NE(previewDialog, nullptr);
    shoot(*previewDialog, "preview");
    QTest::keyClick(previewPlayer, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.findChild<MontagePlayerSheet*>() == nullptr; }));
    EXPECT_EQ(session->phase(), MontagePhase::review);

    // The export's bar is estimated: a twentieth per tick up to 0.90, then
    // full with the switch to done.
    std::vector<double> progress;
    QObject::connect(session, &MontageSession::changed, &view, [&] {
        if (progress.empty() || progress.back() != session->exportProgress())
            progress.push_back(session->exportProgress());
    });
    find(view, "montage.export")->click();
    EXPECT_FALSE(QFileInfo::exists(previewFile));  // the export drops the preview
    EXPECT_EQ(session->phase(), MontagePhase::exporting);
    EXPECT_FALSE(find(view, "montage.close")->isVisible());
    shoot(view, "exporting");
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return session->phase() != MontagePhase::exporting; }, 240000));
    ASSERT_EQ(session->phase(), MontagePhase::done)
        << session->exportError().value_or(QString()).toStdString();
    std::vector<double> expected = {0.0};
    for (int i = 1; i <= 18; ++i) expected.push_back(i / 20.0);
    expected.push_back(1.0);
    EXPECT_EQ(progress, expected);
    EXPECT_TRUE(find<QLabel>(view, "montage.doneSummary")->text().contains(" beats · "));
    shoot(view, "done");
    ASSERT_TRUE(session->savedClip());
    const core::Clip saved = *session->savedClip();

    // Make Another keeps the choices; Done dismisses.
    find(view, "montage.makeAnother")->click();
    EXPECT_EQ(session->phase(), MontagePhase::configure);
    EXPECT_EQ(session->selectedMode(), MontageMode::beatSync);
    EXPECT_FALSE(session->plan());
    find(view, "montage.cancel")->click();
    EXPECT_EQ(dismissed.count(), 1);

    // The saved clip plays in the player panel; Escape closes and pauses it.
    MontagePlayerSheet player(saved);
    QStringList revealed;
    player.setRevealer([&](const QString& p) { revealed << p; });
    player.show();
    EXPECT_TRUE(player.fileFound());
    find(player, "montagePlayer.reveal")->click();
    EXPECT_EQ(revealed, QStringList{*saved.renderedFileURL});
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return player.player()->playbackState() == QMediaPlayer::PlayingState; }, 10000));
    ASSERT_NE(player.picture(), nullptr);
    EXPECT_EQ(player.picture()->player(), player.player());
    shoot(player, "player");
    QSignalSpy closed(&player, &MontagePlayerSheet::dismissed);
    QTest::keyClick(&player, Qt::Key_Escape);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_NE(player.player()->playbackState(), QMediaPlayer::PlayingState);
}

// The model the plan asks, through the real HTTP road to a local server,
// telling when a request it was given has ended.
class WatchedModel : public platform::LanguageModelBackend {
public:
    explicit WatchedModel(const QString& url)
        : http_(std::make_shared<platform::HttpLanguageModelBackend>([&] {
              platform::HttpLanguageModelBackend::Config c;
              c.baseURLs = {url};
              c.probeTimeoutMs = 1000;
              return c;
          }())) {}
    std::atomic<int> ended{0};

    platform::LanguageModelAvailability availability() override { return http_->availability(); }
    void invalidateAvailability() override { http_->invalidateAvailability(); }
    int contextSize() override { return http_->contextSize(); }
    std::optional<int> countTokens(const QString& text,
                                   const core::CancellationToken& token) override {
        return http_->countTokens(text, token);
    }
    QString generate(const platform::LanguageModelRequest& request,
                     const core::CancellationToken& token) override {
        const Ended mark{ended};
        return http_->generate(request, token);
    }
    QJsonObject generateGuided(const platform::LanguageModelRequest& request,
                               const QString& schemaName, const core::json::OrderedObject& schema,
                               const core::CancellationToken& token) override {
        const Ended mark{ended};
        return http_->generateGuided(request, schemaName, schema, token);
    }

private:
    struct Ended {
        std::atomic<int>& count;
        ~Ended() { ++count; }
    };
    std::shared_ptr<platform::HttpLanguageModelBackend> http_;
};

// Closing the sheet while the model is still choosing the beats stops the
// request: the sheet is gone only once the model's work has ended, long
// before the model would have answered.
TEST_F(MontageSheetTest, ClosingTheSheetStopsThePlansModelRequest) {
    using Server = vantorel::testing::LanguageModelTestServer;
    ts::TalkWorld world;
    Server server([](const Server::Received&) {
        return Server::chat(QStringLiteral("{}"), 10 * 60 * 1000);  // never in this test
    });
    auto model = std::make_shared<WatchedModel>(server.baseURL());
    language::LLMService llm(model);
    auto services = world.montageServices();
    services.llm = &llm;
    auto* session =
        new MontageSession(world.project(), world.moments, MontageMode::talkingHead, services);
    auto view = std::make_unique<MontageCreatorView>(session);
    view->show();
    session->runAnalysis();
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.chatRequestCount() > 0; }, 30000));
    EXPECT_TRUE(session->isWaitingOnNarrativeAnalysis());
    EXPECT_EQ(model->ended.load(), 0);
    view.reset();
    EXPECT_EQ(model->ended.load(), server.chatRequestCount());
}

TEST(MontageSheet, WithoutMomentsStartIsBlockedAndAnEmptyPlanCannotExport) {
    core::Project project = core::Project::create("Empty", "/nowhere.mp4", 10);
    MontageServices services;
    services.stepTickMs = 0;
    services.finishPauseMs = 0;
    services.activeKit = [] { return brandkit::BrandKit{}; };
    services.exportSettings = [] { return exporting::ExportSettings{}; };
    auto* session = new MontageSession(project, {}, MontageMode::talkingHead, services);
    MontageCreatorView view(session);
    view.show();
    EXPECT_FALSE(find(view, "montage.start")->isEnabled());
    shoot(view, "no-moments");
    session->runAnalysis();  // as "Reanalyze" would
    ASSERT_TRUE(QTest::qWaitFor([&] { return session->phase() == MontagePhase::review; }, 20000));
    EXPECT_TRUE(session->isContentInsufficient());
    EXPECT_FALSE(find(view, "montage.export")->isEnabled());
    EXPECT_EQ(session->selectionBanner(),
              std::optional<QString>("AI unavailable, using standard selection"));
    EXPECT_TRUE(session->narrativeSummary().startsWith(
        "Talking Head used standard selection (AI unavailable, using standard selection)."));
    shoot(view, "empty-review");
    session->exportMasterEdit();
    EXPECT_EQ(session->phase(), MontagePhase::review);

    core::Clip gone;
    gone.title = "Gone";
    gone.isMontage = true;
    gone.endTime = 12;
    gone.renderedFileURL = "/nowhere/gone_master.mp4";
    MontagePlayerSheet player(gone);
    player.show();
    EXPECT_FALSE(player.fileFound());
    EXPECT_TRUE(find(player, "montagePlayer.reveal")->isEnabled());
    EXPECT_EQ(find<QWidget>(player, "montagePlayer.stats"), nullptr);
    shoot(player, "player-missing");
}

}  // namespace
