#pragma once

#include "language/title_records.h"

#include <QString>

// Turns a draft title into a scored GeneratedTitle, and the small checks that
// title generation runs before scoring.
namespace vantorel::language {

GeneratedTitle scoreDraftTitle(const DraftTitle& draft, const TitleSlots& sl,
                               const QString& transcript);
QString classifyTitleStyle(const QString& title);
GeneratedTitle makeEditedTitle(const QString& title, const QString& transcript);
bool isUngroundedListClaim(const QString& title, const QString& transcript);
bool isDealContent(const QString& text);
bool isSlotGroundedTitle(const QString& title, const TitleSlots& sl, const QString& transcript);
// "Short" below 36 characters, "Standard" to 60, "Long" above.
QString lengthClassFor(int length);

}  // namespace vantorel::language
