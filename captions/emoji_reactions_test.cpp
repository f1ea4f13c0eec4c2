/*
 * Checks the lexicon on its own first, then the selection built on it. The lexicon tests feed
 * single words with a few words before them, while the selection tests build short timed
 * transcripts and look at how many events survive, which emoji wins and when it shows. Most
 * timings sit just inside or exactly on a limit, so changing a spacing, budget or lead constant is
 * likely to fail here.
 */
#include "captions/emoji_reactions.h"
#include "captions/emoji_reaction_lexicon.h"

#include <gtest/gtest.h>

using namespace vantorel;
using namespace vantorel::captions;

namespace {

// Builds the string from code points, so that sequences such as a digit with its variation
// selector and keycap mark can be written out. The length 1 is passed because p is a single value
// with no terminator.
QString emoji(std::initializer_list<char32_t> points) {
    QString out;
    for (const char32_t p : points) out += QString::fromUcs4(&p, 1);
    return out;
}

// Gives the lookup the same windows as the detection does: the last six normalised words as
// context and the last three for phrases. The max with 0 keeps the start index valid when fewer
// words are given. The word itself goes in raw, as it does in the detection.
std::optional<EmojiReaction> react(const QString& word, const QStringList& before = {}) {
    QStringList normalized;
    for (const auto& w : before) normalized << normalizeEmojiWord(w);
    return lookupEmojiReaction(word, normalized.mid(std::max<qsizetype>(0, normalized.size() - 6)),
                               normalized.mid(std::max<qsizetype>(0, normalized.size() - 3)));
}

// Every word lasts 0.3 s; the detection reads only the start, so the tests choose gaps through the
// second value alone.
std::vector<core::WordTiming> timed(const std::vector<std::pair<QString, double>>& words) {
    std::vector<core::WordTiming> out;
    for (const auto& [w, t] : words) out.push_back(core::WordTiming::make(w, t, t + 0.3));
    return out;
}

}  // namespace

TEST(EmojiLexicon, Normalisation) {
    EXPECT_EQ(normalizeEmojiWord("Amazing!"), "amazing");
    EXPECT_EQ(normalizeEmojiWord("WOW..."), "wow");
    EXPECT_EQ(normalizeEmojiWord("can't"), "cant");
    EXPECT_EQ(normalizeEmojiWord(QString("don") + QChar(0x2019) + "t"), "dont");
    EXPECT_EQ(normalizeEmojiWord("\t\"Hello,\" "), "hello");
}

// Several words appear more than once with different words before them, to pin down how context
// decides: "no" reacts after "oh" but not after "yes", and "brushing" gets a different emoji for
// toothpaste, hair or neither.
TEST(EmojiLexicon, LookupTable) {
    struct Case {
        QString word;
        QStringList before;
        QString expected;  // empty: no reaction
        double score;
    };
    const Case cases[] = {
        {"Amazing!", {}, emoji({0x1F929}), 10.0},
        {"WOW...", {}, emoji({0x1F62E}), 10.0},
        {"believe", {"can't"}, emoji({0x1F92F}), 11.0},
        {"a", {}, "", 0},
        {"7", {}, "", 0},
        {emoji({0x1F525}), {}, "", 0},
        {"no", {"oh"}, emoji({0x1F628}), 11.0},
        {"no", {"yes"}, "", 0},
        {"after", {"before", "and"}, emoji({0x1F440}), 11.0},
        {"after", {}, "", 0},
        {"brushing", {"toothpaste", "then"}, emoji({0x1FAA5}), 8.0},
        {"brushing", {"my", "hair"}, emoji({0x1FAAE}), 8.0},
        {"brushing", {"gently"}, emoji({0x1F58C, 0xFE0F}), 8.0},
        {"jacket", {"cleaning", "the"}, emoji({0x1F9FC}), 7.0},
        {"jacket", {"my"}, emoji({0x1F9E5}), 7.0},
        {"oil", {"apply"}, emoji({0x1F9F4}), 7.0},
        {"oil", {"the"}, "", 0},
        {"stain", {"revive", "the"}, emoji({0x2728}), 7.0},
        {"stain", {}, emoji({0x1FAE7}), 7.0},
        {"sprayer", {}, "", 0},
        {"spray", {}, emoji({0x1F4A8}), 8.5},
        {"money", {}, emoji({0x1F4B0}), 6.0},
        {"ate", {}, emoji({0x1F90C}), 9.0},
        {"one", {"step"}, emoji({0x31, 0xFE0F, 0x20E3}), 11.0},
        {"the", {}, "", 0},
        // A phrase split by a punctuation-only word still matches.
        {"blown", {"mind", "—"}, emoji({0x1F92F}), 11.0},
    };
    for (const auto& c : cases) {
        const auto r = react(c.word, c.before);
        if (c.expected.isEmpty()) {
            EXPECT_FALSE(r) << c.word.toStdString();
        } else {
            // Stops the test before r is dereferenced, whereas the checks around it let the
            // remaining rows run. The word is printed to identify the failing row.
            ASSERT_TRUE(r) << c.word.toStdString();
            EXPECT_EQ(r->emoji, c.expected) << c.word.toStdString();
            EXPECT_DOUBLE_EQ(r->score, c.score) << c.word.toStdString();
        }
    }
}

TEST(EmojiReactions, EmptyOrNoDuration) {
    EXPECT_TRUE(detectEmojiTimelineEvents({}, std::nullopt, 10).empty());
    // The word would react on its own, so the empty result comes from the zero duration.
    EXPECT_TRUE(detectEmojiTimelineEvents(timed({{"amazing", 1}}), std::nullopt, 0).empty());
}

TEST(EmojiReactions, BudgetGrowsWithLength) {
    // Strong words 4 s apart with different emojis.
    const auto words = timed({{"amazing", 0.5},
                              {"incredible", 4.5},
                              {"perfect", 8.5},
                              {"funny", 12.5},
                              {"happy", 16.5},
                              {"money", 20.5},
                              {"wow", 24.5},
                              {"crying", 28.5}});
    // 10 / 5.5 truncates to 1, which the minimum raises to 2. The words run on to 28.5 s, as the
    // duration sets the budget but does not filter words.
    EXPECT_EQ(detectEmojiTimelineEvents(words, std::nullopt, 10).size(), 2U);
    // 33 / 5.5 is exactly 6, so two of the eight candidates are left out by the budget, not by
    // spacing.
    EXPECT_EQ(detectEmojiTimelineEvents(words, std::nullopt, 33).size(), 6U);
}

// At 30 s the budget is 5, capped by the two candidates, so a count of 1 can only come from the
// spacing rules.
TEST(EmojiReactions, SpacingRules) {
    // Strong pair 0.5 s apart: only the earlier (equal scores); 0.6 s: both.
    EXPECT_EQ(
        detectEmojiTimelineEvents(timed({{"amazing", 1.0}, {"wow", 1.5}}), std::nullopt, 30).size(),
        1U);
    EXPECT_EQ(
        detectEmojiTimelineEvents(timed({{"amazing", 1.0}, {"wow", 1.6}}), std::nullopt, 30).size(),
        2U);
    // Weak reaction (money, 6.0) 2.9 s from a strong one is dropped, 3.0 s kept.
    EXPECT_EQ(detectEmojiTimelineEvents(timed({{"amazing", 1.0}, {"money", 3.9}}), std::nullopt, 30)
                  .size(),
              1U);
    // 4.0 − 1.0 is exactly 3.0, which pins the bound as exclusive: a gap equal to it is accepted.
    EXPECT_EQ(detectEmojiTimelineEvents(timed({{"amazing", 1.0}, {"money", 4.0}}), std::nullopt, 30)
                  .size(),
              2U);
    // The same emoji repeats only 7 s apart.
    EXPECT_EQ(
        detectEmojiTimelineEvents(timed({{"amazing", 1.0}, {"stunning", 7.9}}), std::nullopt, 30)
            .size(),
        1U);
    // The gap is exactly 7.0 s; at 6.9 s above, the 0.55 s rule for strong pairs was met and only
    // the shared emoji blocked the second one.
    EXPECT_EQ(
        detectEmojiTimelineEvents(timed({{"amazing", 1.0}, {"stunning", 8.0}}), std::nullopt, 30)
            .size(),
        2U);
}

TEST(EmojiReactions, SuggestionsAndTiming) {
    // "amazing" is listed last although it starts before "blown!". Because the words are not
    // re-sorted, "Mind," and "blown!" stay adjacent and the suggested phrase matches; sorted by
    // time, "amazing" would split them.
    const auto words = timed({{"well", 0.2}, {"Mind,", 5.0}, {"blown!", 5.3}, {"amazing", 5.2}});
    // The second phrase does not occur in the words, so it must add no candidate.
    const std::vector<core::ClipRationale::LLMEmoji> suggestions{{emoji({0x1F680}), "mind blown"},
                                                                 {emoji({0x1F4A9}), "never said"}};
    const auto events = detectEmojiTimelineEvents(words, suggestions, 30);
    ASSERT_FALSE(events.empty());
    const auto it = std::find_if(events.begin(), events.end(),
                                 [&](const auto& e) { return e.emoji == emoji({0x1F680}); });
    ASSERT_NE(it, events.end());
    // The suggestion is taken first with 12; the lexicon's candidates at 5.2 and 5.3 s lie within
    // 0.55 s of it and give way.
    EXPECT_DOUBLE_EQ(it->score, 12.0);
    EXPECT_EQ(it->triggerWord, "Mind,");
    EXPECT_NEAR(it->startTime, 4.62, 1e-9);
    EXPECT_NEAR(it->endTime, 5.47, 1e-9);
    // Output in time order.
    for (size_t i = 1; i < events.size(); ++i)
        EXPECT_LE(events[i - 1].startTime, events[i].startTime);

    const auto early = detectEmojiTimelineEvents(timed({{"Amazing!", 0.2}}), std::nullopt, 5);
    // 5 / 5.5 truncates to 0 and the minimum makes it 2, but the single candidate limits the
    // result to one.
    ASSERT_EQ(early.size(), 1U);
    // 0.2 − 0.38 is negative, so the start is clamped to exactly 0 and the end follows from the
    // clamped start.
    EXPECT_EQ(early[0].startTime, 0.0);
    EXPECT_DOUBLE_EQ(early[0].endTime, 0.85);
    EXPECT_EQ(early[0].triggerWord, "Amazing!");
}
