#include "app/customclip_wiring.h"

#include "clips/clip_grid_test_support.h"
#include "core/database_service.h"
#include "customclip/views/custom_clip_grid_command.h"
#include "transcript/project_transcript_view_model.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace vantorel;

namespace {

// The shell's wiring over the application's own store, holding a copy of the
// analysed talk.
class CustomClipWiringTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto& talk = clips::testsupport::analysedTalk();
        ASSERT_TRUE(talk.error.isEmpty()) << talk.error.toStdString();
        ASSERT_TRUE(QFile::copy(talk.dir.filePath("analysis.db"), dir_.filePath("vantorel.db")));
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
    const core::Project project = clips::testsupport::analysedTalk().project;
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

}  // namespace
