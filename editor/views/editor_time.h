#pragma once

#include <QString>

#include <optional>

// The editor's time text: whole seconds as "m:ss", from one hour on
// "h:mm:ss", and the parser of what a person types into a time field.
namespace vantorel::editor {

// Truncates toward zero; negative and non-finite times read "0:00".
QString formatTime(double seconds);

// Seconds ("75", "75.25"), minutes and seconds ("1:30", "0:05.5") or hours,
// minutes and seconds ("1:02:05", what formatTime writes from one hour on).
// Spaces and tabs around the text are ignored; every piece must be a whole
// finite number as the C library reads one in the "C" locale (decimal,
// exponent and hexadecimal forms: "0x3C" is 60) with nothing around it.
// Nothing for anything else, including "nan" and "inf".
std::optional<double> parseTime(const QString& text);

}  // namespace vantorel::editor
