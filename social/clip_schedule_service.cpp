/*
 * Keeps scheduled posts as one JSON array behind replaceable read, write and back-up functions,
 * and keeps the reminders in step with that list. Nothing is cached: queries and changes read the
 * array afresh through readStored, so services over the same storage see each other's writes.
 * Changes carry the raw JSON values along, decode them only for comparison, and pass the result to
 * writeStored. A change is a read followed by a full rewrite, so two changes must not overlap. The
 * scheduler is optional; without one the list works alone.
 */
#include "social/clip_schedule_service.h"

#include "core/atomic_file.h"
#include "core/file_names.h"
#include "social/posting_notifications.h"
#include "social/reminder_scheduler.h"
#include "social/social_error.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTimeZone>

namespace vantorel::social {

namespace {

const char* const kKey = "vantorel.clip.schedules.v2";

// These names are the stored form of a status, used by encode and decode alike. Renaming one makes
// entries already stored under it undecodable. A status without a row here would be written with
// no name and read back as pending.
const QList<QPair<ClipScheduleService::PostStatus, QString>>& statusNames() {
    static const QList<QPair<ClipScheduleService::PostStatus, QString>> names = {
        {ClipScheduleService::PostStatus::pending, "pending"},
        {ClipScheduleService::PostStatus::posted, "posted"},
        {ClipScheduleService::PostStatus::failed, "failed"},
        {ClipScheduleService::PostStatus::skipped, "skipped"}};
    return names;
}

// Converts to UTC and cuts fractions of a second, so 09:05:50.300 UTC is stored as
// "...T09:05:50Z".
QString isoDate(const QDateTime& time) {
    QDateTime utc = time.toUTC();
    utc.setTime(QTime(utc.time().hour(), utc.time().minute(), utc.time().second()));
    return utc.toString(Qt::ISODate);
}

// An offset in the text is honoured: 11:05:50+02:00 becomes 09:05:50 UTC. Text with no offset is
// taken as local time before the conversion.
std::optional<QDateTime> parseDate(const QJsonValue& value) {
    if (!value.isString()) return std::nullopt;
    QDateTime time = QDateTime::fromString(value.toString(), Qt::ISODate);
    if (!time.isValid()) return std::nullopt;
    return time.toUTC();
}

QString uuidText(const QUuid& id) {
    return id.toString(QUuid::WithoutBraces).toUpper();
}

// Without a platform, the clip's entries for every platform match.
bool matches(const ClipScheduleService::Schedule& s, const QUuid& clipId,
             const std::optional<QString>& platform) {
    return s.clipId == clipId && (!platform || s.platform == *platform);
}

}  // namespace

ClipScheduleService::ClipScheduleService(ReminderScheduler* reminders)
    : ClipScheduleService(
          Storage{[]() -> std::optional<QByteArray> {
                      QSettings settings;
                      // A missing key must be told apart from an empty value: nullopt means an
                      // empty list, while an empty byte array fails to parse and would be treated
                      // as unreadable.
                      if (!settings.contains(QLatin1String(kKey))) return std::nullopt;
                      return settings.value(QLatin1String(kKey)).toByteArray();
                  },
                  [](const QByteArray& data) { QSettings().setValue(QLatin1String(kKey), data); },
                  [](const QByteArray& data) {
                      QSettings().setValue(QLatin1String(kKey) + QStringLiteral(".unreadable"),
                                           data);
                  }},
          reminders, [] { return QDateTime::currentDateTimeUtc(); }) {}

ClipScheduleService::ClipScheduleService(Storage storage, ReminderScheduler* reminders, Clock clock)
    : storage_(std::move(storage)), reminders_(reminders), now_(std::move(clock)) {}

// Unset optional fields are left out rather than written as null; decode reads both forms as
// unset.
QJsonValue ClipScheduleService::encode(const Schedule& s) {
    QJsonObject o{{"clipId", uuidText(s.clipId)},
                  {"projectId", uuidText(s.projectId)},
                  {"platform", s.platform},
                  {"scheduledAt", isoDate(s.scheduledAt)},
                  {"title", s.title},
                  {"caption", s.caption},
                  {"privacyRaw", s.privacyRaw},
                  {"tagsJSON", s.tagsJSON}};
    for (const auto& [status, name] : statusNames())
        if (status == s.status) o.insert("status", name);
    if (s.notificationID) o.insert("notificationID", *s.notificationID);
    if (s.postedVideoId) o.insert("postedVideoId", *s.postedVideoId);
    if (s.postedAt) o.insert("postedAt", isoDate(*s.postedAt));
    if (s.extraJSON) o.insert("extraJSON", *s.extraJSON);
    return o;
}

// Returns nullopt unless the whole entry is usable. The ids, platform, title, caption and
// scheduledAt must be present as strings, though title and caption may be empty; the other fields
// may be missing.
std::optional<ClipScheduleService::Schedule> ClipScheduleService::decode(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    const QJsonObject o = value.toObject();
    const auto text = [&](const char* key) -> std::optional<QString> {
        const QJsonValue v = o.value(QLatin1String(key));
        if (!v.isString()) return std::nullopt;
        return v.toString();
    };
    // Absent or null means unset, but a value of another type clears `ok`, which rejects the entry
    // at the end.
    const auto optText = [&](const char* key, bool& ok) -> std::optional<QString> {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull()) return std::nullopt;
        if (!v.isString()) ok = false;
        return v.toString();
    };
    Schedule s;
    const auto clip = text("clipId"), project = text("projectId"), platform = text("platform"),
               title = text("title"), caption = text("caption");
    const auto at = parseDate(o.value(QLatin1String("scheduledAt")));
    if (!clip || !project || !platform || !title || !caption || !at) return std::nullopt;
    s.clipId = QUuid::fromString(*clip);
    s.projectId = QUuid::fromString(*project);
    // Malformed id text parses to a null id. Accepting it would let unrelated damaged entries
    // match one another.
    if (s.clipId.isNull() || s.projectId.isNull()) return std::nullopt;
    s.platform = *platform;
    s.scheduledAt = *at;
    s.title = *title;
    s.caption = *caption;
    bool ok = true;
    s.privacyRaw = optText("privacyRaw", ok).value_or(QStringLiteral("unlisted"));
    s.tagsJSON = optText("tagsJSON", ok).value_or(QStringLiteral("[]"));
    // A missing status leaves the default, pending. An unknown one such as "archived" rejects the
    // entry, since reading it as pending could schedule a reminder for it.
    if (const auto status = optText("status", ok)) {
        bool known = false;
        for (const auto& [value, name] : statusNames())
            if (name == *status) {
                s.status = value;
                known = true;
            }
        if (!known) return std::nullopt;
    }
    s.notificationID = optText("notificationID", ok);
    s.postedVideoId = optText("postedVideoId", ok);
    s.extraJSON = optText("extraJSON", ok);
    if (const auto posted = optText("postedAt", ok)) {
        s.postedAt = parseDate(*posted);
        if (!s.postedAt) return std::nullopt;
    }
    // One check covers all optional fields, so a number under "extraJSON" rejects the entry just
    // as one under "status" does.
    if (!ok) return std::nullopt;
    return s;
}

// Entries stay undecoded here so that writers can put back those decode refuses. No stored value
// gives an empty list; a value that is not a JSON array also gives an empty list, but is flagged
// and held in `original`.
ClipScheduleService::Stored ClipScheduleService::readStored() const {
    Stored stored;
    stored.original = storage_.read();
    if (!stored.original) return stored;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(*stored.original, &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray()) {
        stored.unreadable = true;
        return stored;
    }
    for (const QJsonValue& value : doc.array()) stored.raw.append(value);
    return stored;
}

// The copy is made before the write replaces the value, so a backUp that throws leaves the stored
// value as it was.
void ClipScheduleService::writeStored(const Stored& stored) const {
    // A value that could not be read as a list is kept aside, never erased.
    if (stored.unreadable && stored.original && storage_.backUp) storage_.backUp(*stored.original);
    QJsonArray array;
    for (const QJsonValue& value : stored.raw) array.append(value);
    storage_.write(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

std::vector<ClipScheduleService::Schedule> ClipScheduleService::loadAll() const {
    std::vector<Schedule> list;
    // The loop binds to a member of the temporary Stored, which keeps the whole object alive until
    // the loop ends.
    for (const QJsonValue& value : readStored().raw)
        if (auto s = decode(value)) list.push_back(*s);
    return list;
}

std::vector<ClipScheduleService::Schedule> ClipScheduleService::upcoming() const {
    // The clock is read once so that all entries are compared with the same moment. An entry due
    // exactly now is no longer upcoming, matching the refusal in upsert.
    const QDateTime now = now_();
    std::vector<Schedule> list;
    for (const Schedule& s : loadAll())
        if (s.status == PostStatus::pending && s.scheduledAt > now) list.push_back(s);
    // Entries with equal times keep their stored order.
    std::stable_sort(list.begin(), list.end(), [](const Schedule& a, const Schedule& b) {
        return a.scheduledAt < b.scheduledAt;
    });
    return list;
}

// Returns the first match in stored order, whatever its status or time; without a platform that
// need not be the clip's next post.
std::optional<ClipScheduleService::Schedule> ClipScheduleService::findSchedule(
    const QUuid& clipId, const std::optional<QString>& platform) const {
    for (const Schedule& s : loadAll())
        if (matches(s, clipId, platform)) return s;
    return std::nullopt;
}

// Does nothing for an entry without a notification id or one no longer pending, so callers need
// not check.
void ClipScheduleService::scheduleReminder(const Schedule& s) const {
    if (reminders_ && s.notificationID && s.status == PostStatus::pending)
        reminders_->schedule(PostingNotifications::reminderFor(s, *s.notificationID));
}

void ClipScheduleService::withdrawReminder(const Schedule& s) const {
    if (reminders_ && s.notificationID) reminders_->withdraw(*s.notificationID);
}

// The time check comes before anything is read or withdrawn, so a refused entry leaves the list
// and reminders unchanged. It applies to pending entries only; a posted entry may lie in the past.
void ClipScheduleService::upsert(const Schedule& schedule) {
    if (schedule.status == PostStatus::pending && schedule.scheduledAt <= now_())
        throw SocialError(SocialError::Kind::scheduleRefused,
                          QStringLiteral("That time has already passed. Pick a time in the "
                                         "future."));
    Stored stored = readStored();
    QList<QJsonValue> kept;
    for (const QJsonValue& value : stored.raw) {
        const auto s = decode(value);
        if (s && s->clipId == schedule.clipId && s->platform == schedule.platform) {
            // Replacing an entry with id "R1" by one with "R3" withdraws R1. When both carry the
            // same id, nothing is withdrawn here.
            if (s->notificationID != schedule.notificationID) withdrawReminder(*s);
            continue;
        }
        // Entries for other clips or platforms, and those that did not decode, pass through
        // untouched.
        kept.append(value);
    }
    // A replaced entry moves to the end of the list, which affects which one findSchedule meets
    // first.
    kept.append(encode(schedule));
    stored.raw = kept;
    writeStored(stored);
    // Comes after the write, so a write that throws schedules no reminder for an entry that was
    // not stored.
    scheduleReminder(schedule);
}

void ClipScheduleService::remove(const QUuid& clipId, const std::optional<QString>& platform) {
    Stored stored = readStored();
    QList<QJsonValue> kept;
    for (const QJsonValue& value : stored.raw) {
        const auto s = decode(value);
        if (s && matches(*s, clipId, platform)) {
            withdrawReminder(*s);
            continue;
        }
        kept.append(value);
    }
    stored.raw = kept;
    // Written even when nothing matched, so a missing list becomes an empty array.
    writeStored(stored);
}

void ClipScheduleService::markPosted(const QUuid& clipId, const QString& postedId,
                                     const std::optional<QString>& platform) {
    Stored stored = readStored();
    // Iterates by reference because the updated entry is put back in its own place; the rest of
    // the list keeps its order and content.
    for (QJsonValue& value : stored.raw) {
        auto s = decode(value);
        if (!s || !matches(*s, clipId, platform)) continue;
        withdrawReminder(*s);
        s->status = PostStatus::posted;
        s->postedVideoId = postedId;
        s->postedAt = now_();
        value = encode(*s);
        // Only a match leads to a write; if no entry fits, the storage stays untouched.
        writeStored(stored);
        return;
    }
}

void ClipScheduleService::restoreReminders() const {
    for (const Schedule& s : upcoming()) scheduleReminder(s);
}

QString ClipScheduleService::scheduleFileName(const QString& baseName) {
    core::FileNames::Options options;
    // The limit applies to the base name alone: 60 letters are cut to 50 and the suffix is added
    // after them.
    options.maxCharacters = 50;
    return core::FileNames::fromText(baseName, QStringLiteral("_schedule.json"), options);
}

QString ClipScheduleService::writeScheduleFile(const Schedule& schedule, const QString& folder,
                                               const QString& baseName) {
    // mkpath also creates missing parent folders and succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
        throw SocialError(SocialError::Kind::scheduleRefused,
                          QStringLiteral("Could not create the folder for the schedule file."));
    const QString path = QDir(folder).filePath(scheduleFileName(baseName));
    // The file holds the same object as a list entry, only indented, so decode can read it.
    if (!core::AtomicFile::write(
            path, QJsonDocument(encode(schedule).toObject()).toJson(QJsonDocument::Indented)))
        throw SocialError(SocialError::Kind::scheduleRefused,
                          QStringLiteral("Could not write the schedule file."));
    return path;
}

}  // namespace vantorel::social
