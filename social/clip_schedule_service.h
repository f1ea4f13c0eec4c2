#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

namespace vantorel::social {

class ReminderScheduler;

// Scheduled posts, kept as one JSON array in the application settings under
// "vantorel.clip.schedules.v2". An entry that cannot be read is skipped by
// every list but kept as it was on every write.
class ClipScheduleService {
public:
    enum class PostStatus { pending, posted, failed, skipped };
    struct Schedule {
        QUuid clipId;
        QUuid projectId;
        QString platform;  // "YouTube" or "Instagram"
        QDateTime scheduledAt;
        QString title;
        QString caption;
        QString privacyRaw = QStringLiteral("unlisted");
        QString tagsJSON = QStringLiteral("[]");
        PostStatus status = PostStatus::pending;
        std::optional<QString> notificationID;
        std::optional<QString> postedVideoId;
        std::optional<QDateTime> postedAt;
        std::optional<QString> extraJSON;
    };

    // Where the list is kept; the default reads and writes the application settings.
    struct Storage {
        std::function<std::optional<QByteArray>()> read;
        std::function<void(const QByteArray&)> write;
        // Keeps a copy of a stored value that could not be read at all.
        std::function<void(const QByteArray&)> backUp;
    };
    using Clock = std::function<QDateTime()>;

    explicit ClipScheduleService(ReminderScheduler* reminders = nullptr);
    ClipScheduleService(Storage storage, ReminderScheduler* reminders, Clock clock);

    std::vector<Schedule> loadAll() const;
    std::vector<Schedule> upcoming() const;
    std::optional<Schedule> findSchedule(const QUuid& clipId,
                                         const std::optional<QString>& platform = {}) const;
    // Stores the entry in place of the clip's entry for the same platform
    // (whose reminder is withdrawn) and schedules its reminder. A time that
    // has already passed is refused with SocialError.
    void upsert(const Schedule& schedule);
    // Deletes the clip's entries (all platforms when none is given) and
    // withdraws their reminders.
    void remove(const QUuid& clipId, const std::optional<QString>& platform = {});
    // Marks the first matching entry posted and withdraws its reminder.
    void markPosted(const QUuid& clipId, const QString& postedId,
                    const std::optional<QString>& platform = {});
    // Schedules the reminders of the pending entries still ahead (at start).
    void restoreReminders() const;

    // Writes the entry as "<base>_schedule.json" in `folder`; throws SocialError.
    static QString writeScheduleFile(const Schedule& schedule, const QString& folder,
                                     const QString& baseName);
    static QString scheduleFileName(const QString& baseName);

    static QJsonValue encode(const Schedule& schedule);
    static std::optional<Schedule> decode(const QJsonValue& value);

private:
    struct Stored {
        QList<QJsonValue> raw;  // every entry as stored, readable or not
        bool unreadable = false;
        std::optional<QByteArray> original;
    };
    Stored readStored() const;
    void writeStored(const Stored& stored) const;
    void scheduleReminder(const Schedule& schedule) const;
    void withdrawReminder(const Schedule& schedule) const;

    Storage storage_;
    ReminderScheduler* reminders_;
    Clock now_;
};

}  // namespace vantorel::social
