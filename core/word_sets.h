#pragma once

#include <QSet>
#include <QString>

#include <initializer_list>

// Word lists shared by the text heuristics (keyword emphasis, emoji reactions,
// title topics, word classes). Every word is lower-case.
namespace vantorel::core {

// A set of words from a list of literals: the one way word lists are built.
QSet<QString> wordSet(std::initializer_list<const char*> words);

// The English function words (articles, pronouns, auxiliaries, prepositions,
// conjunctions) and the commonest fillers that no heuristic treats as content.
const QSet<QString>& commonStopWords();

// commonStopWords() with a heuristic's own words added.
QSet<QString> stopWordsWith(std::initializer_list<const char*> extra);

}  // namespace vantorel::core
