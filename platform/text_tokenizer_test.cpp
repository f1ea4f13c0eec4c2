/*
 * Checks the tokenizer on short literal strings: offsets and kinds, word filtering, sentence
 * trimming, and grapheme counting and cutting. Expected values are written out in full, so a
 * change in how boundaries are merged or trimmed shows up directly.
 */
#include "platform/text_tokenizer.h"

#include <gtest/gtest.h>

using namespace vantorel::platform;

TEST(TextTokenizer, TokensKeepOffsetsAndKinds) {
    const QString text = QStringLiteral("Don't stop,  now!");
    const auto tokens = TextTokenizer::tokens(text);
    QStringList texts;
    for (const auto& t : tokens) {
        // Slicing the source by start and length must give back the token's text, which is the
        // contract callers depend on.
        EXPECT_EQ(text.mid(t.start, t.length), t.text);
        texts << t.text;
    }
    // The two spaces after the comma must arrive as one token, which puts "now" at index 5.
    EXPECT_EQ(texts, (QStringList{"Don't", " ", "stop", ",", "  ", "now", "!"}));
    EXPECT_EQ(tokens[0].kind, TokenKind::Word);
    EXPECT_EQ(tokens[1].kind, TokenKind::Whitespace);
    EXPECT_EQ(tokens[3].kind, TokenKind::Punctuation);
    EXPECT_EQ(tokens[4].kind, TokenKind::Whitespace);
}

TEST(TextTokenizer, WordsAndNumbers) {
    EXPECT_EQ(TextTokenizer::wordTexts(QStringLiteral("Top 10 tips, 3.5x faster")),
              (QStringList{"Top", "10", "tips", "3.5x", "faster"}));
    EXPECT_TRUE(TextTokenizer::words(QString()).isEmpty());
    // Whitespace and punctuation alone yield no words.
    EXPECT_TRUE(TextTokenizer::words(QStringLiteral("  ... !")).isEmpty());
}

TEST(TextTokenizer, SentencesAreTrimmed) {
    const QString text = QStringLiteral("  First one. Second one?  Third!\n");
    const auto s = TextTokenizer::sentences(text);
    ASSERT_EQ(s.size(), 3);
    EXPECT_EQ(s[0].text, "First one.");
    EXPECT_EQ(s[1].text, "Second one?");
    EXPECT_EQ(s[2].text, "Third!");
    // Offsets must describe the trimmed text: "Second one?" starts at 13, after the space that
    // follows the first sentence.
    EXPECT_EQ(text.mid(s[1].start, s[1].length), s[1].text);
}

TEST(TextTokenizer, GraphemesCountWhatUsersSee) {
    EXPECT_EQ(TextTokenizer::graphemeCount(QString()), 0);
    EXPECT_EQ(TextTokenizer::graphemeCount(QStringLiteral("abc")), 3);
    EXPECT_EQ(TextTokenizer::graphemeCount(QString::fromUtf8("e\xCC\x81")), 1);  // e + accent
    EXPECT_EQ(TextTokenizer::graphemeCount(QString::fromUtf8("\xF0\x9F\x94\xA5!")), 2);  // fire + !
    // The emoji takes two UTF-16 units, so two clusters are three units; cutting by units would
    // lose the "x".
    EXPECT_EQ(TextTokenizer::leftGraphemes(QString::fromUtf8("\xF0\x9F\x94\xA5xyz"), 2),
              QString::fromUtf8("\xF0\x9F\x94\xA5x"));
    EXPECT_EQ(TextTokenizer::leftGraphemes(QStringLiteral("ab"), 5), "ab");
    EXPECT_EQ(TextTokenizer::leftGraphemes(QStringLiteral("ab"), 0), "");
}
