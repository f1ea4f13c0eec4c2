/*
 * Checks the preference calculation on hand-made event lists and the event row built from a clip,
 * without opening a database.
 */
#include "core/clip_feedback_service.h"

#include <gtest/gtest.h>

using namespace vantorel::core;
using Type = ClipFeedback::EventType;

namespace {

// Expands each group of type, content and count into that many events. Fields the calculation
// ignores, such as clipId and timestamp, keep their defaults.
std::vector<ClipFeedback> events(
    std::initializer_list<std::tuple<Type, std::optional<QString>, int>> groups) {
    std::vector<ClipFeedback> out;
    for (const auto& [type, content, n] : groups) {
        for (int i = 0; i < n; ++i) {
            ClipFeedback f;
            f.id = QUuid::createUuid();
            f.eventType = type;
            f.contentType = content;
            out.push_back(f);
        }
    }
    return out;
}

}  // namespace

TEST(LearnedPreferences, WorkedExamplesAndThresholds) {
    // The calculation is static, so no service or store is needed.
    const auto compute = ClipFeedbackService::computeSignalPreferences;
    // Exported tutorial 5, faceless 3, none 2; deleted speech 4; favourited 6.
    auto r = compute(events({{Type::exported, QStringLiteral("tutorial"), 5},
                             {Type::exported, QStringLiteral("faceless"), 3},
                             {Type::exported, std::nullopt, 2},
                             {Type::deleted, QStringLiteral("speech"), 4},
                             {Type::favorited, std::nullopt, 6}}));
    // The 20 events just reach the minimum. Speech has deletions but no exports, so it is not
    // visited and gets no entry of its own.
    ASSERT_EQ(r.size(), 1);
    // The shares are 0.5, 0.3 and 0.2 of ten exports, none of them among the deletions. All three
    // types fall to Visual Saliency: (0.5 + 0.3 + 0.2) * 0.05 = 0.05.
    EXPECT_NEAR(r.value("Visual Saliency"), 0.05, 1e-12);

    // 25 events are enough, but there are no exports to take shares of.
    EXPECT_TRUE(compute(events({{Type::favorited, std::nullopt, 10},
                                {Type::deleted, std::nullopt, 10},
                                {Type::unfavorited, std::nullopt, 5}}))
                    .isEmpty());
    // The reverse case: exports without a single deletion.
    EXPECT_TRUE(compute(events({{Type::exported, QStringLiteral("asmr"), 25}})).isEmpty());
    EXPECT_TRUE(compute(events({{Type::exported, QStringLiteral("asmr"), 10},
                                {Type::deleted, QStringLiteral("speech"), 9}}))
                    .isEmpty());  // 19 events

    // A difference of exactly 0.1 adds nothing: exported 6/10 action, deleted 5/10 action.
    auto edge = compute(events({{Type::exported, QStringLiteral("action"), 6},
                                {Type::exported, QStringLiteral("music"), 4},
                                {Type::deleted, QStringLiteral("action"), 5},
                                {Type::deleted, QStringLiteral("music"), 5}}));
    EXPECT_FALSE(edge.contains("Motion Intensity"));

    // Letter case counts: "ASMR" is not "asmr".
    auto upper = compute(events({{Type::exported, QStringLiteral("ASMR"), 10},
                                 {Type::deleted, QStringLiteral("speech"), 10}}));
    EXPECT_NEAR(upper.value("Visual Saliency"), 0.05, 1e-12);
    EXPECT_FALSE(upper.contains("Audio Texture"));
}

TEST(LearnedPreferences, EventFromClip) {
    Clip clip;
    clip.id = QUuid::createUuid();
    clip.viralityScore = 64;
    const QUuid project = QUuid::createUuid();
    auto plain = ClipFeedbackService::makeEvent(Type::deleted, clip, project);
    EXPECT_EQ(plain.clipId, clip.id);
    EXPECT_EQ(plain.projectId, project);
    EXPECT_EQ(plain.scoreAtEvent, 64);
    // The clip has no rationale text yet, so there is no content type to copy.
    EXPECT_FALSE(plain.contentType);
    EXPECT_FALSE(plain.viewCount || plain.retentionRate);
    // An empty signal list is enough for the rationale to decode and supply its content type.
    clip.rationaleJSON = QStringLiteral("{\"signals\":[],\"contentType\":\"faceless\"}");
    EXPECT_EQ(ClipFeedbackService::makeEvent(Type::favorited, clip, project).contentType,
              QStringLiteral("faceless"));
}
