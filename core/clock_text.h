#pragma once

#include <QString>

// Times shown to the user (and written into language-model prompts) as a
// clock: "1:05", "62:05", "1:02:03", "05:03".
namespace vantorel::core {

enum class ClockForm {
    minutes,        // "M:SS", the minutes as many as it takes ("62:05")
    hours,          // "M:SS" below an hour, "H:MM:SS" from an hour on
    paddedMinutes,  // "MM:SS", the minutes at least two digits ("05:03", "62:05")
};

enum class ClockRounding {
    towardZero,  // 59.9 s reads as 0:59
    nearest,     // halves away from zero: 59.5 s reads as 1:00
};

// Negative and non-finite times read as 0:00; times past 9e15 s as 9e15 s.
QString clockText(double seconds, ClockForm form = ClockForm::minutes,
                  ClockRounding rounding = ClockRounding::towardZero);

}  // namespace vantorel::core
