#pragma once

#include <QString>

class QApplication;

// The program's look: a style sheet named "Dialog" that the main window and
// every dialog created after it are drawn in. At start-up it is written to
// "lume.smf" in a private temporary folder, loaded from there and deleted.
namespace Skin {

constexpr const char *FileName = "lume.smf";
constexpr const char *Name = "Dialog";

// Writes, loads and deletes the skin file; returns the loaded style sheet
// (empty when the file could not be written or read: the program then runs
// in the toolkit's own look, without a message).
QString loadFromTemporaryFile();

// Makes the loaded skin the look of the application (main window and every
// dialog that follows).
void apply(QApplication &app, const QString &styleSheet);

} // namespace Skin
