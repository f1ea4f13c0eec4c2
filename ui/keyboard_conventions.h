#pragma once

class QCoreApplication;

namespace vantorel::ui {

// Makes the keyboard behave as elsewhere on the desktop across every screen:
// Enter or Return presses the focused button. Qt only does that for buttons
// inside dialogs, so outside them a keyboard user could reach "Get Started"
// with Tab but never press it without the space bar. Installing twice is
// harmless; the filter lives as long as the application.
void installKeyboardConventions(QCoreApplication* app = nullptr);

}  // namespace vantorel::ui
