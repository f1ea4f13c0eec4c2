#include "pipeline/analysis_completion_notice.h"

#include "core/notification_center.h"
#include "language/clip_metadata_generator.h"
#include "pipeline/analysis_run.h"
#include "pipeline/pipeline_logging.h"
#include "platform/notifier.h"

#include <QCoreApplication>
#include <QThread>

namespace vantorel::pipeline {

QString analysisCompleteBody(const QString& projectTitle, int clipCount, int target) {
    const QString quoted = QLatin1Char('"') + projectTitle + QLatin1Char('"');
    if (target > 0 && clipCount < target)
        return language::ClipMetadataGenerator::clipCountMessage(clipCount, target) +
               QLatin1Char(' ') + quoted;
    return QString::number(clipCount) + QStringLiteral(" clip") + (clipCount == 1 ? "" : "s") +
           QStringLiteral(" ready in ") + quoted;
}

void AnalysisRun::sendAnalysisCompleteNotification(const QString& projectTitle, int clipCount,
                                                   int requestedCount,
                                                   std::optional<int> messagingTarget) {
    const int target = messagingTarget.value_or(requestedCount);
    const QString title = QStringLiteral("✅ Clip Analysis Complete");
    const QString body = analysisCompleteBody(projectTitle, clipCount, target);
    core::NotificationCenter::shared().post(core::Notice::analysisCompleteInApp,
                                            {{QStringLiteral("title"), projectTitle},
                                             {QStringLiteral("clipCount"), clipCount},
                                             {QStringLiteral("requestedCount"), requestedCount},
                                             {QStringLiteral("messagingTarget"), target}});
    if (!services_.sendCompletionNotice) return;
    // The notifier talks to the session bus from the application's thread.
    auto* app = QCoreApplication::instance();
    if (!app) return;
    QMetaObject::invokeMethod(
        app,
        [title, body, clipCount] {
            deliverAnalysisCompleteNotice(title, body, clipCount, sessionDesktopNotices());
        },
        Qt::QueuedConnection);
}

namespace {

class SessionDesktopNotices : public DesktopNotices {
public:
    bool isAvailable() override { return platform::Notifier::shared().isAvailable(); }
    bool notify(const QString& title, const QString& body) override {
        return platform::Notifier::shared().notify(title, body) != 0;
    }
};

}  // namespace

DesktopNotices& sessionDesktopNotices() {
    static SessionDesktopNotices notices;
    return notices;
}

bool deliverAnalysisCompleteNotice(const QString& title, const QString& body, int clipCount,
                                   DesktopNotices& desktop) {
    const bool available = desktop.isAvailable();
    qCInfo(lcPipeline).noquote() << "[Vantorel] Notification service available: " +
                                        QString::fromLatin1(available ? "true" : "false");
    if (available && desktop.notify(title, body)) {
        qCInfo(lcPipeline).noquote() << "[Vantorel] Notification delivered";
        return true;
    }
    if (available) qCInfo(lcPipeline).noquote() << "[Vantorel] Notification not shown";
    // The user may be in another application: the window keeps the notice
    // until dismissed and asks for attention.
    qCInfo(lcPipeline).noquote() << "[Vantorel] Analysis complete, shown in the window: " + body;
    core::NotificationCenter::shared().post(kAnalysisCompleteInWindowNotice,
                                            {{QStringLiteral("title"), title},
                                             {QStringLiteral("body"), body},
                                             {QStringLiteral("clipCount"), clipCount}});
    return false;
}

void postClipMetadataDidUpdate(const QUuid& projectId) {
    core::NotificationCenter::shared().post(core::Notice::clipMetadataDidUpdate,
                                            {{QStringLiteral("projectId"), projectId}});
}

}  // namespace vantorel::pipeline
