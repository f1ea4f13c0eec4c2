#include "captions/caption_timing_repair.h"

#include <gtest/gtest.h>

using namespace vantorel::captions;
using vantorel::core::WordTiming;
namespace R = vantorel::captions::CaptionTimingRepair;

namespace {
WordTiming w(const QString& text, double start, double end, bool wordStart = false) {
    return WordTiming::make(text, start, end, wordStart);
}
QStringList texts(const R::Words& words) {
    QStringList out;
    for (const auto& x : words) out << x.word;
    return out;
}
}  // namespace

TEST(CaptionTimingRepair, PunctuationJoinsThePreviousWord) {
    const auto out = R::repairWordTimings(
        {w(QString::fromUtf8("▁Hello"), 0.0, 0.4), w("world", 0.5, 0.9, true), w(".", 0.9, 1.0)});
    ASSERT_EQ(texts(out), (QStringList{"Hello", "world."}));
    EXPECT_TRUE(out[0].isWordStart);
    EXPECT_DOUBLE_EQ(out[1].end, 1.0);
}

TEST(CaptionTimingRepair, LeadingSentenceMarkMovesBack) {
    const auto out = R::repairWordTimings({w("end", 0.0, 0.3, true), w(".And", 0.5, 0.8)});
    ASSERT_EQ(texts(out), (QStringList{"end.", "And"}));
    EXPECT_GE(out[0].end, 0.5);
    EXPECT_TRUE(out[1].isWordStart);

    const auto alone = R::repairWordTimings({w(".And", 0.5, 0.8)});
    EXPECT_EQ(texts(alone), QStringList{"And"});
}

TEST(CaptionTimingRepair, HyphenatedWordsRejoin) {
    const auto out = R::repairWordTimings({w("self-", 1.0, 1.2, true), w("made", 1.2, 1.5, true)});
    ASSERT_EQ(texts(out), QStringList{"self-made"});
    EXPECT_DOUBLE_EQ(out[0].start, 1.0);
    EXPECT_DOUBLE_EQ(out[0].end, 1.5);
}

TEST(CaptionTimingRepair, GluedWordsSplit) {
    const auto out = R::splitGluedWord(w("theleather", 2.0, 3.0, true));
    ASSERT_EQ(texts(out), (QStringList{"the", "leather"}));
    EXPECT_NEAR(out[0].end, 2.3, 1e-9);
    EXPECT_TRUE(out[0].isWordStart);
    EXPECT_FALSE(out[1].isWordStart);
    // A core of five characters is never split.
    EXPECT_EQ(R::splitGluedWord(w("tothe", 0, 1)).size(), 1U);
    EXPECT_EQ(R::splitGluedWord(w("leather", 0, 1)).size(), 1U);
}

TEST(CaptionTimingRepair, SentenceSplitAndAbbreviations) {
    const auto split = R::splitAtSentencePunctuation(w("end.Then", 0.0, 0.8, true));
    ASSERT_EQ(texts(split), (QStringList{"end.", "Then"}));
    EXPECT_NEAR(split[0].end, 0.4, 1e-9);
    EXPECT_TRUE(split[1].isWordStart);
    EXPECT_EQ(R::splitAtSentencePunctuation(w("U.S", 0, 1)).size(), 1U);
    EXPECT_TRUE(R::isAbbreviationOrInitial("Mr."));
    EXPECT_TRUE(R::isAbbreviationOrInitial("e.g."));
    EXPECT_FALSE(R::isAbbreviationOrInitial("done."));
}

TEST(CaptionTimingRepair, SentenceCapitals) {
    const auto out = R::repairWordTimings({w("done.", 0, 0.3, true), w("next", 0.4, 0.6, true),
                                           w("Mr.", 0.7, 0.8, true), w("smith", 0.9, 1.0, true)});
    EXPECT_EQ(texts(out), (QStringList{"done.", "Next", "Mr.", "smith"}));
}

TEST(CaptionTimingRepair, RepairDropsSpeakersAndNonSpeech) {
    WordTiming spoken = w("hello", 0, 0.5, true);
    spoken.speakerID = 2;
    const auto out = R::repairWordTimings({w("[MUSIC]", 0, 0.1, true), spoken});
    ASSERT_EQ(out.size(), 1U);
    EXPECT_FALSE(out[0].speakerID.has_value());
}

TEST(CaptionTimingRepair, JoinedText) {
    EXPECT_EQ(R::joinedText({"Hello", ",", "world", "!", "it's", "self", "-", "made"}),
              "Hello, world! It's self-made");
    EXPECT_EQ(R::joinedText({}), "");
    EXPECT_TRUE(R::isPunctuationOnly(QString::fromUtf8(" … ")));
    EXPECT_FALSE(R::isPunctuationOnly("a."));
    EXPECT_FALSE(R::isPunctuationOnly("  "));
}

TEST(CaptionTimingRepair, KnownWords) {
    EXPECT_TRUE(R::isKnownWord("Leather,"));
    EXPECT_TRUE(R::isKnownWord("kitchen"));  // from the dictionary
    EXPECT_FALSE(R::isKnownWord("a"));
    EXPECT_FALSE(R::isKnownWord("qzxv"));
}

TEST(CaptionTimingRepair, SpreadWords) {
    EXPECT_TRUE(R::spreadWords("   ", 0, 1).empty());
    const auto one = R::spreadWords("solo", 1.0, 2.0);
    ASSERT_EQ(one.size(), 1U);
    EXPECT_DOUBLE_EQ(one[0].start, 1.0);
    EXPECT_DOUBLE_EQ(one[0].end, 2.0);
    const auto weighted = R::spreadWords("a 5", 0.0, 4.0);  // digit weighs 3, letter 1
    ASSERT_EQ(weighted.size(), 2U);
    EXPECT_DOUBLE_EQ(weighted[0].end, 1.0);
    EXPECT_DOUBLE_EQ(weighted[1].end, 4.0);
    EXPECT_TRUE(weighted[1].isWordStart);
}

TEST(CaptionTimingRepair, ClampWords) {
    const auto out = R::clampWords({w("late", 0.0995, 0.2), w("early", -1.0, 0.005)}, 0.0);
    ASSERT_EQ(out.size(), 1U);
    EXPECT_EQ(out[0].word, "early");
    EXPECT_DOUBLE_EQ(out[0].start, 0.0);
    EXPECT_DOUBLE_EQ(out[0].end, 0.01);
    const auto sorted = R::clampWords({w("b", 2, 3), w("a", 1, 9)}, 5);
    EXPECT_EQ(texts(sorted), (QStringList{"a", "b"}));
    EXPECT_DOUBLE_EQ(sorted[0].end, 5.0);
}
