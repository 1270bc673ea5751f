#pragma once

class QApplication;

// Start-up and end of the program: the skin, the program image at its
// start-up values, the main window run until it closes.
namespace Application {

// Runs the program in an existing QApplication; returns the exit code.
int run(QApplication &app);

} // namespace Application
