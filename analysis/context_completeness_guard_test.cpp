/*
 * Tests the guard from its word rules up to its repairs. Literal sentences go through the three
 * text predicates first, then audit and its score run on built spans, and repair runs on small
 * made-up transcripts. Repair cases pass a window together with the whole transcript, because
 * sentences are added from the transcript around the window. The tests share no state, so they can
 * run in any order.
 */
#include "analysis/context_completeness_guard.h"

#include <gtest/gtest.h>

using namespace vantorel::analysis;
namespace Guard = vantorel::analysis::ContextCompletenessGuard;
using Kind = Guard::Finding::Kind;

namespace {
// The fourth value is worked out from the last character after trimming, so a trailing space
// cannot hide the closing mark. Text ending in a colon or a bare word counts as incomplete.
SentenceSpan span(const QString& text, double start, double end) {
    const QString t = text.trimmed();
    return {t, start, end, t.endsWith('.') || t.endsWith('?') || t.endsWith('!')};
}
// Keeps the order of the findings, so a comparison pins both which kinds appear and in what
// sequence. Descriptions are dropped and can be reworded without touching these lists.
std::vector<Kind> kinds(const std::vector<Guard::Finding>& findings) {
    std::vector<Kind> out;
    for (const auto& f : findings) out.push_back(f.kind);
    return out;
}
}  // namespace

TEST(CompletenessGuard, Openings) {
    struct Case {
        const char* text;
        bool opens;
    };
    // Several rows start alike but differ in outcome: "That's why" refers back, while "It turns
    // out" and "This is the story" explain themselves. A rule that looks at the first word alone
    // cannot satisfy them all.
    const std::vector<Case> cases{
        {"That's why we moved to the coast.", true},
        {"It turns out the map was wrong.", false},
        {"This is the story of a small boat.", false},
        {"So, the test failed again.", true},
        {"Because of that we stopped.", true},
        {"Rivers flow into the sea.", false},
        {"It’s crazy how fast it went.", true},  // typographic apostrophe: no self-contained match
        // The speaker, the listener and whole-sentence conjunctions refer back to nothing.
        {"I learned this the hard way when my tomatoes failed.", false},
        {"We planted beans next to the corn.", false},
        {"You can also grow herbs in small pots.", false},
        {"If you remember one thing today, remember this.", false},
        {"He said it would rain.", true},
        {"And then the plants grew.", true},
        {"", false},
    };
    // The UTF-8 conversion matters for the row with the typographic apostrophe, which takes
    // several bytes. The text is printed because all rows fail on the same line.
    for (const auto& c : cases)
        EXPECT_EQ(Guard::opensOnUnresolvedReference(QString::fromUtf8(c.text)), c.opens) << c.text;
}

// Each of these refers back to nothing, although the tagger reads its first
// word as a pronoun or a conjunction, or its last as a preposition.
TEST(CompletenessGuard, SelfContainedOpeningsAndClosingParticles) {
    // Contractions have rows of their own, so a rule that knows "we" but not "we'll" or "we've"
    // fails on a named sentence.
    const char* openings[] = {
        "I learned this the hard way.",
        "I'm growing beans this year.",
        "I'll show you the garden.",
        "I've grown tomatoes for years.",
        "I'd plant them in spring.",
        "Me and my brother built a shed.",
        "We planted beans next to the corn.",
        "We're building a shed.",
        "We'll start with the soil.",
        "We've tried three methods.",
        "We'd water them every day.",
        "Us gardeners love the spring.",
        "You can grow herbs in small pots.",
        "You're going to love fresh bread.",
        "You'll need a spade.",
        "You've seen the weeds.",
        "You'd be surprised how fast beans grow.",
        "Someone left the gate open.",
        "Somebody planted mint here.",
        "Something strange happened in the garden.",
        "Everyone loves fresh bread.",
        "Everybody needs a hobby.",
        "Everything grows faster in summer.",
        "Anyone can learn to bake.",
        "Anybody can grow cress.",
        "Anything can happen at sea.",
        "Nobody expected the storm.",
        "Nothing grows in the shade.",
        "What matters most is the soil.",
        "Who knew bread was so easy?",
        "Whoever plants a tree plants hope.",
        "Whatever you grow, water it well.",
        "If you remember one thing today, remember this.",
        "Although it rained, the beans grew.",
        "Though small, the garden feeds us.",
        "Unless you water them, the seeds die.",
        "Whether you bake or fry, use butter.",
        "While the dough rises, clean the bowl.",
    };
    for (const char* text : openings)
        EXPECT_FALSE(Guard::opensOnUnresolvedReference(QString::fromUtf8(text))) << text;
    const char* endings[] = {"Turn it up.",
                             "Take the seeds out.",
                             "Sit down.",
                             "Switch it off.",
                             "Put the lid on.",
                             "Bring the plants in.",
                             "The storm is over.",
                             "Look around.",
                             "Here is what the video is about.",
                             "Come along.",
                             "Drop by.",
                             "We met before.",
                             "We ate after.",
                             "I have not seen him since.",
                             "We pushed through.",
                             "Bring the chairs inside.",
                             "Play outside.",
                             "Leave nothing behind."};
    // Passing true rules out the unfinished-sentence reason, so only the closing word could make
    // the result true.
    for (const char* text : endings)
        EXPECT_FALSE(Guard::endsOnOpenSetup(QString::fromUtf8(text), true)) << text;
}

TEST(CompletenessGuard, Endings) {
    EXPECT_TRUE(Guard::endsOnOpenSetup("Do you know why?", true));
    // The same words with the flag set to true are expected to be closed further down, so the flag
    // alone can make a plain sentence an open setup.
    EXPECT_TRUE(Guard::endsOnOpenSetup("The boat sails well", false));
    EXPECT_TRUE(Guard::endsOnOpenSetup("And here's the thing.", true));
    EXPECT_TRUE(Guard::endsOnOpenSetup("We tried it and.", true));
    EXPECT_TRUE(Guard::endsOnOpenSetup("There are three parts:", true));
    EXPECT_FALSE(Guard::endsOnOpenSetup("The boat sails well.", true));
    EXPECT_FALSE(Guard::endsOnOpenSetup("Then the sun came up.", true));
    // Here "into" still waits for its object, unlike closing particles such as "up" or "out", so a
    // closing preposition cannot be waved through as a whole class.
    EXPECT_TRUE(Guard::endsOnOpenSetup("We put the seeds into.", true));
    // Empty text wins over the false flag: with no words there is no setup to pay off.
    EXPECT_FALSE(Guard::endsOnOpenSetup("", false));
}

TEST(CompletenessGuard, Qualifiers) {
    EXPECT_TRUE(Guard::startsWithQualifier("But only on Sundays."));
    // "Butter" begins with the letters of "But", so the match has to end at a word boundary.
    EXPECT_FALSE(Guard::startsWithQualifier("Butter is tasty."));
    EXPECT_TRUE(Guard::startsWithQualifier("Unless it rains."));
    EXPECT_FALSE(Guard::startsWithQualifier(""));
}

TEST(CompletenessGuard, AuditAndScore) {
    EXPECT_TRUE(Guard::audit({}).empty());
    // The first span causes the opening finding and the last one the payoff finding, and the
    // opening is reported first.
    const auto findings =
        Guard::audit({span("That's why we left.", 0, 2), span("Here's the thing.", 2, 4)});
    EXPECT_EQ(kinds(findings), (std::vector<Kind>{Kind::unresolvedOpening, Kind::missingPayoff}));
    EXPECT_EQ(findings[0].description,
              QStringLiteral("Opens on a reference explained before the clip starts"));
    // Each unresolved problem costs 0.2: two leave 1.0 - 0.4 = 0.6, and one leaves 0.8.
    EXPECT_DOUBLE_EQ(Guard::completenessScore(findings), 0.6);
    EXPECT_DOUBLE_EQ(Guard::completenessScore({findings[0]}), 0.8);
    // Findings that record a finished repair cost nothing, however the clip started out.
    EXPECT_DOUBLE_EQ(Guard::completenessScore({Guard::Finding::of(Kind::backfilledOpening),
                                               Guard::Finding::of(Kind::pulledInQualifier)}),
                     1.0);
    EXPECT_EQ(Guard::rawValue(Kind::severedQualifier), QStringLiteral("severedQualifier"));
}

TEST(CompletenessGuard, RepairBackfillsExtendsAndPullsIn) {
    const std::vector<SentenceSpan> all{
        span("Our village built a new bridge.", 0, 4),
        span("That's why the market grew.", 5, 9),
        span("Here's the thing.", 10, 12),
        span("Traders came from far away.", 13, 17),
        span("Unless the river floods.", 17.5, 20),
        span("Rivers are calm in summer.", 30, 34),
    };
    // The window runs from 5 to 12 s. Its opening brings in the bridge sentence, its closing setup
    // brings in the traders up to 17 s, and "Unless" starts only 0.5 s later and joins too. The
    // result spans 0 to 20 s, inside the limit of 30.
    const auto repaired = Guard::repair({all[1], all[2]}, all, 30);
    // The qualifier is looked for after the payoff extension: it follows the traders sentence, not
    // the window's original end.
    EXPECT_EQ(kinds(repaired.findings),
              (std::vector<Kind>{Kind::backfilledOpening, Kind::extendedForPayoff,
                                 Kind::pulledInQualifier}));
    ASSERT_EQ(repaired.sentences.size(), 5u);
    EXPECT_DOUBLE_EQ(repaired.sentences.front().startTime, 0.0);
    EXPECT_DOUBLE_EQ(repaired.sentences.back().endTime, 20.0);
    EXPECT_DOUBLE_EQ(repaired.completenessScore, 1.0);
}

TEST(CompletenessGuard, RepairLimits) {
    // Already at the first sentence and opening on a reference: the start stays.
    const std::vector<SentenceSpan> all{span("That's why it works.", 0, 3),
                                        span("Rivers are calm.", 4, 6),
                                        span("But only in summer.", 8, 10)};
    const auto atStart = Guard::repair({all[0]}, all, 30);
    EXPECT_EQ(kinds(atStart.findings), (std::vector<Kind>{Kind::unresolvedOpening}));
    EXPECT_DOUBLE_EQ(atStart.completenessScore, 0.8);

    // A qualifier starting exactly 2 s after the window's end is ignored.
    const auto gap = Guard::repair({all[1]}, all, 30);
    // The window ends at 6 and "But" starts at 8, so the gap must be strictly below 2 s to count.
    // Beyond that it is not even reported as severed.
    EXPECT_TRUE(gap.findings.empty());
    EXPECT_EQ(gap.sentences.size(), 1u);

    // A window that matches no sentence start is audited only.
    const auto loose = Guard::repair({span("That's why.", 100, 101)}, all, 30);
    // No sentence of the transcript starts at 100 s, so there is no place to extend from and the
    // window comes back with its own times.
    EXPECT_EQ(kinds(loose.findings), (std::vector<Kind>{Kind::unresolvedOpening}));
    EXPECT_DOUBLE_EQ(loose.sentences.front().startTime, 100.0);

    // Four referring sentences before the window: back three, still unresolved.
    std::vector<SentenceSpan> chain{span("And this went on.", 0, 2), span("And it grew.", 3, 5),
                                    span("And so on.", 6, 8), span("And that mattered.", 9, 11),
                                    span("And then it ended.", 12, 14)};
    const auto back = Guard::repair({chain[4]}, chain, 30);
    // Three steps back from index 4 reach index 1, which starts at 3 s and still opens on "And".
    // The added sentences stay, but the finding is the unresolved one, not a backfill.
    EXPECT_EQ(kinds(back.findings), (std::vector<Kind>{Kind::unresolvedOpening}));
    EXPECT_DOUBLE_EQ(back.sentences.front().startTime, 3.0);

    // A qualifier that would pass the window limit is severed.
    const std::vector<SentenceSpan> longOnes{span("Rivers are calm.", 0, 85),
                                             span("But not always.", 85.5, 95)};
    const auto severed = Guard::repair({longOnes[0]}, longOnes, 30);
    // The qualifier is close enough at 0.5 s, but taking it in would stretch the clip from 85 to
    // 95 s. The window is already longer than the 30 passed in, yet its own sentence is kept.
    EXPECT_EQ(kinds(severed.findings), (std::vector<Kind>{Kind::severedQualifier}));
    EXPECT_EQ(severed.sentences.size(), 1u);
    EXPECT_TRUE(Guard::repair({}, all, 30).findings.empty());
}
