#pragma once

#include <QObject>
#include <QString>
#include <QUuid>

// The notice of a finished analysis, on the desktop or, when the desktop
// cannot show it, in the application's own window.
namespace vantorel::pipeline {

// The finished analyses whose notice the desktop could not show: the main
// window shows each one and asks for the user's attention. GUI thread.
class InWindowCompletionNotices : public QObject {
    Q_OBJECT
public:
    static InWindowCompletionNotices& shared();
    using QObject::QObject;

    void announce(const QUuid& projectId, const QString& title, const QString& body, int clipCount);

signals:
    // The analysis of `projectId` finished; `title` and `body` are the
    // notice's text as the desktop would have shown it.
    void arrived(const QUuid& projectId, const QString& title, const QString& body, int clipCount);
};

// The desktop's notification service, as the completion notice uses it.
class DesktopNotices {
public:
    virtual ~DesktopNotices() = default;
    virtual bool isAvailable() = 0;
    // False when the service did not take the notice.
    virtual bool notify(const QString& title, const QString& body) = 0;
};

// The notification service on the session bus. GUI thread only.
DesktopNotices& sessionDesktopNotices();

// Shows the notice on the desktop; when no service answers or it refuses the
// notice, announces it to `inWindow` instead. Returns whether the desktop
// took it.
bool deliverAnalysisCompleteNotice(const QUuid& projectId, const QString& title,
                                   const QString& body, int clipCount, DesktopNotices& desktop,
                                   InWindowCompletionNotices& inWindow);

}  // namespace vantorel::pipeline
