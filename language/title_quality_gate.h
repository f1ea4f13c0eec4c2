#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

// The title quality gate and the text tests it is built from: a title is
// offered only when it reads like a finished headline about what the clip says.
namespace vantorel::language {

const QSet<QString>& genericFallbackTitles();
const QSet<QString>& titleStopwords();
const QSet<QString>& titleTemplateWords();

bool passesTitleQualityGate(const QString& title, const QString& transcript);

QStringList titleWords(const QString& text);
QStringList contentWords(const QString& text);
bool isDanglingFragment(const QString& text);
bool isGroundedInTranscript(const QString& candidate, const QString& transcript);
bool isTitleGrounded(const QString& title, const QString& transcript, double minimumShare);
bool isForeignWord(const QString& word, const QString& lowerCorpus);
bool isCircularClaim(const QString& title);
bool isNearDuplicate(const QString& a, const QString& b);
bool isContainedPhrase(const QString& a, const QString& b);
QString stripTitleLeadIns(const QString& text);
QString stripLeadingDeterminers(const QString& text);
bool copiesTranscript(const QString& title, const QString& transcript);
bool hasHookShape(const QString& title);
bool hasBadOpener(const QString& title);
bool hasRepeatedPhrase(const QString& title);
// Uses the word tagger: a title may not end on a preposition, a conjunction or
// a function word, nor on a noun right after "using", "before" or "with".
bool endsCleanly(const QString& title);

}  // namespace vantorel::language
