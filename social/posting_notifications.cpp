/*
 * Builds the texts, user info and action buttons of posting notifications and hands them to a
 * replaceable sink. The static functions only compose a Content or a Reminder, so wording can be
 * checked without showing anything; the notify methods pass such a Content to the sink. A
 * scheduled post takes two steps: reminderFor turns the schedule into a Reminder with a due time,
 * and showReminder later turns that Reminder into a notification.
 */
#include "social/posting_notifications.h"

#include <QTime>
#include <QUuid>

namespace vantorel::social {

namespace {
// A random UUID after the prefix keeps two notifications of the same kind apart, even for the same
// clip.
QString newId(const char* prefix) {
    return QLatin1String(prefix) + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}
}  // namespace

PostingNotifications::PostingNotifications(Sink sink) : sink_(std::move(sink)) {
    // Calling an empty std::function throws, so the fallback is set here and the notify methods
    // can call sink_ without a check.
    if (!sink_)
        sink_ = [](const Content& content) {
            // The identifier is not passed on here; a custom sink receives it with the rest of the
            // Content.
            platform::Notifier::shared().notify(content.title, content.body, content.actions,
                                                content.userInfo);
        };
}

// In each pair the first string is the action's id and the second is the label on the button.
QList<platform::NotificationAction> PostingNotifications::reminderActions() {
    return {{QStringLiteral("OPEN_AND_POST"), QStringLiteral("Open & Post")},
            {QStringLiteral("DISMISS"), QStringLiteral("Dismiss")}};
}

PostingNotifications::Content PostingNotifications::youtubePosted(const QString& clipTitle,
                                                                  const QString& videoURL) {
    return {newId("yt-success-"),
            QStringLiteral("\u2705 Posted to YouTube!"),
            QLatin1Char('\'') + clipTitle + QStringLiteral("' is now live. Tap to view."),
            {{QStringLiteral("videoURL"), videoURL}},
            // A click on the body comes back as the "default" action; without
            // it in the list the desktop reports no click at all.
            {{QStringLiteral("default"), QStringLiteral("View")}}};
}

PostingNotifications::Content PostingNotifications::instagramPosted(const QString& clipTitle,
                                                                    const QString& displayHandle) {
    // No link is passed in for a reel, so user info and actions stay empty, unlike the YouTube
    // notice.
    return {newId("ig-success-"),
            QStringLiteral("Posted to Instagram"),
            QLatin1Char('\'') + clipTitle + QStringLiteral("' was published to ") + displayHandle +
                QLatin1Char('.'),
            {},
            {}};
}

PostingNotifications::Content PostingNotifications::postFailed(const QString& clipTitle,
                                                               const QString& platform,
                                                               const QString& errorText) {
    // The body is the error text alone, so the title is not used.
    Q_UNUSED(clipTitle);
    // The comparison is exact and case-sensitive; any other platform string gets the YouTube
    // title.
    const bool instagram = platform == QLatin1String("Instagram");
    return {
        newId("yt-fail-"),
        instagram ? QStringLiteral("Instagram post failed") : QStringLiteral("YouTube post failed"),
        errorText,
        {},
        {}};
}

ReminderScheduler::Reminder PostingNotifications::reminderFor(
    const ClipScheduleService::Schedule& schedule, const QString& identifier) {
    ReminderScheduler::Reminder reminder;
    reminder.identifier = identifier;
    QDateTime local = schedule.scheduledAt.toLocalTime();
    // QTime built from hour and minute has zero seconds: 14:05:42 becomes 14:05:00, so the
    // reminder is due up to a minute before the stored time, never after it.
    local.setTime(QTime(local.time().hour(), local.time().minute()));
    reminder.fireAt = local.toUTC();
    if (schedule.platform == QLatin1String("Instagram")) {
        reminder.title = QStringLiteral("Time to post to Instagram");
        reminder.body = QLatin1Char('\'') + schedule.title +
                        QStringLiteral(
                            "' is scheduled as a Reel. Open Vantorel to post. This "
                            "computer must be on with Vantorel running.");
    } else {
        reminder.title = QStringLiteral("Time to post to YouTube!");
        reminder.body = QLatin1Char('\'') + schedule.title +
                        QStringLiteral("' is scheduled to go live. Open Vantorel to post.");
    }
    // The ids travel as upper-case text without braces, so whoever reads them back must parse them
    // into QUuid again.
    reminder.userInfo = {
        {QStringLiteral("clipId"), schedule.clipId.toString(QUuid::WithoutBraces).toUpper()},
        {QStringLiteral("projectId"), schedule.projectId.toString(QUuid::WithoutBraces).toUpper()}};
    return reminder;
}

void PostingNotifications::notifyYouTubePosted(const QString& clipTitle,
                                               const QString& videoURL) const {
    sink_(youtubePosted(clipTitle, videoURL));
}

void PostingNotifications::notifyInstagramPosted(const QString& clipTitle,
                                                 const QString& displayHandle) const {
    sink_(instagramPosted(clipTitle, displayHandle));
}

void PostingNotifications::notifyPostFailed(const QString& clipTitle, const QString& platform,
                                            const QString& errorText) const {
    sink_(postFailed(clipTitle, platform, errorText));
}

// The reminder keeps the identifier it was scheduled with instead of getting a new one, and the
// two reminder buttons are added at this point.
void PostingNotifications::showReminder(const ReminderScheduler::Reminder& reminder) const {
    sink_(
        {reminder.identifier, reminder.title, reminder.body, reminder.userInfo, reminderActions()});
}

}  // namespace vantorel::social
