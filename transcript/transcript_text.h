#pragma once

#include <QString>

namespace vantorel::transcript {

// A word's time to a tenth of a second: "M:SS.t" below an hour, else
// "H:MM:SS.t". Rounded half away from zero before splitting; negative shows 0.
QString wordTimeText(double seconds);

// A timeline window edge: "M:SS.t" with whole minutes (never folded into
// hours). Rounded to tenths before splitting, so 59.96 s reads "1:00.0".
QString windowTimeText(double seconds);

// Whole seconds (negative counts as 0): "36s", or "1m 5s" above 59 s.
QString compactDurationText(double seconds);

// True for "um", "uh", "yeah", … after lower-casing, dropping "-" and "'" and
// trimming punctuation and spaces ("Um,", "uh-huh", "Yeah.").
bool isFillerWord(const QString& word);

}  // namespace vantorel::transcript
