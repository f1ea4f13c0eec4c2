#include "pipeline/analysis_completion_notice.h"

#include "core/notification_center.h"
#include "language/clip_metadata_generator.h"
#include "pipeline/analysis_run.h"

#include <gtest/gtest.h>

#include <QObject>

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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDesktop desktop;
        desktop.available = c.available;
        desktop.accepts = c.accepts;
        std::vector<QVariantMap> inWindow;
        QObject context;
        core::NotificationCenter::shared().observe(
            kAnalysisCompleteInWindowNotice, &context,
            [&](const QVariantMap& info, const QVariant&) { inWindow.push_back(info); });

        EXPECT_EQ(deliverAnalysisCompleteNotice(title, body, 1, desktop), c.onDesktop);

        EXPECT_EQ(desktop.shown.size(), c.onDesktop ? 1u : 0u);
        if (c.onDesktop) {
            EXPECT_TRUE(inWindow.empty());
            continue;
        }
        ASSERT_EQ(inWindow.size(), 1u);
        EXPECT_EQ(inWindow[0].value("title").toString(), title);
        EXPECT_EQ(inWindow[0].value("body").toString(), body);
        EXPECT_EQ(inWindow[0].value("clipCount").toInt(), 1);
    }
}
