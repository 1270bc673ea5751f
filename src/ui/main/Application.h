#pragma once

#include <QString>
#include <QStringList>

class QApplication;

// Start-up and end of the program: the skin, the program image at its
// start-up values, the main window run until it closes.
namespace Application {

// What the command line asks for. The program's own arguments are --help,
// --version and --record FILE; the toolkit's own options (-platform,
// -style, ...) pass through to it.
struct StartRequest {
    enum class Kind { Run, Help, Version, Unknown };
    Kind kind = Kind::Run;
    QString unknown;    // the first argument of no use, for Unknown
    QString problem;    // for Unknown, what is wrong with it when it is known ("--record needs a file")
    QString recordPath; // --record FILE: a record of the line in a new file
};

// Reads the arguments (without the program's name) before any application
// object exists, so that a wrong one is answered without a display. The
// first --help or --version wins over everything else.
StartRequest readArguments(const QStringList &arguments);

// Runs the program in an existing QApplication; returns the exit code.
// With `recordPath` the window keeps a record of the line from the start; a
// record that cannot be made is reported and the program runs without.
int run(QApplication &app, const QString &recordPath = QString());

} // namespace Application
