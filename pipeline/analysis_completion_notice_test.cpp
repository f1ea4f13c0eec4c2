#include "pipeline/analysis_completion_notice.h"

#include "language/clip_metadata_generator.h"
#include "pipeline/analysis_run.h"

#include <gtest/gtest.h>

#include <QObject>
#include <QSignalSpy>

#include <optional>
#include <vector>

using namespace vantorel;
using namespace vantorel::pipeline;

namespace {

class FakeDesktop : public DesktopNotices {
public:
    bool available = true;
    bool accepts = true;
    std::vector<std::pair<QString, QString>> shown;

    bool isAvailable() override { return available; }
    bool notify(const QString& title, const QString& body) override {
        if (!available || !accepts) return false;
        shown.emplace_back(title, body);
        return true;
    }
};

}  // namespace

// The notice goes to the desktop; when no notification service answers or
// the service refuses it, the window gets it instead, short count included.
TEST(AnalysisCompletionNoticeTest, TheWindowShowsWhatTheDesktopCannot) {
    struct Case {
        const char* name;
        bool available;
        bool accepts;
        bool onDesktop;
    };
    const std::vector<Case> cases{
        {"desktop shows it", true, true, true},
        {"no notification service", false, false, false},
        {"service refuses it", true, false, false},
    };
    const QString title = QStringLiteral("✅ Clip Analysis Complete");
    const QString body = analysisCompleteBody(QStringLiteral("Talk"), 1, 5);
    ASSERT_TRUE(body.startsWith(language::ClipMetadataGenerator::clipCountMessage(1, 5)));
    const QUuid projectId = QUuid::createUuid();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDesktop desktop;
        desktop.available = c.available;
        desktop.accepts = c.accepts;
        InWindowCompletionNotices window;
        QSignalSpy inWindow(&window, &InWindowCompletionNotices::arrived);

        EXPECT_EQ(deliverAnalysisCompleteNotice(projectId, title, body, 1, desktop, window),
                  c.onDesktop);

        EXPECT_EQ(desktop.shown.size(), c.onDesktop ? 1u : 0u);
        if (c.onDesktop) {
            EXPECT_TRUE(inWindow.isEmpty());
            continue;
        }
        ASSERT_EQ(inWindow.size(), 1);
        EXPECT_EQ(inWindow[0].at(0).toUuid(), projectId);
        EXPECT_EQ(inWindow[0].at(1).toString(), title);
        EXPECT_EQ(inWindow[0].at(2).toString(), body);
        EXPECT_EQ(inWindow[0].at(3).toInt(), 1);
    }
}
