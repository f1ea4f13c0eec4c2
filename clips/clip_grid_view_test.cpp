#include "clips/clip_grid_view.h"

#include "clips/card_format.h"
#include "clips/category_filter_pill.h"
#include "clips/clip_card.h"
#include "clips/clip_grid_test_support.h"
#include "clips/clip_thumbnail_loader.h"
#include "clips/virality_heatmap_view.h"
#include "clips/why_this_clip_card.h"
#include "core/notification_center.h"
#include "core/source_video_access.h"
#include "media/thumbnail_cache.h"
#include "projects/processing_view.h"
#include "testing/file_bytes.h"
#include "testing/media_fixtures.h"
#include "testing/test_pictures.h"
#include "ui/app_error_handler.h"
#include "ui/appearance.h"
#include "ui/design_tokens.h"
#include "ui/motion.h"
#include "ui/turning_indicator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMediaPlayer>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <QToolBar>
#include <QToolButton>

using namespace vantorel;
using namespace vantorel::clips;
using namespace vantorel::clips::testsupport;

namespace {

// The texts of the labels the screen shows.
QStringList shownTexts(const QWidget& screen) {
    QStringList texts;
    for (const QLabel* label : screen.findChildren<QLabel*>())
        if (label->isVisibleTo(&screen) && !label->text().isEmpty()) texts << label->text();
    return texts;
}

ClipGridActions shellActions() {
    ClipGridActions actions;
    actions.onStartNewProject = [] {};
    actions.onOpenProjects = [] {};
    return actions;
}

class ClipGridViewTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { (void)analysedTalk(); }

    void SetUp() override {
        ASSERT_TRUE(analysedTalk().error.isEmpty()) << analysedTalk().error.toStdString();
        ASSERT_GE(analysedTalk().clips.size(), 1u);
        world.seedFromTalk();
    }

    std::unique_ptr<ClipGridView> makeView(std::optional<core::Project> project = {},
                                           ClipGridActions actions = shellActions()) {
        auto view = std::make_unique<ClipGridView>(project.value_or(analysedTalk().project),
                                                   std::move(actions), world.services());
        view->resize(1180, 860);
        view->show();
        waitForTitlePasses(view->viewModel());
        EXPECT_TRUE(waitForFilters(view->viewModel()));
        return view;
    }

    void waitForThumbnails(ClipGridView& view) {
        QSignalSpy done(&view.thumbnailLoader(), &ClipThumbnailLoader::finished);
        if (view.thumbnailLoader().pending() > 0) done.wait(60000);
        QCoreApplication::processEvents();
    }

    static void clickButton(QMessageBox* box, const QString& text) {
        ASSERT_NE(box, nullptr);
        for (QAbstractButton* button : box->buttons())
            if (button->text() == text) return button->click();
        FAIL() << "no button " << text.toStdString();
    }

    GridWorld world;
};

}  // namespace

TEST_F(ClipGridViewTest, ShowsCardsFiltersAndSwitchesToTheList) {
    auto view = makeView();
    const size_t count = analysedTalk().clips.size() + 2;
    ASSERT_EQ(size_t(view->cards().size()), count);
    waitForThumbnails(*view);
    view->grab().save(vantorel::testing::picturePath("clipgrid_grid.png"));

    // Cards follow the model's order.
    const auto& filtered = view->viewModel().filteredClips();
    for (size_t i = 0; i < filtered.size(); ++i)
        EXPECT_EQ(view->cards()[int(i)]->clip().id, filtered[i].id);

    // A category pill filters; tapping it again shows all.
    const core::ClipCategory category = analysedTalk().clips.front().category;
    CategoryFilterPill* pill = nullptr;
    for (auto* p : view->pills())
        if (p->category() == category) pill = p;
    ASSERT_NE(pill, nullptr);
    QTest::mouseClick(pill, Qt::LeftButton);
    ASSERT_TRUE(waitForFilters(view->viewModel()));
    EXPECT_TRUE(pill->isSelected());
    for (ClipCard* card : view->cards()) EXPECT_EQ(card->clip().category, category);
    QTest::mouseClick(pill, Qt::LeftButton);
    ASSERT_TRUE(waitForFilters(view->viewModel()));
    EXPECT_EQ(size_t(view->cards().size()), count);

    // A search nothing matches leaves the grid simply empty, with no words of its own.
    view->searchField()->setText(QStringLiteral("no such words anywhere"));
    ASSERT_TRUE(waitForFilters(view->viewModel()));
    EXPECT_TRUE(view->cards().isEmpty());
    EXPECT_EQ(shownTexts(*view).filter("No clips"), QStringList{});
    view->searchField()->clear();
    ASSERT_TRUE(waitForFilters(view->viewModel()));

    // The list is the same cards, with all their actions, in one column.
    const QList<ClipCard*> gridCards = view->cards();
    const auto columns = [&] {
        QSet<int> xs;
        for (ClipCard* card : view->cards()) xs.insert(card->x());
        return xs.size();
    };
    ASSERT_GT(columns(), 1);
    QTest::mouseClick(view->listButton(), Qt::LeftButton);
    EXPECT_FALSE(view->viewModel().isGridView());
    EXPECT_EQ(view->cards(), gridCards);
    ASSERT_TRUE(QTest::qWaitFor([&] { return columns() == 1; }));
    // The list's cards take the whole row.
    const int rowWidth = view->cards().front()->parentWidget()->width();
    for (ClipCard* card : view->cards()) {
        EXPECT_TRUE(card->isVisible());
        EXPECT_TRUE(card->isListRow());
        EXPECT_EQ(card->width(), rowWidth);
        EXPECT_GT(card->width(), ClipCard::cardWidth);
    }
    view->grab().save(vantorel::testing::picturePath("clipgrid_list.png"));
    QTest::mouseClick(view->gridButton(), Qt::LeftButton);
    EXPECT_TRUE(view->viewModel().isGridView());
    EXPECT_TRUE(QTest::qWaitFor([&] { return columns() > 1; }));
    for (ClipCard* card : view->cards()) EXPECT_EQ(card->width(), ClipCard::cardWidth);
}

TEST_F(ClipGridViewTest, OneCardPlaysAtATimeAndDeleteAsksFirst) {
    auto view = makeView();
    const auto cards = view->cards();
    view->beginInlinePlayback(cards[0]->clip().id);
    view->beginInlinePlayback(cards[1]->clip().id);
    EXPECT_EQ(view->playingClipID(), cards[1]->clip().id);
    EXPECT_FALSE(cards[0]->isInlinePlaying());
    EXPECT_TRUE(cards[1]->isInlinePlaying());

    const core::Clip victim = cards[1]->clip();
    view->requestDelete(victim);
    EXPECT_FALSE(view->playingClipID().has_value());  // stopped before the question
    ASSERT_NE(view->pendingConfirmation(), nullptr);
    EXPECT_TRUE(
        view->pendingConfirmation()->text().contains("\"" + isolatedText(victim.title) + "\""));
    // A title is shown as written, never read as markup.
    EXPECT_EQ(view->pendingConfirmation()->textFormat(), Qt::PlainText);
    clickButton(view->pendingConfirmation(), QStringLiteral("Cancel"));
    EXPECT_TRUE(world.store.fetchClip(victim.id).has_value());

    view->requestDelete(victim);
    clickButton(view->pendingConfirmation(), QStringLiteral("Delete"));
    EXPECT_FALSE(world.store.fetchClip(victim.id).has_value());
    EXPECT_EQ(size_t(view->cards().size()), analysedTalk().clips.size() + 1);
    world.feedback->waitForPendingEvents();
    ASSERT_EQ(world.store.fetchAllClipFeedback().size(), 1u);
}

// Delete on a card asks, and the focus goes on to the next card (the
// previous one at the end), not back to the top of the screen.
TEST_F(ClipGridViewTest, TheDeleteKeyHandsTheFocusToTheNextCard) {
    auto view = makeView();
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    const struct {
        const char* name;
        bool last;
    } cases[] = {{"in the middle", false}, {"at the end", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<ClipCard*> before = view->cards();
        ASSERT_GE(before.size(), 3);
        const qsizetype at = c.last ? before.size() - 1 : 1;
        const QUuid victim = before[at]->clip().id;
        const QUuid expected = before[c.last ? at - 1 : at + 1]->clip().id;
        before[at]->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return before[at]->hasFocus(); }));
        QTest::keyClick(before[at], Qt::Key_Delete);
        clickButton(view->pendingConfirmation(), QStringLiteral("Delete"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->cards().size() == before.size() - 1; }));
        EXPECT_FALSE(world.store.fetchClip(victim).has_value());
        ASSERT_TRUE(QTest::qWaitFor([&] {
            auto* card = qobject_cast<ClipCard*>(QApplication::focusWidget());
            return card && card->clip().id == expected;
        })) << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className()
                                            : "nothing");
        EXPECT_NE(QApplication::focusWidget(), view->searchField());
    }
}

// The delete question cannot be undone: Return answers Cancel, wherever the
// focus is in the question, and the clip stays.
TEST_F(ClipGridViewTest, ReturnOnTheDeleteQuestionKeepsTheClip) {
    auto view = makeView();
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    const core::Clip victim = view->cards().value(0)->clip();
    view->requestDelete(victim);
    QPointer<QMessageBox> box = view->pendingConfirmation();
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->defaultButton(), nullptr);
    EXPECT_EQ(box->defaultButton()->text(), QStringLiteral("Cancel"));
    ASSERT_TRUE(QTest::qWaitForWindowActive(box));
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus && box->isAncestorOf(focus) ? focus : box.data(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return box.isNull() || !box->isVisible(); }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(world.store.fetchClip(victim.id).has_value());
    EXPECT_EQ(view->cards().value(0)->clip().id, victim.id);
}

// A title's own direction marks stay inside it in the question that names it.
TEST_F(ClipGridViewTest, TheDeleteQuestionKeepsATitlesDirectionToItself) {
    auto view = makeView();
    core::Clip clip = view->cards().value(0)->clip();
    clip.title = QStringLiteral("gnp.\u202Eholiday");
    view->requestDelete(clip);
    ASSERT_NE(view->pendingConfirmation(), nullptr);
    EXPECT_TRUE(view->pendingConfirmation()->text().contains(
        QStringLiteral("\"\u2068gnp.\u202Eholiday\u2069\"? This cannot be undone.")))
        << view->pendingConfirmation()->text().toStdString();
    clickButton(view->pendingConfirmation(), QStringLiteral("Cancel"));
}

TEST_F(ClipGridViewTest, NoticesDriveTheBanners) {
    auto view = makeView();
    auto& center = core::NotificationCenter::shared();
    const QString id = analysedTalk().project.id.toString();

    center.post(core::Notice::projectPartialResultsReady, {{"projectId", QUuid::createUuid()}});
    QCoreApplication::processEvents();
    EXPECT_FALSE(view->longFormProgressBanner().has_value());  // another project
    center.post(core::Notice::projectPartialResultsReady, {});
    QCoreApplication::processEvents();
    ASSERT_TRUE(view->longFormProgressBanner().has_value());
    EXPECT_EQ(view->visibleBannerText(), *view->longFormProgressBanner());
    // It comes in from the top edge, fading in; dismissed on the way in and
    // brought back, it ends shown.
    QWidget* banner = view->bannerCloseButton()->parentWidget();
    ASSERT_TRUE(ui::isAwayFromRest(banner));
    EXPECT_LT(ui::motionPose(banner).offset.y(), 0.0);
    EXPECT_LT(ui::motionPose(banner).opacity, 1.0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ui::motionPose(banner).opacity > 0.4; }));
    view->grab(QRect(0, 0, view->width(), 320))
        .save(vantorel::testing::picturePath("clipgrid_banner_halfway.png"));
    view->bannerCloseButton()->click();
    EXPECT_TRUE(view->visibleBannerText().isEmpty());
    center.post(core::Notice::projectPartialResultsReady, {});
    QCoreApplication::processEvents();
    ui::finishMotions(view.get());
    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(banner->graphicsEffect(), nullptr);  // at rest, through no effect
    EXPECT_EQ(view->visibleBannerText(), *view->longFormProgressBanner());

    // Another project's run (a batch run) and a notice naming no project
    // leave this grid's banners alone.
    const QVariantMap short3{{"clipCount", 3}, {"requestedCount", 8}, {"messagingTarget", 10}};
    for (const QVariant& other : {QVariant(QUuid::createUuid()), QVariant()}) {
        QVariantMap info = short3;
        if (other.isValid()) info.insert("projectId", other);
        center.post(core::Notice::analysisCompleteInApp, info);
        QCoreApplication::processEvents();
        EXPECT_TRUE(view->longFormProgressBanner().has_value());
        EXPECT_FALSE(view->analysisCompleteBanner().has_value());
    }

    QVariantMap own = short3;
    own.insert("projectId", analysedTalk().project.id);
    center.post(core::Notice::analysisCompleteInApp, own);
    QCoreApplication::processEvents();
    EXPECT_FALSE(view->longFormProgressBanner().has_value());
    ASSERT_TRUE(view->analysisCompleteBanner().has_value());
    EXPECT_TRUE(view->analysisCompleteBanner()->startsWith("Found 3 of 10"));
    EXPECT_EQ(view->visibleBannerText(), *view->analysisCompleteBanner());

    center.post(core::Notice::analysisCompleteInApp, {{"projectId", id}});
    QCoreApplication::processEvents();
    EXPECT_FALSE(view->analysisCompleteBanner().has_value());
    EXPECT_TRUE(view->visibleBannerText().isEmpty());
    // It leaves the way it came, and the banner area goes with it.
    EXPECT_TRUE(banner->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !banner->isVisible(); }));
    EXPECT_FALSE(banner->parentWidget()->isVisible());

    // A renamed clip arrives in place only for this project's notice.
    core::Clip renamed = analysedTalk().clips.front();
    renamed.title = QStringLiteral("Renamed by the enrichment");
    world.store.updateClipColumns(renamed, {core::Clip::Column::title});
    center.post(core::Notice::clipMetadataDidUpdate, {});
    QCoreApplication::processEvents();
    auto titles = [&] {
        QStringList out;
        for (auto* card : view->cards()) out << card->clip().title;
        return out;
    };
    EXPECT_FALSE(titles().contains(renamed.title));
    center.post(core::Notice::clipMetadataDidUpdate, {{"projectId", id}});
    QCoreApplication::processEvents();
    EXPECT_TRUE(titles().contains(renamed.title));
}

TEST_F(ClipGridViewTest, EmptyProjectShowsNoHeatMapAndAFailedReAnalysisFreesTheGrid) {
    core::Project project =
        core::Project::create(QStringLiteral("Lost file"), world.dir.filePath("missing.mp4"), 0.0);
    world.store.saveProject(project);
    auto view = makeView(project);
    EXPECT_TRUE(view->cards().isEmpty());
    EXPECT_EQ(shownTexts(*view).filter("No clips"), QStringList{});

    QTest::mouseClick(view->reAnalyzeButton(), Qt::LeftButton);
    clickButton(view->pendingConfirmation(), QStringLiteral("Re-Analyze"));
    ASSERT_NE(view->reAnalysisOverlay(), nullptr);
    EXPECT_TRUE(view->viewModel().isReAnalyzing());
    EXPECT_FALSE(view->generateMoreButton()->isEnabled());
    EXPECT_TRUE(view->reAnalyzeButton()->findChild<ui::TurningIndicator*>()->isRunning());
    EXPECT_TRUE(view->viewModel().reAnalysisOptions().excludeRanges.empty());
    // The overlay fades in.
    QPointer<projects::ProcessingView> overlay = view->reAnalysisOverlay();
    QSignalSpy finished(overlay->viewModel(), &pipeline::ProcessingViewModel::finished);
    ASSERT_TRUE(ui::isAwayFromRest(overlay));
    EXPECT_LT(ui::motionPose(overlay).opacity, 1.0);
    view->grab().save(vantorel::testing::picturePath("clipgrid_reanalysis.png"));
    ASSERT_TRUE(!finished.isEmpty() || finished.wait(60000));
    QCoreApplication::processEvents();
    EXPECT_EQ(view->reAnalysisOverlay(), nullptr);
    // ...and out, then goes.
    if (overlay) {
        EXPECT_FALSE(ui::isShownAnimated(overlay));
        ASSERT_TRUE(QTest::qWaitFor([&] { return overlay.isNull(); }));
    }
    EXPECT_FALSE(view->viewModel().isReAnalyzing());
    EXPECT_TRUE(view->generateMoreButton()->isEnabled());
    EXPECT_TRUE(ui::AppErrorHandler::shared().isShowingError());
    ui::AppErrorHandler::shared().acknowledgeError();
}

TEST_F(ClipGridViewTest, GenerateMoreShowsProgressThenItsOutcome) {
    for (const auto& clip : world.store.fetchClips(analysedTalk().project.id))
        if (clip.startTime > 0.0) world.store.deleteClip(clip.id);
    auto view = makeView();
    ASSERT_EQ(view->cards().size(), 1);
    QSignalSpy done(&view->viewModel(), &ClipGridViewModel::generateMoreFinished);
    QTest::mouseClick(view->generateMoreButton(), Qt::LeftButton);
    EXPECT_FALSE(view->generateMoreButton()->isEnabled());
    EXPECT_FALSE(view->reAnalyzeButton()->isEnabled());
    EXPECT_EQ(view->generateMoreButton()->text(), QStringLiteral("Generating More…"));
    EXPECT_EQ(view->visibleBannerText(), GenerateMoreText::finding);
    // A turning indicator in the running label and first in the progress card.
    const auto turning = [](const QWidget* host) {
        for (auto* indicator : host->findChildren<ui::TurningIndicator*>())
            if (indicator->isVisibleTo(host) && indicator->isRunning()) return true;
        return false;
    };
    EXPECT_TRUE(turning(view->generateMoreButton()));
    auto* cardIndicator =
        view->findChild<ui::TurningIndicator*>(QStringLiteral("clipGrid.progressIndicator"));
    ASSERT_NE(cardIndicator, nullptr);
    EXPECT_TRUE(cardIndicator->isRunning());
    EXPECT_TRUE(cardIndicator->isVisibleTo(view.get()));
    // The card comes in from the top edge as it fades in.
    QPointer<QWidget> card = cardIndicator->parentWidget();
    ASSERT_TRUE(ui::isAwayFromRest(card));
    (void)QTest::qWaitFor(
        [&] { return !card || ui::motionPose(card).opacity > 0.4 || !done.isEmpty(); });
    view->grab().save(vantorel::testing::picturePath("clipgrid_generating_halfway.png"));
    (void)QTest::qWaitFor(
        [&] { return !card || ui::motionPose(card).opacity >= 1.0 || !done.isEmpty(); });
    // At rest the card carries no effect, so what moves inside it draws.
    if (card && done.isEmpty()) {
        EXPECT_EQ(card->graphicsEffect(), nullptr);
    }
    // The run cannot be stopped: its progress card offers no Stop.
    for (const QPushButton* button : view->findChildren<QPushButton*>())
        EXPECT_FALSE(button->isVisible() && button->text() == QStringLiteral("Stop"));
    view->grab().save(vantorel::testing::picturePath("clipgrid_generating.png"));

    ASSERT_TRUE(!done.isEmpty() || done.wait(180000));
    waitForThumbnails(*view);
    EXPECT_TRUE(view->generateMoreButton()->isEnabled());
    EXPECT_EQ(view->generateMoreButton()->text(), QStringLiteral("Generate More"));
    EXPECT_FALSE(turning(view->generateMoreButton()));
    const int added = int(world.store.fetchClips(analysedTalk().project.id).size()) - 1;
    ASSERT_GE(added, 1);
    EXPECT_EQ(view->visibleBannerText(), addedBanner(added));
    EXPECT_EQ(view->cards().size(), 1 + added);
    EXPECT_EQ(view->sortButton()->text(), QStringLiteral("Date Created"));
    view->grab().save(vantorel::testing::picturePath("clipgrid_added.png"));
    view->viewModel().clearGenerateMoreBanner();
    EXPECT_TRUE(view->visibleBannerText().isEmpty());
}

TEST_F(ClipGridViewTest, CompletedReAnalysisShowsNewClipsFirstAndTellsTheShell) {
    auto view = makeView();
    const auto before = view->viewModel().clips();
    for (const auto& clip : before) EXPECT_FALSE(view->isMarkedNew(clip));
    QSignalSpy notices(&core::NotificationCenter::shared(), &core::NotificationCenter::posted);
    view->startReAnalysis();
    ASSERT_NE(view->reAnalysisOverlay(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->reAnalysisOverlay() == nullptr; }, 240000));

    bool completed = false;
    for (const auto& args : notices)
        if (args.at(0).toString() == core::Notice::projectProcessingCompleted)
            completed = args.at(2).value<core::Project>().id == analysedTalk().project.id;
    EXPECT_TRUE(completed);
    EXPECT_FALSE(view->viewModel().isReAnalyzing());
    EXPECT_EQ(view->sortButton()->text(), QStringLiteral("Date Created"));
    const auto now = world.store.fetchClips(analysedTalk().project.id);
    EXPECT_EQ(size_t(view->cards().size()), now.size());
    for (const auto& clip : now) {
        const bool old = std::any_of(before.begin(), before.end(),
                                     [&](const core::Clip& c) { return c.id == clip.id; });
        EXPECT_EQ(view->isMarkedNew(clip), !old) << clip.title.toStdString();
    }
}

namespace {

// How far apart two colours are in lightness (0…1).
double lightnessGap(const QColor& a, const QColor& b) {
    return std::abs(a.lightnessF() - b.lightnessF());
}

// Whether a widget as drawn shows something that stands out from `background`
// (its text or its mark), so a person can read it.
bool showsContrast(QWidget* widget, const QColor& background) {
    const QImage image = widget->grab().toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (lightnessGap(image.pixelColor(x, y), background) > 0.4) return true;
    return false;
}

}  // namespace

TEST_F(ClipGridViewTest, AppearanceSwitchRestylesTheOpenGrid) {
    using ui::AppearancePreference;
    ui::Theme::shared().apply(AppearancePreference::light);
    const bool desktopDark = ui::Theme::systemPrefersDark();
    auto view = makeView();
    QLabel* title = nullptr;
    for (QLabel* label : view->findChildren<QLabel*>())
        if (label->text() == analysedTalk().project.title) title = label;
    ASSERT_NE(title, nullptr);

    const auto expectDrawnIn = [&](const char* step) {
        SCOPED_TRACE(step);
        QCoreApplication::processEvents();
        const QColor window = ui::DS::windowBackground();
        const QImage shot = view->grab().toImage();
        EXPECT_LT(lightnessGap(shot.pixelColor(2, 2), window), 0.05);
        EXPECT_EQ(view->palette().color(QPalette::Window), window);
        EXPECT_EQ(view->heatmap()->parentWidget()->palette().color(QPalette::Window),
                  ui::DS::controlBackground());
        EXPECT_TRUE(showsContrast(title, window)) << "the project title cannot be seen";
        EXPECT_TRUE(showsContrast(view->listButton(), window)) << "\"List\" cannot be seen";
    };

    expectDrawnIn("light");
    ui::Theme::shared().apply(AppearancePreference::dark);
    ASSERT_TRUE(ui::Theme::shared().isDark());
    expectDrawnIn("dark");
    view->grab().save(vantorel::testing::picturePath("clipgrid_switched_dark.png"));
    // The application's own dark palette must not pass for the desktop's choice.
    EXPECT_EQ(ui::Theme::systemPrefersDark(), desktopDark);
    ui::Theme::shared().apply(AppearancePreference::system);
    EXPECT_EQ(ui::Theme::shared().isDark(), desktopDark);
    expectDrawnIn("system");
    ui::Theme::shared().apply(AppearancePreference::light);
}

TEST_F(ClipGridViewTest, ClickingTheHeatMapPlaysThatMomentInline) {
    // The application plays through Qt's ffmpeg backend (GStreamer's drops
    // seeks made while it starts); this process has played nothing yet.
    qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    auto view = makeView();
    ASSERT_TRUE(view->isShowingHeatmap());
    // The longest clip, clicked 70 % of the way in.
    const auto& shown = view->viewModel().filteredClips();
    const core::Clip clip = *std::max_element(shown.begin(), shown.end(), [](auto& a, auto& b) {
        return a.endTime - a.startTime < b.endTime - b.startTime;
    });
    ASSERT_GT(clip.endTime - clip.startTime, 2.0);
    ViralityHeatmapView* heatmap = view->heatmap();
    const double moment = clip.startTime + 0.7 * (clip.endTime - clip.startTime);
    const QRectF graph = heatmap->graphRect();
    const int x =
        int(std::lround(graph.left() + moment / heatmap->videoDuration() * graph.width()));
    const double clicked = heatmap->timeAtX(x);
    ASSERT_GE(clicked, clip.startTime);
    ASSERT_LE(clicked, clip.endTime);

    QTest::mouseClick(heatmap, Qt::LeftButton, {}, QPoint(x, int(graph.center().y())));
    ASSERT_EQ(view->playingClipID(), clip.id);
    ClipCard* card = nullptr;
    for (ClipCard* c : view->cards())
        if (c->clip().id == clip.id) card = c;
    ASSERT_NE(card, nullptr);
    QMediaPlayer* player = card->mediaPlayer();
    ASSERT_NE(player, nullptr) << card->playbackError().toStdString();
    // No sound device here, and Qt 6.4's ffmpeg backend can crash writing to a
    // missing one: this test watches the picture's position only.
    player->setAudioOutput(nullptr);
    QList<qint64> positions;
    QObject watcher;  // goes before `positions` does
    QObject::connect(player, &QMediaPlayer::positionChanged, &watcher,
                     [&positions](qint64 ms) { positions << ms; });
    const qint64 target = qint64(clicked * 1000);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return player->playbackState() == QMediaPlayer::PlayingState &&
                   player->position() >= target - 100;
        },
        15000))
        << card->playbackError().toStdString() << " at " << player->position();
    // It jumped to the moment instead of playing up to it from the clip's start.
    const qint64 start = qint64(clip.startTime * 1000);
    for (qint64 ms : positions) EXPECT_FALSE(ms > start + 500 && ms < target - 500) << ms;
}

// A video written over since its analysis, its master the same file under a
// second name: the grid says the sentence once as it opens, and its cards
// neither play the other video nor draw their missing thumbnails from it.
TEST_F(ClipGridViewTest, AVideoWrittenOverSinceItsAnalysisIsSaidOnceAndNotShown) {
    const core::Project project = vantorel::testing::rewrittenTalkProject(world.dir.path());
    world.store.saveProject(project);
    const auto clips = world.store.fetchClips(project.id);
    ASSERT_FALSE(clips.empty());
    for (const core::Clip& clip : clips) QFile::remove(media::thumbnailFilePath(clip.id));
    media::clearThumbnailMemoryCaches();
    const QString sentence = vantorel::testing::rewrittenTalkSentence();

    auto view = makeView(project);
    waitForThumbnails(*view);
    EXPECT_EQ(world.errors, QStringList{sentence});
    EXPECT_TRUE(view->viewModel().cardVideo().isEmpty());
    for (const core::Clip& clip : clips)
        EXPECT_FALSE(QFileInfo::exists(media::thumbnailFilePath(clip.id)))
            << clip.title.toStdString();

    const auto cards = view->cards();
    ASSERT_FALSE(cards.isEmpty());
    view->beginInlinePlayback(cards.front()->clip().id);
    EXPECT_EQ(cards.front()->mediaPlayer(), nullptr);
    EXPECT_EQ(cards.front()->playbackError(), sentence);
    view->grab().save(world.dir.filePath("rewritten grid.png"));

    // Reloading and filtering the open grid says nothing more.
    view->viewModel().reloadClips();
    view->searchField()->setText(QStringLiteral("soil"));
    ASSERT_TRUE(waitForFilters(view->viewModel()));
    QCoreApplication::processEvents();
    EXPECT_EQ(world.errors.size(), 1);
}

// The grid holds its video while it is open: a clip added later draws its
// thumbnail from the video as analysed, and none once the video was written
// over meanwhile (then the sentence is said once).
TEST_F(ClipGridViewTest, AVideoWrittenOverWhileTheGridIsOpenDrawsNoThumbnail) {
    const QString other = vantorel::testing::makeVideo(world.dir.filePath("other video.mp4"),
                                                       {.seconds = 2.0, .pattern = "smptebars"});
    int n = 0;
    for (const bool writtenOver : {false, true}) {
        SCOPED_TRACE(writtenOver ? "written over while open" : "as analysed");
        world.errors.clear();
        core::Project project = analysedTalk().project;
        const QString copy = world.dir.filePath(QStringLiteral("talk copy %1.mp4").arg(++n));
        ASSERT_TRUE(QFile::copy(analysedTalk().video, copy));
        project.sourceVideoURL = copy;
        project.sourceVideoBookmarkData = core::SourceVideoHandle::makeBookmark(copy);
        project.cfrMasterStatus = QStringLiteral("none");
        project.cfrMasterURL.reset();
        project.cfrMasterMadeBy.reset();
        project.cfrMasterSourceFingerprint = core::fileFingerprint(copy);
        world.store.saveProject(project);
        auto view = makeView(project);
        waitForThumbnails(*view);
        EXPECT_EQ(view->viewModel().cardVideo(), copy);

        if (writtenOver) {
            vantorel::testing::writeFileBytes(copy, vantorel::testing::fileBytes(other));
            QFile touched(copy);
            ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
            touched.setFileTime(QDateTime::currentDateTimeUtc().addSecs(5),
                                QFileDevice::FileModificationTime);
        }
        core::Clip added = world.store.fetchClips(project.id).front();
        added.id = QUuid::createUuid();
        added.title = QStringLiteral("Added While Open");
        world.store.saveClips({added});
        view->viewModel().reloadClips();
        ASSERT_TRUE(waitForFilters(view->viewModel()));
        waitForThumbnails(*view);
        if (writtenOver) {
            EXPECT_FALSE(QFileInfo::exists(media::thumbnailFilePath(added.id)));
            EXPECT_TRUE(view->viewModel().cardVideo().isEmpty());
            EXPECT_EQ(world.errors, QStringList{vantorel::testing::rewrittenTalkSentence()});
        } else {
            EXPECT_TRUE(QFileInfo::exists(media::thumbnailFilePath(added.id)));
            EXPECT_TRUE(world.errors.isEmpty()) << world.errors.join('\n').toStdString();
        }
    }
}

// The grid asks its video again before a card plays it and before a frame
// of it is drawn under the pointer on the heat map: a video written over in
// place while the grid is open (its master the same file under a second name)
// is neither played nor shown, and the sentence is said once however often
// it is asked for. The video as analysed plays and shows its frames.
TEST_F(ClipGridViewTest, AVideoWrittenOverWhileTheGridIsOpenIsNeitherPlayedNorShown) {
    // The application plays through Qt's ffmpeg backend.
    qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    const QString sentence = vantorel::testing::rewrittenTalkSentence();
    // Long enough that a frame would be found under the pointer in it too.
    const QString other = vantorel::testing::makeVideo(world.dir.filePath("other video.mp4"),
                                                       {.seconds = 8.0, .pattern = "smptebars"});
    ASSERT_FALSE(other.isEmpty());
    int n = 0;
    for (const bool writtenOver : {false, true}) {
        SCOPED_TRACE(writtenOver ? "written over while open" : "as analysed");
        world.errors.clear();
        const QString folder = world.dir.filePath(QStringLiteral("held %1").arg(++n));
        ASSERT_TRUE(QDir().mkpath(folder));
        const core::Project project = vantorel::testing::linkedTalkProject(folder);
        world.store.saveProject(project);
        media::clearThumbnailMemoryCaches();
        auto view = makeView(project);
        waitForThumbnails(*view);
        ASSERT_TRUE(world.errors.isEmpty()) << world.errors.join('\n').toStdString();

        if (writtenOver) {
            vantorel::testing::writeFileBytes(project.sourceVideoURL,
                                              vantorel::testing::fileBytes(other));
            QFile touched(project.sourceVideoURL);
            ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
            touched.setFileTime(QDateTime::currentDateTimeUtc().addSecs(5),
                                QFileDevice::FileModificationTime);
        }

        // A click on a card, then on another.
        const auto cards = view->cards();
        ASSERT_GE(cards.size(), 2);
        for (ClipCard* card : {cards[0], cards[1]}) {
            view->beginInlinePlayback(card->clip().id);
            QMediaPlayer* player = card->mediaPlayer();
            if (writtenOver) {
                EXPECT_EQ(player, nullptr);
                EXPECT_EQ(card->playbackError(), sentence);
                continue;
            }
            ASSERT_NE(player, nullptr) << card->playbackError().toStdString();
            // No sound device here (Qt 6.4's ffmpeg backend can crash writing
            // to a missing one): the picture's clock is watched alone.
            player->setAudioOutput(nullptr);
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return player->playbackState() == QMediaPlayer::PlayingState; }, 15000))
                << card->playbackError().toStdString();
            EXPECT_TRUE(card->playbackError().isEmpty()) << card->playbackError().toStdString();
        }
        view->stopInlinePlayback();

        // The pointer over the heat map, a second into the video.
        ViralityHeatmapView* heatmap = view->heatmap();
        ASSERT_NE(heatmap, nullptr);
        const QRectF graph = heatmap->graphRect();
        const QPoint at(int(graph.left() + graph.width() / heatmap->videoDuration()),
                        int(graph.center().y()));
        // From elsewhere on the graph: the pointer may still be where the
        // last grid had it.
        QTest::mouseMove(heatmap, at + QPoint(int(graph.width() / 2), 0));
        QTest::mouseMove(heatmap, at);
        if (writtenOver) {
            // Whatever was asked for has come back by now.
            QThreadPool::globalInstance()->waitForDone();
            QCoreApplication::processEvents();
            EXPECT_TRUE(heatmap->hoverFrame().isNull());
            EXPECT_EQ(world.errors, QStringList{sentence});
        } else {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !heatmap->hoverFrame().isNull(); }, 20000));
            EXPECT_TRUE(world.errors.isEmpty()) << world.errors.join('\n').toStdString();
        }
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(heatmap, &leave);
    }
}

// Tab reaches the cards and chips, arrows move between them, Space plays,
// and Esc closes "Why this clip?" before it clears the search.
TEST_F(ClipGridViewTest, KeyboardMovesPlaysAndEscapes) {
    auto view = makeView();
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    const auto cards = view->cards();
    ASSERT_GE(cards.size(), 3);
    for (CategoryFilterPill* pill : view->pills()) EXPECT_TRUE(pill->focusPolicy() & Qt::TabFocus);
    auto focused = [] { return QApplication::focusWidget(); };

    const QImage plain = cards[0]->grab().toImage();
    cards[0]->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return cards[0]->hasFocus(); }));
    EXPECT_NE(cards[0]->grab().toImage(), plain) << "focus must be visible";
    QTest::keyClick(focused(), Qt::Key_Right);
    EXPECT_EQ(focused(), cards[1]);
    QTest::keyClick(focused(), Qt::Key_Left);
    EXPECT_EQ(focused(), cards[0]);
    QTest::keyClick(focused(), Qt::Key_Left);  // nothing before the first card
    EXPECT_EQ(focused(), cards[0]);
    QTest::keyClick(focused(), Qt::Key_Down);  // one row: the arrows keep focus, not the scroller
    EXPECT_EQ(focused(), cards[0]);
    QTest::keyClick(focused(), Qt::Key_Right);
    EXPECT_EQ(focused(), cards[1]);

    QTest::keyClick(focused(), Qt::Key_Space);
    EXPECT_EQ(view->playingClipID(), cards[1]->clip().id);
    EXPECT_TRUE(cards[1]->isInlinePlaying());

    const auto pills = view->pills();
    ASSERT_GE(pills.size(), 2);
    pills[0]->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pills[0]->hasFocus(); }));
    QTest::keyClick(focused(), Qt::Key_Right);
    EXPECT_EQ(focused(), pills[1]);
    QTest::keyClick(focused(), Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pills[1]->isSelected(); }));
    QTest::keyClick(focused(), Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pills[1]->isSelected(); }));

    const core::Clip first = cards[0]->clip();  // the search may drop the card
    view->searchField()->setFocus();
    QTest::keyClicks(view->searchField(), QStringLiteral("talk"));
    EXPECT_TRUE(view->searchField()->isClearButtonEnabled()) << "text can be cleared";
    view->showWhyThisClip(first);
    ASSERT_NE(view->findChild<WhyThisClipCard*>(), nullptr);
    QTest::keyClick(focused(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->findChild<WhyThisClipCard*>() == nullptr; }));
    EXPECT_EQ(view->searchField()->text(), QStringLiteral("talk")) << "one Esc, one thing";
    view->searchField()->setFocus();
    QTest::keyClick(view->searchField(), Qt::Key_Escape);
    EXPECT_TRUE(view->searchField()->text().isEmpty());
}

// "Export All" and the commands that need clips wait for the project's first
// clip, and stay on while filters hide every clip.
TEST_F(ClipGridViewTest, ClipCommandsFollowTheProjectsClips) {
    core::Project project =
        core::Project::create(QStringLiteral("Fresh"), analysedTalk().project.sourceVideoURL,
                              analysedTalk().project.duration);
    world.store.saveProject(project);
    ClipGridActions actions = shellActions();
    actions.onExportClips = [](ClipGridView&, const std::vector<core::Clip>&) {};
    ClipGridCommand montage{QStringLiteral("clipGrid.montage"),
                            QStringLiteral("Montage"),
                            QStringLiteral("film.stack"),
                            {},
                            [](ClipGridView&) {}};
    montage.needsClips = true;
    actions.commands.push_back(montage);
    auto view = makeView(project, std::move(actions));
    ASSERT_NE(view->exportAllButton(), nullptr);
    EXPECT_FALSE(view->exportAllButton()->isEnabled());
    EXPECT_FALSE(view->commandAction("clipGrid.montage")->isEnabled());

    core::Clip clip = analysedTalk().clips.front();
    clip.id = QUuid::createUuid();
    clip.projectId = project.id;
    world.store.saveClip(clip);
    view->viewModel().loadClips();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->viewModel().clips().empty(); }, 30000));
    EXPECT_TRUE(view->exportAllButton()->isEnabled());
    EXPECT_TRUE(view->commandAction("clipGrid.montage")->isEnabled());

    view->searchField()->setText(QStringLiteral("no clip is called this"));
    ASSERT_TRUE(waitForFilters(view->viewModel()));
    ASSERT_TRUE(view->viewModel().filteredClips().empty());
    EXPECT_TRUE(view->exportAllButton()->isEnabled());
    EXPECT_TRUE(view->commandAction("clipGrid.montage")->isEnabled());
}

TEST_F(ClipGridViewTest, ShellCommandsReachTheCardsAndTheToolbar) {
    {  // Without the shell's commands there is no Export All, Tools or card export.
        auto view = makeView();
        EXPECT_EQ(view->exportAllButton(), nullptr);
        EXPECT_EQ(view->commandBar(), nullptr);
    }
    std::vector<QUuid> exported;
    std::vector<QUuid> exportedAll;
    int toolRuns = 0;
    ClipGridActions actions = shellActions();
    actions.onExportClip = [&](ClipGridView&, const core::Clip& clip) {
        exported.push_back(clip.id);
    };
    actions.onExportClips = [&](ClipGridView&, const std::vector<core::Clip>& clips) {
        for (const core::Clip& clip : clips) exportedAll.push_back(clip.id);
    };
    ClipGridCommand chapters{QStringLiteral("clipGrid.chapters"),
                             QStringLiteral("Chapters"),
                             QStringLiteral("list.number"),
                             {},
                             {}};
    chapters.items.push_back({QStringLiteral("clipGrid.chapters.copy"),
                              QStringLiteral("Copy YouTube Chapters"),
                              {},
                              {},
                              [&](ClipGridView& grid) {
                                  EXPECT_EQ(grid.project().id, analysedTalk().project.id);
                                  ++toolRuns;
                              }});
    actions.commands.push_back(chapters);
    ClipGridCommand montage{QStringLiteral("clipGrid.montage"),
                            QStringLiteral("Montage"),
                            QStringLiteral("film.stack"),
                            {},
                            [&](ClipGridView&) { ++toolRuns; }};
    montage.needsClips = true;
    actions.commands.push_back(montage);
    auto view = makeView({}, std::move(actions));

    ClipCard* first = view->cards().value(0);
    ASSERT_NE(first, nullptr);
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
    QApplication::sendEvent(first, &enter);
    auto* exportButton = first->findChild<QAbstractButton*>(QStringLiteral("clipCard.export"));
    ASSERT_NE(exportButton, nullptr);
    exportButton->click();
    ASSERT_EQ(exported.size(), 1u);
    EXPECT_EQ(exported.front(), first->clip().id);

    // Export All hands over every clip of the project, whatever the search leaves.
    view->searchField()->setText(first->clip().title);
    ASSERT_TRUE(waitForFilters(view->viewModel()));
    ASSERT_NE(view->exportAllButton(), nullptr);
    view->exportAllButton()->click();
    ASSERT_FALSE(exportedAll.empty());
    EXPECT_LT(view->viewModel().filteredClips().size(), view->viewModel().clips().size());
    EXPECT_EQ(exportedAll.size(), view->viewModel().clips().size());

    // Each command is a button of its own on the toolbar, in the order given;
    // one with items opens their menu.
    ASSERT_NE(view->commandBar(), nullptr);
    const QList<QAction*> buttons = view->commandBar()->actions();
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(buttons[0]->objectName(), QStringLiteral("clipGrid.chapters"));
    EXPECT_EQ(buttons[1]->objectName(), QStringLiteral("clipGrid.montage"));
    ASSERT_NE(buttons[0]->menu(), nullptr);
    EXPECT_EQ(buttons[0]->menu()->actions().value(0),
              view->commandAction("clipGrid.chapters.copy"));
    view->commandAction("clipGrid.chapters.copy")->trigger();
    EXPECT_EQ(toolRuns, 1);
    EXPECT_TRUE(view->commandAction("clipGrid.montage")->isEnabled()) << "the project has clips";
    view->commandAction("clipGrid.montage")->trigger();
    EXPECT_EQ(toolRuns, 2);

    // Export All leads the toolbar's actions, before the commands.
    view->resize(1600, 800);
    view->show();
    QCoreApplication::processEvents();
    EXPECT_LT(view->exportAllButton()->x(), view->commandBar()->x());

    // With every command present, a 1024-wide window still lays the toolbar
    // and the filter row out without one control over another.
    view->resize(1024, 640);
    QCoreApplication::processEvents();
    for (QWidget* row :
         {view->exportAllButton()->parentWidget(), view->searchField()->parentWidget()}) {
        QList<QWidget*> shown;
        for (QWidget* child : row->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (child->isVisible()) shown << child;
        for (int i = 0; i < shown.size(); ++i)
            for (int j = i + 1; j < shown.size(); ++j)
                EXPECT_FALSE(shown[i]->geometry().intersects(shown[j]->geometry()))
                    << shown[i]->metaObject()->className() << " over "
                    << shown[j]->metaObject()->className();
        EXPECT_LE(row->minimumSizeHint().width(), 1024);
    }
    view->grab().save(vantorel::testing::picturePath(QStringLiteral("clipgrid-1024.png")));
}

// A card playing inline stops when something opens over the grid: the export
// sheet of that card or of every clip, or any sheet or dialog over the window.
// In a narrow window the commands fold under the overflow button one by one
// as the room runs out, and the room a folded command leaves goes to the
// project's name instead of an empty stretch before the overflow button.
TEST_F(ClipGridViewTest, TheCommandsFoldWithNoEmptyRoomBeforeTheOverflowButton) {
    ClipGridActions actions = shellActions();
    actions.onExportClips = [](ClipGridView&, const std::vector<core::Clip>&) {};
    for (const char* title : {"Chapters", "Custom Clip", "Transcript", "Interview Clip", "Montage"})
        actions.commands.push_back({QStringLiteral("clipGrid.") + QString::fromLatin1(title),
                                    QString::fromLatin1(title),
                                    QStringLiteral("film.stack"),
                                    {},
                                    [](ClipGridView&) {}});
    core::Project project = analysedTalk().project;
    project.title = QStringLiteral("talk_1080p_interview_with_the_guest_final");
    auto view = makeView(project, std::move(actions));
    QToolBar* bar = view->commandBar();
    ASSERT_NE(bar, nullptr);
    auto* overflow = bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
    ASSERT_NE(overflow, nullptr);
    int previousShown = -1;
    for (int width = 1800; width >= 760; width -= 23) {
        SCOPED_TRACE(width);
        view->resize(width, 700);
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCoreApplication::processEvents();
        }
        int shown = 0;
        int lastRight = 0;
        for (QAction* action : bar->actions()) {
            QWidget* button = bar->widgetForAction(action);
            if (!button || !button->isVisible()) continue;
            ++shown;
            lastRight = std::max(lastRight, button->geometry().right());
        }
        if (previousShown >= 0) {
            EXPECT_LE(shown, previousShown) << "narrower shows no more";
        }
        previousShown = shown;
        if (shown == bar->actions().size()) {
            EXPECT_FALSE(overflow->isVisible());
            continue;
        }
        ASSERT_TRUE(overflow->isVisible());
        // Less than the next command's width is free before the overflow button.
        EXPECT_LE(overflow->geometry().left() - lastRight, 12)
            << shown << " commands shown, the overflow button at " << overflow->x();
    }
    EXPECT_LT(previousShown, 5) << "a narrow window folds some commands";
    view->resize(1800, 700);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
    EXPECT_FALSE(overflow->isVisible()) << "a wide window shows every command";
}

TEST_F(ClipGridViewTest, ACardStopsPlayingWhenASheetOpensOverTheGrid) {
    int exports = 0;
    ClipGridActions actions = shellActions();
    actions.onExportClip = [&](ClipGridView&, const core::Clip&) { ++exports; };
    actions.onExportClips = [&](ClipGridView&, const std::vector<core::Clip>&) { ++exports; };
    actions.onEditClip = [&](ClipGridView&, const core::Clip&) { ++exports; };
    auto view = makeView({}, std::move(actions));
    ClipCard* card = view->cards().value(0);
    ASSERT_NE(card, nullptr);

    const struct {
        const char* name;
        std::function<void()> open;
        int exports;
    } cases[] = {
        {"the card's Export",
         [&] {
             QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
             QApplication::sendEvent(card, &enter);
             card->findChild<QAbstractButton*>(QStringLiteral("clipCard.export"))->click();
         },
         1},
        {"Export All", [&] { view->exportAllButton()->click(); }, 1},
        // The editor, or a montage's player, opens over the grid.
        {"the card's Edit",
         [&] {
             QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
             QApplication::sendEvent(card, &enter);
             card->findChild<QAbstractButton*>(QStringLiteral("clipCard.edit"))->click();
         },
         1},
        {"a sheet over the window",
         [&] {
             auto* sheet = new QDialog(view.get());
             sheet->setAttribute(Qt::WA_DeleteOnClose);
             sheet->open();
         },
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        exports = 0;
        view->beginInlinePlayback(card->clip().id);
        ASSERT_TRUE(card->isInlinePlaying());
        c.open();
        EXPECT_EQ(exports, c.exports);
        EXPECT_FALSE(view->playingClipID().has_value());
        EXPECT_FALSE(card->isInlinePlaying());
        EXPECT_EQ(card->findChild<QMediaPlayer*>(), nullptr);
        for (QDialog* open : view->findChildren<QDialog*>()) open->close();
        QCoreApplication::processEvents();
    }
}

// A clip made from the transcript is announced with an Undo: Undo takes the
// clip away again, closing the banner keeps it.
TEST_F(ClipGridViewTest, TranscriptClipBannerOffersUndo) {
    struct Case {
        const char* name;
        bool undo;
        bool clipKept;
    };
    for (const Case& c : {Case{"undo", true, false}, Case{"close", false, true}}) {
        SCOPED_TRACE(c.name);
        auto view = makeView();
        core::Clip made = analysedTalk().clips.front();
        made.id = QUuid::createUuid();
        made.isCustom = true;
        made.createdAt = QDateTime::currentDateTimeUtc();
        world.store.saveClip(made);
        view->announceTranscriptClip(made.id);
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return view->visibleBannerText() == QStringLiteral("Clip created successfully");
        }));
        ASSERT_TRUE(view->bannerUndoButton()->isVisibleTo(view.get()));
        EXPECT_EQ(view->bannerUndoButton()->text(), QStringLiteral("Undo"));
        if (c.undo) {
            view->bannerUndoButton()->click();
        } else {
            view->bannerCloseButton()->click();
        }
        EXPECT_TRUE(view->visibleBannerText().isEmpty());
        EXPECT_EQ(world.store.fetchClip(made.id).has_value(), c.clipKept);
    }
}

// The keyboard reaches the cards in a few Tabs: the search field, then the
// grid as one stop on the card last reached, then the toolbar and filters.
// Arrows move between the cards, Home and End go to the ends, and Return
// opens the card reached, as a double click does.
TEST_F(ClipGridViewTest, TheCardsAreAFewTabsAwayAndReturnOpensTheCardReached) {
    std::vector<QUuid> opened;
    ClipGridActions actions = shellActions();
    actions.onEditClip = [&](ClipGridView&, const core::Clip& clip) { opened.push_back(clip.id); };
    auto view = makeView({}, std::move(actions));
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    const auto cards = view->cards();
    ASSERT_GE(cards.size(), 3);
    auto focused = [] { return QApplication::focusWidget(); };
    auto focusedCard = [&] { return qobject_cast<ClipCard*>(focused()); };

    auto picture = [](ClipCard* card) {
        return card->findChild<QWidget*>(QStringLiteral("clipCard.picture"))->grab().toImage();
    };
    const QImage plainPicture = picture(cards[0]);

    // From wherever the window put focus, Tab until a card has it.
    if (focused()) focused()->clearFocus();
    int tabs = 0;
    while (!focusedCard() && tabs < 30) {
        QTest::keyClick(focused() ? focused() : static_cast<QWidget*>(view.get()), Qt::Key_Tab);
        ++tabs;
    }
    EXPECT_LE(tabs, 3) << "the first card is a few Tabs away";
    ASSERT_EQ(focusedCard(), cards[0]);
    EXPECT_NE(picture(cards[0]), plainPicture) << "the focus ring goes round the picture too";

    struct Step {
        Qt::Key key;
        int card;  // the card that has focus after the key
    };
    const Step steps[] = {{Qt::Key_Right, 1}, {Qt::Key_Right, 2},
                          {Qt::Key_Left, 1},  {Qt::Key_End, int(cards.size()) - 1},
                          {Qt::Key_Home, 0},  {Qt::Key_Right, 1}};
    for (const Step& step : steps) {
        SCOPED_TRACE(QTest::toString(step.key));
        QTest::keyClick(focused(), step.key);
        EXPECT_EQ(focusedCard(), cards[step.card]);
    }

    // The grid is one stop: Tab leaves it, Shift+Tab comes back to the card
    // last reached.
    QTest::keyClick(focused(), Qt::Key_Tab);
    EXPECT_EQ(focusedCard(), nullptr) << "Tab leaves the grid";
    QTest::keyClick(focused(), Qt::Key_Backtab);
    EXPECT_EQ(focusedCard(), cards[1]);
    view->grab().save(vantorel::testing::picturePath("grid_keyboard.png"));

    QTest::keyClick(focused(), Qt::Key_Return);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened.front(), cards[1]->clip().id);
}

TEST_F(ClipGridViewTest, CustomClipWaitsForTheOneBeingMade) {
    ClipGridActions actions = shellActions();
    actions.commands.push_back({QStringLiteral("clipGrid.customClip"),
                                QStringLiteral("Custom Clip"),
                                QStringLiteral("scissors"),
                                {},
                                [](ClipGridView&) {}});
    auto view = makeView({}, std::move(actions));
    QAction* custom = view->commandAction(QStringLiteral("clipGrid.customClip"));
    ASSERT_NE(custom, nullptr);
    EXPECT_TRUE(custom->isEnabled());

    std::atomic<bool> release{false};
    std::optional<bool> created;
    ASSERT_TRUE(view->viewModel().createCustomClip(
        1.0, 4.0,
        [&release](const core::Project& project, double start, double end) {
            while (!release) std::this_thread::yield();
            core::Clip clip;
            clip.projectId = project.id;
            clip.startTime = start;
            clip.endTime = end;
            return clip;
        },
        [&created](bool ok) { created = ok; }));
    EXPECT_FALSE(custom->isEnabled()) << "a second custom clip waits for the first";
    release = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return created.has_value(); }));
    EXPECT_TRUE(custom->isEnabled());
}

// The heat map's header says what its click does: plays the moment in a card,
// or, where the shell opens the custom clip sheet there, makes a clip.
TEST_F(ClipGridViewTest, TheHeatMapHeaderSaysWhatAClickDoes) {
    const struct {
        bool opensSheet;
        const char* hint;
    } cases[] = {{false, "click to play a moment"}, {true, "click to make a clip from a moment"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hint);
        ClipGridActions actions = shellActions();
        if (c.opensSheet) actions.onHeatmapMoment = [](ClipGridView&, double) {};
        auto view = makeView({}, std::move(actions));
        ASSERT_NE(view->heatmap(), nullptr);
        EXPECT_TRUE(view->heatmap()->headerText().endsWith(QString::fromUtf8(c.hint)))
            << view->heatmap()->headerText().toStdString();
    }
}

// A rename in the projects hub shows in the open grid's title at once.
TEST_F(ClipGridViewTest, ARenamedProjectShowsItsNewTitle) {
    auto view = makeView();
    auto* title = view->findChild<QLabel*>(QStringLiteral("clipGrid.projectTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), analysedTalk().project.title);
    world.store.updateProjectTitle(analysedTalk().project.id, QStringLiteral("Spring Garden"),
                                   QDateTime::currentDateTimeUtc());
    ASSERT_TRUE(QTest::qWaitFor([&] { return title->text() == QStringLiteral("Spring Garden"); }));
    EXPECT_EQ(view->project().title, QStringLiteral("Spring Garden"));
    EXPECT_EQ(view->viewModel().project().title, QStringLiteral("Spring Garden"));
}
