#include "app/audit_launch_hooks.h"

#include "app/launch_options.h"
#include "clips/clip_grid_view.h"
#include "clips/clip_grid_view_model.h"
#include "core/clip_feedback_service.h"
#include "core/database_service.h"
#include "language/llm_service.h"
#include "testing/no_language_model.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

using namespace vantorel;
using namespace vantorel::app;

TEST(AuditLaunchHooks, TheEditorWinsAndAnOpenWindowHoldsThemBack) {
    struct Case {
        const char* name;
        bool wantEditor, wantExport, editing, exporting;
        bool openEditor, openExport;
    };
    const Case cases[] = {
        {"nothing asked", false, false, false, false, false, false},
        {"editor", true, false, false, false, true, false},
        {"export", false, true, false, false, false, true},
        {"both: only the editor", true, true, false, false, true, false},
        {"editor already open", true, true, true, false, false, false},
        {"export sheet already open", true, true, false, true, false, false},
        {"export while editing", false, true, true, false, false, false},
        {"editor while exporting", true, false, false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AuditLaunchChoice choice =
            chooseAuditLaunch(c.wantEditor, c.wantExport, c.editing, c.exporting);
        EXPECT_EQ(choice.openEditor, c.openEditor);
        EXPECT_EQ(choice.openExport, c.openExport);
    }
}

namespace {

class AuditLaunchHooksGridTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        store_.open(dir_.filePath("store.db"));
        feedback_ = std::make_unique<core::ClipFeedbackService>(store_);
        project_ = core::Project::create("Garden Talk", dir_.filePath("talk.mp4"), 60);
        store_.saveProject(project_);
        int n = 0;
        for (const char* title : {"Compost First", "Beans And Corn"}) {
            core::Clip clip;
            clip.id = QUuid::createUuid();
            clip.projectId = project_.id;
            clip.title = title;
            clip.startTime = 10.0 * n;
            clip.endTime = 10.0 * n + 8.0;
            clip.viralityScore = 90 - n;
            clip.createdAt = QDateTime::currentDateTimeUtc();
            clips_.push_back(clip);
            ++n;
        }
        store_.saveClips(clips_);
    }
    void TearDown() override {
        grid_.reset();
        QThreadPool::globalInstance()->waitForDone();
        feedback_->waitForPendingEvents();
    }

    // A shown grid with the hooks of `arguments`; what they open is recorded.
    void showGrid(const QStringList& arguments, bool editing = false) {
        clips::ClipGridServices services;
        services.store = &store_;
        services.feedback = feedback_.get();
        services.llm = &llm_;
        services.showError = [](const QString&) {};
        grid_ = std::make_unique<clips::ClipGridView>(project_, clips::ClipGridActions{}, services);
        AuditLaunchOpeners openers;
        openers.isEditing = [this, editing](clips::ClipGridView&) {
            ++fired_;
            return editing;
        };
        openers.isExporting = [](clips::ClipGridView&) { return false; };
        openers.openEditor = [this](clips::ClipGridView&, const core::Clip& clip) {
            edited_.push_back(clip.id);
        };
        openers.openExport = [this](clips::ClipGridView&, const std::vector<core::Clip>& list) {
            exported_.push_back(list.size());
        };
        installAuditLaunchHooks(*grid_, LaunchOptions::parse(arguments), openers);
        grid_->resize(1024, 640);
        grid_->show();
    }

    QTemporaryDir dir_;
    core::DatabaseService store_;
    std::unique_ptr<core::ClipFeedbackService> feedback_;
    language::LLMService llm_{std::make_shared<vantorel::testing::NoLanguageModel>()};
    core::Project project_;
    std::vector<core::Clip> clips_;
    std::unique_ptr<clips::ClipGridView> grid_;
    int fired_ = 0;
    std::vector<QUuid> edited_;
    std::vector<size_t> exported_;
};

}  // namespace

TEST_F(AuditLaunchHooksGridTest, TheGridOpensTheEditorOnItsFirstClipOrExportsThemAll) {
    struct Case {
        const char* name;
        QStringList arguments;
        bool editing;
        bool editorOpens;
        bool exportOpens;
    };
    const Case cases[] = {
        {"editor", {"-uitest-open-audit-editor"}, false, true, false},
        {"export", {"-uitest-open-audit-export"}, false, false, true},
        {"both", {"-uitest-open-audit-editor", "-uitest-open-audit-export"}, false, true, false},
        {"an editor already open", {"-uitest-open-audit-export"}, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fired_ = 0;
        edited_.clear();
        exported_.clear();
        showGrid(c.arguments, c.editing);
        ASSERT_TRUE(QTest::qWaitFor([&] { return fired_ > 0; }, 10000));
        EXPECT_EQ(edited_,
                  c.editorOpens ? std::vector<QUuid>{clips_.front().id} : std::vector<QUuid>{});
        EXPECT_EQ(exported_, c.exportOpens ? std::vector<size_t>{2} : std::vector<size_t>{});
        grid_.reset();
    }
}

TEST_F(AuditLaunchHooksGridTest, ShownClipsComingBackFireThemAgain) {
    showGrid({"-uitest-open-audit-export"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return exported_.size() == 1; }, 10000));
    // A search that hides every clip arms nothing; clearing it shows them again.
    grid_->viewModel().setSearchText("no clip is called this");
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid_->viewModel().filteredClips().empty(); }));
    grid_->viewModel().setSearchText("");
    ASSERT_TRUE(QTest::qWaitFor([&] { return exported_.size() == 2; }, 10000));
    EXPECT_EQ(exported_.back(), 2u);

    // No flag: nothing is armed.
    EXPECT_FALSE(
        installAuditLaunchHooks(*grid_, LaunchOptions::parse({"-uitest-open-audit-grid"})));
}
