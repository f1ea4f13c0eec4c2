#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>

namespace vantorel::core {

// Names of the application-wide notices. Components that do not hold each
// other signal through these; payloads travel as the object or as user-info
// entries under short lower-case keys ("url", "path", "projectId", "clipId",
// "videoURL"). An event with an owner to connect to (a run's outcome, a store
// change, a language-model check) travels as that owner's typed signal instead.
namespace Notice {
inline const QString triggerVideoImport = QStringLiteral("triggerVideoImport");
inline const QString exportCaptionsOnlyRequested = QStringLiteral("exportCaptionsOnlyRequested");
inline const QString openProjectsHub = QStringLiteral("openProjectsHub");
inline const QString videoFileOpened = QStringLiteral("videoFileOpened");
inline const QString importVideoFile = QStringLiteral("importVideoFile");
inline const QString databaseInitialized = QStringLiteral("databaseInitialized");
inline const QString auditFixturesReady = QStringLiteral("auditFixturesReady");
inline const QString analysisCompleteInApp = QStringLiteral("analysisCompleteInApp");
inline const QString clipMetadataDidUpdate = QStringLiteral("clipMetadataDidUpdate");
inline const QString scheduledPostTriggered = QStringLiteral("scheduledPostTriggered");
inline const QString brandKitDidChange = QStringLiteral("brandKitDidChange");
inline const QString projectProcessingCompleted = QStringLiteral("projectProcessingCompleted");
inline const QString projectPartialResultsReady = QStringLiteral("projectPartialResultsReady");
inline const QString captionsOnlyExportCompleted = QStringLiteral("captionsOnlyExportCompleted");
inline const QString longFormProcessingFinished = QStringLiteral("longFormProcessingFinished");
inline const QString foundationModelsBecameAvailable =
    QStringLiteral("foundationModelsBecameAvailable");
}  // namespace Notice

// The one application-wide notice board. Posting is allowed from any thread:
// a notice posted on the GUI thread reaches its GUI-thread observers before post()
// returns, one posted on another thread is queued to the GUI thread, so a
// notice posted on the GUI thread can arrive before one posted earlier
// elsewhere; notices posted on one thread arrive in the order they were
// posted. Each handler runs on the thread of the context it was observed with
// (the GUI thread for widgets and view models).
class NotificationCenter : public QObject {
    Q_OBJECT
public:
    static NotificationCenter& shared();

    void post(const QString& name, const QVariantMap& userInfo = {}, const QVariant& object = {});

    // Calls `handler` for every notice named `name` while `context` lives.
    QMetaObject::Connection observe(
        const QString& name, QObject* context,
        std::function<void(const QVariantMap& userInfo, const QVariant& object)> handler);

signals:
    void posted(const QString& name, const QVariantMap& userInfo, const QVariant& object);
};

}  // namespace vantorel::core
