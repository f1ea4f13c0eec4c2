#pragma once

#include <QColor>
#include <QString>

#include <optional>

// Colour texts of the caption and border styles are "#RRGGBB". Every colour
// read from stored data is checked here before it reaches a painter, a filter
// graph or a subtitle script.
namespace vantorel::captions {

// The six hex digits of `text` (one or more '#' allowed at either end);
// nothing unless exactly six hex digits remain.
std::optional<QString> hexColorDigits(const QString& text);

bool isValidHexColor(const QString& text);

// The colour of a valid text, else nothing.
std::optional<QColor> parseHexColor(const QString& text);

// `text` when valid, else `fallback`.
QString validHexColorOr(const QString& text, const QString& fallback);

}  // namespace vantorel::captions
