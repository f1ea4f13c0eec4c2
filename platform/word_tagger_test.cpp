/*
 * Tests the tagger through its public functions, from token offsets to single words and short
 * phrases. The closed-class cases are settled before the lexicon is needed, while the phrase tests
 * depend on the WordNet files installed on the machine.
 */
#include "platform/word_tagger.h"

#include <gtest/gtest.h>

using namespace vantorel::platform;

namespace {

// White space and punctuation drop out, so the expected lists hold one name for each word.
QStringList classes(const QString& text) {
    QStringList out;
    for (const auto& t : WordTagger::tagWords(text)) out << WordTagger::className(t.lexicalClass);
    return out;
}

}  // namespace

TEST(WordTagger, EnumeratesEveryTokenWithOffsets) {
    const QString text = QStringLiteral("Clean boots, fast!");
    const auto tokens = WordTagger::tag(text);
    // The tokens are "Clean", a space, "boots", the comma, a space, "fast" and the exclamation
    // mark. ASSERT ends the test on another count, before the indexes below are used.
    ASSERT_EQ(tokens.size(), 7);
    EXPECT_EQ(tokens[1].lexicalClass, LexicalClass::Whitespace);
    EXPECT_EQ(tokens[3].lexicalClass, LexicalClass::Punctuation);
    for (const auto& t : tokens) EXPECT_EQ(text.mid(t.start, t.length), t.text);
    EXPECT_EQ(WordTagger::tagWords(text).size(), 3);
}

TEST(WordTagger, ClosedClasses) {
    struct Case {
        const char* word;
        LexicalClass cls;
    };
    const Case cases[] = {
        {"the", LexicalClass::Determiner},   {"they", LexicalClass::Pronoun},
        {"with", LexicalClass::Preposition}, {"and", LexicalClass::Conjunction},
        {"should", LexicalClass::Verb},      {"42", LexicalClass::Number},
        {"twelve", LexicalClass::Number},    {"wow", LexicalClass::Interjection},
        {"very", LexicalClass::Adverb},      {"it's", LexicalClass::Pronoun},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WordTagger::classOfWord(QString::fromLatin1(c.word)), c.cls) << c.word;
}

TEST(WordTagger, OpenClassesFromLexiconAndSuffixes) {
    // Needed because suffixGuess alone gives these same classes, "children" by its Noun default
    // and "beautiful" through "ful", so the table would pass without a lexicon.
    ASSERT_TRUE(WordTagger::hasLexicon()) << "wordnet-base is not installed";
    struct Case {
        const char* word;
        LexicalClass cls;
    };
    const Case cases[] = {
        {"boots", LexicalClass::Noun},      {"leather", LexicalClass::Noun},
        {"quickly", LexicalClass::Adverb},  {"beautiful", LexicalClass::Adjective},
        {"zorblaxify", LexicalClass::Verb}, {"glimmerous", LexicalClass::Adjective},
        {"Vantorel", LexicalClass::Noun},   {"children", LexicalClass::Noun},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WordTagger::classOfWord(QString::fromLatin1(c.word)), c.cls) << c.word;
}

TEST(WordTagger, ContextPicksNounOrVerb) {
    // Without WordNet weights "clean" has no known ending and would be Noun in both phrases.
    EXPECT_EQ(classes("how to clean leather boots"),
              (QStringList{"adverb", "particle", "verb", "noun", "noun"}));
    EXPECT_EQ(classes("the clean boots"), (QStringList{"determiner", "adjective", "noun"}));
    EXPECT_EQ(classes("we protect the leather"),
              (QStringList{"pronoun", "verb", "determiner", "noun"}));
    EXPECT_EQ(classes("a guide for beginners"),
              (QStringList{"determiner", "noun", "preposition", "noun"}));
}

TEST(WordTagger, PluralAtTheEndOfANounPhraseIsANoun) {
    EXPECT_EQ(classes("winter tires"), (QStringList{"noun", "noun"}));
    // The full stop counts as a clause end, just as the end of the text does above.
    EXPECT_EQ(classes("garden hoses."), (QStringList{"noun", "noun"}));
    EXPECT_EQ(classes("leather boots crack in winter"),
              (QStringList{"noun", "noun", "verb", "preposition", "noun"}));
}

TEST(WordTagger, EmojiIsOtherWord) {
    // QString holds this four-byte UTF-8 sequence as two UTF-16 units; the count of 3 shows that
    // they stay in one token.
    const auto tokens = WordTagger::tag(QString::fromUtf8("fire \xF0\x9F\x94\xA5"));
    ASSERT_EQ(tokens.size(), 3);
    EXPECT_EQ(tokens[2].lexicalClass, LexicalClass::OtherWord);
}
