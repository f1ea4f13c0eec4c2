#pragma once

#include "language/clip_content_analysis.h"

#include <QString>
#include <QStringList>

#include <optional>

// The first reading the title machinery takes of a clip: its subject phrase,
// what that names, what the clip intends, quotable claims and spoken numbers.
namespace vantorel::language {

struct TitleBrief {
    enum class Intent { howTo, informational, emotional, product };
    enum class KeywordKind { product, object, topic };

    QString primaryKeyword;
    QString topic;
    Intent intent = Intent::informational;
    KeywordKind keywordKind = KeywordKind::topic;
    QStringList claims;
    QStringList numbers;
    std::optional<QString> action;
    std::optional<QString> problem;

    bool hasUsableKeyword() const;
    bool operator==(const TitleBrief&) const = default;
};

QString rawValue(TitleBrief::Intent intent);
QString rawValue(TitleBrief::KeywordKind kind);

TitleBrief makeTitleBrief(const QString& text, const std::optional<QString>& projectTitle);
QString titleCase(const QString& phrase);
bool isUsableKeywordPhrase(const QString& phrase);
std::optional<QString> mostFrequentBigram(const QString& text);
QString choosePrimaryKeyword(const ClipMetadataGenerator::ContentAnalysis& analysis,
                             const QString& text, const std::optional<QString>& projectTitle);
TitleBrief::Intent inferIntent(const QString& lowerText,
                               const ClipMetadataGenerator::ContentAnalysis& analysis);
TitleBrief::KeywordKind inferKeywordKind(const QString& keyword, const QString& lowerText,
                                         TitleBrief::Intent intent);
QStringList extractClaims(const QString& text, int limit);
QStringList extractNumbers(const QString& text);

// A project title without its year tail and channel words ("YouTube", "yt",
// "Prime Day"), trimmed.
QString stripProjectTitleNoise(const QString& projectTitle);

}  // namespace vantorel::language
