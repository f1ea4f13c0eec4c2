#pragma once

#include <QString>

// The notice of a finished analysis, on the desktop or, when the desktop
// cannot show it, in the application's own window.
namespace vantorel::pipeline {

// Posted on the application's notice board when the desktop could not show
// a finished analysis's notice: the main window shows it and asks for the
// user's attention. User info: "title" (the notice's title), "body",
// "clipCount".
inline const QString kAnalysisCompleteInWindowNotice = QStringLiteral("analysisCompleteInWindow");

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
// notice, posts kAnalysisCompleteInWindowNotice instead. Returns whether the
// desktop took it.
bool deliverAnalysisCompleteNotice(const QString& title, const QString& body, int clipCount,
                                   DesktopNotices& desktop);

}  // namespace vantorel::pipeline
