/*
 * Checks sentence location, boundary refinement, the prompt's line breaks and the concurrent
 * scoring path. The first three use fixed sentences and need no server. The last one sends real
 * HTTP requests to a local test server whose replies cannot be parsed, so it also covers the
 * retries and the offline fallback.
 */
#include "language/semantic_segment_scoring.h"
#include "language/language_test_support.h"
#include "platform/language_model_http.h"
#include "testing/language_model_test_server.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QSettings>

#include <thread>

using namespace vantorel;
using namespace vantorel::language;
using Server = vantorel::testing::LanguageModelTestServer;

namespace {

// Carries just the members the scoring templates read, which is all they ask of a segment type.
struct Segment {
    double startTime = 0;
    double endTime = 0;
    QString fullText;
    QStringList themeKeywords;
};
struct Sentence {
    QString text;
    double startTime = 0;
    double endTime = 0;
};

// Six sentences of two seconds each, without gaps from 0 to 12, so sentence index k starts at 2k
// seconds.
std::vector<Sentence> sentences() {
    return {{"One.", 0, 2},  {"Two.", 2, 4},   {"Three.", 4, 6},
            {"Four.", 6, 8}, {"Five.", 8, 10}, {"Six.", 10, 12}};
}

// A guard that changes nothing.
auto keepAll = [](const std::vector<Sentence>& clip, const std::vector<Sentence>&) {
    // An empty findings list means nothing is logged, and the clip's first and last sentences set
    // the bounds.
    return std::make_pair(clip, QStringList{});
};

}  // namespace

namespace {
// The first and last sentence texts of the segment, and the window's ends.
QStringList placed(const Segment& segment) {
    // A segment with no sentence gives an empty list; value(0) on that list yields an empty
    // string, so a comparison fails cleanly instead of asserting.
    const auto w = locateSegmentSentences(segment, sentences());
    if (!w) return {};
    return {w->sentences.at(w->first).text, w->sentences.at(w->last).text,
            w->sentences.front().text, w->sentences.back().text};
}
}  // namespace

TEST(SemanticScoring, LocatingSentences) {
    // A sentence starting less than 0.25 s before S is the first; 0.3 s before is not.
    EXPECT_EQ(placed({4.2, 7.5, "", {}}).value(0), "Three.");
    // The limit here is 4.3 - 0.25 = 4.05, so the sentence at 4 is passed over and the one at 6
    // leads.
    EXPECT_EQ(placed({4.3, 7.5, "", {}}).value(0), "Four.");
    // "Four." starts 0.005 s before E: not included. Window: two sentences each side.
    EXPECT_EQ(placed({4, 6.005, "", {}}), (QStringList{"Three.", "Three.", "One.", "Five."}));
    // The last sentence starts at 10, which is not above 10.05, so the search runs off the end of
    // the list.
    EXPECT_TRUE(placed({10.3, 12, "", {}}).isEmpty());
    EXPECT_FALSE(
        locateSegmentSentences(Segment{0, 1, "", {}}, std::vector<Sentence>{}).has_value());
}

TEST(SemanticScoring, RefinedBoundariesSnapToSentences) {
    // The limit is 4.25, so "Three." at 4 is left out and "Four." is the only sentence located.
    // The start moves from 4.5 to 6 and the end from 7.5 to 8.
    const Segment seg{4.5, 7.5, "own text", {}};
    const auto b = refineBoundaries(seg, locateSegmentSentences(seg, sentences()), keepAll);
    EXPECT_EQ(b.startTime, 6);
    EXPECT_EQ(b.endTime, 8);
    EXPECT_EQ(b.text, "Four.");
    // Without a window the guard is not consulted and the segment's text is kept.
    const auto own = refineBoundaries(seg, std::optional<SentenceWindow<Sentence>>{}, keepAll);
    EXPECT_EQ(own.text, "own text");
}

TEST(SemanticScoring, PromptKeepsTheLineBreakWithoutKeywords) {
    const QString p = buildSemanticScoringPrompt("text", {}, std::nullopt, std::nullopt).text();
    EXPECT_TRUE(
        p.startsWith("Analyze this transcript segment for short-form video clip "
                     "quality.\n\n\n\nScore 0–100 on each:"));
    EXPECT_TRUE(buildSemanticScoringPrompt("t", {"a", "b"}, std::nullopt, std::nullopt)
                    .text()
                    .contains("\nTheme keywords: a, b.\n\nScore"));
}

TEST(SemanticScoring, ConcurrentScoringKeepsEverySegment) {
    // The reply is not JSON, so each structured request fails and the segment ends in the offline
    // fallback.
    Server server([](const Server::Received&) { return Server::chat("not json", 50); });
    auto config = platform::HttpLanguageModelBackend::Config{};
    config.baseURLs = {server.baseURL()};
    // Also limits the scoring pool, which takes its size from the backend's request slots.
    config.maxConcurrentRequests = 2;
    LLMService service(std::make_shared<platform::HttpLanguageModelBackend>(config));
    const std::vector<Segment> segments{{0, 3, "first segment text", {}},
                                        {4, 7, "second segment text", {}},
                                        {8, 11, "third segment text", {}}};
    std::vector<std::pair<Segment, core::ClipResult>> results;
    std::thread worker([&] {
        results = scoreSegmentsConcurrently(service, segments, sentences(), std::nullopt,
                                            std::nullopt, keepAll, core::CancellationToken::none());
    });
    worker.join();
    ASSERT_EQ(results.size(), 3u);
    QStringList texts;
    for (const auto& [seg, r] : results) {
        // The score and the segment's own text come from the fallback result, not from the
        // server's reply.
        EXPECT_EQ(r.score, 50);
        EXPECT_EQ(r.transcriptText, seg.fullText);
        texts << seg.fullText;
    }
    // Results arrive in completion order, so they are sorted before the comparison.
    texts.sort();
    EXPECT_EQ(texts,
              (QStringList{"first segment text", "second segment text", "third segment text"}));
    // Three segments with three attempts each make nine requests.
    EXPECT_EQ(server.chatRequestCount(), 9);
    EXPECT_LE(server.peakPending(), 2);
}
