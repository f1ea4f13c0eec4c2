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
                                            {{QStringLiteral("projectId"), project_.id},
                                             {QStringLiteral("title"), projectTitle},
                                             {QStringLiteral("clipCount"), clipCount},
                                             {QStringLiteral("requestedCount"), requestedCount},
                                             {QStringLiteral("messagingTarget"), target}});
    if (!services_.sendCompletionNotice) return;
    // The notifier talks to the session bus from the application's thread.
    auto* app = QCoreApplication::instance();
    if (!app) return;
    QMetaObject::invokeMethod(
        app,
        [projectId = project_.id, title, body, clipCount] {
            deliverAnalysisCompleteNotice(projectId, title, body, clipCount,
                                          sessionDesktopNotices(),
                                          InWindowCompletionNotices::shared());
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

InWindowCompletionNotices& InWindowCompletionNotices::shared() {
    static InWindowCompletionNotices* instance = [] {
        auto* notices = new InWindowCompletionNotices();  // lives for the application
        if (QCoreApplication::instance())
            notices->moveToThread(QCoreApplication::instance()->thread());
        return notices;
    }();
    return *instance;
}

void InWindowCompletionNotices::announce(const QUuid& projectId, const QString& title,
                                         const QString& body, int clipCount) {
    emit arrived(projectId, title, body, clipCount);
}

bool deliverAnalysisCompleteNotice(const QUuid& projectId, const QString& title,
                                   const QString& body, int clipCount, DesktopNotices& desktop,
                                   InWindowCompletionNotices& inWindow) {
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
    inWindow.announce(projectId, title, body, clipCount);
    return false;
}

void postClipMetadataDidUpdate(const QUuid& projectId) {
    core::NotificationCenter::shared().post(core::Notice::clipMetadataDidUpdate,
                                            {{QStringLiteral("projectId"), projectId}});
}

}  // namespace vantorel::pipeline
