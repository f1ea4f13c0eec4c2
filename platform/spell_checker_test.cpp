/*
 * Checks real and made-up words against the dictionary installed on the machine running the test.
 */
#include "platform/spell_checker.h"

#include <gtest/gtest.h>

using namespace vantorel::platform;

TEST(SpellChecker, KnowsEnglishWordsAndRejectsGluedOnes) {
    // Stops here without a dictionary, since every word would then count as correct and the
    // rejections below would fail misleadingly.
    ASSERT_TRUE(SpellChecker::isAvailable());
    EXPECT_TRUE(SpellChecker::isCorrectlySpelled("leather"));
    EXPECT_TRUE(SpellChecker::isCorrectlySpelled("jacket"));
    EXPECT_FALSE(SpellChecker::isCorrectlySpelled("theleather"));
    EXPECT_FALSE(SpellChecker::isCorrectlySpelled("xqzvbn"));
}
