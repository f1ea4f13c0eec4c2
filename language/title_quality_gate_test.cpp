/*
 * Pins down the verdicts of the title gate and of the smaller text tests behind it, using fixed
 * English titles and transcripts. The gate is tried as a whole first; the later tests call the
 * single checks directly, so a failure there shows which rule has moved. Many inputs come in pairs
 * that differ by a word or a character and get opposite answers. No state passes between the
 * tests.
 */
#include "language/title_quality_gate.h"

#include "language/language_test_support.h"

#include <gtest/gtest.h>

using namespace vantorel::language;

// The two titles differ only in case and neither shares a word with the transcript, so the
// fallback set is matched with case intact.
TEST(TitleQualityGate, GenericFallbackPassesAtOnce) {
    EXPECT_TRUE(passesTitleQualityGate("Watch This Clip", "anything at all"));
    EXPECT_FALSE(passesTitleQualityGate("watch this clip", "anything at all"));
}

TEST(TitleQualityGate, LengthLimits) {
    const QString transcript = "leather boots need conditioner every winter or they crack";
    EXPECT_FALSE(passesTitleQualityGate("Boots Crack", transcript));  // 11 characters
    // One character past the 70 that buildFormulaDrafts also takes as its upper limit.
    const QString seventyOne(71, QChar('a'));
    EXPECT_FALSE(passesTitleQualityGate(seventyOne, transcript));
}

TEST(TitleQualityGate, AcceptsAGroundedHeadline) {
    const QString transcript =
        "If you skip conditioner your leather boots will crack by February. "
        "Rub it in with a soft cloth and let it dry overnight.";
    // Neither "Winter" nor "Cracking" is spoken in the transcript, so a headline can pass without
    // every word being found there.
    EXPECT_TRUE(passesTitleQualityGate("Why Leather Boots Crack in Winter", transcript));
    EXPECT_TRUE(passesTitleQualityGate("How to Stop Leather Boots Cracking", transcript));
}

TEST(TitleQualityGate, RejectsBrokenTitles) {
    const QString transcript =
        "If you skip conditioner your leather boots will crack by February. "
        "Rub it in with a soft cloth and let it dry overnight.";
    const char* rejected[] = {
        "Why Leather Boots Crack With",                // dangling last word
        "okay so Leather Boots Crack",                 // dependent opener
        "If You Skip Conditioner Your Leather Boots",  // copies the transcript
        "leather boots crack in the cold",             // no hook shape
        "Why Quantum Spaceships Explode Overnight",    // foreign words
        "Best Knife Best Knife Tips",                  // repeated phrase
        "Leather Boots Offers Leather Boots",          // circular claim
    };
    // Only the refusal is checked, not the rule behind it; the labels above tell which rule an
    // entry is aimed at.
    for (const char* t : rejected) EXPECT_FALSE(passesTitleQualityGate(t, transcript)) << t;
}

// An empty text counts as dangling, which is why scoreDraftTitle gives an empty title 0. A doubled
// "the" at the start is dangling while a doubled "boots" is not, and "let me" counts only up to 12
// words.
TEST(TitleQualityGate, DanglingFragments) {
    const std::pair<const char*, bool> cases[] = {
        {"", true},
        {"this is what i want to", true},
        {"ends on the", true},
        {"so excited", true},
        {"okay so here it is", true},
        {"a list,", true},
        {"trailing dots…", true},
        {"the the best trick", true},
        {"boots boots everywhere", false},
        {"let me show this great trick", true},
        {"one two three four five six seven eight nine let me go", true},       // 12 words
        {"one two three four five six seven eight nine ten let me go", false},  // 13 words
        {"Clean boots properly", false},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(isDanglingFragment(text), expected) << text;
}

TEST(TitleQualityGate, Grounding) {
    // No content words: grounded when longer than 11 characters.
    EXPECT_TRUE(isGroundedInTranscript("it is what it is", "nothing"));
    EXPECT_FALSE(isGroundedInTranscript("it is so", "nothing"));
    // Three content words: two must occur, and every word of 6+ characters.
    EXPECT_TRUE(isGroundedInTranscript("boots need wax", "my boots need care"));
    // Two of the three words are found, but "leather" has 7 characters and is missing, which is
    // enough to refuse.
    EXPECT_FALSE(isGroundedInTranscript("boots need leather", "my boots need care"));
    // Share 0.2 of four words needs one; stems keep words from being foreign.
    EXPECT_TRUE(isTitleGrounded("Organizing Boots Drawer Fast", "i was organiz boots", 0.2));
    EXPECT_TRUE(isForeignWord("flipped", "nothing here"));
    // The stem without "ed" is looked up, so "flipp" in the corpus makes "flipped" a known word.
    EXPECT_FALSE(isForeignWord("flipped", "we flipp it"));
    EXPECT_FALSE(isForeignWord("organizing", "organiz"));
}

TEST(TitleQualityGate, HookShapeAndOpeners) {
    EXPECT_TRUE(hasHookShape("3 boots to own"));
    EXPECT_TRUE(hasHookShape("does it work?"));
    EXPECT_TRUE(hasHookShape("how to clean boots"));
    EXPECT_FALSE(hasHookShape("so how to clean boots"));
    EXPECT_FALSE(hasHookShape("i'm fixing 3 boots"));
    EXPECT_FALSE(hasHookShape("plain words only here"));
    EXPECT_TRUE(hasHookShape("Leather Boots Last Longer"));
    // Three lower-case words after the same four capitalised ones turn the answer round.
    EXPECT_FALSE(hasHookShape("Leather Boots Last Longer because of wax"));
    EXPECT_TRUE(hasBadOpener("the truth about boots"));
    EXPECT_FALSE(hasBadOpener("the truth about leather boots"));
    EXPECT_TRUE(hasBadOpener("I can't believe this boot happened"));
}

TEST(TitleQualityGate, EndsCleanly) {
    EXPECT_FALSE(endsCleanly("Clean Your Boots Using Soap"));  // noun after "using"
    EXPECT_FALSE(endsCleanly("What Boots Are Made Of"));
    EXPECT_FALSE(endsCleanly("Boots and"));
    EXPECT_TRUE(endsCleanly("Why Leather Boots Crack"));
    EXPECT_TRUE(endsCleanly("The Best Winter Boots"));
}

TEST(TitleQualityGate, CircularClaimsAndDuplicates) {
    EXPECT_TRUE(isCircularClaim("Boot Wax Offers Boot Wax (Review)"));
    EXPECT_FALSE(isCircularClaim("Boot Wax Offers Real Protection"));
    EXPECT_TRUE(isNearDuplicate("The Boot Wax", "boot wax!"));
    EXPECT_TRUE(isContainedPhrase("leather boot wax", "boot wax"));
    // The lead-in strip removes "why" and both articles; the determiner strip below takes off a
    // single "the".
    EXPECT_EQ(stripTitleLeadIns("  why the the boots"), "boots");
    EXPECT_EQ(stripLeadingDeterminers("the the boots"), "the boots");
}
