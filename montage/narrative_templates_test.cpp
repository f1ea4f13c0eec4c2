// Beat extraction, arrangement and the chronological order of the templates,
// and the plan's JSON form.

#include "montage/narrative_templates.h"
#include "core/json.h"
#include "montage/montage_plan.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <random>

using namespace vantorel;
using namespace vantorel::montage;
namespace NT = vantorel::montage::NarrativeTemplates;

namespace {

ScoredBeat beat(double s, double e, double v, std::optional<QString> label = std::nullopt) {
    return {s, e, v, std::move(label), 0.0};
}

core::ScoredMoment moment(double s, double e, double v) {
    core::ScoredMoment m;
    m.segment.startTime = s;
    m.segment.endTime = e;
    m.viralityScore = v;
    return m;
}

// Irreflexive, asymmetric, transitive, and with transitive incomparability,
// over many random sets of beats crowded within a few seconds of each other
// (where a pairwise "close means by score" rule goes round in circles).
TEST(NarrativeTemplates, ChronologicalOrderIsAStrictWeakOrdering) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> start(0.0, 30.0), score(0.0, 1.0);
    const NT::ChronologicalLess less;
    for (int round = 0; round < 40; ++round) {
        std::vector<ScoredBeat> beats;
        for (int i = 0; i < 12; ++i) {
            const double s = std::round(start(random) * 2) / 2;
            beats.push_back(beat(s, s + 3, std::round(score(random) * 4) / 4));
        }
        // Keyed the way chronologicalOrder keys them.
        auto ordered = NT::chronologicalOrder(beats);
        std::vector<std::pair<int, ScoredBeat>> keyed;
        int cluster = -1;
        std::vector<ScoredBeat> byStart = beats;
        std::stable_sort(byStart.begin(), byStart.end(),
                         [](auto& a, auto& b) { return a.sourceStart < b.sourceStart; });
        for (size_t i = 0; i < byStart.size(); ++i) {
            if (i == 0 || byStart[i].sourceStart - byStart[i - 1].sourceStart >= 5.0) ++cluster;
            keyed.push_back({cluster, byStart[i]});
        }
        for (const auto& a : keyed) {
            EXPECT_FALSE(less(a, a));
            for (const auto& b : keyed) {
                EXPECT_FALSE(less(a, b) && less(b, a));
                for (const auto& c : keyed) {
                    EXPECT_TRUE(!(less(a, b) && less(b, c)) || less(a, c));
                    const bool ab = !less(a, b) && !less(b, a), bc = !less(b, c) && !less(c, b);
                    EXPECT_TRUE(!(ab && bc) || (!less(a, c) && !less(c, a)));
                }
            }
        }
        ASSERT_EQ(ordered.size(), beats.size());
    }
}

TEST(NarrativeTemplates, ChronologicalOrderPutsTheBetterOfCloseBeatsFirstAndClustersInTime) {
    const auto ordered = NT::chronologicalOrder(
        {beat(40, 45, 0.9), beat(3, 8, 0.7), beat(0, 5, 0.4), beat(20, 25, 0.2)});
    ASSERT_EQ(ordered.size(), 4u);
    EXPECT_EQ(ordered[0].sourceStart, 3);  // within 5 s of 0 and better
    EXPECT_EQ(ordered[1].sourceStart, 0);
    EXPECT_EQ(ordered[2].sourceStart, 20);
    EXPECT_EQ(ordered[3].sourceStart, 40);
}

TEST(NarrativeTemplates, WindowsSplitLongMomentsAndRaiseTheirEdges) {
    const auto windows = NT::windowBeats(moment(0, 25, 0.95), 10);
    const std::vector<std::pair<double, double>> expected = {
        {0, 1.0}, {5, 0.95}, {10, 0.95}, {15, 1.0}, {20, 1.0}};
    ASSERT_EQ(windows.size(), expected.size());
    for (size_t i = 0; i < windows.size(); ++i) {
        EXPECT_EQ(windows[i].sourceStart, expected[i].first);
        EXPECT_DOUBLE_EQ(windows[i].viralityScore, expected[i].second);
    }
    EXPECT_EQ(windows.back().sourceEnd, 25);
    EXPECT_EQ(NT::windowBeats(moment(0, 4, 1.3), 10).front().viralityScore, 1.3);
    EXPECT_TRUE(NT::windowBeats(moment(3.0, 3.9, 0.5), 0.5).empty());
    EXPECT_TRUE(NT::extractBeats({}, std::nullopt, 10).empty());
}

TEST(NarrativeTemplates, ArrangementFillsToTheTargetWithHookAndPayoff) {
    TemplateSpec spec = NT::templateSpec(NarrativeTemplate::resultFirst);
    spec.payoffLast = true;
    // Hook 10 s, fill 10 + 10, the 5 s beat would pass 34.5; payoff 6 s fits 36.
    auto arranged = NT::arrangeBeats({beat(0, 10, 0.5), beat(20, 30, 0.9), beat(40, 50, 0.8),
                                      beat(60, 66, 0.85), beat(80, 85, 0.4)},
                                     30, spec);
    ASSERT_EQ(arranged.size(), 4u);
    EXPECT_EQ(arranged[0].sourceStart, 20);  // hook
    EXPECT_EQ(arranged[1].sourceStart, 40);
    EXPECT_EQ(arranged[2].sourceStart, 0);
    EXPECT_EQ(arranged[3].sourceStart, 60);  // payoff

    // Long beats keep their centred window; short ones stay short.
    arranged = NT::arrangeBeats({beat(100, 114, 0.9), beat(0, 2, 0.5)}, 30, spec);
    EXPECT_EQ(arranged[0].sourceStart, 102);
    EXPECT_EQ(arranged[0].sourceEnd, 112);
    EXPECT_EQ(arranged[1].duration(), 2);

    // A run of one label stops at the limit and a new label resets it.
    spec.payoffLast = false;
    arranged = NT::arrangeBeats({beat(0, 5, 0.9, "A"), beat(10, 15, 0.8, "A"),
                                 beat(20, 25, 0.7, "A"), beat(30, 35, 0.6, "B")},
                                60, spec);
    ASSERT_EQ(arranged.size(), 3u);
    EXPECT_EQ(arranged[2].activityLabel, std::optional<QString>("B"));

    // Without a hook the best beat closes the montage.
    arranged = NT::arrangeBeats({beat(0, 7, 0.2), beat(20, 27, 0.9)}, 30,
                                NT::templateSpec(NarrativeTemplate::stepShowcase));
    ASSERT_EQ(arranged.size(), 2u);
    EXPECT_EQ(arranged.back().sourceStart, 20);
    EXPECT_TRUE(NT::arrangeBeats({}, 30, spec).empty());
}

TEST(MontagePlanJson, RoundTripsAndRejectsCaseNames) {
    MontagePlan plan;
    plan.id = QUuid::createUuid();
    plan.projectId = QUuid::createUuid();
    plan.title = "Talk — Beat Sync";
    plan.narrativeTemplate = NarrativeTemplate::speedRampProcess;
    plan.segments = {
        {QUuid::createUuid(), 1, 4, Transition::hardCut, Transition::zoom, std::nullopt, 0.7}};
    plan.createdAt = QDateTime::fromSecsSinceEpoch(1700000000, QTimeZone::utc());
    for (bool song : {false, true}) {
        if (song) {
            plan.songFilePath = "/tmp/song.m4a";
            plan.beatGrid = MontageBeatGrid{{0.5, 1.0}, 120, 0.5, std::nullopt};
        }
        const QJsonObject o = plan.toJson();
        EXPECT_EQ(o.contains("songFilePath"), song);
        EXPECT_EQ(o.contains("beatGrid"), song);
        EXPECT_EQ(o["template"].toString(), "speed_ramp");
        EXPECT_EQ(o["segments"].toArray()[0].toObject()["transitionIn"].toString(), "cut");
        EXPECT_FALSE(o["segments"].toArray()[0].toObject().contains("activityLabel"));
        EXPECT_EQ(MontagePlan::fromJson(o).toJson(), o);
    }
    QJsonObject bad = plan.toJson();
    bad["template"] = "speedRampProcess";
    EXPECT_THROW(MontagePlan::fromJson(bad), core::json::DecodeError);
    bad = plan.toJson();
    bad.remove("musicSync");
    EXPECT_THROW(MontagePlan::fromJson(bad), core::json::DecodeError);
    EXPECT_NE((MontageBeatGrid{{}, 0, 0, std::nullopt}), (MontageBeatGrid{{}, 0, 0, false}));
}

}  // namespace
