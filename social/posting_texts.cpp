#include "social/posting_texts.h"

#include "export/model/export_settings.h"
#include "language/title_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include <cmath>
#include <numeric>

namespace vantorel::social {

QString rawValue(SocialPlatform platform) {
    return platform == SocialPlatform::youtube ? QStringLiteral("youtube")
                                               : QStringLiteral("instagram");
}

std::optional<SocialPlatform> socialPlatformFromRaw(const QString& raw) {
    if (raw == QLatin1String("youtube")) return SocialPlatform::youtube;
    if (raw == QLatin1String("instagram")) return SocialPlatform::instagram;
    return std::nullopt;
}

QString displayName(SocialPlatform platform) {
    return platform == SocialPlatform::youtube ? QStringLiteral("YouTube")
                                               : QStringLiteral("Instagram");
}

int characterCount(const QString& text) {
    if (text.isEmpty()) return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() != -1) ++count;
    return count;
}

QString leftCharacters(const QString& text, int count) {
    if (count <= 0) return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int seen = 0;
    qsizetype position = 0;
    while (seen < count) {
        const qsizetype next = finder.toNextBoundary();
        if (next == -1) return text;
        position = next;
        ++seen;
    }
    return text.left(position);
}

QString trimmedText(const QString& text) {
    return text.trimmed();
}

QString defaultPostTitle(const core::Clip& clip) {
    QString title = trimmedText(clip.title);
    if (title.isEmpty()) title = QStringLiteral("Clip");
    return leftCharacters(language::cleanTitleText(title), kYouTubeTitleLimit);
}

QString instagramCaption(const QString& title, const QString& body) {
    const QString t = trimmedText(title);
    const QString b = trimmedText(body);
    if (t.isEmpty()) return b;
    if (b.isEmpty()) return t;
    return t + QStringLiteral("\n\n") + b;
}

QStringList clipHashtags(const core::Clip& clip) {
    if (!clip.suggestedHashtags) return {};
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(clip.suggestedHashtags->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray()) return {};
    QStringList tags;
    for (const QJsonValue& value : doc.array()) {
        if (!value.isString()) return {};
        tags << value.toString();
    }
    return tags;
}

QString tagsJSON(const QStringList& tags) {
    return QString::fromUtf8(
        QJsonDocument(QJsonArray::fromStringList(tags)).toJson(QJsonDocument::Compact));
}

QString postButtonTitle(SocialPlatform platform, int count) {
    if (count == 1) return QStringLiteral("Post to ") + displayName(platform);
    return QStringLiteral("Post %1 to %2").arg(count).arg(displayName(platform));
}

QString scheduleButtonTitle(int count) {
    if (count == 1) return QStringLiteral("Schedule Post");
    return QStringLiteral("Schedule %1 Posts").arg(count);
}

std::vector<QDateTime> staggeredPostTimes(const QDateTime& start, int count, int spacingMinutes) {
    std::vector<QDateTime> times;
    if (count < 1) return times;
    const qint64 spacing = static_cast<qint64>(std::max(spacingMinutes, 0)) * 60;
    times.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) times.push_back(start.addSecs(spacing * i));
    return times;
}

std::optional<QString> youtubeTitleError(const QString& title) {
    const int n = characterCount(trimmedText(title));
    if (n == 0) return QStringLiteral("Add a title before posting.");
    if (n > kYouTubeTitleLimit)
        return QStringLiteral("Title must be %1 characters or fewer.").arg(kYouTubeTitleLimit);
    return std::nullopt;
}

std::optional<QString> instagramCaptionError(const QString& caption) {
    const int n = characterCount(trimmedText(caption));
    if (n == 0) return QStringLiteral("Add a caption before posting.");
    if (n > kInstagramCaptionLimit)
        return QStringLiteral("Caption must be %1 characters or fewer.")
            .arg(kInstagramCaptionLimit);
    return std::nullopt;
}

bool isHighEngagementTime(const QDateTime& date, const QTimeZone& zone) {
    const QDateTime local = date.toTimeZone(zone);
    const int weekday = local.date().dayOfWeek();  // Monday = 1
    if (weekday != Qt::Tuesday && weekday != Qt::Thursday && weekday != Qt::Friday) return false;
    const int hour = local.time().hour();
    return (hour >= 12 && hour <= 15) || (hour >= 18 && hour <= 21);
}

QString bestTimeHint(bool highEngagement) {
    return highEngagement
               ? QStringLiteral("Great time to post! High engagement window.")
               : QStringLiteral(
                     "Best times: Tue/Thu/Fri 12\u20133 PM & 6\u20139 PM (your timezone)");
}

QString timeZoneNote(const QDateTime& now, const QTimeZone& zone, bool pane) {
    QString abbreviation = zone.abbreviation(now).trimmed();
    if (abbreviation.isEmpty()) abbreviation = QStringLiteral("local");
    QString text = QStringLiteral("Times are in your local timezone (") + abbreviation +
                   QStringLiteral("). Vantorel must be running on this computer at post time.");
    if (pane) text += QStringLiteral(" YouTube and Instagram do not receive this schedule.");
    return text;
}

int coverOffsetMs(double seconds) {
    if (!std::isfinite(seconds)) return 0;
    const double ms = std::round(seconds * 1000.0);
    return ms < 0 ? 0 : static_cast<int>(std::min(ms, 2.0e9));
}

QString instagramExtraJSON(bool shareToFeed, int thumbOffsetMs, const QString& collaborators,
                           const QString& audioName) {
    QJsonObject extra;
    extra.insert(QStringLiteral("shareToFeed"), shareToFeed);
    extra.insert(QStringLiteral("thumbOffsetMs"), thumbOffsetMs);
    extra.insert(QStringLiteral("collaborators"), collaborators);
    extra.insert(QStringLiteral("audioName"), audioName);
    return QString::fromUtf8(QJsonDocument(extra).toJson(QJsonDocument::Compact));
}

QString privacyLabel(YouTubeAPIService::PrivacyStatus privacy) {
    switch (privacy) {
        case YouTubeAPIService::PrivacyStatus::publicVideo:
            return QStringLiteral("\U0001F30D Public");
        case YouTubeAPIService::PrivacyStatus::unlisted:
            return QStringLiteral("\U0001F517 Unlisted");
        case YouTubeAPIService::PrivacyStatus::privateVideo:
            return QStringLiteral("\U0001F512 Private");
    }
    return {};
}

const std::vector<std::pair<QString, QString>>& youtubeCategories() {
    static const std::vector<std::pair<QString, QString>> categories = {
        {QStringLiteral("People & Blogs"), QStringLiteral("22")},
        {QStringLiteral("Entertainment"), QStringLiteral("24")},
        {QStringLiteral("Education"), QStringLiteral("27")},
        {QStringLiteral("Science & Technology"), QStringLiteral("28")},
        {QStringLiteral("Howto & Style"), QStringLiteral("26")},
        {QStringLiteral("Gaming"), QStringLiteral("20")},
        {QStringLiteral("Sports"), QStringLiteral("17")},
        {QStringLiteral("News & Politics"), QStringLiteral("25")},
        {QStringLiteral("Comedy"), QStringLiteral("23")},
    };
    return categories;
}

QString aspectRatioLabel(double x) {
    constexpr double tol = 0.08;
    if (std::abs(x - 0.5625) <= tol) return QStringLiteral("9:16");
    if (std::abs(x - 1.0) <= tol) return QStringLiteral("1:1");
    if (std::abs(x - 0.8) <= tol) return QStringLiteral("4:5");
    if (std::abs(x - 16.0 / 9.0) <= tol) return QStringLiteral("16:9");
    if (std::abs(x - 0.75) <= tol) return QStringLiteral("3:4");
    if (std::abs(x - 4.0 / 3.0) <= tol) return QStringLiteral("4:3");
    if (!std::isfinite(x)) return QStringLiteral("1:1");
    const long long n = std::llround(100.0 * x);
    const long long g = std::gcd(std::llabs(n), 100LL);
    const long long d = g >= 2 ? g : 1;
    return QStringLiteral("%1:%2").arg(std::max(n / d, 1LL)).arg(100 / d);
}

namespace {

double clampedRatio(double ratio) {
    return std::isfinite(ratio) ? std::max(ratio, 0.05) : 1.0;
}

std::optional<exporting::ExportAspectRatio> nearest(double previewRatio) {
    return exporting::nearestStandardAspect(clampedRatio(previewRatio), 0.08);
}

}  // namespace

QString clipAspectLabel(double previewRatio) {
    using A = exporting::ExportAspectRatio;
    switch (nearest(previewRatio).value_or(A::source)) {
        case A::portrait:
            return QStringLiteral("9:16");
        case A::portrait45:
            return QStringLiteral("4:5");
        case A::square:
            return QStringLiteral("1:1");
        case A::classic43:
            return QStringLiteral("4:3");
        case A::landscape:
            return QStringLiteral("16:9");
        case A::source:
            break;
    }
    return aspectRatioLabel(clampedRatio(previewRatio));
}

QString clipAspectNote(double previewRatio) {
    using A = exporting::ExportAspectRatio;
    switch (nearest(previewRatio).value_or(A::source)) {
        case A::portrait:
            return QStringLiteral("Clip is 9:16 portrait \u2014 ideal for YouTube Shorts");
        case A::portrait45:
            return QStringLiteral("Clip is 4:5 portrait");
        case A::square:
            return QStringLiteral("Clip is 1:1 square");
        case A::classic43:
            return QStringLiteral("Clip is 4:3 classic");
        case A::landscape:
            return QStringLiteral("Clip is 16:9 landscape");
        case A::source:
            break;
    }
    return QStringLiteral("Clip is ") + clipAspectLabel(previewRatio) +
           (previewRatio >= 1.0 ? QStringLiteral(" landscape") : QStringLiteral(" portrait"));
}

bool isVerticalClip(double previewRatio) {
    return nearest(previewRatio) == exporting::ExportAspectRatio::portrait;
}

std::pair<int, int> recommendedThumbnailSize(double previewRatio) {
    return isVerticalClip(previewRatio) ? std::pair{1080, 1920} : std::pair{1280, 720};
}

QString recommendedThumbnailText(double previewRatio) {
    const auto [w, h] = recommendedThumbnailSize(previewRatio);
    return QStringLiteral("%1\u00D7%2+").arg(w).arg(h);
}

QString postTimeFormat(const QLocale& locale) {
    QString time = locale.timeFormat(QLocale::ShortFormat);
    time.remove(QStringLiteral(":ss"));
    return locale.dateFormat(QLocale::ShortFormat) + QLatin1Char(' ') + time;
}

std::vector<QDate> weekDates(const QDate& today, int weekOffset, const QLocale& locale) {
    std::vector<QDate> days;
    if (!today.isValid()) return days;
    const int first = static_cast<int>(locale.firstDayOfWeek());  // Monday = 1 … Sunday = 7
    const int back = (today.dayOfWeek() - first + 7) % 7;
    const QDate start = today.addDays(-back).addDays(static_cast<qint64>(weekOffset) * 7);
    for (int i = 0; i < 7; ++i) {
        const QDate day = start.addDays(i);
        if (day.isValid()) days.push_back(day);
    }
    return days;
}

QStringList weekDayLetters(const std::vector<QDate>& days, const QLocale& locale) {
    QStringList letters;
    for (const QDate& day : days) {
        // Some locales have no narrow names (or use digits): the short name's first letter.
        QString name = locale.dayName(day.dayOfWeek(), QLocale::NarrowFormat);
        if (name.isEmpty() || name.at(0).isDigit())
            name = locale.dayName(day.dayOfWeek(), QLocale::ShortFormat).left(1).toUpper();
        letters << name;
    }
    return letters;
}

QString weekRangeText(const std::vector<QDate>& days, const QLocale& locale) {
    if (days.empty()) return {};
    const QString pattern = QStringLiteral("MMM d");
    return locale.toString(days.front(), pattern) + QStringLiteral(" \u2013 ") +
           locale.toString(days.back(), pattern);
}

QDateTime moveToDay(const QDateTime& selected, const QDate& day, const QTimeZone& zone) {
    const QDateTime local = selected.toTimeZone(zone);
    const QTime wanted =
        local.isValid() ? QTime(local.time().hour(), local.time().minute()) : QTime(12, 0);
    if (!day.isValid()) return selected;
    // A time that does not exist on that day (the clock jumped forward) moves
    // on minute by minute to the first one that does.
    for (int minutes = 0; minutes <= 180; ++minutes) {
        const QTime t = wanted.addSecs(minutes * 60);
        if (minutes > 0 && t < wanted) break;  // ran past midnight
        const QDateTime candidate(day, t, zone);
        if (candidate.isValid() && candidate.toTimeZone(zone).time() == t &&
            candidate.toTimeZone(zone).date() == day)
            return candidate;
    }
    return selected;
}

QString mediumDateFormat(const QLocale& locale) {
    QString format = locale.dateFormat(QLocale::LongFormat);
    static const QRegularExpression weekday(QStringLiteral("d{4}[,.]?\\s*"));
    static const QRegularExpression trailing(QStringLiteral("[,\\s]+$"));
    format.remove(weekday);
    format.remove(trailing);
    format.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    return format.trimmed();
}

QString mediumDateTime(const QDateTime& moment, const QLocale& locale) {
    return locale.toString(moment, mediumDateFormat(locale) + QLatin1Char(' ') +
                                       locale.timeFormat(QLocale::ShortFormat));
}

}  // namespace vantorel::social
