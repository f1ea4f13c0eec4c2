#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The English vocabulary that decides whether a spoken word, seen with the
// words just before it, gets an automatic emoji reaction. Constant tables,
// built once on first use (thread-safe) and only read afterwards.
namespace vantorel::captions {

struct EmojiReaction {
    QString emoji;
    double score = 0;
    bool operator==(const EmojiReaction&) const = default;
};

// Lower-cased, trimmed of punctuation and horizontal spaces at both ends, with
// every ' and ’ removed.
QString normalizeEmojiWord(const QString& word);

// `context`: up to six normalised words before the word; `previousWords`: up
// to three, when phrases should be tried. Scores: phrase 11, reaction 10,
// slang 9, action verb 8.5, cleaning tool 8, object 7, topic 6.
std::optional<EmojiReaction> lookupEmojiReaction(const QString& word, const QStringList& context,
                                                 const std::optional<QStringList>& previousWords);

// The phrase table over the previous words followed by the normalised word
// (last 4, 3, then 2 items; empty items left out).
std::optional<QString> lookupPhraseEmoji(const QString& normalizedWord,
                                         const QStringList& previousWords);

std::optional<QString> reactionWordEmoji(const QString& word);
std::optional<QString> slangEmoji(const QString& word);
std::optional<QString> actionVerbEmoji(const QString& word);
std::optional<QString> cleaningToolEmoji(const QString& word, const QStringList& context);
std::optional<QString> objectEmoji(const QString& word, const QStringList& context);
std::optional<QString> topicEmoji(const QString& word);

bool isEmojiStopWord(const QString& normalizedWord);

}  // namespace vantorel::captions
