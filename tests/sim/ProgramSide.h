#pragma once

#include "model/ProgramImage.h"

#include <QByteArray>
#include <QRandomGenerator>

// The program's side of the whole-program frames, written from the shared
// layout table for these tests only: the device must work with any
// encoder and decoder that follow that table.
namespace ProgramSide {

// "(" id "P000" ... 1022 characters.
QByteArray downloadFrame(const ProgramImage &image, const QByteArray &id);

// Decodes a 1030-character upload reply into `image` the way the program
// does (flags, name, information, every shared field with the opaque system
// values converted back); fields the reply does not carry keep their values.
// Returns false when a field was out of range or not hex.
bool decodeUpload(const QByteArray &reply, ProgramImage *image);

// An image with every ranged field at a random value inside its range, and
// random texts of bytes 0x20..0xFF without "(" (which starts a frame).
ProgramImage randomImage(QRandomGenerator &random);

} // namespace ProgramSide
