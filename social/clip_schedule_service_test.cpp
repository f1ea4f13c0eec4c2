#include "social/clip_schedule_service.h"
#include "social/posting_notifications.h"
#include "social/reminder_scheduler.h"
#include "social/social_error.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace vantorel::social {
namespace {

using Schedule = ClipScheduleService::Schedule;

// The stored value as it would sit in the settings file, and a clock the test moves.
struct Fixture {
    std::optional<QByteArray> stored;
    std::optional<QByteArray> backup;
    QDateTime now = QDateTime(QDate(2026, 6, 1), QTime(9, 0), QTimeZone::utc());

    ClipScheduleService service(ReminderScheduler* reminders) {
        return ClipScheduleService(
            {[this] { return stored; }, [this](const QByteArray& d) { stored = d; },
             [this](const QByteArray& d) { backup = d; }},
            reminders, [this] { return now; });
    }
    Schedule entry(const QUuid& clip, const QString& platform, int minutesAhead,
                   const QString& id) {
        Schedule s;
        s.clipId = clip;
        s.projectId = QUuid::createUuid();
        s.platform = platform;
        s.scheduledAt = now.addSecs(minutesAhead * 60 + 50);
        s.title = "Garden";
        s.caption = "c";
        s.notificationID = id;
        return s;
    }
};

TEST(ClipSchedules, SurviveARestartAndFireTheirRemindersAtTheMinute) {
    Fixture f;
    const QUuid clip = QUuid::createUuid(), other = QUuid::createUuid();
    {
        ReminderScheduler reminders;
        auto store = f.service(&reminders);
        store.upsert(f.entry(clip, "YouTube", 10, "R1"));
        store.upsert(f.entry(other, "Instagram", 30, "R2"));
        // Rescheduling the clip replaces its entry and withdraws the old reminder.
        store.upsert(f.entry(clip, "YouTube", 20, "R3"));
        EXPECT_EQ(reminders.pendingIdentifiers(), (QStringList{"R2", "R3"}));
        EXPECT_THROW(store.upsert(f.entry(clip, "YouTube", -1, "R4")), SocialError);
    }
    // A new run reads the stored list and schedules what is still ahead.
    ReminderScheduler reminders;
    reminders.setClock([&] { return f.now; });
    auto store = f.service(&reminders);
    ASSERT_EQ(store.upcoming().size(), 2);
    EXPECT_EQ(store.upcoming()[0].clipId, clip);
    store.restoreReminders();
    QSignalSpy fired(&reminders, &ReminderScheduler::fired);

    f.now = f.now.addSecs(20 * 60 - 1);  // one second before the minute
    reminders.fireDue();
    EXPECT_EQ(fired.size(), 0);
    f.now = f.now.addSecs(1);  // the minute itself; the seconds of the entry are dropped
    reminders.fireDue();
    ASSERT_EQ(fired.size(), 1);
    const auto reminder = fired[0][0].value<ReminderScheduler::Reminder>();
    EXPECT_EQ(reminder.identifier, "R3");
    EXPECT_EQ(reminder.title, "Time to post to YouTube!");
    EXPECT_EQ(reminder.body, "'Garden' is scheduled to go live. Open Vantorel to post.");
    EXPECT_EQ(reminder.userInfo.value("clipId").toString(),
              clip.toString(QUuid::WithoutBraces).toUpper());

    store.remove(other);
    EXPECT_FALSE(reminders.isPending("R2"));
    ASSERT_EQ(store.upcoming().size(), 1);  // the clip's post itself is still ahead
    EXPECT_EQ(store.upcoming()[0].clipId, clip);
}

TEST(ClipSchedules, UnreadableEntriesAreSkippedButNeverErased) {
    Fixture f;
    ReminderScheduler reminders;
    auto store = f.service(&reminders);
    const QUuid clip = QUuid::createUuid();
    QJsonArray list;
    list.append(ClipScheduleService::encode(f.entry(clip, "YouTube", 5, "R1")));
    QJsonObject archived =
        ClipScheduleService::encode(f.entry(QUuid::createUuid(), "YouTube", 5, "R9")).toObject();
    archived["status"] = "archived";
    list.append(archived);
    QJsonObject untitled = archived;
    untitled.remove("title");
    untitled["status"] = "pending";
    list.append(untitled);
    f.stored = QJsonDocument(list).toJson();

    EXPECT_EQ(store.loadAll().size(), 1);
    store.markPosted(clip, "vid", QString("YouTube"));
    const QJsonArray after = QJsonDocument::fromJson(*f.stored).array();
    ASSERT_EQ(after.size(), 3);
    EXPECT_EQ(after[1].toObject(), archived);
    EXPECT_EQ(after[2].toObject(), untitled);
    EXPECT_EQ(store.loadAll()[0].status, ClipScheduleService::PostStatus::posted);

    // A value that is not a list at all is kept aside before the next write.
    f.stored = QByteArray("{broken");
    EXPECT_TRUE(store.loadAll().empty());
    store.upsert(f.entry(clip, "Instagram", 5, "R5"));
    EXPECT_EQ(f.backup, QByteArray("{broken"));
    EXPECT_EQ(store.loadAll().size(), 1);
}

// The posting service, the posting screens and the reminder handler each hold
// their own service over the application settings and the one reminder
// scheduler: whatever one of them writes, the others see, and a clip never has
// two reminders.
TEST(ClipSchedules, ServicesOverTheSameSettingsShareOneListAndOneSetOfReminders) {
    QSettings().remove(QStringLiteral("vantorel.clip.schedules.v2"));
    ReminderScheduler reminders;
    ClipScheduleService posting(&reminders), screen(&reminders);
    Fixture f;
    f.now = QDateTime::currentDateTimeUtc();
    const QUuid clip = QUuid::createUuid();

    screen.upsert(f.entry(clip, "YouTube", 60, "R1"));
    ASSERT_TRUE(posting.findSchedule(clip, QString("YouTube")));
    // Rescheduled through the other one: its reminder replaces the first.
    posting.upsert(f.entry(clip, "YouTube", 90, "R2"));
    EXPECT_EQ(reminders.pendingIdentifiers(), QStringList{"R2"});
    ASSERT_EQ(screen.upcoming().size(), 1u);
    EXPECT_EQ(screen.upcoming()[0].notificationID, "R2");

    posting.markPosted(clip, "vid", QString("YouTube"));
    EXPECT_TRUE(reminders.pendingIdentifiers().isEmpty());
    EXPECT_EQ(screen.findSchedule(clip)->status, ClipScheduleService::PostStatus::posted);
    EXPECT_TRUE(ClipScheduleService(&reminders).upcoming().empty());
    QSettings().remove(QStringLiteral("vantorel.clip.schedules.v2"));
}

TEST(ClipSchedules, ScheduleFilesAreNamedFromTheTitle) {
    const QPair<QString, QString> names[] = {
        {"Q&A: take 1/2", "Q&A- take 1-2_schedule.json"},
        {QString(60, 'x'), QString(50, 'x') + "_schedule.json"},
        {QString(60, QChar(0x00e9)), QString(50, QChar(0x00e9)) + "_schedule.json"},
        // Nothing of a title can hide the file, break a line in a listing or
        // turn the name around.
        {".secret", "secret_schedule.json"},
        {"../up", "up_schedule.json"},
        {"one\ntwo\tthree", "one two three_schedule.json"},
        {QString("one") + QChar(0x2028) + "two" + QChar(0x2029), "one two_schedule.json"},
        {QString("clip") + QChar(0x202E) + "4pm.exe", "clip4pm.exe_schedule.json"},
        {QString("a") + QChar(0x2067) + "b" + QChar(0x2069) + QChar(0x200F), "ab_schedule.json"},
        {"what? *now* <3", "what- -now- -3_schedule.json"},
        {"", "_schedule.json"},
    };
    for (const auto& [title, expected] : names)
        EXPECT_EQ(ClipScheduleService::scheduleFileName(title), expected);
    // Emoji titles stay within a file name's byte limit.
    EXPECT_LE(
        ClipScheduleService::scheduleFileName(QString("\U0001F600").repeated(50)).toUtf8().size(),
        255);

    QTemporaryDir dir;
    Fixture f;
    const QString path = ClipScheduleService::writeScheduleFile(
        f.entry(QUuid::createUuid(), "YouTube", 5, "R1"), dir.filePath("new/folder"), "Garden");
    EXPECT_TRUE(QFile::exists(path));
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    EXPECT_EQ(QJsonDocument::fromJson(file.readAll())["scheduledAt"].toString(),
              "2026-06-01T09:05:50Z");
}

TEST(PostingNotificationTexts, InstagramRemindersAndFailuresUseTheirOwnTexts) {
    Fixture f;
    Schedule s = f.entry(QUuid::createUuid(), "Instagram", 5, "R1");
    s.title = "";
    const auto reminder = PostingNotifications::reminderFor(s, "R1");
    EXPECT_EQ(reminder.title, "Time to post to Instagram");
    EXPECT_EQ(reminder.body,
              "'' is scheduled as a Reel. Open Vantorel to post. This computer must be on with "
              "Vantorel running.");
    const auto failed = PostingNotifications::postFailed("t", "YouTube", "Upload failed: x");
    EXPECT_EQ(failed.title, "YouTube post failed");
    EXPECT_NE(failed.identifier, PostingNotifications::postFailed("t", "YouTube", "x").identifier);
}

}  // namespace
}  // namespace vantorel::social
