#pragma once

#include "platform/notifier.h"
#include "social/clip_schedule_service.h"
#include "social/reminder_scheduler.h"

#include <QString>
#include <QVariantMap>

#include <functional>

namespace vantorel::social {

// The notifications of finished and failed posts and of scheduled-post
// reminders, shown through the desktop's notification service.
class PostingNotifications {
public:
    struct Content {
        QString identifier;
        QString title;
        QString body;
        QVariantMap userInfo;
        QList<platform::NotificationAction> actions;
    };
    using Sink = std::function<void(const Content&)>;

    // The default sink shows each notification through platform::Notifier.
    explicit PostingNotifications(Sink sink = {});

    void notifyYouTubePosted(const QString& clipTitle, const QString& videoURL) const;
    void notifyInstagramPosted(const QString& clipTitle, const QString& displayHandle) const;
    void notifyPostFailed(const QString& clipTitle, const QString& platform,
                          const QString& errorText) const;
    // Shows a reminder that has come due.
    void showReminder(const ReminderScheduler::Reminder& reminder) const;

    static Content youtubePosted(const QString& clipTitle, const QString& videoURL);
    static Content instagramPosted(const QString& clipTitle, const QString& displayHandle);
    static Content postFailed(const QString& clipTitle, const QString& platform,
                              const QString& errorText);
    // The reminder of a scheduled post, due at its minute (seconds dropped).
    static ReminderScheduler::Reminder reminderFor(const ClipScheduleService::Schedule& schedule,
                                                   const QString& identifier);
    static QList<platform::NotificationAction> reminderActions();

private:
    Sink sink_;
};

}  // namespace vantorel::social
