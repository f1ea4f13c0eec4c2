/*
 * Checks how cues are fused, how titles are tidied and how a language model's titles are taken
 * over. The fusion tests pass hand-made cues to functions without state and mostly compare whole
 * candidates, so source, seed and priority count as well as time. The polishing test runs a local
 * HTTP server in the model's place, points a service at it through polishWith, and reads the
 * recorded request to see what was sent. Answers that cannot be used must give back the chapters
 * unchanged.
 */
#include "chapters/chapter_fusion.h"

#include "chapters/chapter_titles.h"
#include "language/llm_service.h"
#include "platform/language_model_http.h"
#include "testing/language_model_test_server.h"
#include "testing/no_language_model.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include <thread>

using namespace vantorel;
using namespace vantorel::chapters;
namespace gen = vantorel::chapters::ChapterGenerationService;
using Source = ChapterSource;

namespace {

ChapterOverlayCue overlay(double t, const QString& text) {
    return {QUuid::createUuid(), t, text, 0.9F, {}, 3};
}
// fuseCandidates falls back on the marker text for an empty seed, so "marker" in a result would
// mean that the seed was passed over.
ChapterSpeechCue speech(double t, const QString& seed,
                        ChapterSpeechCue::Kind kind = ChapterSpeechCue::Kind::numberedStep) {
    return {QUuid::createUuid(), t, QStringLiteral("marker"), seed, kind};
}
// The seed comes last here, unlike in the struct, so that tests about times and priorities can
// leave it out.
ChapterBoundaryCandidate cand(double t, Source s, int priority, const QString& seed = "seed") {
    return {t, seed, s, priority};
}

}  // namespace

TEST(ChapterFusionTest, CuesFuseIntoOneSpacedListWithAnOpener) {
    struct Case {
        const char* name;
        std::vector<ChapterOverlayCue> overlays;
        std::vector<ChapterSpeechCue> spoken;
        std::vector<ChapterSpeechCue> topics;
        Candidates expected;
    };
    const ChapterSpeechCue topic{QUuid::createUuid(), 40, "topic", "Soil",
                                 ChapterSpeechCue::Kind::semantic};
    // A 120 s video has a target of 3 and so allows 5 entries; no row reaches that, so the results
    // show joining and merging alone. Where two boundaries meet, the earlier time stays: the step
    // at 45 s takes over the topic's place at 40 s.
    const std::vector<Case> cases{
        {"nothing", {}, {}, {}, {cand(0, Source::opener, 200, "Intro")}},
        {"a title and its spoken step join",
         {overlay(61, "Step 3")},
         {speech(62, "Sanding the edges")},
         {},
         {cand(0, Source::opener, 200, "Intro"),
          cand(61, Source::overlay, 100, "Step 3: Sanding the edges")}},
        {"a spoken step 5 s away is merged away",
         {overlay(61, "Step 3")},
         {speech(66, "Sanding the edges")},
         {},
         {cand(0, Source::opener, 200, "Intro"), cand(61, Source::overlay, 100, "Step 3")}},
        {"an early title names the opener",
         {overlay(2, "Welcome")},
         {},
         {},
         {cand(0, Source::opener, 200, "Welcome")}},
        {"a step replaces a topic shift at its time",
         {},
         {speech(45, "Sanding")},
         {topic},
         {cand(0, Source::opener, 200, "Intro"), cand(40, Source::speech, 80, "Sanding")}},
        {"a title replaces a spoken cue at its time",
         {overlay(45, "PAINTING")},
         {speech(40, "talk", ChapterSpeechCue::Kind::discourse)},
         {},
         {cand(0, Source::opener, 200, "Intro"), cand(40, Source::overlay, 100, "PAINTING")}},
        {"cues outside the video are ignored",
         {overlay(-1, "Before"), overlay(120, "After")},
         {speech(130, "late")},
         {},
         {cand(0, Source::opener, 200, "Intro")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(gen::fuseCandidates(c.overlays, c.spoken, c.topics, 120), c.expected);
    }
}

TEST(ChapterFusionTest, MergeKeepsTheStrongerOfTwoCloseBoundaries) {
    const auto times = [](const Candidates& list) {
        std::vector<double> out;
        for (const auto& c : list) out.push_back(c.timestamp);
        return out;
    };
    // The limit is 10 − 0.05 = 9.95 s; at 9.9 s the opener swallows the cue.
    EXPECT_EQ(times(gen::mergeCandidates(
                  {cand(0, Source::opener, 200), cand(9.95, Source::speech, 80)}, 10)),
              (std::vector<double>{0, 9.95}));
    EXPECT_EQ(times(gen::mergeCandidates(
                  {cand(0, Source::opener, 200), cand(9.9, Source::speech, 80)}, 10)),
              (std::vector<double>{0}));
    // A first boundary at 0.3 s becomes the opener; none gets one inserted.
    const auto early = gen::mergeCandidates({cand(0.3, Source::overlay, 100, "Hi")}, 10);
    EXPECT_EQ(early, (Candidates{cand(0, Source::opener, 100, "Hi")}));
    EXPECT_EQ(gen::mergeCandidates({}, 10), (Candidates{cand(0, Source::opener, 200, "Intro")}));
    // A short on-screen label absorbs a stronger spoken seed and keeps its place.
    const auto absorbed = gen::mergeCandidates(
        {cand(30, Source::overlay, 50, "Step 2"), cand(35, Source::speech, 80, "cutting the legs")},
        10);
    // The title has priority 50 because the branch that joins the seed needs the later cue to be
    // stronger, and fuseCandidates gives titles 100, above its spoken cues. The second entry comes
    // from the inserted opener.
    ASSERT_EQ(absorbed.size(), 2u);
    EXPECT_EQ(absorbed[1], cand(30, Source::overlay, 50, "Step 2: cutting the legs"));
}

TEST(ChapterFusionTest, LimitKeepsOpenerTitlesAndTheStrongestSpokenCues) {
    // 10-minute video: target 5, at most 7.
    Candidates many{cand(0, Source::opener, 200)};
    // The cues at 120, 240, 360 and 480 s get priority 80. With the opener they fill 5 of the 7
    // places, and the other two go to the earliest weaker cues, at 40 and 80 s.
    for (int i = 1; i <= 12; ++i)
        many.push_back(cand(i * 40, Source::speech, i % 3 == 0 ? 80 : 60));
    const auto limited = gen::limitCandidates(many, gen::targetCount(600));
    EXPECT_EQ(gen::targetCount(600), 5);
    ASSERT_EQ(limited.size(), 7u);
    EXPECT_EQ(limited.front().source, Source::opener);
    EXPECT_EQ(std::count_if(limited.begin(), limited.end(),
                            [](const auto& c) { return c.priority == 80; }),
              4);

    // Titles are not dropped for their number: 25 of them 30 s apart and the opener make 26,
    // though a target of 3 allows 5.
    Candidates titles{cand(0, Source::opener, 200)};
    for (int i = 1; i <= 25; ++i) titles.push_back(cand(i * 30, Source::overlay, 100));
    EXPECT_EQ(gen::limitCandidates(titles, 3).size(), 26u);
    EXPECT_EQ(gen::targetCount(90), 3);
    EXPECT_EQ(gen::targetCount(100000), 20);
}

TEST(ChapterTitlesTest, CleanUpJoinAndOpeningTitle) {
    // In the last row the two spaces shrink to one, which leaves 51 characters; the cut at 50 then
    // ends on the space, and trimming gives 49. "NASA launch recap" has 4 capitals in 15 letters
    // and keeps them, while a title wholly in capitals is recast. ".,;" has nothing left after
    // trimming and gets the stand-by title.
    const std::vector<std::pair<QString, QString>> cleaned{
        {"  step three:   sanding  the edges. ", "Step 3: sanding the edges"},
        {"HOW TO SAND A TABLE!!!", "How To Sand A Table!!!"},
        {"NASA launch recap", "NASA launch recap"},
        {".,;", "Section"},
        {"PART TEN", "Part 10"},
        {QString(70, 'a'), QString(50, 'a')},
        {QString(49, 'a') + "  b", QString(49, 'a')},
    };
    for (const auto& [in, out] : cleaned) EXPECT_EQ(gen::cleanTitle(in), out) << in.toStdString();

    // In the second row the seed begins with the label's own step, spelled out, so the two are not
    // strung together. In the last the label is longer than the seed and stays alone.
    const std::vector<std::tuple<QString, QString, QString>> joined{
        {"Step 3", "sanding the edges", "Step 3: sanding the edges"},
        {"Step 3", "step three sanding", "Step 3 sanding"},
        {"Welcome", "welcome to the workshop", "welcome to the workshop"},
        {"A long on-screen headline", "short", "A long on-screen headline"},
    };
    for (const auto& [label, seed, out] : joined)
        EXPECT_EQ(gen::combineLabelAndSeed(label, seed), out);

    // The opener's generic title becomes "Intro", while the later "intro" keeps its small letter:
    // the replacement depends on the source as well as the text.
    const auto chapters = gen::makeChapters(
        {cand(0, Source::opener, 200, "START"), cand(12, Source::speech, 80, "intro")});
    EXPECT_EQ(chapters[0].title, QStringLiteral("Intro"));
    EXPECT_EQ(chapters[1].title, QStringLiteral("intro"));
}

namespace {

using Server = vantorel::testing::LanguageModelTestServer;

std::vector<Chapter> fourChapters() {
    return {Chapter::make(0, "Intro", Source::opener),
            Chapter::make(60, "Step 2 \"Sand\"", Source::overlay),
            Chapter::make(252, "wiring", Source::speech),
            Chapter::make(400, "end", Source::semantic)};
}

std::vector<Chapter> polishWith(const Server& server, const std::vector<Chapter>& chapters) {
    platform::HttpLanguageModelBackend::Config config;
    config.baseURLs = {server.baseURL()};
    config.requestTimeoutSeconds = 5;
    config.probeTimeoutMs = 1000;
    language::LLMService llm(std::make_shared<platform::HttpLanguageModelBackend>(config));
    std::vector<Chapter> out;
    // The lambda captures by reference; joining before the return keeps those locals alive and
    // makes `out` complete. Three excerpts go with four chapters and the second is empty, so one
    // call covers a blank excerpt and an absent one.
    std::thread([&] {
        out = gen::polishTitles(chapters, {"welcome", "", "now the wires"}, llm,
                                core::CancellationToken::none());
    }).join();
    return out;
}

QString answer(const QStringList& titles) {
    return QString::fromUtf8(
        QJsonDocument(QJsonObject{{"titles", QJsonArray::fromStringList(titles)}}).toJson());
}

}  // namespace

TEST(ChapterTitlesTest, ModelTitlesAreTakenOnlyWhenTheyFitTheList) {
    Server good([](const Server::Received&) {
        return Server::chat(answer({"Intro", "STEP 2: SANDING", "Wiring the lamp.", "  "}));
    });
    const auto chapters = fourChapters();
    const auto polished = polishWith(good, chapters);
    ASSERT_EQ(polished.size(), 4u);
    // Once STEP has become Step, 8 of the 11 letters are capitals, about 73 %, so SANDING is left
    // as it is.
    EXPECT_EQ(polished[1].title, QStringLiteral("Step 2: SANDING"));  // no longer 85 % capitals
    EXPECT_EQ(polished[2].title, QStringLiteral("Wiring the lamp"));
    EXPECT_EQ(polished[3].title, QStringLiteral("Section"));
    EXPECT_EQ(polished[1].id, chapters[1].id);
    EXPECT_EQ(polished[1].timestamp, chapters[1].timestamp);

    // The chapter lines go as the user's text, titles unescaped; the fourth
    // chapter has no excerpt.
    const auto request = good.received().last().body.value("messages").toArray();
    const QString lines = request.last().toObject().value("content").toString();
    EXPECT_EQ(lines.split('\n').value(1), QStringLiteral("2. 1:00 seed=\"Step 2 \"Sand\"\""));
    EXPECT_EQ(lines.split('\n').value(2),
              QStringLiteral("3. 4:12 seed=\"wiring\" excerpt=now the wires"));
    EXPECT_EQ(lines.split('\n').value(3), QStringLiteral("4. 6:40 seed=\"end\""));
    EXPECT_TRUE(request.first().toObject().value("content").toString().startsWith(
        gen::chapterTitleInstructions()));

    // Five titles for four chapters cannot be matched by position, so the whole answer is refused
    // instead of being cut to length.
    Server wrongCount([](const Server::Received&) {
        return Server::chat(answer({"a", "b", "c", "d", "e"}));
    });
    EXPECT_EQ(polishWith(wrongCount, chapters), chapters);
    Server failing([](const Server::Received&) { return Server::Reply{500, "{}", 0, false}; });
    EXPECT_EQ(polishWith(failing, chapters), chapters);

    language::LLMService none(std::make_shared<vantorel::testing::NoLanguageModel>());
    EXPECT_EQ(gen::polishTitles(chapters, {}, none, core::CancellationToken::none()), chapters);
    // The length pins the instruction text, so an edit that changes it has to update this number.
    EXPECT_EQ(gen::chapterTitleInstructions().size(), 411);
}
