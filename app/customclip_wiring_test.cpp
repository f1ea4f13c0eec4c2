#include "app/customclip_wiring.h"

#include "clips/clip_grid_view.h"
#include "clips/virality_heatmap_view.h"
#include "core/database_service.h"
#include "customclip/views/custom_clip_creator_view.h"
#include "customclip/views/custom_clip_grid_command.h"
#include "testing/analysed_talk.h"
#include "transcript/project_transcript_view_model.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace vantorel;

namespace {

// The shell's wiring over the application's own store, holding a copy of the
// analysed talk.
class CustomClipWiringTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto& talk = vantorel::testing::analysedTalk();
        ASSERT_TRUE(talk.error.isEmpty()) << talk.error.toStdString();
        ASSERT_TRUE(QFile::copy(talk.storePath(), dir_.filePath("vantorel.db")));
        core::DatabaseService::shared().open(dir_.filePath("vantorel.db"));
    }
    void TearDown() override { core::DatabaseService::shared().close(); }

    QTemporaryDir dir_;
};

TEST_F(CustomClipWiringTest, TheGridGetsTheToolAndTranscriptWordsBecomeFinishedClips) {
    clips::ClipGridActions actions;
    app::addCustomClipTools(actions);
    ASSERT_EQ(actions.commands.size(), 1u);
    EXPECT_EQ(actions.commands[0].objectName,
              QString::fromLatin1(customclip::views::kCustomClipCommandName));
    EXPECT_EQ(actions.commands[0].title, QStringLiteral("Custom Clip"));

    // The transcript sheet's clip goes through the custom clip service.
    const core::Project project = vantorel::testing::analysedTalk().project;
    transcript::ProjectTranscriptViewModel model(project, core::DatabaseService::shared());
    model.loadTranscript();
    const auto& words = model.allWordItems();
    ASSERT_GE(words.size(), 16u);
    model.selectWord(words[3], false);
    model.selectWord(words[15], false);
    ASSERT_TRUE(model.startWord());
    ASSERT_TRUE(model.endWord());
    const auto clip = model.createClip();
    ASSERT_TRUE(clip) << model.statusMessage().value_or(QString()).toStdString();
    const auto stored = core::DatabaseService::shared().fetchClip(clip->id);
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->isCustom);
    EXPECT_NE(stored->title, QStringLiteral("Custom Clip"));
    EXPECT_FALSE(stored->hookText.isEmpty());
    EXPECT_GE(stored->viralityScore, 1);
}

// A click on the heat map starts a clip of one's own there: the custom clip
// sheet opens on its timeline at the clicked moment.
TEST_F(CustomClipWiringTest, HeatMapClickOpensTheCustomClipSheetAtThatMoment) {
    clips::ClipGridActions actions;
    actions.onStartNewProject = [] {};
    app::addCustomClipTools(actions);
    const core::Project project = vantorel::testing::analysedTalk().project;
    clips::ClipGridView grid(project, std::move(actions));
    grid.resize(1180, 860);
    grid.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid.isShowingHeatmap(); }));
    clips::ViralityHeatmapView* heatmap = grid.heatmap();
    const QRectF graph = heatmap->graphRect();
    const int x = int(std::lround(graph.left() + 0.4 * graph.width()));
    const double clicked = heatmap->timeAtX(x);
    QTest::mouseClick(heatmap, Qt::LeftButton, {}, QPoint(x, int(graph.center().y())));
    customclip::views::CustomClipCreatorView* sheet = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        sheet = grid.findChild<customclip::views::CustomClipCreatorView*>();
        return sheet && sheet->isVisible();
    }));
    EXPECT_EQ(sheet->model().activeTab(), customclip::CreatorTab::timeline);
    EXPECT_NEAR(sheet->model().inPoint(), clicked, 0.05);
    sheet->close();
}

}  // namespace
