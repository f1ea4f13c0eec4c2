#pragma once

#include "language/title_records.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

// Title slots (facts pulled from a clip's transcript), the built-in hook
// formulas and title shells (the reusable wording of a title).
namespace vantorel::language {

TitleSlots extractTitleSlots(const QString& text, const std::optional<QString>& projectTitle);
// The entity and whether it came from the project title.
std::pair<std::optional<QString>, bool> detectEntity(const QString& text,
                                                     const std::optional<QString>& projectTitle);
std::optional<QString> entityFromProjectTitle(const std::optional<QString>& projectTitle);

const QList<HookFormula>& builtInHookFormulas();
std::optional<QString> composeFormulaTitle(const HookFormula& formula, const TitleSlots& sl);
bool activityFitsEntity(const QString& activity, const QString& entity);
bool isWellFormedFormulaTitle(const QString& title, const TitleSlots& sl);

QString detectTitleShell(const QString& title);
QString tokenizeTitleWords(const QString& title);

}  // namespace vantorel::language
