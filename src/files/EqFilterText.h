#pragma once

#include "EqFilter.h"
#include "TextDecoding.h"

#include <QByteArray>
#include <QString>

// Reads the filter texts of room-measurement programs and equaliser
// configurations: lines such as
//
//     Filter  1: ON  PK       Fc   63.0 Hz  Gain  -5.0 dB  Q  4.00
//     Filter: ON LSC Fc 105 Hz Gain 5.5 dB
//     Preamp: -3 dB
//     Delay: 2.5 ms
//
// in any case and spacing, with "Q" or "BW Oct", with or without a filter
// number, and the table a measurement program exports instead:
//
//     Number Enabled Control Type Frequency(Hz) Gain(dB) Q
//     1 True Auto PK 546.0 -18.10 4.318
//
// its values separated by spaces, tabs, commas or semicolons. Lines that are
// not commands (titles, notes) and commands that do not concern the filters
// are passed over; "#" starts a comment. Commands that pick channels or
// devices, read other files or copy channels are left out with a message;
// those that make filters conditional or shape the sound in ways no band can
// refuse the text.
namespace EqFilterText {

// Filter texts are small; anything larger is not one.
constexpr qint64 MaxBytes = 1024 * 1024;

// The text of a file: a byte order mark selects UTF-8, UTF-16 or UTF-32;
// without one, UTF-16 is recognised by its zero bytes, UTF-8 is assumed
// otherwise, and Latin-1 when the bytes hold no UTF-8 sequence at all. A
// text that does not decode cleanly in the encoding found (a damaged
// UTF-8 or UTF-16 file, a NUL character) names its first bad line.
TextDecoding::Text decode(const QByteArray &bytes);

// Decodes and parses the bytes of a file; a text that does not decode is
// refused on its first bad line.
EqFilterList read(const QByteArray &bytes);

// Every filter that is on, and a message for each line that is refused,
// left out or worth a note. Nothing is snapped here.
EqFilterList parse(const QString &text);

// The Q of a bandwidth in octaves.
double qOfBandwidth(double octaves);

} // namespace EqFilterText
