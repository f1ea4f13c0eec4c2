#include "language/clip_metadata_generator.h"

#include "language/language_test_support.h"

#include <gtest/gtest.h>

#include <limits>

using namespace vantorel::language;
namespace CMG = vantorel::language::ClipMetadataGenerator;

TEST(ClipMetadataGenerator, OfflineTitleFromTheClipsOwnWords) {
    EXPECT_FALSE(CMG::offlineTitle("Short text.").has_value());               // 11 characters
    EXPECT_FALSE(CMG::offlineTitle("Hi there. Yes. No. Okay.").has_value());  // sentences < 10
    // Filler opener: the title starts at the earliest hook word, with a capital.
    EXPECT_EQ(CMG::offlineTitle("So this tip changed everything for me. Then we left."),
              "This tip changed everything for me");
    // Filler opener without a hook word: skipped; the next sentence is used.
    EXPECT_EQ(CMG::offlineTitle("Items like these are cheap. Leather boots crack in winter."),
              "Leather boots crack in winter");
    // Words the recogniser strung together without a thing or an action in
    // them do not read as a title.
    EXPECT_EQ(CMG::offlineTitle("what you're the other one so weakly. Leather boots crack in "
                                "winter."),
              "Leather boots crack in winter");
}

TEST(ClipMetadataGenerator, OfflineTitleTriesOnlyFiveSentences) {
    const QString text =
        "okay here we go again. okay here we go again. okay here we go again. "
        "okay here we go again. okay here we go again. Leather boots crack in winter.";
    EXPECT_FALSE(CMG::offlineTitle(text).has_value());
}

TEST(ClipMetadataGenerator, LongSentenceIsCutBackToAWholePhrase) {
    const QString text =
        "Leather boots crack in winter unless you rub conditioner deep into every single seam "
        "before the first frost arrives";
    const auto title = CMG::offlineTitle(text);
    ASSERT_TRUE(title.has_value());
    EXPECT_EQ(*title, "Leather boots crack in winter");
}

TEST(ClipMetadataGenerator, CandidateSentencesAndFallbacks) {
    EXPECT_EQ(CMG::candidateSentences("too short", 3).size(), 2);  // 9 characters: fallbacks
    EXPECT_TRUE(CMG::candidateSentences("tiny", 3).isEmpty());
    EXPECT_EQ(CMG::candidateSentences("Way. Too. Short. Bits.", 3),
              (QStringList{"Watch until the end", "You need to see this"}));
    EXPECT_EQ(CMG::candidateSentences("Way. Too. Short. Bits.", 1),
              (QStringList{"Watch until the end"}));
    EXPECT_EQ(CMG::candidateSentences(
                  "Leather boots crack in winter. Rub the conditioner into the seams.", 3),
              (QStringList{"Leather boots crack in winter", "Rub the conditioner into the seams"}));
    EXPECT_EQ(CMG::uniqueLines({"Same Line", "same line", "tiny", "Other line"}, 5),
              (QStringList{"Same Line", "Other line"}));
}

TEST(ClipMetadataGenerator, HookLines) {
    EXPECT_EQ(CMG::generateHooks("", {"short"}), "Watch until the end");
    const QString title = "Leather Boots Crack Faster Than You Think";  // 41 characters
    EXPECT_EQ(CMG::generateHooks(title, {"tiny"}), title);
    EXPECT_EQ(CMG::generateHooks("", {"Leather boots crack in winter.", "So wax them."}),
              "Leather boots crack in winter");
    EXPECT_EQ(CMG::shortenHookText(QString(48, 'a')), QString(48, 'a'));
    EXPECT_EQ(
        CMG::shortenHookText("How to rub conditioner into leather boots before the first frost"),
        "rub conditioner into leather boots before the first frost");
}

TEST(ClipMetadataGenerator, HooksComeFromTheClipsOwnWords) {
    const std::pair<const char*, const char*> cases[] = {
        // A sentence of hook length.
        {"Most people forget that water matters more than fertilizer. So water early.",
         "Most people forget that water matters more than fertilizer"},
        // Only long sentences: the longest opening that ends a clause.
        {"then i started watering early in the morning before the sun was high and the plants "
         "grew stronger every single week of that summer",
         "Then i started watering early in the morning"},
        // A subject left hanging where the recogniser closed the sentence.
        {"You are typically out here with the ski patrol we. Done.",
         "You are typically out here with the ski patrol"},
        // A run of words without a thing or an action in it is passed over.
        {"what you're the other one so weakly. Leather boots crack in winter.",
         "Leather boots crack in winter"},
        // Sounds around the words are not part of the line.
        {"Ah the cloth dries on the line ah. Done.", "The cloth dries on the line"},
        // A sentence the transcription closed one word late.
        {"That means you get the something, like. Roots dry out.",
         "That means you get the something"},
        // A long sentence as the recogniser heard it, with the transcription's
        // comma: never cut after the comma, mid-phrase.
        {"That means the the Zoe old white looks or you get the something, like the roots and "
         "then they dry out in a week.",
         "That means the the Zoe old white looks"},
    };
    for (const auto& [text, hook] : cases) {
        SCOPED_TRACE(text);
        const auto line = CMG::ownWordsHook(QString::fromUtf8(text));
        ASSERT_TRUE(line.has_value());
        EXPECT_EQ(line->toStdString(), hook);
    }
    EXPECT_FALSE(CMG::ownWordsHook("Way. Too. Short. Bits.").has_value());
    EXPECT_FALSE(CMG::ownWordsHook("thanks for watching").has_value());
    // A video's closing line is speech, but never its hook.
    EXPECT_EQ(CMG::ownWordsHook("Thank you for watching, and happy gardening to all of you. "
                                "Your family will thank you at every dinner.")
                  .value_or(QString())
                  .toStdString(),
              "Your family will thank you at every dinner");
}

TEST(ClipMetadataGenerator, ClipCounts) {
    EXPECT_EQ(CMG::clipCountMessage(4, 10),
              "Found 4 of 10 — more weren’t cohesive enough from this video.");
    EXPECT_EQ(CMG::cappedClipCount(10, 599.9), 10);
    EXPECT_EQ(CMG::cappedClipCount(50, 600), 12);
    EXPECT_EQ(CMG::cappedClipCount(100, 36000), 90);
    EXPECT_EQ(CMG::cappedClipCount(5, 7200), 5);
    EXPECT_EQ(CMG::cappedClipCount(100, 14400), 80);
    EXPECT_EQ(CMG::cappedClipCount(0, 30), 0);
    EXPECT_EQ(CMG::notificationClipTarget(20, true, 90), 3);
    EXPECT_EQ(CMG::notificationClipTarget(20, true, 630), 11);
    EXPECT_EQ(CMG::notificationClipTarget(0, false, 0), 1);
    EXPECT_EQ(CMG::notificationClipTarget(20, true, std::numeric_limits<double>::quiet_NaN()), 3);
}

TEST(ContentAnalysis, SpecificPhrasesAndLabels) {
    EXPECT_FALSE(CMG::isSpecificPhrase("video"));
    EXPECT_FALSE(CMG::isSpecificPhrase("sofa"));
    EXPECT_TRUE(CMG::isSpecificPhrase("couch"));
    EXPECT_FALSE(CMG::isSpecificPhrase("free shipping deal"));
    EXPECT_TRUE(CMG::isSpecificPhrase("leather boots"));
    EXPECT_EQ(CMG::extractProblem("the brokenness of it"), std::nullopt);
    EXPECT_EQ(CMG::extractProblem("it was broken again"), "damage");
    EXPECT_EQ(CMG::extractAction("let me show you how to fix it"), "tutorial");
    EXPECT_EQ(CMG::analyzeContent("Footsteps in the hall").vibe, CMG::ClipVibe::tutorial);
    EXPECT_EQ(CMG::analyzeContent("Wow that was insane").vibe, CMG::ClipVibe::reaction);
    EXPECT_EQ(CMG::analyzeContent("I was in Paris last year").vibe, CMG::ClipVibe::story);
    EXPECT_EQ(CMG::analyzeContent("We repair the broken chair").vibe,
              CMG::ClipVibe::transformation);
}

TEST(ContentAnalysis, SubjectIsTheBestScoredNounOrAdjective) {
    // Whitespace tokens close a run, so candidates are single words: "leather" is
    // generic, "boots" (5 characters, twice) scores 24, "winter" and
    // "conditioner" 25 each; the earlier of the two wins.
    const auto a = CMG::analyzeContent(
        "Leather boots crack in winter. Rub conditioner into your leather boots every month.");
    ASSERT_TRUE(a.subject.has_value());
    EXPECT_EQ(*a.subject, "winter");
    EXPECT_FALSE(CMG::analyzeContent("the video is good").subject.has_value());
}

TEST(ContentAnalysis, SpokenOpenings) {
    EXPECT_FALSE(CMG::isSpokenOpening("let me", "x"));
    EXPECT_TRUE(CMG::isSpokenOpening("Let me show you", "x"));
    EXPECT_TRUE(CMG::isSpokenOpening("The reason is that", "x"));
    EXPECT_TRUE(CMG::isSpokenOpening("Boots Crack In The Cold Fast",
                                     "honestly boots crack in the cold fast"));
    EXPECT_FALSE(CMG::isSpokenOpening("Boots Crack Fast", "boots crack fast"));
}
