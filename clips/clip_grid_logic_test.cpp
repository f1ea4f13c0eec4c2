#include "clips/clip_grid_logic.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

using namespace vantorel;
using namespace vantorel::clips;
using core::ClipCategory;

namespace {

core::Clip makeClip(const QString& title, qint64 score, ClipCategory category, double start,
                    double end, int createdMinutes = 0, const QString& hook = {}) {
    core::Clip c;
    c.id = QUuid::createUuid();
    c.projectId = QUuid::fromString(QStringLiteral("{11111111-2222-3333-4444-555555555555}"));
    c.title = title;
    c.viralityScore = score;
    c.category = category;
    c.hookText = hook;
    c.startTime = start;
    c.endTime = end;
    c.createdAt = QDateTime(QDate(2026, 1, 1), QTime(10, 0)).addSecs(createdMinutes * 60);
    return c;
}

QStringList titles(const std::vector<core::Clip>& clips) {
    QStringList out;
    for (const auto& c : clips) out << c.title;
    return out;
}

std::vector<core::Clip> sample() {
    return {
        makeClip("Alpha", 70, ClipCategory::story, 0, 30, 3, "Garden  soil"),
        makeClip("beta", 90, ClipCategory::insight, 40, 50, 1, "water first"),
        makeClip("Gamma", 70, ClipCategory::tutorial, 60, 120, 2, "compost"),
        makeClip("Delta", 50, ClipCategory::story, 130, 140, 3, "the end"),
    };
}

}  // namespace

TEST(ClipGridLogicTest, FiltersSearchesAndSortsStably) {
    const auto clips = sample();
    auto withReason = clips;
    withReason[0].aiReason = "zebra";
    withReason[0].suggestedHashtags = "[\"zebra\"]";
    const QSet<ClipCategory> all(core::allClipCategories().begin(),
                                 core::allClipCategories().end());
    struct Case {
        const char* name;
        QSet<ClipCategory> categories;
        QString search;
        SortOrder order;
        QStringList expected;
    };
    const std::vector<Case> cases = {
        {"empty set shows all, equal scores keep store order",
         {},
         "",
         SortOrder::viralityScore,
         {"beta", "Alpha", "Gamma", "Delta"}},
        {"all five categories show all",
         all,
         "",
         SortOrder::viralityScore,
         {"beta", "Alpha", "Gamma", "Delta"}},
        {"one category", {ClipCategory::story}, "", SortOrder::viralityScore, {"Alpha", "Delta"}},
        {"search ignores case", {}, "BETA", SortOrder::viralityScore, {"beta"}},
        {"search reads hook text", {}, "compost", SortOrder::viralityScore, {"Gamma"}},
        {"two blanks taken literally", {}, "  ", SortOrder::viralityScore, {"Alpha"}},
        {"reason and hashtags not searched", {}, "zebra", SortOrder::viralityScore, {}},
        {"longest first", {}, "", SortOrder::duration, {"Gamma", "Alpha", "beta", "Delta"}},
        {"newest first, equal dates keep order",
         {},
         "",
         SortOrder::dateCreated,
         {"Alpha", "Delta", "Gamma", "beta"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(titles(applyFilters(withReason, c.categories, c.search, c.order)), c.expected)
            << c.name;
}

TEST(ClipGridLogicTest, SortOrderRawValuesRoundTrip) {
    EXPECT_EQ(rawValue(SortOrder::viralityScore), QStringLiteral("Score ↓"));
    EXPECT_EQ(rawValue(SortOrder::duration), QStringLiteral("Duration"));
    EXPECT_EQ(rawValue(SortOrder::dateCreated), QStringLiteral("Date Created"));
    for (SortOrder o : allSortOrders()) EXPECT_EQ(sortOrderFromRaw(rawValue(o)), o);
    EXPECT_FALSE(sortOrderFromRaw(QStringLiteral("score")).has_value());
}

TEST(ClipGridLogicTest, ReloadMergeDecisions) {
    const auto current = sample();
    using Kind = ReloadMerge::Kind;

    auto same = current;
    EXPECT_EQ(mergeReloadedClips(current, same).kind, Kind::unchanged);

    auto retitled = current;
    retitled[2].title = "Gamma renamed";
    // The store gives start order; the grid may hold another order.
    std::reverse(retitled.begin(), retitled.end());
    const auto patched = mergeReloadedClips(current, retitled);
    ASSERT_EQ(patched.kind, Kind::patched);
    EXPECT_EQ(titles(patched.clips), (QStringList{"Alpha", "beta", "Gamma renamed", "Delta"}));

    auto titleAndHook = current;
    titleAndHook[1].title = "new";
    titleAndHook[1].hookText = "new hook";
    EXPECT_EQ(mergeReloadedClips(current, titleAndHook).kind, Kind::replace);

    auto removed = current;
    removed.pop_back();
    const auto replaced = mergeReloadedClips(current, removed);
    EXPECT_EQ(replaced.kind, Kind::replace);
    EXPECT_EQ(replaced.clips.size(), 3u);

    EXPECT_EQ(mergeReloadedClips({}, {}).kind, Kind::unchanged);
}

TEST(ClipGridLogicTest, PoolDerivedFromClips) {
    const auto moments = momentsFromClips({makeClip("x", 87, ClipCategory::story, 5, 25)});
    ASSERT_EQ(moments.size(), 1u);
    EXPECT_DOUBLE_EQ(moments[0].viralityScore, 0.87);
    EXPECT_EQ(moments[0].segment.activityLabel, QStringLiteral("story"));
    EXPECT_DOUBLE_EQ(moments[0].segment.motionScore, 0.5);
    EXPECT_DOUBLE_EQ(moments[0].segment.startTime, 5.0);
    EXPECT_DOUBLE_EQ(moments[0].segment.endTime, 25.0);
    EXPECT_TRUE(momentsFromClips({}).empty());
}

TEST(ClipGridLogicTest, UncoveredGaps) {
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

TEST(ClipGridLogicTest, WindowsCapRotationAndFallback) {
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

TEST(ClipGridLogicTest, OverlapFilterKeepsTouchingResults) {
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

TEST(ClipGridLogicTest, TextsAndProgress) {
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

TEST(ClipGridLogicTest, NewClipFromResult) {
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

TEST(ClipGridLogicTest, TitleSourceTextNeedsMoreThanEightCharacters) {
    core::Clip clip = makeClip("Clip 1", 50, ClipCategory::story, 10, 20, 0, "  the hook  ");
    core::TranscriptSegment seven;
    seven.startTime = 9;
    seven.endTime = 12;
    seven.text = "Seven c";
    core::TranscriptSegment outside;
    outside.startTime = 20;  // touches the end: not under the clip
    outside.endTime = 25;
    outside.text = "far away words";
    EXPECT_EQ(clipTranscriptText(clip, {seven, outside}), QStringLiteral("the hook"));
    seven.text = "Nine char";
    EXPECT_EQ(clipTranscriptText(clip, {seven, outside}), QStringLiteral("Nine char"));
    EXPECT_EQ(clipTranscriptText(clip, {}), QStringLiteral("the hook"));
}
