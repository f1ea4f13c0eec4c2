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
