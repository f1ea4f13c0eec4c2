#include "social/posting_texts.h"
#include "social/social_accounts.h"
#include "social/social_thumbnails.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace vantorel::social {
namespace {

core::Clip clipTitled(const QString& title, std::optional<QString> tags = {}) {
    core::Clip clip;
    clip.id = QUuid::createUuid();
    clip.title = title;
    clip.suggestedHashtags = std::move(tags);
    return clip;
}

TEST(PostingTexts, ScheduledMomentsUseTheMediumDateOfTheLocale) {
    const QDateTime moment(QDate(2026, 6, 1), QTime(9, 5));
    const struct {
        QLocale locale;
        QString date;
    } cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), "Jun 1, 2026"},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), "1 Jun 2026"},
        {QLocale(QLocale::German, QLocale::Germany), "1. Juni 2026"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        const QString text = mediumDateTime(moment, c.locale);
        EXPECT_TRUE(text.startsWith(c.date + " ")) << text.toStdString();
        EXPECT_TRUE(text.endsWith(c.locale.toString(moment.time(), QLocale::ShortFormat)));
        EXPECT_FALSE(text.contains(c.locale.dayName(1)));  // no weekday
    }
}

TEST(PostingTexts, AspectLabelsNotesAndThumbnailSizes) {
    struct Case {
        double ratio;
        const char* label;
        const char* note;
        const char* size;
    };
    const Case cases[] = {
        {0.5625, "9:16", "Clip is 9:16 portrait \u2014 ideal for YouTube Shorts",
         "1080\u00D71920+"},
        {0.75, "4:5", "Clip is 4:5 portrait", "1280\u00D7720+"},
        {0.70, "3:4", "Clip is 3:4 portrait", "1280\u00D7720+"},
        {2.0, "2:1", "Clip is 2:1 landscape", "1280\u00D7720+"},
        {0.01, "1:20", "Clip is 1:20 portrait", "1280\u00D7720+"},
        {16.0 / 9.0, "16:9", "Clip is 16:9 landscape", "1280\u00D7720+"},
        // Nearest 9:16 yet 0.1125 away: not vertical.
        {0.45, "9:20", "Clip is 9:20 portrait", "1280\u00D7720+"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ratio);
        EXPECT_EQ(clipAspectLabel(c.ratio), QString::fromUtf8(c.label));
        EXPECT_EQ(clipAspectNote(c.ratio), QString::fromUtf8(c.note));
        EXPECT_EQ(recommendedThumbnailText(c.ratio), QString::fromUtf8(c.size));
    }
    EXPECT_EQ(aspectRatioLabel(1.5), "3:2");
    EXPECT_EQ(aspectRatioLabel(1.0 / 0.5625), "16:9");
}

TEST(PostingTexts, TitleAndCaptionLimitsCountCharactersOfTheTrimmedText) {
    const QString hundred(100, QLatin1Char('a'));
    EXPECT_FALSE(youtubeTitleError(hundred));
    EXPECT_FALSE(youtubeTitleError(QStringLiteral("  \n") + hundred + QStringLiteral("  ")));
    EXPECT_EQ(youtubeTitleError(hundred + QLatin1Char('a')),
              QStringLiteral("Title must be 100 characters or fewer."));
    EXPECT_EQ(youtubeTitleError(QStringLiteral(" \n\t ")),
              QStringLiteral("Add a title before posting."));
    // A flag and a letter with a combining accent are one character each.
    QString emoji;
    for (int i = 0; i < 50; ++i) emoji += QStringLiteral("\U0001F1E9\U0001F1EAe\u0301");
    EXPECT_EQ(characterCount(emoji), 100);
    EXPECT_FALSE(youtubeTitleError(emoji));

    const QString caption2200(2200, QLatin1Char('b'));
    EXPECT_FALSE(instagramCaptionError(caption2200));
    EXPECT_EQ(instagramCaptionError(caption2200 + QLatin1Char('b')),
              QStringLiteral("Caption must be 2200 characters or fewer."));
    EXPECT_EQ(instagramCaptionError(QStringLiteral("   ")),
              QStringLiteral("Add a caption before posting."));
    // The blank line between the first line and the body counts.
    const QString joined =
        instagramCaption(QStringLiteral("Hook"), QString(2195, QLatin1Char('c')));
    EXPECT_EQ(characterCount(joined), 2201);
    EXPECT_TRUE(instagramCaptionError(joined));
}

TEST(PostingTexts, CaptionsTitlesHashtagsAndButtons) {
    EXPECT_EQ(instagramCaption(QStringLiteral("  Hook \n"), QStringLiteral("\n Body  ")),
              QStringLiteral("Hook\n\nBody"));
    EXPECT_EQ(instagramCaption(QString(), QStringLiteral(" Body ")), QStringLiteral("Body"));
    EXPECT_EQ(instagramCaption(QStringLiteral("Hook"), QStringLiteral("  \n")),
              QStringLiteral("Hook"));
    EXPECT_EQ(instagramCaption(QStringLiteral(" "), QString()), QString());

    EXPECT_EQ(defaultPostTitle(clipTitled(QStringLiteral("   "))), QStringLiteral("Clip"));
    EXPECT_EQ(characterCount(defaultPostTitle(clipTitled(QString(150, QLatin1Char('x'))))), 100);

    EXPECT_EQ(clipHashtags(clipTitled("a", QStringLiteral(R"(["ai","tools","ai"])"))),
              (QStringList{"ai", "tools", "ai"}));
    for (const char* bad : {"not json", R"({"a":1})", R"([1,2])"})
        EXPECT_TRUE(clipHashtags(clipTitled("a", QString::fromUtf8(bad))).isEmpty()) << bad;
    EXPECT_TRUE(clipHashtags(clipTitled("a")).isEmpty());
    EXPECT_EQ(tagsJSON({"ai", "x y"}), QStringLiteral(R"(["ai","x y"])"));

    EXPECT_EQ(postButtonTitle(SocialPlatform::youtube, 1), "Post to YouTube");
    EXPECT_EQ(postButtonTitle(SocialPlatform::instagram, 12), "Post 12 to Instagram");
    EXPECT_EQ(scheduleButtonTitle(1), "Schedule Post");
    EXPECT_EQ(scheduleButtonTitle(4), "Schedule 4 Posts");

    EXPECT_EQ(youtubeConnectedMessage(QStringLiteral("  Garden TV ")),
              QStringLiteral("You\u2019re connected as Garden TV. You can start posting clips "
                             "from Export \u2192 Social."));
    EXPECT_EQ(youtubeConnectedMessage(QStringLiteral(" ")),
              QStringLiteral("You\u2019re connected as your channel. You can start posting clips "
                             "from Export \u2192 Social."));
    EXPECT_EQ(instagramConnectedMessage(QStringLiteral(" studio ")),
              instagramConnectedMessage(QStringLiteral("@studio")));
    EXPECT_TRUE(instagramConnectedMessage(QString()).contains(QStringLiteral("as Instagram.")));

    EXPECT_EQ(socialPlatformFromRaw(QStringLiteral("instagram")), SocialPlatform::instagram);
    EXPECT_FALSE(socialPlatformFromRaw(QStringLiteral("YouTube")));
    EXPECT_FALSE(socialPlatformFromRaw(QString()));
}

TEST(PostingTexts, StaggeredTimesCoverOffsetsAndReelOptions) {
    const QDateTime start(QDate(2026, 3, 3), QTime(10, 0));
    const auto times = staggeredPostTimes(start, 3, 15);
    ASSERT_EQ(times.size(), 3u);
    EXPECT_EQ(times[1], start.addSecs(900));
    EXPECT_EQ(times[2], start.addSecs(1800));
    EXPECT_TRUE(staggeredPostTimes(start, 0, 15).empty());
    EXPECT_TRUE(staggeredPostTimes(start, -2, 15).empty());
    for (const QDateTime& t : staggeredPostTimes(start, 3, -5)) EXPECT_EQ(t, start);

    EXPECT_EQ(coverOffsetMs(1.0625), 1063);
    EXPECT_EQ(coverOffsetMs(3.2704), 3270);
    EXPECT_EQ(coverOffsetMs(-1.0), 0);

    const QJsonObject extra =
        QJsonDocument::fromJson(
            instagramExtraJSON(false, 1250, QStringLiteral("@Ann, bob"), QStringLiteral("Song"))
                .toUtf8())
            .object();
    EXPECT_EQ(extra.keys(),
              (QStringList{"audioName", "collaborators", "shareToFeed", "thumbOffsetMs"}));
    EXPECT_EQ(extra.value("collaborators").toString(), "@Ann, bob");
    EXPECT_EQ(extra.value("thumbOffsetMs").toInt(), 1250);
}

TEST(PostingTexts, BestTimesFollowTheWeekdayAndHourOfTheZone) {
    const QTimeZone zone("Europe/Berlin");
    // 3 March 2026 is a Tuesday.
    const auto at = [&](int day, int h, int m) {
        return QDateTime(QDate(2026, 3, day), QTime(h, m), zone);
    };
    struct Case {
        int day, hour, minute;
        bool high;
    };
    const Case cases[] = {{3, 12, 0, true},  {3, 15, 59, true},  {3, 11, 59, false},
                          {3, 16, 0, false}, {5, 18, 0, true},   {6, 21, 59, true},
                          {6, 22, 0, false}, {6, 11, 59, false}, {4, 13, 0, false},
                          {2, 13, 0, false}, {7, 13, 0, false},  {8, 13, 0, false}};
    for (const Case& c : cases)
        EXPECT_EQ(isHighEngagementTime(at(c.day, c.hour, c.minute), zone), c.high)
            << c.day << " " << c.hour << ":" << c.minute;
    // The same moment is a Tuesday afternoon in Berlin but not in Tokyo.
    EXPECT_FALSE(isHighEngagementTime(at(3, 15, 0), QTimeZone("Asia/Tokyo")));
    EXPECT_TRUE(timeZoneNote(at(3, 13, 0), zone, false).contains(QStringLiteral("(CET)")));
}

TEST(PostingTexts, WeekStripFollowsTheLocalesFirstDayAndKeepsTheTimeOfDay) {
    const QDate tuesday(2026, 3, 3);
    const auto us = weekDates(tuesday, 0, QLocale(QLocale::English, QLocale::UnitedStates));
    const auto de = weekDates(tuesday, 0, QLocale(QLocale::German, QLocale::Germany));
    ASSERT_EQ(us.size(), 7u);
    EXPECT_EQ(us.front(), QDate(2026, 3, 1));  // Sunday
    EXPECT_EQ(de.front(), QDate(2026, 3, 2));  // Monday
    // Letters name the day of their own cell.
    const QStringList usLetters =
        weekDayLetters(us, QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(usLetters.join(QString()), QStringLiteral("SMTWTFS"));
    EXPECT_EQ(weekDayLetters(de, QLocale(QLocale::German, QLocale::Germany)).first(), "M");
    EXPECT_EQ(weekRangeText(de, QLocale(QLocale::English, QLocale::UnitedStates)),
              QStringLiteral("Mar 2 \u2013 Mar 8"));
    EXPECT_EQ(weekDates(tuesday, -1, QLocale(QLocale::German)).front(), QDate(2026, 2, 23));

    const QTimeZone berlin("Europe/Berlin");
    const QDateTime picked(QDate(2026, 3, 3), QTime(9, 41, 27), berlin);
    EXPECT_EQ(moveToDay(picked, QDate(2026, 3, 6), berlin),
              QDateTime(QDate(2026, 3, 6), QTime(9, 41), berlin));
    // 02:30 does not exist on 29 March 2026 in Berlin: the next time that does.
    const QDateTime night(QDate(2026, 3, 28), QTime(2, 30), berlin);
    const QDateTime moved = moveToDay(night, QDate(2026, 3, 29), berlin);
    EXPECT_EQ(moved.date(), QDate(2026, 3, 29));
    EXPECT_GE(moved.time(), QTime(3, 0));
}

TEST(PostingTexts, SuggestedFramesSamplePoints) {
    const auto two = thumbnailSamplePoints(10.0, 12.0, 90, false);
    ASSERT_EQ(two.size(), 3u);
    EXPECT_NEAR(two[0].time, 10.24, 1e-9);
    EXPECT_NEAR(two[1].time, 10.9, 1e-9);
    EXPECT_NEAR(two[2].time, 11.64, 1e-9);
    const auto thirty = thumbnailSamplePoints(0.0, 30.0, 82, false);
    ASSERT_EQ(thirty.size(), 4u);
    EXPECT_EQ(thirty[3].label, "Peak");
    EXPECT_NEAR(thirty[3].time, 12.6, 1e-9);
    EXPECT_EQ(thumbnailSamplePoints(0.0, 30.0, 65, false)[3].label, "Mid");
    EXPECT_EQ(thumbnailSamplePoints(0.0, 30.0, 82, true).size(), 3u);
    for (const auto& p : thumbnailSamplePoints(4.0, 4.05, 0, false)) EXPECT_DOUBLE_EQ(p.time, 4.0);
}

}  // namespace
}  // namespace vantorel::social
