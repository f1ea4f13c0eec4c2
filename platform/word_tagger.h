#pragma once

#include <QList>
#include <QString>

// The one lexical-class tagger of the application (English).
//
// Classes come from, in order: closed-class word lists coded here (pronouns,
// determiners, prepositions, conjunctions, auxiliaries, number words, ...), a
// lexicon read lazily once from the WordNet index files of the Debian package
// wordnet-base (/usr/share/wordnet: every noun, verb, adjective and adverb lemma
// with its sense counts; inflected forms are found through WordNet's exception
// lists and suffix rules), a few context rules (after a determiner a noun or
// adjective, after "to" or a modal a verb, ...), and suffix rules for words the
// lexicon does not know (-ly adverb, -ous/-ful/-ive adjective, -tion noun, ...).
// Unknown words default to noun, as names and brand words usually are.
//
// The plain word list /usr/share/dict/american-english (wamerican) only tells
// that a spelling exists (it lists plurals and possessives too) and nothing of
// its word class; it is used only when WordNet is missing, to decide whether a
// word is an ordinary English word before the suffix rules guess its class.
//
// All functions are thread-safe; the first call loads the lexicon (about a
// tenth of a second), later calls only read it.
namespace vantorel::platform {

enum class LexicalClass {
    Noun,
    Verb,
    Adjective,
    Adverb,
    Pronoun,
    Determiner,
    Preposition,
    Conjunction,
    Particle,
    Interjection,
    Number,
    OtherWord,
    Whitespace,
    Punctuation,
};

struct TaggedToken {
    QString text;
    int start = 0;   // UTF-16 offset in the tagged text
    int length = 0;  // UTF-16 length
    LexicalClass lexicalClass = LexicalClass::OtherWord;

    bool isWord() const {
        return lexicalClass != LexicalClass::Whitespace &&
               lexicalClass != LexicalClass::Punctuation;
    }
    bool operator==(const TaggedToken&) const = default;
};

namespace WordTagger {

// Every token of text in order, whitespace and punctuation included (classes
// Whitespace and Punctuation; emoji and other symbols are OtherWord).
QList<TaggedToken> tag(const QString& text);

// The word tokens only (whitespace and punctuation omitted).
QList<TaggedToken> tagWords(const QString& text);

// The class of a single word with no context around it.
LexicalClass classOfWord(const QString& word);

// Lower-case English name of a class ("noun", "otherWord", ...), for logs and tests.
QString className(LexicalClass lexicalClass);

// Whether the WordNet lexicon was found (false: closed lists and rules only).
bool hasLexicon();

}  // namespace WordTagger
}  // namespace vantorel::platform
