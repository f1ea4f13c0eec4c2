#pragma once

class QCoreApplication;

namespace vantorel::ui {

// Makes the mouse wheel scroll the panel under the pointer instead of turning
// a slider, spin box or combo box that happens to pass beneath it: a value
// control inside a scroll area takes the wheel only while it has the keyboard
// focus (a click or Tab gives it; the wheel itself never does). Installing
// twice is harmless; the filter lives as long as the application.
void installScrollWheelConventions(QCoreApplication* app = nullptr);

}  // namespace vantorel::ui
