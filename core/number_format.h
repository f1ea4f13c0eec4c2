#pragma once

#include <QString>

#include <optional>

// Numbers written into machine text (ffmpeg arguments, filter graphs, JSON,
// ASS scripts) never follow the user's locale: always '.' as decimal point.
namespace vantorel::core {

// Fixed notation with `decimals` digits, trailing zeros kept ("1.500").
QString fixed(double value, int decimals);
// Shortest text that round-trips, no exponent for ordinary values ("1.5", "30").
QString shortest(double value);
// A finite double rounded to int; NaN and infinities become `fallback`.
int toIntSafe(double value, int fallback = 0);
long long toInt64Safe(double value, long long fallback = 0);

// The whole text as the C library reads a number in the "C" locale
// (decimal, exponent and hexadecimal forms, "inf" and "nan", leading white
// space skipped), whatever locale the application runs in; nullopt when the
// text is empty or anything is left over.
std::optional<double> readCNumber(const QString& text);

}  // namespace vantorel::core
