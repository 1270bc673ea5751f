#pragma once

#include "model/ProgramImage.h"

#include <QStringList>

// Program images for the tests against the virtual device.
namespace BusyProgram {

// A program with every kind of field away from its start-up value and
// inside the range that survives the device's upload encoding (sysValueB at
// most 120: the device sends it as v + 1, and 122 is out of range). Name and
// information carry no "(" (it starts a frame on the line, and the text
// edits refuse it), but a byte above 127.
ProgramImage make();

// Copies what neither frame carries back to the program (headerReserved,
// sysReserved, the two outReserved bytes of every output, the trailer)
// from `from` into `to`.
void copyReserved(ProgramImage &to, const ProgramImage &from);

// Gives `image` reserved bytes of its own, built from `seed`, so that a test
// can tell whose reserved bytes ended up where.
void markReserved(ProgramImage &image, quint8 seed);

// One line per byte where the images differ, naming the field
// ("outGain (output C) @554: 150 / 181"); empty when they are equal.
QStringList differences(const ProgramImage &actual, const ProgramImage &expected);

} // namespace BusyProgram
