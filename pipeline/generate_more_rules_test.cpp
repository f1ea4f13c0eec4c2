#include "pipeline/generate_more_rules.h"

#include "language/clip_titles.h"
#include "language/title_ranking.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

using namespace vantorel;
using namespace vantorel::pipeline;
using core::ClipCategory;

TEST(GenerateMoreRulesTest, UncoveredGaps) {
    using Gaps = std::vector<TimeRange>;
    struct Case {
        const char* name;
        std::vector<TimeRange> ranges;
        double duration;
        Gaps expected;
    };
    const std::vector<Case> cases = {
        {"worked example", {{10, 40}, {35, 70}, {200, 230}}, 300, {{70, 200}, {230, 300}}},
        {"no clips", {}, 300, {{0, 300}}},
        {"12 s video has none", {}, 12, {}},
        {"exactly 12 s between clips counts", {{0, 10}, {22, 40}}, 40, {{10, 22}}},
        {"11.9 s does not", {{0, 10}, {21.9, 40}}, 40, {}},
        {"0.04 s clip bounds nothing", {{20, 20.04}}, 40, {{0, 40}}},
        {"end beyond duration is clamped", {{0, 10}, {30, 99}}, 50, {{10, 30}}},
        {"reversed range read in order", {{40, 20}}, 60, {{0, 20}, {40, 60}}},
        {"nested clips merge", {{0, 50}, {10, 20}}, 70, {{50, 70}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(findUncoveredGaps(c.ranges, c.duration), c.expected) << c.name;
}

TEST(GenerateMoreRulesTest, WindowsCapRotationAndFallback) {
    const std::vector<TimeRange> worked{{70, 200}, {230, 300}};
    EXPECT_DOUBLE_EQ(windowLength(worked), 45.0);
    EXPECT_EQ(windowCap(worked), 2);
    EXPECT_EQ(scanRotation(3), 2);
    EXPECT_EQ(scanRotation(0), 1);
    EXPECT_DOUBLE_EQ(windowLength({{0, 13}}), 13.0);
    EXPECT_DOUBLE_EQ(windowLength({{0, 12}}), 12.0);

    std::vector<TimeRange> seven;
    for (int i = 0; i < 7; ++i) seven.emplace_back(i * 30.0, i * 30.0 + 20.0);
    EXPECT_EQ(windowCap(seven), 5);
    const auto windows = fallbackWindows(seven, windowCap(seven), 45.0);
    ASSERT_EQ(windows.size(), 5u);
    for (size_t i = 0; i < windows.size(); ++i) {
        EXPECT_DOUBLE_EQ(windows[i].startTime, seven[i].first);
        EXPECT_DOUBLE_EQ(windows[i].endTime, seven[i].second);  // cut at the gap's end
        EXPECT_DOUBLE_EQ(windows[i].visualScore, 0.5);
        EXPECT_DOUBLE_EQ(windows[i].audioScore, 0.5);
        EXPECT_FALSE(windows[i].salientX.has_value());
    }
    EXPECT_DOUBLE_EQ(fallbackWindows({{0, 300}}, 1, 45.0)[0].endTime, 45.0);
}

TEST(GenerateMoreRulesTest, OverlapFilterKeepsTouchingResults) {
    core::ClipResult touching;
    touching.startTime = 20;
    touching.endTime = 40;
    core::ClipResult overlapping;
    overlapping.startTime = 50;
    overlapping.endTime = 70;
    core::ClipResult clear;
    clear.startTime = 80;
    clear.endTime = 90;
    const auto kept = resultsOutside({touching, overlapping, clear}, {{40, 50.1}, {0, 20}});
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_DOUBLE_EQ(kept[0].startTime, 20);
    EXPECT_DOUBLE_EQ(kept[1].startTime, 80);
}

TEST(GenerateMoreRulesTest, TextsAndProgress) {
    EXPECT_EQ(savingStatus(0), QStringLiteral("Finishing…"));
    EXPECT_EQ(savingStatus(1), QStringLiteral("Saving 1 new clip…"));
    EXPECT_EQ(savingStatus(3), QStringLiteral("Saving 3 new clips…"));
    EXPECT_EQ(addedBanner(1), QStringLiteral("Added 1 new clip."));
    EXPECT_EQ(addedBanner(2), QStringLiteral("Added 2 new clips."));
    EXPECT_DOUBLE_EQ(scanProgress(0.5), 0.265);
    EXPECT_DOUBLE_EQ(scanProgress(3.0), 0.45);
    EXPECT_DOUBLE_EQ(scoringProgress(1.0), 0.92);
    EXPECT_DOUBLE_EQ(scoringProgress(-0.5), 0.58 - 0.17);  // negatives are not raised
}

TEST(GenerateMoreRulesTest, NewClipFromResult) {
    core::ClipResult r;
    r.startTime = 12;
    r.endTime = 40;
    r.score = 77;
    r.title = "A title";
    r.hookText = "hook";
    r.reason = "reason";
    r.category = ClipCategory::emotion;
    r.suggestedHashtags = {"#one", "#two"};
    r.rationaleJSON = "{}";
    r.salientX = 0.3;
    const QUuid project = QUuid::createUuid();
    const QDateTime now = QDateTime::currentDateTime();
    const core::Clip c = clipFromResult(r, project, now);
    EXPECT_FALSE(c.id.isNull());
    EXPECT_EQ(c.projectId, project);
    EXPECT_EQ(c.title, "A title");
    EXPECT_EQ(c.viralityScore, 77);
    EXPECT_EQ(c.aiReason, "reason");
    EXPECT_EQ(c.category, ClipCategory::emotion);
    EXPECT_EQ(QJsonDocument::fromJson(c.suggestedHashtags->toUtf8()).array(),
              QJsonArray({"#one", "#two"}));
    EXPECT_EQ(c.rationaleJSON, QStringLiteral("{}"));
    EXPECT_EQ(c.createdAt, now);
    EXPECT_FALSE(c.salientX.has_value());
    EXPECT_FALSE(c.isFavorite || c.isCustom || c.isExported || c.isMontage);
}

TEST(GenerateMoreRules, ANewClipNeverRepeatsAnotherClipsTitle) {
    core::ClipResult r;
    r.startTime = 30;
    r.endTime = 40;
    r.title = "Compost Feeds the Soil";
    r.transcriptText =
        "Compost feeds the soil beneath your tomatoes. Turn the pile every spring and autumn.";
    struct Case {
        const char* name;
        QStringList taken;
    };
    const Case cases[] = {
        {"the scorer's title is free", {}},
        {"another clip has it", {"Compost feeds the soil"}},
        {"other clips have every title of the words",
         {"Compost Feeds the Soil", "Compost feeds the soil beneath your tomatoes",
          "Turn the pile every spring and autumn"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const core::Clip clip = clipFromResult(r, QUuid::createUuid(), QDateTime::currentDateTime(),
                                               language::ClipTitles::takenKeys(c.taken));
        SCOPED_TRACE(clip.title.toStdString());
        EXPECT_FALSE(clip.title.isEmpty());
        for (const QString& other : c.taken)
            EXPECT_NE(language::normalizedTitleKey(clip.title),
                      language::normalizedTitleKey(other));
        if (c.taken.isEmpty()) {
            EXPECT_EQ(clip.title, r.title);
        }
    }
}
