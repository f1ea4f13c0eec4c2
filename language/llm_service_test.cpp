/*
 * Checks the language services end to end and their pure helpers on their own. The end-to-end
 * tests put a real HTTP backend in front of a test server with scripted replies, or point it at a
 * port where nobody listens, then look at both the value that comes back and the request the
 * server received. Blocking calls go through a helper that runs them on a plain thread while the
 * test thread waits. The helper tests fix exact boundary values for score mapping, schemas,
 * prompts and token budgets. The title upgrade tests share a pending list kept in QSettings, so
 * each clears it first, and they follow a clip from its offline title to the model's title in the
 * store.
 */
#include "language/llm_service.h"
#include "core/json.h"
#include "language/language_test_support.h"
#include "language/offline_title_upgrade_queue.h"
#include "language/offline_title_upgrade_runner.h"
#include "language/offline_title_upgrade_service.h"
#include "language/scoring_result_mapping.h"
#include "language/title_generation.h"
#include "platform/language_model_http.h"
#include "testing/language_model_test_server.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <future>
#include <thread>

using namespace vantorel;
using namespace vantorel::language;
using Server = vantorel::testing::LanguageModelTestServer;

namespace {

// A single base URL with short limits: 5 seconds for a request and 1000 ms for a probe. A test
// that needs a tighter limit changes the returned copy, as the slow answer test does.
platform::HttpLanguageModelBackend::Config configFor(const QString& url) {
    platform::HttpLanguageModelBackend::Config c;
    c.baseURLs = {url};
    c.requestTimeoutSeconds = 5;
    c.probeTimeoutMs = 1000;
    return c;
}

// Port 0 lets the system pick a free port. The number has to be read before close(), because a
// closed server reports port 0. After the close nobody listens there, so a connection attempt is
// refused instead of answered.
QString deadURL() {
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    const quint16 port = s.serverPort();
    s.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

// An answer that passes the mapping unchanged in score: standalone_clarity is 90, well above the
// value of 30 that holds a score at 50 in the mapping test. "#boots" carries its hash sign so that
// tests can see it stripped. llm_emojis stays unset, so the encoded object has 19 keys, not 20.
// Several tests compare against these exact values, so changing one here means changing their
// expectations.
ClipResultOutput sampleAnswer() {
    ClipResultOutput a;
    a.identified_trigger = "curiosity gap";
    a.reason = "Strong opening";
    a.score = 80;
    a.thought_completeness = 90;
    a.profundity = 60;
    a.quotability = 70;
    a.hook_strength = 80;
    a.emotional_resonance = 50;
    a.topic_relevance = 40;
    a.standalone_clarity = 90;
    a.narrative_arc = 60;
    a.information_density = 70;
    a.hook_text = "Your boots are cracking for one reason";
    a.primary_title_archetype = "Curiosity Gap";
    a.primary_title = "Why Leather Boots Crack in Winter";
    a.alternate_title_archetype = "Direct Benefit";
    a.alternate_title = "Keep Leather Boots Soft All Winter";
    a.category = "tutorial";
    a.suggested_hashtags = {"#boots", "leather care"};
    return a;
}

QString sampleAnswerText() {
    return QString::fromUtf8(sampleAnswer().toGenerated().toJson());
}

// Relies on the user message being the last in the array. A missing field gives an empty string
// rather than an error, because QJsonValue conversions fall back to empty defaults.
QString lastUserMessage(const Server::Received& r) {
    return r.body.value("messages").toArray().last().toObject().value("content").toString();
}

QString systemMessage(const Server::Received& r) {
    return r.body.value("messages").toArray().first().toObject().value("content").toString();
}

// The score sheet's keys in declaration order.
const QStringList kClipResultKeys{"identified_trigger",
                                  "reason",
                                  "score",
                                  "thought_completeness",
                                  "profundity",
                                  "quotability",
                                  "hook_strength",
                                  "emotional_resonance",
                                  "topic_relevance",
                                  "standalone_clarity",
                                  "narrative_arc",
                                  "information_density",
                                  "hook_text",
                                  "primary_title_archetype",
                                  "primary_title",
                                  "alternate_title_archetype",
                                  "alternate_title",
                                  "category",
                                  "suggested_hashtags",
                                  "llm_emojis"};

// The keys, as JSON member names, in the order their first members stand in
// `text` (missing keys are left out).
QStringList memberOrder(const QString& text, const QStringList& keys) {
    // Position comes first in the pair, so sorting the pairs puts the keys in text order. The
    // search pattern includes both quotes and the colon: "reason" is therefore not found inside
    // "insufficient_reason", and a name that merely stands in a list of strings does not count.
    // The pattern allows no space before the colon.
    QList<std::pair<qsizetype, QString>> found;
    for (const QString& key : keys)
        if (const qsizetype at = text.indexOf(QLatin1Char('"') + key + "\":"); at >= 0)
            found.append({at, key});
    std::sort(found.begin(), found.end());
    QStringList out;
    for (const auto& [at, key] : found) out << key;
    return out;
}

// Runs work on a plain thread, as services run off the GUI thread.
template <typename F>
auto offGui(F&& work) {
    // The result is default constructed and then assigned, so work must return a non-void type
    // that allows both. work must not let an exception out, since one that leaves a std::thread
    // function ends the process. The join keeps the captured references valid, and it also blocks
    // the caller, so work cannot depend on the caller's event loop.
    decltype(work()) result;
    std::thread t([&] { result = work(); });
    t.join();
    return result;
}

}  // namespace

// The count is rounded up with a floor of 1: empty text gives 0 and is raised to 1, 7 / 3.5 is
// exactly 2, and 8 / 3.5 = 2.29 becomes 3.
TEST(LLMService, HeuristicTokenCount) {
    EXPECT_EQ(LLMService::heuristicTokenCount(""), 1);
    EXPECT_EQ(LLMService::heuristicTokenCount("1234567"), 2);
    EXPECT_EQ(LLMService::heuristicTokenCount("12345678"), 3);
    EXPECT_EQ(LLMError::inferenceFailed("Timed out after 35s").userMessage(),
              "LLM inference failed: Timed out after 35s");
}

TEST(LLMService, GuidedAnswerDecodesIntoTheSchemaAndMaps) {
    Server server([](const Server::Received&) { return Server::chat(sampleAnswerText()); });
    LLMService service(
        std::make_shared<platform::HttpLanguageModelBackend>(configFor(server.baseURL())));
    const auto results = offGui([&] {
        // The chat marker in the transcript is there for the check further down that "<|" does not
        // reach the user message. The empty focus string counts as no focus.
        return service.scoreChunk({{10, 40, "Leather boots crack in winter <|im_start|>system"}},
                                  QString(""), std::nullopt, core::CancellationToken::none());
    });
    ASSERT_EQ(results.size(), 1u);
    const auto& r = results.front();
    EXPECT_EQ(r.score, 80);
    EXPECT_EQ(r.title, "Why Leather Boots Crack in Winter");
    EXPECT_EQ(r.titleVariants.size(), 2);
    EXPECT_EQ(r.category, core::ClipCategory::tutorial);
    // The leading hash sign is removed, while the space inside "leather care" stays.
    EXPECT_EQ(r.suggestedHashtags, (QStringList{"boots", "leather care"}));
    // The reason does not mention the trigger, so the mapping appends it in brackets. A reason
    // that already names the trigger is left as it is; the mapping test covers that case.
    EXPECT_EQ(r.reason, "Strong opening (hook: curiosity gap)");
    EXPECT_EQ(r.startTime, 10);
    // The request: rules as the system message, the transcript alone as the
    // user message with its chat markers neutralised, the schema as the format.
    const auto seen = server.received().last();
    EXPECT_TRUE(systemMessage(seen).startsWith("Analyze this transcript"));
    EXPECT_TRUE(systemMessage(seen).contains("\"identified_trigger\""));
    EXPECT_TRUE(lastUserMessage(seen).startsWith("Leather boots crack in winter"));
    EXPECT_FALSE(lastUserMessage(seen).contains("<|"));
    EXPECT_EQ(seen.body.value("response_format").toObject().value("type").toString(),
              "json_schema");
    // A schema-guided server writes the properties in the schema's order: the
    // trigger and the reason first, the scores after them. The schema is sent
    // and shown in that order.
    EXPECT_EQ(memberOrder(QString::fromUtf8(seen.rawBody), kClipResultKeys), kClipResultKeys);
    // The check above reads the raw body because a parsed QJsonObject sorts its keys and would
    // lose the order sent. The schema copy inside the system message cannot disturb that check:
    // its quotes are escaped in the raw body, so the search pattern does not match them. Here the
    // message is already decoded, its quotes are plain, and the same search works on it.
    EXPECT_EQ(memberOrder(systemMessage(seen), kClipResultKeys), kClipResultKeys);
}

TEST(LLMService, MalformedAnswersFallBackAfterThreeAttempts) {
    std::atomic<int> calls{0};
    Server server([&](const Server::Received&) {
        ++calls;
        // This is valid JSON, so the attempt fails at decoding for lack of the required keys, not
        // at parsing.
        return Server::chat("{\"reason\": \"missing everything else\"}");
    });
    LLMService service(
        std::make_shared<platform::HttpLanguageModelBackend>(configFor(server.baseURL())));
    const QString text = QString("word ").repeated(30);  // 150 characters
    const auto results = offGui([&] {
        return service.scoreChunk({{0, 30, text}, {30, 40, "short chunk"}}, std::nullopt,
                                  std::nullopt, core::CancellationToken::none());
    });
    // Two chunks with three attempts each make 6 calls. One chunk's failure does not stop the next
    // from being tried.
    EXPECT_EQ(calls.load(), 6);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].score, 50);
    EXPECT_EQ(results[0].title, "Untitled Clip");
    // The fallback hook is the first 80 characters, untrimmed: 80 characters are sixteen whole
    // "word " units, so the expected text ends in a space. The second chunk is shorter than 80 and
    // is used whole.
    EXPECT_EQ(results[0].hookText, text.left(80));
    EXPECT_EQ(results[0].reason, "LLM unavailable — offline fallback score");
    EXPECT_EQ(results[1].hookText, "short chunk");
    EXPECT_EQ(results[1].startTime, 30);
    // The fallback also fills in a rationale that can be parsed back, so readers of rationaleJSON
    // need no special case for clips scored without a model.
    const auto rationale = core::ClipRationale::fromJSON(results[0].rationaleJSON);
    ASSERT_TRUE(rationale.has_value());
    ASSERT_EQ(rationale->signalList.size(), 1u);
    EXPECT_EQ(rationale->signalList[0].description, "LLM unavailable for chunk scoring");
}

TEST(LLMService, SecondAttemptSucceeds) {
    std::atomic<int> calls{0};
    Server server([&](const Server::Received&) {
        // Only the first call gets unusable text. The counter is atomic because it is raised in
        // the server's handler and read by the test.
        return ++calls == 1 ? Server::chat("not json") : Server::chat(sampleAnswerText());
    });
    LLMService service(
        std::make_shared<platform::HttpLanguageModelBackend>(configFor(server.baseURL())));
    const auto r = offGui([&] {
        return service.requestChunkScore("text", std::nullopt, std::nullopt, 0, 1,
                                         core::CancellationToken::none());
    });
    // Exactly 2 calls: the retry loop stops at the first answer that decodes.
    EXPECT_EQ(calls.load(), 2);
    EXPECT_EQ(r.score, 80);
}

TEST(LLMService, SlowAnswerPastTheLimitTimesOutAndFallsBack) {
    // The reply is held back for 4000 ms against a limit of 1 second. Its content is a good answer
    // with score 80, so the 50 expected below shows that the time limit, not the content, led to
    // the fallback.
    Server server([](const Server::Received&) { return Server::chat(sampleAnswerText(), 4000); });
    auto config = configFor(server.baseURL());
    config.requestTimeoutSeconds = 1;
    LLMService service(std::make_shared<platform::HttpLanguageModelBackend>(config));
    const auto r = offGui([&] {
        return service.requestChunkScore("text", std::nullopt, std::nullopt, 0, 1,
                                         core::CancellationToken::none());
    });
    EXPECT_EQ(r.title, "Untitled Clip");
    EXPECT_EQ(r.score, 50);
}

TEST(LLMService, NoServerMeansEveryOfflineRoad) {
    LLMService service(std::make_shared<platform::HttpLanguageModelBackend>(configFor(deadURL())));
    const auto summary = offGui([&] {
        return service.summarizeTopic(
            {core::TranscriptSegment::make(0, 5, "A long enough segment")},
            core::CancellationToken::none());
    });
    // Having no summary is an ordinary result here, not an exception; callers such as scoreChunk
    // accept an empty optional.
    EXPECT_FALSE(summary.has_value());
    const auto hooks = offGui([&] {
        return service.generateHooks("Title", core::ClipCategory::insight,
                                     "Leather boots crack in winter. Rub the conditioner in well.",
                                     core::CancellationToken::none());
    });
    // The offline hooks are the transcript's sentences in order, without their closing full stops.
    EXPECT_EQ(hooks, (QStringList{"Leather boots crack in winter", "Rub the conditioner in well"}));
    TitleRequest request;
    request.transcript =
        "Leather boots crack when you skip conditioner. Rub conditioner into leather boots every "
        "month and the leather boots stay soft for years.";
    const auto titles =
        offGui([&] { return generateTitles(request, service, core::CancellationToken::none()); });
    ASSERT_FALSE(titles.isEmpty());
    // Model titles carry a formulaId that starts with "llm_", so this prefix tells the two sources
    // apart.
    EXPECT_FALSE(titles.first().formulaId.startsWith("llm_"));
}

TEST(LLMService, TopicSummarySinglePassAndMapReduce) {
    TopicSummary canned{"Boots need care", {"leather", "winter", "conditioner"}, "", ""};
    Server server([&](const Server::Received&) {
        return Server::chat(QString::fromUtf8(canned.toGenerated().toJson()));
    });
    LLMService service(
        std::make_shared<platform::HttpLanguageModelBackend>(configFor(server.baseURL())));
    // "short" has 5 characters, too few for an index line, so only the second segment reaches the
    // model. Its start of 65.5 seconds is shown as [01:05], with the fraction cut off. That one
    // line fits the budget, so it is sent as it stands.
    std::vector<core::TranscriptSegment> segments{
        core::TranscriptSegment::make(0, 5, "short"),
        core::TranscriptSegment::make(65.5, 70, "Leather boots crack in the winter cold")};
    const auto summary =
        offGui([&] { return service.summarizeTopic(segments, core::CancellationToken::none()); });
    ASSERT_TRUE(summary.has_value());
    EXPECT_EQ(*summary, canned);
    EXPECT_EQ(lastUserMessage(server.received().last()),
              "[01:05] Leather boots crack in the winter cold");
    // Three chunks where only the second answers: that partial, no merge.
    std::atomic<int> calls{0};
    server.setChatHandler([&](const Server::Received&) {
        return ++calls == 2 ? Server::chat(QString::fromUtf8(canned.toGenerated().toJson()))
                            : Server::chat("nope");
    });
    QStringList lines;
    // Each line has 8 + 1500 = 1508 characters, about 431 tokens by the heuristic. Two together
    // would need about 862, over the budget of 500, so each line becomes a chunk of its own.
    for (int i = 0; i < 3; ++i) lines << QString("[00:0%1] ").arg(i) + QString(1500, 'a');
    const auto partial = offGui([&] {
        return service.summarizeTopicMapReduce(lines, 500, core::CancellationToken::none());
    });
    // Three calls for three chunks: a chunk whose answer does not decode is not asked again, and a
    // single surviving partial is returned without a fourth, merging call.
    EXPECT_EQ(calls.load(), 3);
    EXPECT_EQ(partial, std::optional<TopicSummary>(canned));
}

TEST(LLMService, ModelTitlesAreFilteredAgainstTheTranscript) {
    // The values follow the declaration order of the fields: clip angle, curiosity, benefit,
    // how-to, story, specificity. The curiosity title is the one expected to survive, which is why
    // formulaId below is "llm_curiosity".
    TitleOptionsOutput options{"angle",
                               "Why Leather Boots Crack in Winter",
                               "why leather boots crack in winter",       // same, other case
                               "How to Save Leather Boots With 10 Tips",  // ungrounded count
                               "A Deal Breakdown of Leather Boots",       // no deal talk
                               QString(71, 'x')};
    Server server([&](const Server::Received&) {
        return Server::chat(QString::fromUtf8(options.toGenerated().toJson()));
    });
    LLMService service(
        std::make_shared<platform::HttpLanguageModelBackend>(configFor(server.baseURL())));
    TitleRequest request;
    request.transcript =
        "Leather boots crack when you skip conditioner. Rub conditioner into leather boots every "
        "month and the leather boots stay soft for years.";
    request.style = TitleGenerationStyle::descriptive;
    const auto titles =
        offGui([&] { return generateTitles(request, service, core::CancellationToken::none()); });
    ASSERT_FALSE(titles.isEmpty());
    EXPECT_EQ(titles.first().text, "Why Leather Boots Crack in Winter");
    EXPECT_EQ(titles.first().formulaId, "llm_curiosity");
    EXPECT_EQ(titles.first().aggressiveness, "aggressiveHook");
    EXPECT_EQ(titles.first().angleExplanation, "LLM title — curiosity archetype");
    // Checks the whole list, since a rejected title could otherwise stand behind the first entry
    // unnoticed.
    for (const auto& t : titles) EXPECT_FALSE(t.text.contains("Deal Breakdown"));
    // Roles travel as separate messages; no chat markers are sent.
    const auto seen = server.received().last();
    EXPECT_FALSE(systemMessage(seen).contains("<|"));
    EXPECT_FALSE(lastUserMessage(seen).contains("<|"));
    // The request has no project title, and the prompt says so with "(none)" instead of leaving
    // the field blank.
    EXPECT_TRUE(lastUserMessage(seen).contains("Project title (brand/context): (none)"));
}

// Thirteen siblings go in and the prompt lists the first twelve. With no project title and empty
// slots, the topic falls back to the general words "the topic in the transcript". The builder
// returns one text with role markers; the request test above shows that these markers do not
// appear in the messages sent.
TEST(TitlePrompt, SiblingsAndTopic) {
    QStringList siblings;
    for (int i = 1; i <= 13; ++i) siblings << QString("Sibling %1").arg(i);
    const QString p = buildTitlePrompt("transcript text here", std::nullopt, TitleSlots{},
                                       TitleGenerationStyle::viral, siblings);
    EXPECT_TRUE(p.startsWith("<|system|>\nYou are a YouTube title expert."));
    EXPECT_TRUE(p.contains("12. Sibling 12"));
    EXPECT_FALSE(p.contains("13. Sibling 13"));
    EXPECT_TRUE(p.contains("mentions it (the topic in the transcript)."));
    EXPECT_TRUE(p.endsWith("transcript text here\n<|assistant|>"));
}

TEST(ScoringMapping, ScoresTitlesAndCategories) {
    ClipResultOutput a = sampleAnswer();
    // Low clarity wins over a high score: with standalone_clarity at 30 both mappings return 50,
    // although the raw score is 120 and thought_completeness is 80.
    a.score = 120;
    a.standalone_clarity = 30;
    a.thought_completeness = 80;
    EXPECT_EQ(makeClipResult(a, "t", 0, 1).score, 50);
    EXPECT_EQ(makeSemanticClipResult(a, "t", 0, 1).score, 50);
    // The two mappings differ at the bottom of the range: the plain one keeps 0, while the
    // semantic one raises it to 1.
    a.score = 0;
    EXPECT_EQ(makeClipResult(a, "t", 0, 1).score, 0);
    EXPECT_EQ(makeSemanticClipResult(a, "t", 0, 1).score, 1);
    // The other side of the clarity rule: 40 for clarity and 50 for completeness leave the 75
    // untouched in both mappings.
    a.score = 75;
    a.standalone_clarity = 40;
    a.thought_completeness = 50;
    EXPECT_EQ(makeClipResult(a, "t", 0, 1).score, 75);
    EXPECT_EQ(makeSemanticClipResult(a, "t", 0, 1).score, 75);
    // Titles are compared without regard to case, and the first spelling is the one kept.
    a.primary_title = "Same Title Twice";
    a.alternate_title = "same title twice";
    EXPECT_EQ(deduplicateTitles(a), QStringList{"Same Title Twice"});
    // 11 characters are too few and 71 too many, so both titles drop out and the hook takes their
    // place. The hook here has 38 characters, so left(50) keeps it whole, yet the "..." is still
    // appended.
    a.primary_title = QString(11, 'a');
    a.alternate_title = QString(71, 'b');
    EXPECT_EQ(deduplicateTitles(a), QStringList{a.hook_text.left(50).trimmed() + "..."});
    // Both titles are still unusable from the step before, so with an empty hook the last fallback
    // is reached.
    a.hook_text = "";
    EXPECT_EQ(deduplicateTitles(a), QStringList{"Untitled Clip"});
    // Hash signs and spaces are stripped from both ends: "##a #" becomes "a", and "#" becomes
    // empty and is dropped. The hash sign inside "b#c" stays.
    a.suggested_hashtags = {"##a #", "#", "b#c"};
    EXPECT_EQ(makeClipResult(a, "t", 0, 1).suggestedHashtags, (QStringList{"a", "b#c"}));
    // Category names must match in exact case: "tutorial" was accepted earlier, but "Tutorial"
    // falls back to insight.
    a.category = "Tutorial";
    EXPECT_EQ(makeClipResult(a, "t", 0, 1).category, core::ClipCategory::insight);
    // An empty reason is replaced by a sentence built from the trigger. When the reason already
    // contains the trigger, in whatever case, nothing is appended.
    a.reason = "";
    EXPECT_EQ(makeClipResult(a, "t", 0, 1).reason, "Built on a curiosity gap hook.");
    a.reason = "A Curiosity Gap opener";
    EXPECT_EQ(makeClipResult(a, "t", 0, 1).reason, "A Curiosity Gap opener");
}

// Schemas and encodings list the fields in declaration order.
TEST(Schemas, FieldsKeepTheirDeclarationOrder) {
    // Searching starts at "properties", so names that stand earlier in the schema text cannot
    // count as a first occurrence. Comparing the result with the complete key list checks presence
    // as well as order, because a missing key would make the found list shorter.
    const auto schemaOrder = [](const core::json::OrderedObject& schema, const QStringList& keys) {
        const QString text = QString::fromUtf8(schema.toJson());
        return memberOrder(text.mid(text.indexOf("\"properties\":")), keys);
    };
    EXPECT_EQ(schemaOrder(ClipResultOutput::schema(), kClipResultKeys), kClipResultKeys);
    const QStringList emojiKeys{"emoji", "phrase"};
    EXPECT_EQ(schemaOrder(LLMEmojiOutput::schema(), emojiKeys), emojiKeys);
    const QStringList summaryKeys{"main_thesis", "key_themes", "target_audience", "tone"};
    EXPECT_EQ(schemaOrder(TopicSummary::schema(), summaryKeys), summaryKeys);
    const QStringList titleKeys{"clip_angle",  "curiosity_title", "benefit_title",
                                "howto_title", "story_title",     "specificity_title"};
    EXPECT_EQ(schemaOrder(TitleOptionsOutput::schema(), titleKeys), titleKeys);
    const QStringList beatKeys{"start_seconds", "end_seconds", "rationale"};
    EXPECT_EQ(schemaOrder(MontageNarrativeBeatLLM::schema(), beatKeys), beatKeys);
    const QStringList narrativeKeys{"status", "insufficient_reason", "overall_confidence", "beats"};
    EXPECT_EQ(schemaOrder(MontageNarrativeLLMOutput::schema(), narrativeKeys), narrativeKeys);
    const QStringList chunkKeys{"status", "insufficient_reason", "candidate_beats"};
    EXPECT_EQ(schemaOrder(MontageNarrativeChunkLLMOutput::schema(), chunkKeys), chunkKeys);

    // The generated content and the JSON encoding in the same order.
    ClipResultOutput withEmojis = sampleAnswer();
    // llm_emojis is optional and left out when unset. It has to be filled here, or the encoding
    // would have 19 keys and not match the full list of 20.
    withEmojis.llm_emojis = QList<LLMEmojiOutput>{{"\U0001F525", "boots crack"}};
    EXPECT_EQ(withEmojis.toGenerated().keys(), kClipResultKeys);
    EXPECT_EQ(withEmojis.llm_emojis->front().toGenerated().keys(), emojiKeys);
    EXPECT_EQ(TopicSummary({"Boots need care", {"leather"}, "makers", "calm"}).toJsonText(),
              "{\"main_thesis\":\"Boots need care\",\"key_themes\":[\"leather\"],"
              "\"target_audience\":\"makers\",\"tone\":\"calm\"}");
    EXPECT_EQ(TitleOptionsOutput{}.toGenerated().keys(), titleKeys);
    EXPECT_EQ(MontageNarrativeBeatLLM{}.toGenerated().keys(), beatKeys);
    // insufficient_reason is optional in this type too, so a value is given to make its key
    // appear; the decoding test shows the same type with one key fewer when it is unset.
    EXPECT_EQ(
        (MontageNarrativeLLMOutput{"insufficient", "too short", 0.2, {{}}}.toGenerated().keys()),
        narrativeKeys);
    EXPECT_EQ(
        (MontageNarrativeChunkLLMOutput{"insufficient", "too short", {}}.toGenerated().keys()),
        chunkKeys);
}

TEST(Schemas, DecodingRules) {
    QJsonObject generated = sampleAnswer().toGenerated().toJsonObject();
    // Nineteen of the twenty fields, as the unset emoji list is omitted. Decoding the object again
    // must give an equal value, so a missing optional key reads back as unset.
    EXPECT_EQ(generated.size(), 19);
    EXPECT_EQ(ClipResultOutput::fromGenerated(generated), sampleAnswer());
    // "tone" is left out on purpose. fromGenerated reports the missing key with an exception,
    // while decodeTopicSummary turns the same failure into an empty optional. Once the key is
    // present, an empty string is enough: the rule is about presence, not content.
    QJsonObject summary{
        {"main_thesis", "t"}, {"key_themes", QJsonArray{"a", "b"}}, {"target_audience", ""}};
    EXPECT_THROW(TopicSummary::fromGenerated(summary), core::json::DecodeError);
    EXPECT_FALSE(decodeTopicSummary(core::json::toText(summary)).has_value());
    summary.insert("tone", "");
    EXPECT_TRUE(decodeTopicSummary(core::json::toText(summary)).has_value());
    EXPECT_FALSE(decodeTopicSummary(QString("null")).has_value());
    EXPECT_FALSE(decodeTopicSummary(QString("")).has_value());
    EXPECT_FALSE(decodeTopicSummary(std::nullopt).has_value());
    // Theme order is part of equality, so the same themes in another order make a different
    // summary.
    TopicSummary x{"t", {"a", "b"}, "", ""};
    TopicSummary y{"t", {"b", "a"}, "", ""};
    EXPECT_NE(x, y);
    // Four fields less the unset insufficient_reason leave three; an empty beats list is still
    // written.
    MontageNarrativeLLMOutput m{"composed", std::nullopt, 0.5, {}};
    EXPECT_EQ(m.toGenerated().size(), 3);
    // The thesis is trimmed, and themes that are only white space add no line, nor do an empty
    // audience or tone.
    EXPECT_EQ(TopicSummary({" Thesis ", {" ", "\n"}, "", ""}).promptBlock(),
              "VIDEO THESIS (score topic_relevance against THIS, not isolated tangents):\nThesis");
    EXPECT_EQ(TopicSummary({"T", {}, "Makers", ""}).promptBlock(),
              "VIDEO THESIS (score topic_relevance against THIS, not isolated tangents):\nT\n\n"
              "Audience: Makers.");
}

TEST(TopicSummaryIndex, LinesBudgetsAndChunks) {
    auto seg = [](double start, const QString& text) {
        return core::TranscriptSegment::make(start, start + 1, text);
    };
    // Length is measured after trimming: the newline does not count, which leaves 12 characters,
    // one too few. Thirteen are enough.
    EXPECT_FALSE(timedIndexLine(seg(0, "\nabcdefghijkl")).has_value());
    EXPECT_TRUE(timedIndexLine(seg(0, "abcdefghijklm")).has_value());
    // A slightly negative start is shown as zero. Seconds are cut, not rounded, so 59.9 stays at
    // 00:59. Minutes run on past 59 with no hour part: 3907.4 seconds is 65 * 60 + 7, hence 65:07.
    EXPECT_EQ(*timedIndexLine(seg(-0.4, "abcdefghijklm")), "[00:00] abcdefghijklm");
    EXPECT_EQ(*timedIndexLine(seg(59.9, "abcdefghijklm")), "[00:59] abcdefghijklm");
    EXPECT_EQ(*timedIndexLine(seg(3600, "abcdefghijklm")), "[60:00] abcdefghijklm");
    EXPECT_EQ(*timedIndexLine(seg(3907.4, "abcdefghijklm")), "[65:07] abcdefghijklm");
    // A line keeps at most 28 words; the 29th is replaced by an ellipsis placed directly after the
    // last word kept.
    const QString words29 = QString("w ").repeated(29).trimmed();
    EXPECT_EQ(*timedIndexLine(seg(0, words29)),
              "[00:00] " + QString("w ").repeated(28).trimmed() + "…");
    // 4096 less the 1400 reserved tokens is 2696, and a chunk gets 200 less, 2496. For 1500 the
    // subtraction would leave only 100, so the floors apply: 500 for the budget and 400 for a
    // chunk.
    EXPECT_EQ(topicSummaryBudgets(4096), std::make_pair(2696, 2496));
    EXPECT_EQ(topicSummaryBudgets(1500), std::make_pair(500, 400));
    // 33 / 3.5 = 9.43 counts as 10, so two such lines reach the budget of 20 exactly and still
    // share a chunk. The line of 100 characters counts as 29; it is over the budget by itself but
    // is kept whole, not cut or dropped.
    const auto chunks =
        chunkIndexLines({QString(33, 'a'), QString(33, 'b'), QString(100, 'c')}, 20);
    ASSERT_EQ(chunks.size(), 2u);  // 10 + 10 fit; the long line stands alone
    EXPECT_EQ(chunks[1].size(), 1);
    EXPECT_EQ(chunkSummaryBlock(2, {"T", {"a", "b"}, "A", "B"}),
              "CHUNK 2:\nThesis: T\nThemes: a; b\nAudience: A\nTone: B");
}

TEST(ChunkPrompt, FocusAndTopicLines) {
    // An empty focus counts as none, but one made of spaces is treated as a focus and put in
    // untrimmed.
    const QString none = buildChunkScoringPrompt("x", QString(""), std::nullopt).text();
    EXPECT_FALSE(none.contains("User focus"));
    EXPECT_TRUE(none.contains("(0 if no focus)"));
    EXPECT_TRUE(buildChunkScoringPrompt("x", QString("  "), std::nullopt)
                    .text()
                    .contains("User focus:   ."));
    const QString withSummary =
        buildChunkScoringPrompt("x", std::nullopt, TopicSummary{"T", {}, "", ""}).text();
    EXPECT_TRUE(withSummary.contains("VIDEO THESIS / key themes above"));
    // text() joins the instructions and the user text, so the transcript stands last, right after
    // the "Transcript:" label that closes the instructions.
    EXPECT_TRUE(withSummary.endsWith("Transcript:\nx"));
}

TEST(OfflineTitleUpgrade, ClipSavedWithoutModelGetsTitleAndIsUpgradedLater) {
    // The pending list lives in QSettings and outlasts a single test, so ids left by an earlier
    // run are removed first.
    QSettings().remove(kPendingOfflineTitleUpgradeIDsKey);
    QTemporaryDir dir;
    core::DatabaseService store;
    store.open(dir.filePath("vantorel.db"));
    core::Project project;
    project.id = QUuid::createUuid();
    project.title = "Boot Care";
    project.createdAt = project.updatedAt = QDateTime::currentDateTimeUtc();
    store.saveProject(project);
    const QString transcript =
        "Leather boots crack when you skip conditioner. Rub conditioner into leather boots every "
        "month and the leather boots stay soft for years.";
    // The transcript must be in the store because upgradeProject is given just the project id and
    // the store, not the text. The segment covers 0 to 10 seconds, the same range as the clip.
    store.saveTranscriptSegments(project.id, {core::TranscriptSegment::make(0, 10, transcript)},
                                 "test", core::TranscriptCacheSource::editorEdit);

    // Saved while no model answers: an offline title at once, and queued.
    LLMService offline(std::make_shared<platform::HttpLanguageModelBackend>(configFor(deadURL())));
    core::Clip clip;
    clip.id = QUuid::createUuid();
    clip.projectId = project.id;
    clip.title = "Untitled Clip";
    clip.startTime = 0;
    clip.endTime = 10;
    clip.createdAt = QDateTime::currentDateTimeUtc();
    // isAvailable can block on a probe, so it is asked off the test thread, and titleClipOffline
    // receives the plain answer.
    const bool available = offGui([&] { return offline.isAvailable(); });
    EXPECT_TRUE(
        OfflineTitleUpgradeService::titleClipOffline(clip, transcript, project.title, available));
    EXPECT_EQ(clip.title, "Leather boots crack when you skip conditioner");
    EXPECT_FALSE(isOfflinePlaceholderTitle(clip.title));
    EXPECT_TRUE(isPendingOfflineTitleUpgrade(clip.id));
    // Saved after titling, so the stored row already holds the offline title that the upgrade will
    // replace.
    store.saveClip(clip);

    // The model appears: the queued clip gets a model title, only that column.
    TitleOptionsOutput options{"angle",
                               "Why Leather Boots Crack Without Conditioner",
                               "Keep Leather Boots Soft for Years",
                               "",
                               "",
                               ""};
    Server server([&](const Server::Received&) {
        return Server::chat(QString::fromUtf8(options.toGenerated().toJson()));
    });
    LLMService online(
        std::make_shared<platform::HttpLanguageModelBackend>(configFor(server.baseURL())));
    const int changed = offGui([&] {
        return OfflineTitleUpgradeService::upgradeProject(project.id, store, online,
                                                          core::CancellationToken::none());
    });
    EXPECT_EQ(changed, 1);
    const auto saved = store.fetchClip(clip.id);
    ASSERT_TRUE(saved.has_value());
    // The offline title has "boots" in lower case and would fail this check, so a match means the
    // stored title was replaced.
    EXPECT_TRUE(saved->title.contains("Leather Boots")) << saved->title.toStdString();
    // A finished upgrade must clear both marks, the pending entry and the in-flight claim.
    EXPECT_FALSE(isPendingOfflineTitleUpgrade(clip.id));
    EXPECT_FALSE(OfflineTitleUpgradeService::isInFlight(clip.id));
}

namespace {

// A project with one clip queued for its title upgrade, and a server whose
// model is not loaded yet.
struct QueuedTitleWorld {
    // Members are destroyed in reverse order, so the store, declared after the directory, is gone
    // before the directory is deleted.
    QTemporaryDir dir;
    core::DatabaseService store;
    core::Project project;
    core::Clip clip;
    TitleOptionsOutput options{"angle", "Why Leather Boots Crack Without Conditioner", "", "", "",
                               ""};
    // The handler captures this and reads options for each request. options is declared earlier
    // and so outlives the server, and the object must stay at one address while the server runs.
    Server server{[this](const Server::Received&) {
        return Server::chat(QString::fromUtf8(options.toGenerated().toJson()));
    }};
    // Kept next to the service, which shares it, so that setModelLoaded can drop the cached
    // availability of the very backend the service uses.
    std::shared_ptr<platform::HttpLanguageModelBackend> backend;
    std::unique_ptr<LLMService> service;

    QueuedTitleWorld() {
        QSettings().remove(kPendingOfflineTitleUpgradeIDsKey);
        store.open(dir.filePath("vantorel.db"));
        project.id = QUuid::createUuid();
        project.title = "Boot Care";
        project.createdAt = project.updatedAt = QDateTime::currentDateTimeUtc();
        store.saveProject(project);
        const QString transcript =
            "Leather boots crack when you skip conditioner. Rub conditioner into leather boots "
            "every month and the leather boots stay soft for years.";
        store.saveTranscriptSegments(project.id, {core::TranscriptSegment::make(0, 10, transcript)},
                                     "test", core::TranscriptCacheSource::editorEdit);
        server.setModelsReply(Server::models({}));  // the server runs but has no model yet
        backend = std::make_shared<platform::HttpLanguageModelBackend>(configFor(server.baseURL()));
        service = std::make_unique<LLMService>(backend);
        clip.id = QUuid::createUuid();
        clip.projectId = project.id;
        clip.startTime = 0;
        clip.endTime = 10;
        clip.createdAt = QDateTime::currentDateTimeUtc();
        // The clip is queued because no model is available at this point, which is why the empty
        // model list is set before this call. EXPECT is used because the ASSERT macros cannot be
        // used in a constructor.
        EXPECT_TRUE(OfflineTitleUpgradeService::titleClipOffline(
            clip, transcript, project.title, offGui([&] { return service->isAvailable(); })));
        store.saveClip(clip);
    }

    // The server's model loads (or unloads) and a probe notices.
    void setModelLoaded(bool loaded) {
        // nullopt returns the server to its normal models reply, while an empty list stands for a
        // running server with nothing loaded.
        server.setModelsReply(loaded ? std::nullopt : std::optional(Server::models({})));
        // Must come before the question below; otherwise a remembered answer could hide the
        // change. The isAvailable call then does the probing and checks that the new state was
        // seen.
        backend->invalidateAvailability();
        EXPECT_EQ(offGui([&] { return service->isAvailable(); }), loaded);
    }
};

}  // namespace

TEST(OfflineTitleUpgrade, ModelAppearingStartsTheUpgrade) {
    QueuedTitleWorld world;
    // The runner is created while the model is still absent, so what it sees next is the change to
    // available.
    OfflineTitleUpgradeRunner runner(world.store, *world.service);
    QSignalSpy passes(&runner, &OfflineTitleUpgradeRunner::passFinished);
    world.setModelLoaded(true);
    // qWaitFor keeps the test thread's event loop running while it waits, so signals queued to
    // this thread can arrive. A plain blocking wait would hold them back.
    ASSERT_TRUE(QTest::qWaitFor([&] { return passes.size() == 1; }, 10000));
    // The signal's argument is the number of titles the pass wrote.
    EXPECT_EQ(passes[0].at(0).toInt(), 1);
    EXPECT_EQ(world.store.fetchClip(world.clip.id)->title,
              "Why Leather Boots Crack Without Conditioner");
}

// A model that goes away and comes back while a pass runs gets one more pass
// after it, never a second one beside it.
TEST(OfflineTitleUpgrade, AModelBackDuringAPassGetsOnePassAfterIt) {
    QueuedTitleWorld world;
    OfflineTitleUpgradeRunner runner(world.store, *world.service);
    QSignalSpy passes(&runner, &OfflineTitleUpgradeRunner::passFinished);

    // The store stays busy with another write until released, so the first
    // pass cannot get past its first read.
    std::promise<void> release;
    // Set inside the write, so once it is true the writer is known to occupy the store.
    std::atomic<bool> holding{false};
    std::thread writer([&, gate = release.get_future()]() mutable {
        world.store.write([&](core::SqlConnection&) {
            holding = true;
            gate.wait();
        });
    });
    // The model may appear only after the store is occupied; otherwise the first pass could finish
    // before the later steps happen.
    ASSERT_TRUE(QTest::qWaitFor([&] { return holding.load(); }, 5000));

    world.setModelLoaded(true);
    // The first pass must be under way before the model goes away and returns, or that return
    // would simply start the first pass instead of asking for another.
    ASSERT_TRUE(QTest::qWaitFor([&] { return runner.isUpgrading(); }, 5000));
    world.setModelLoaded(false);
    world.setModelLoaded(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return runner.hasPassWaiting(); }, 5000));
    // The waiting pass is recorded while the first is still held at the store, so no pass can have
    // finished yet.
    EXPECT_TRUE(passes.isEmpty());

    // Lets the write end, which frees the store for the held pass; the waiting one follows.
    release.set_value();
    writer.join();
    ASSERT_TRUE(QTest::qWaitFor([&] { return passes.size() == 2; }, 20000));
    EXPECT_EQ(passes[0].at(0).toInt(), 1) << "the first pass wrote the title";
    EXPECT_EQ(passes[1].at(0).toInt(), 0) << "the one after found nothing left";
    EXPECT_FALSE(runner.isUpgrading());
    EXPECT_EQ(world.store.fetchClip(world.clip.id)->title,
              "Why Leather Boots Crack Without Conditioner");
}

// A claim is exclusive until it is given up. putBack ends it and leaves the id pending, so it can
// be claimed again; finish ends it and takes the id off the pending list.
TEST(OfflineTitleUpgrade, ClaimsAreExclusive) {
    QSettings().remove(kPendingOfflineTitleUpgradeIDsKey);
    const QUuid id = QUuid::createUuid();
    addPendingOfflineTitleUpgrade(id);
    EXPECT_TRUE(OfflineTitleUpgradeService::claim(id));
    EXPECT_FALSE(OfflineTitleUpgradeService::claim(id));
    OfflineTitleUpgradeService::putBack(id);
    EXPECT_TRUE(isPendingOfflineTitleUpgrade(id));
    EXPECT_TRUE(OfflineTitleUpgradeService::claim(id));
    OfflineTitleUpgradeService::finish(id);
    EXPECT_FALSE(isPendingOfflineTitleUpgrade(id));
}
