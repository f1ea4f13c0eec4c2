#pragma once

#include "core/clip.h"
#include "social/youtube_api.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <optional>
#include <utility>
#include <vector>

// The words and checks shared by the editor's Social tab and the export
// sheet's posting pane: titles, captions, button texts, limits, the aspect
// labels of a clip and the calendar rules of the schedule sections. Pure
// functions of their arguments.
namespace vantorel::social {

constexpr int kYouTubeTitleLimit = 100;
constexpr int kInstagramCaptionLimit = 2200;
constexpr int kYouTubeDescriptionLimit = 5000;
constexpr int kScheduleSpacingMinutes = 15;

enum class SocialPlatform { youtube, instagram };

// "youtube" / "instagram"; any other text gives nothing (exact match).
QString rawValue(SocialPlatform platform);
std::optional<SocialPlatform> socialPlatformFromRaw(const QString& raw);
// "YouTube" / "Instagram": the display name and the stored platform text of schedules.
QString displayName(SocialPlatform platform);

// User-perceived characters (grapheme clusters).
int characterCount(const QString& text);
QString leftCharacters(const QString& text, int count);
// Leading and trailing white space and line breaks removed.
QString trimmedText(const QString& text);

// ---- Titles and captions ----------------------------------------------------
QString defaultPostTitle(const core::Clip& clip);
QString instagramCaption(const QString& title, const QString& body);
// The clip's suggested hashtags as stored (a JSON array of strings), else none.
QStringList clipHashtags(const core::Clip& clip);
// Compact JSON array of the tags.
QString tagsJSON(const QStringList& tags);
QString postButtonTitle(SocialPlatform platform, int count);
QString scheduleButtonTitle(int count);
std::vector<QDateTime> staggeredPostTimes(const QDateTime& start, int count, int spacingMinutes);
std::optional<QString> youtubeTitleError(const QString& title);
std::optional<QString> instagramCaptionError(const QString& caption);
// Tuesday, Thursday or Friday, 12:00–15:59 or 18:00–21:59, in `zone`.
bool isHighEngagementTime(const QDateTime& date,
                          const QTimeZone& zone = QTimeZone::systemTimeZone());
QString bestTimeHint(bool highEngagement);
// "Times are in your local timezone (CET). ..." with the zone's abbreviation or "local".
QString timeZoneNote(const QDateTime& now, const QTimeZone& zone, bool pane);
// Milliseconds, rounded half away from zero, never negative.
int coverOffsetMs(double seconds);

// A moment as the user's locale writes a medium date ("Jun 1, 2026") and a
// short time: the locale's long date without its weekday, the month abbreviated.
QString mediumDateFormat(const QLocale& locale = QLocale());
QString mediumDateTime(const QDateTime& moment, const QLocale& locale = QLocale());
// {"shareToFeed":…,"thumbOffsetMs":…,"collaborators":…,"audioName":…}, compact.
QString instagramExtraJSON(bool shareToFeed, int thumbOffsetMs, const QString& collaborators,
                           const QString& audioName);

// ---- YouTube choices ----------------------------------------------------------
QString privacyLabel(YouTubeAPIService::PrivacyStatus privacy);
// (label, category id) in the order the pickers list them.
const std::vector<std::pair<QString, QString>>& youtubeCategories();

// ---- Aspect labels ---------------------------------------------------------------
// "9:16", "1:1", … or a reduced fraction such as "3:2".
QString aspectRatioLabel(double ratio);
// The label of the nearest standard shape (tolerance 0.08), else of the ratio.
QString clipAspectLabel(double previewRatio);
QString clipAspectNote(double previewRatio);
// The nearest standard shape is 9:16.
bool isVerticalClip(double previewRatio);
// 1080×1920 for a vertical clip, else 1280×720.
std::pair<int, int> recommendedThumbnailSize(double previewRatio);
QString recommendedThumbnailText(double previewRatio);

// The date-and-time pickers' format: the locale's short date and time, to the minute.
QString postTimeFormat(const QLocale& locale = QLocale());

// ---- Week strip -----------------------------------------------------------------
// The seven days of the week `weekOffset` weeks after the one holding `today`,
// starting on the locale's first day of the week.
std::vector<QDate> weekDates(const QDate& today, int weekOffset, const QLocale& locale);
// One letter per day of `weekDates`, in the same order, from the locale's names.
QStringList weekDayLetters(const std::vector<QDate>& days, const QLocale& locale);
// "Mar 3 – Mar 9"; empty without days.
QString weekRangeText(const std::vector<QDate>& days, const QLocale& locale);
// `selected` moved to `day`, keeping hour and minute, seconds cleared; a time a
// clock change skips moves to the next existing one.
QDateTime moveToDay(const QDateTime& selected, const QDate& day,
                    const QTimeZone& zone = QTimeZone::systemTimeZone());

}  // namespace vantorel::social
