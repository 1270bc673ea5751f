#pragma once

#include <QString>
#include <QStringList>

class QApplication;

// Start-up and end of the program: the skin, the program image at its
// start-up values, the main window run until it closes.
namespace Application {

// What the command line asks for. The program has no arguments of its own
// beyond --help and --version; the toolkit's own options (-platform,
// -style, ...) pass through to it.
struct StartRequest {
    enum class Kind { Run, Help, Version, Unknown };
    Kind kind = Kind::Run;
    QString unknown; // the first argument of no use, for Unknown
};

// Reads the arguments (without the program's name) before any application
// object exists, so that a wrong one is answered without a display. The
// first --help or --version wins over everything else.
StartRequest readArguments(const QStringList &arguments);

// Runs the program in an existing QApplication; returns the exit code.
int run(QApplication &app);

} // namespace Application
