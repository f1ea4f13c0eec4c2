#pragma once

class QAccessibleInterface;
class QObject;
class QString;

namespace vantorel::transcript {

// Gives every sentence row of the transcript sheet one accessible button per
// painted word chip, with its label, hint and help, and a press that chooses
// the word as a click does. Installed once, by the first row.
void installWordChipAccessibility();

}  // namespace vantorel::transcript
