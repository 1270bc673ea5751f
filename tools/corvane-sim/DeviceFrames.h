#pragma once

#include "model/ProgramImage.h"

#include <QByteArray>
#include <QString>

// The device's side of the whole-program frames and the slot description:
// reading a download "(" id "P000" ... and building the upload reply
// "(" id "Q" ... and the description "(" id "I" nnn ...
namespace DeviceFrames {

constexpr int DescriptionLength = 308;

// Reads a 1022-character download frame into `image`. Fields the download
// does not carry (program number, reserved output bytes, trailer) keep the
// values `image` had; the program counts as valid. On a wrong length, a
// character that is not a hex digit or a value out of range `image` is left
// unchanged, `problem` says what is wrong and false is returned.
bool readDownload(const QByteArray &frame, ProgramImage *image, QString *problem);

// The 1030-character reply to "Q000". The program decodes the opaque system
// values with conversions of its own (205 - r, r - 1, 181 - r); the reply
// carries their inverses so that it gets back the values stored here.
QByteArray uploadReply(const ProgramImage &image, const QByteArray &id);

// The 308-character description of a used slot.
QByteArray slotDescription(int slot, const ProgramImage &image, const QByteArray &id);

// Two hex digits (either case) at `pos`, or -1.
int hexByte(const QByteArray &text, int pos);

} // namespace DeviceFrames
