/*
 * Pins the title pipeline from raw transcript to chosen title: keyword and claim extraction, slot
 * filling, formula drafts, scoring, ranking and the last pick that avoids sibling titles. The
 * cases call the pieces directly with small hand-built inputs, so a failure points at one stage.
 * They share one constant transcript and no mutable state, so they can run in any order. Many
 * expectations are exact scores, ids or wordings, so a changed scoring weight or formula order
 * shows up here.
 */
#include "language/clip_metadata_generator.h"
#include "language/title_brief.h"
#include "language/title_ranking.h"
#include "language/title_scoring.h"
#include "language/title_slots.h"

#include "language/language_test_support.h"

#include <gtest/gtest.h>

using namespace vantorel::language;

namespace {
// "Leather boots" occurs three times and every other word pair once, which gives keyword and
// entity extraction one clear winner. Rewording the text shifts the expected keyword, slots and
// formula titles in several tests.
const QString kBootTranscript =
    "Leather boots crack when you skip conditioner. Rub conditioner into leather boots every "
    "month and the leather boots stay soft for years.";
}

TEST(TitleBrief, KeywordRules) {
    EXPECT_EQ(titleCase("how to clean leather boots"), "How to Clean Leather Boots");
    const char* refused[] = {"boots?",  "the boots", "Cleaning Boots", "Boot Care Tips", "early",
                             "leather", ""};
    for (const char* p : refused) EXPECT_FALSE(isUsableKeywordPhrase(p)) << p;
    EXPECT_TRUE(isUsableKeywordPhrase("leather boots"));
    EXPECT_EQ(stripProjectTitleNoise("Boot Care Guide 2024 Edition"), "Boot Care Guide");
    EXPECT_EQ(stripProjectTitleNoise("YouTube Boot Care"), "Boot Care");
}

TEST(TitleBrief, EmptyTranscript) {
    const TitleBrief b = makeTitleBrief("", std::nullopt);
    // With nothing to extract, the brief carries a placeholder instead of an empty keyword. Code
    // that needs a real keyword has to ask hasUsableKeyword(), because testing primaryKeyword for
    // emptiness would let "This Clip" through.
    EXPECT_EQ(b.primaryKeyword, "This Clip");
    EXPECT_EQ(b.topic, "This Clip");
    EXPECT_TRUE(b.claims.isEmpty());
    EXPECT_TRUE(b.numbers.isEmpty());
    EXPECT_FALSE(b.hasUsableKeyword());
}

TEST(TitleBrief, BigramClaimsAndNumbers) {
    const TitleBrief b = makeTitleBrief(kBootTranscript, std::nullopt);
    EXPECT_EQ(b.primaryKeyword, "Leather Boots");
    EXPECT_EQ(b.keywordKind, TitleBrief::KeywordKind::object);
    EXPECT_TRUE(b.hasUsableKeyword());
    // Number and unit stay together as one entry, in spoken order, and a singular unit counts too;
    // "4 oz" does not come back.
    EXPECT_EQ(extractNumbers("1 day, 2 hours, 3 steps and 4 oz"),
              (QStringList{"1 day", "2 hours", "3 steps"}));
    // 89 letters plus "s" make exactly 90 characters, which is still accepted as a claim. The
    // second sentence has 91 and is dropped. The returned claim has lost its full stop.
    const QString ninety = QString(89, 'a') + "s";
    EXPECT_EQ(extractClaims(ninety + ". " + ninety + "x.", 3), QStringList{ninety});
    EXPECT_EQ(inferIntent("grab this deal", {}), TitleBrief::Intent::product);
    EXPECT_EQ(inferIntent("first you do this", {}), TitleBrief::Intent::howTo);
    EXPECT_EQ(inferIntent("i can't stop", {}), TitleBrief::Intent::emotional);
    EXPECT_EQ(inferIntent("plain talk", {}), TitleBrief::Intent::informational);
}

// Both pairs occur twice in the first text, so length decides: "winter tires" has 12 characters,
// "garden hose" 11. In the second text "garden hoses", "hoses winter" and "winter tires" all occur
// twice with 12 characters, so the earliest one wins.
TEST(TitleBrief, BigramTieKeepsTheLongerThenTheFirst) {
    EXPECT_EQ(mostFrequentBigram("garden hose garden hose winter tires winter tires"),
              "Winter Tires");
    EXPECT_EQ(mostFrequentBigram("garden hoses winter tires garden hoses winter tires"),
              "Garden Hoses");
}

TEST(TitleSlots, FormulasAndSlots) {
    const TitleSlots s = extractTitleSlots(kBootTranscript, std::nullopt);
    ASSERT_TRUE(s.entity.has_value());
    EXPECT_EQ(*s.entity, "Leather Boots");
    EXPECT_FALSE(s.entityFromProject);
    // Index 0 ties this line to the order of the built-in list, so a formula inserted at the front
    // changes the expected title.
    EXPECT_EQ(composeFormulaTitle(builtInHookFormulas()[0], s), "Leather Boots: The Key Moment");
    EXPECT_TRUE(s.groundingTokens.contains("leather"));

    // A filled tool slot is not enough: without an entity each built-in formula refuses to
    // compose, and the title has to come from elsewhere.
    const TitleSlots none =
        extractTitleSlots("we use the formula on it and it is so so good", std::nullopt);
    EXPECT_EQ(none.tool, "This Formula");
    EXPECT_FALSE(none.entity.has_value());
    EXPECT_FALSE(none.entityFromProject);
    for (const auto& f : builtInHookFormulas()) EXPECT_FALSE(composeFormulaTitle(f, none));

    // The transcript names no subject, so the project title supplies the entity. The flag records
    // that origin because grounding treats such an entity differently.
    const TitleSlots fromProject = extractTitleSlots("it is so so good", QString("Garden Hoses"));
    EXPECT_EQ(fromProject.entity, "Garden Hoses");
    EXPECT_TRUE(fromProject.entityFromProject);
}

TEST(TitleSlots, SpokenCounts) {
    // 1 is too small and 13 too large for a list count, while 12 is kept, as text. 120 must be
    // refused as a whole and not be cut down to its first two digits.
    EXPECT_FALSE(extractTitleSlots("here are 1 tips", std::nullopt).number.has_value());
    EXPECT_FALSE(extractTitleSlots("here are 13 tips", std::nullopt).number.has_value());
    EXPECT_EQ(extractTitleSlots("here are 12 steps", std::nullopt).number, "12");
    EXPECT_FALSE(extractTitleSlots("here are 120 steps", std::nullopt).number.has_value());
}

TEST(TitleSlots, WellFormedTitlesAndShells) {
    TitleSlots s;
    s.entity = "Leather Boots";
    EXPECT_FALSE(isWellFormedFormulaTitle("How to cleaning boots fast", {}));
    EXPECT_FALSE(isWellFormedFormulaTitle("How to clean Leather Boots", s));
    EXPECT_TRUE(isWellFormedFormulaTitle("Why Leather Boots Matter", s));
    // A title that fits a known template gets a key shared by all titles of that template. One
    // word short of it, the key falls back to the title's own lower-case words.
    EXPECT_EQ(detectTitleShell("Stop Making This Mistake"), "shell:stop_mistake");
    EXPECT_EQ(detectTitleShell("Stop Making This"), "unique:stop making this");
    // Both spellings give the same tokens, yet only the one with the colon is recognised as a
    // shell. Detection therefore has to look at the punctuation and cannot work from the tokens
    // alone.
    EXPECT_EQ(tokenizeTitleWords("Boots: What You Need to Know!"),
              tokenizeTitleWords("boots what you need to know"));
    EXPECT_EQ(detectTitleShell("Boots: What You Need to Know!"), "shell:keyword_what");
    EXPECT_EQ(detectTitleShell("boots what you need to know"),
              "unique:boots what you need to know");
}

TEST(TitleScoring, BaseScoresAndLengthClasses) {
    const TitleSlots none;
    auto score = [&](const QString& text) {
        return scoreDraftTitle({text, "f", {}, "safeSEO", ""}, none, "unrelated words");
    };
    // The run of x sets the length without adding a known word: 23 + 22 gives 45 characters here,
    // 18 + 17 gives 35 for the short title and 23 + 38 gives 61 for the long one.
    const GeneratedTitle standard = score(QString("Leather boots age well ") + QString(22, 'x'));
    EXPECT_EQ(standard.hookScore, 58);
    EXPECT_EQ(standard.lengthClass, "Standard");
    const GeneratedTitle shortOne = score(QString("Leather boots age ") + QString(17, 'x'));
    EXPECT_EQ(shortOne.hookScore, 50);
    EXPECT_EQ(shortOne.lengthClass, "Short");
    const GeneratedTitle longOne = score(QString("Leather boots age well ") + QString(38, 'x'));
    EXPECT_EQ(longOne.hookScore, 46);
    EXPECT_EQ(longOne.lengthClass, "Long");
    EXPECT_EQ(score("Leather boots age with").hookScore, 0);  // dangling
}

TEST(TitleScoring, ListClaimsAndSpokenWords) {
    const TitleSlots none;
    const DraftTitle d{"10 tips for leather care", "f", {}, "safeSEO", ""};
    // A title that promises ten tips is worth nothing unless the transcript speaks of ten tips
    // too.
    EXPECT_EQ(scoreDraftTitle(d, none, "nothing about it").hookScore, 0);
    EXPECT_EQ(scoreDraftTitle(d, none, "here are 10 tips").hookScore, 35);
    // The first five words are taken straight from the transcript. The title still keeps a few
    // points instead of dropping to 0.
    const DraftTitle spoken{"rub the wax into seams now", "f", {}, "safeSEO", ""};
    EXPECT_EQ(scoreDraftTitle(spoken, none, "you rub the wax into seams daily").hookScore, 5);
    EXPECT_TRUE(isDealContent("20% off today"));
    EXPECT_FALSE(isDealContent("plain"));
}

TEST(TitleScoring, EditedTitles) {
    const GeneratedTitle howTo = makeEditedTitle("How to clean boots", "boots");
    EXPECT_EQ(howTo.styleTags, (QStringList{"HowTo", "SafeSEO"}));
    EXPECT_EQ(howTo.formulaId, "edited");
    EXPECT_EQ(makeEditedTitle("Boots forever", "boots").styleTags, QStringList{"Custom"});
}

TEST(TitleScoring, SlotGrounding) {
    TitleSlots s;
    // Stock fallback titles claim nothing about the clip, so they count as grounded with empty
    // slots and any transcript.
    EXPECT_TRUE(isSlotGroundedTitle("Must-See Clip", s, "anything"));
    s.entity = "Garden Hoses";
    // The transcript never mentions hoses. The same title passes while the entity is marked as
    // coming from the project title and fails once the mark is cleared.
    s.entityFromProject = true;
    EXPECT_TRUE(isSlotGroundedTitle("Why Garden Hoses Matter", s, "it kinks all the time"));
    s.entityFromProject = false;
    EXPECT_FALSE(isSlotGroundedTitle("Why Garden Hoses Matter", s, "it kinks all the time"));
}

TEST(TitleRanking, TranscriptFallbacks) {
    // Leading fillers and the pronoun are dropped before the words are put in title case.
    EXPECT_EQ(fallbackTranscriptTitle("um so like we went to the store"), "Went to the Store");
    EXPECT_EQ(fallbackTranscriptTitle(""), "Must-See Clip");
    // When the text is filler from end to end, it comes back unchanged, so the result is not
    // empty.
    EXPECT_EQ(fallbackTranscriptTitle("um uh um"), "um uh um");
    EXPECT_EQ(fallbackTranscriptTitle("go home"), "Go Home: Worth Watching");
    // A string of blanks counts as no text at all and leads to the stock title with its low score.
    EXPECT_EQ(safeFallbackTitle(std::nullopt, QString("  ")).text, "Must-See Clip");
    EXPECT_EQ(safeFallbackTitle(std::nullopt, QString("  ")).hookScore, 28);
    EXPECT_EQ(safeFallbackTitle(QString("“My Project”"), std::nullopt).text, "My Project");
}

TEST(TitleRanking, FormulaDraftsFollowStyleAndRotation) {
    TitleSlots s = extractTitleSlots(kBootTranscript, std::nullopt);
    const auto all =
        buildFormulaDrafts(s, kBootTranscript, TitleGenerationStyle::professional, true, 0);
    ASSERT_GE(all.size(), 2);
    EXPECT_EQ(all[0].formulaId, "fallback_moment");
    // Style and rotation both move the starting formula, so only the first id is compared; the
    // length of the list is left open.
    const auto rotated =
        buildFormulaDrafts(s, kBootTranscript, TitleGenerationStyle::viral, false, 4);
    EXPECT_EQ(rotated[0].formulaId, "fallback_takeaway");
    const auto descriptive =
        buildFormulaDrafts(s, kBootTranscript, TitleGenerationStyle::descriptive, false, 0);
    EXPECT_EQ(descriptive[0].formulaId, "fallback_why");
    // Without an entity only transcript drafts come back.
    const auto noEntity = buildFormulaDrafts(TitleSlots{}, "we went to the store and back home",
                                             TitleGenerationStyle::viral, false, 0);
    ASSERT_FALSE(noEntity.isEmpty());
    for (const auto& d : noEntity) EXPECT_TRUE(d.formulaId.startsWith("fallback_transcript"));
}

TEST(TitleRanking, RankingKeepsDiversity) {
    // Each candidate scores 50, which leaves the order to style, formula id and duplicate removal.
    auto t = [](const QString& text, const QString& formula, const QString& aggr) {
        return GeneratedTitle{text, 50, {}, "Short", "", formula, aggr};
    };
    const QList<GeneratedTitle> candidates{
        t("Hook One", "a", "aggressiveHook"), t("Safe One", "b", "safeSEO"),
        t("Hook Two", "a", "aggressiveHook"), t("Safe, One!", "c", "safeSEO"),
        t("Safe Three", "d", "safeSEO")};
    EXPECT_TRUE(rankTitleCandidates(candidates, 0, TitleGenerationStyle::viral).isEmpty());
    const auto viral = rankTitleCandidates(candidates, 4, TitleGenerationStyle::viral);
    // "Safe, One!" equals "Safe One" once punctuation is ignored, so four titles remain. Under
    // either style the second title from formula "a" comes last, behind the formulas not yet used.
    EXPECT_EQ(titleTexts(viral), (QStringList{"Safe One", "Hook Two", "Safe Three", "Hook One"}));
    const auto plain = rankTitleCandidates(candidates, 5, TitleGenerationStyle::professional);
    // A limit of 5 still yields four titles, since the list is not padded after the duplicate is
    // dropped.
    EXPECT_EQ(titleTexts(plain), (QStringList{"Hook One", "Safe One", "Safe Three", "Hook Two"}));
    EXPECT_EQ(firstUnusedTitle({}, {}, "Fallback"), "Fallback");
    // The used set holds normalized keys, so "hook one" blocks "Hook One" and the next candidate
    // is taken.
    EXPECT_EQ(firstUnusedTitle(candidates, {"hook one"}, "F"), "Safe One");
}

TEST(TitleRanking, CandidatesForAHandMadeClip) {
    EXPECT_EQ(ClipMetadataGenerator::generateTitleCandidates("short", 1, 0, std::nullopt),
              QStringList{"Short: Worth Watching"});
    const QStringList titles =
        ClipMetadataGenerator::generateTitleCandidates(kBootTranscript, 1, 0, std::nullopt);
    ASSERT_EQ(titles.size(), 1);
    EXPECT_TRUE(titles.first().contains("Leather Boots")) << titles.first().toStdString();
}

TEST(TitleRanking, SiblingKeysAreSkipped) {
    const QList<GeneratedTitle> candidates{
        {"Long40: The Key Moment", 80, {}, {}, {}, "a", "safeSEO"},
        {"Why Water Beats Fertilizer", 70, {}, {}, {}, "b", "safeSEO"},
    };
    EXPECT_EQ(normalizedTitleKey("Long40:  The KEY moment!"), "long40 the key moment");
    // A sibling's title in another case and punctuation is the same title.
    QSet<QString> used{normalizedTitleKey("long40 - the key moment")};
    EXPECT_EQ(firstUnusedTitle(candidates, used, "Plant Less Plant Closer"),
              "Why Water Beats Fertilizer");
    used.insert(normalizedTitleKey("Why water beats fertilizer"));
    EXPECT_EQ(firstUnusedTitle(candidates, used, "Plant Less Plant Closer"),
              "Plant Less Plant Closer");
    // With both candidates and the fallback taken, the first candidate is returned again: a
    // repeated title is preferred to none.
    used.insert(normalizedTitleKey("Plant Less Plant Closer"));
    EXPECT_EQ(firstUnusedTitle(candidates, used, "Plant Less Plant Closer"),
              "Long40: The Key Moment");
}
