#pragma once

#include <QString>

// American English spell check on Hunspell's en_US dictionary. One shared
// checker, loaded on first use and safe to call from any thread.
namespace vantorel::platform::SpellChecker {

// True when the dictionary could be loaded.
bool isAvailable();

// True when `word` is spelled correctly. Without a dictionary every word is
// reported as correct (the caller's own word list then decides alone).
bool isCorrectlySpelled(const QString& word);

}  // namespace vantorel::platform::SpellChecker
