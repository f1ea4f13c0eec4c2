// Beat selection against a local language-model server that answers with
// scripted beats.

#include "montage/narrative_selector.h"
#include "language/llm_service.h"
#include "platform/language_model_http.h"
#include "testing/analysed_talk.h"
#include "testing/language_model_test_server.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

using namespace vantorel;
using namespace vantorel::montage;
using Server = vantorel::testing::LanguageModelTestServer;

namespace {

platform::HttpLanguageModelBackend::Config configFor(const QString& url) {
    platform::HttpLanguageModelBackend::Config c;
    c.baseURLs = {url};
    c.requestTimeoutSeconds = 20;
    c.probeTimeoutMs = 1000;
    return c;
}

QString answer(const QJsonArray& beats, double confidence = 0.82) {
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"status", "composed"},
                                                       {"overall_confidence", confidence},
                                                       {"beats", beats}})
                                 .toJson(QJsonDocument::Compact));
}

QJsonObject beat(double s, double e, const char* why) {
    return {{"start_seconds", s}, {"end_seconds", e}, {"rationale", why}};
}

// The order line of the prompt follows the switch, but the beats always come
// back in source order, even from a hook-first answer.
TEST(NarrativeSelector, ReturnsTheModelsBeatsInSourceOrderWhicheverOrderWasAsked) {
    const auto& talk = vantorel::testing::analysedTalk();
    ASSERT_TRUE(talk.error.isEmpty()) << talk.error.toStdString();
    ASSERT_FALSE(talk.transcript.empty());
    const auto& segs = talk.transcript;
    // A late stretch first (the hook), then an early one.
    const auto& late = segs.back();
    const auto& early = segs.front();
    QString lastPrompt;
    Server server([&](const Server::Received& r) {
        lastPrompt = QString::fromUtf8(QJsonDocument(r.body).toJson());
        return Server::chat(answer({beat(late.startTime, late.endTime, "strong hook"),
                                    beat(early.startTime, early.endTime, "context")}));
    });
    language::LLMService llm(
        std::make_shared<platform::HttpLanguageModelBackend>(configFor(server.baseURL())));
    const MontageNarrativeSelector selector(llm);
    for (bool chronological : {false, true}) {
        const auto result = selector.selectBeats(talk.transcript, chronological, "Garden Talk", 30);
        ASSERT_EQ(result.kind, NarrativeSelectionResult::Kind::composed)
            << result.reason.toStdString();
        EXPECT_EQ(result.method, SelectionMethod::singlePass);
        EXPECT_DOUBLE_EQ(result.confidence, 0.82);
        ASSERT_EQ(result.beats.size(), 2u);
        EXPECT_LT(result.beats[0].sourceStart, result.beats[1].sourceStart) << chronological;
        EXPECT_EQ(result.beats[1].rationale, std::optional<QString>("strong hook"));
        EXPECT_TRUE(lastPrompt.contains(chronological ? "chronological (source timeline)"
                                                      : "strongest hook beat"));
    }
}

// The rules end where the index begins, with nothing between the model's
// instructions and the index lines.
TEST(NarrativeSelector, PromptsEndWithTheirIndexHeading) {
    const struct {
        QString rules;
        QString ending;
    } cases[] = {
        {narrative::singlePassRules("Garden Talk", 30.9, false),
         "list beats with start_seconds, end_seconds, and rationale.\n\nINDEX:\n"},
        {narrative::chunkRules("Garden Talk", 1, 2, 30, true),
         "or \"insufficient\" if this chunk has nothing useful.\n\nINDEX CHUNK:\n"},
        {narrative::assemblyRules("Garden Talk", 30, true),
         "set status to \"insufficient\".\n\nCANDIDATES:\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ending.toStdString());
        EXPECT_TRUE(c.rules.endsWith(c.ending)) << c.rules.right(160).toStdString();
        EXPECT_FALSE(c.rules.contains("user message"));
    }
    EXPECT_TRUE(narrative::singlePassRules("T", 30.9, false).contains("~30 seconds"));
}

TEST(NarrativeSelector, FallsBackWithAReasonWhenTheModelFailsOrTheTalkIsThin) {
    const auto& talk = vantorel::testing::analysedTalk();
    ASSERT_TRUE(talk.error.isEmpty()) << talk.error.toStdString();
    Server server([](const Server::Received&) { return Server::Reply{500, "boom", 0, false}; });
    language::LLMService llm(
        std::make_shared<platform::HttpLanguageModelBackend>(configFor(server.baseURL())));
    const MontageNarrativeSelector selector(llm);
    auto r = selector.selectBeats(talk.transcript, true, "t", 30);
    EXPECT_EQ(r.kind, NarrativeSelectionResult::Kind::fallbackScoreGreedy);
    EXPECT_TRUE(r.reason.endsWith("using standard selection")) << r.reason.toStdString();
    EXPECT_EQ(selector.selectBeats({}, true, "t", 30).reason, "No transcript available");
    const core::TranscriptSegments thin = {core::TranscriptSegment::make(0, 3, "just a few words")};
    EXPECT_EQ(selector.selectBeats(thin, true, "t", 30).reason, "not speech-rich");
}

}  // namespace
