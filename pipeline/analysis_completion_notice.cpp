#include "pipeline/analysis_run.h"

#include "core/notification_center.h"
#include "language/clip_metadata_generator.h"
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
        [title, body] {
            auto& notifier = platform::Notifier::shared();
            if (!notifier.isAvailable()) {
                qCInfo(lcPipeline).noquote()
                    << "[Vantorel] No notification service; analysis complete:" << body;
                return;
            }
            const quint32 id = notifier.notify(title, body);
            if (id == 0)
                qCInfo(lcPipeline).noquote()
                    << "[Vantorel] Notification not shown; analysis complete:" << body;
            else
                qCInfo(lcPipeline).noquote() << "[Vantorel] Notification delivered";
        },
        Qt::QueuedConnection);
}

void postClipMetadataDidUpdate(const QUuid& projectId) {
    core::NotificationCenter::shared().post(core::Notice::clipMetadataDidUpdate,
                                            {{QStringLiteral("projectId"), projectId}});
}

}  // namespace vantorel::pipeline
