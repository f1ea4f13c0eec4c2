#include "captions/keyword_emphasis.h"

#include "platform/word_tagger.h"

#include <gtest/gtest.h>

using namespace vantorel;
using namespace vantorel::captions;

namespace {

std::set<int> pick(const QStringList& words,
                   const std::optional<QString>& reference = std::nullopt) {
    return SmartEmphasisService::shared().emphasizedWordIndices(words, reference);
}

}  // namespace

TEST(KeywordEmphasis, BudgetAndStopWords) {
    EXPECT_TRUE(pick({}).empty());
    EXPECT_LE(pick({"money", "garden"}).size(), 1U);
    const QStringList ten{"the", "farmer", "planted", "green",  "beans",
                          "in",  "the",    "rich",    "garden", "soil"};
    EXPECT_EQ(pick(ten).size(), 3U);
    QStringList twenty = ten + QStringList{"and",  "the",    "bright", "yellow", "corn",
                                           "grew", "beside", "tall",   "wooden", "fences"};
    EXPECT_LE(pick(twenty).size(), 7U);
    EXPECT_TRUE(pick({"it", "is", "what", "it", "is", "a", "I"}).empty());
}

TEST(KeywordEmphasis, NounsFirstAndKeysIgnorePunctuation) {
    ASSERT_EQ(platform::WordTagger::classOfWord("money"), platform::LexicalClass::Noun);
    // The noun outranks an adverb when only one word may be chosen.
    EXPECT_EQ(pick({"money", "quickly"}), std::set<int>{0});
    // "Money," takes the weight of the token "money".
    EXPECT_EQ(pick({"Money,", "quickly"}), std::set<int>{0});
    // The same word twice: the earlier one wins the last place.
    EXPECT_EQ(pick({"money", "money"}), std::set<int>{0});
    // One letter or punctuation only is never chosen.
    EXPECT_TRUE(pick({"x", "—"}).empty());
}

TEST(KeywordEmphasis, ReferenceFrequencyLowersWeight) {
    // "money" is a quarter of the reference: 3.0 × 0.5 = 1.5 still qualifies.
    EXPECT_EQ(pick({"money"}, QString("money money a b c d e f")), std::set<int>{0});
    // An empty reference halves every weight: an adverb (1.2) no longer qualifies.
    ASSERT_EQ(platform::WordTagger::classOfWord("quickly"), platform::LexicalClass::Adverb);
    EXPECT_TRUE(pick({"quickly"}, QString()).empty());
    EXPECT_EQ(pick({"quickly"}), std::set<int>{0});
}
