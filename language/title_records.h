#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The records of the title machinery: the facts of one clip (TitleSlots), the
// hook formulas, unscored drafts and scored titles.
namespace vantorel::language {

struct TitleSlots {
    std::optional<QString> entity;
    std::optional<QString> activity;
    std::optional<QString> goal;
    std::optional<QString> result;
    std::optional<QString> timeframe;
    std::optional<QString> audience;
    std::optional<QString> tool;
    std::optional<QString> authority;
    std::optional<QString> place;
    std::optional<QString> number;
    std::optional<QString> problem;
    bool entityFromProject = false;
    QStringList groundingTokens;  // a set; order not promised
    bool operator==(const TitleSlots&) const = default;
};

struct HookFormula {
    QString id;
    QString pattern;
    QStringList required;
    QStringList styleTags;
    QString aggressiveness;
    QString angleExplanation;
};

struct DraftTitle {
    QString text;
    QString formulaId;
    QStringList styleTags;
    QString aggressiveness;
    QString angleExplanation;
    bool operator==(const DraftTitle&) const = default;
};

struct GeneratedTitle {
    QString text;
    int hookScore = 0;
    QStringList styleTags;
    QString lengthClass;
    QString angleExplanation;
    QString formulaId;
    QString aggressiveness;

    // Entries are identified by their lower-cased text.
    QString identity() const { return text.toLower(); }
    bool operator==(const GeneratedTitle&) const = default;
};

// The style a user picks for a title request; raw values are the labels.
enum class TitleGenerationStyle { viral, professional, descriptive };
QString rawValue(TitleGenerationStyle style);
std::optional<TitleGenerationStyle> titleGenerationStyleFromRaw(const QString& raw);

}  // namespace vantorel::language
