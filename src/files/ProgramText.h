#pragma once

#include "model/ProgramImage.h"

#include <QString>
#include <QStringList>

// A device program written as readable text, for the ready-made programs
// that ship with the software: a short file per program, kept under version
// control and turned into the 674-byte format at build time.
//
//     # Comments start with '#'. Keys and words are not case-sensitive.
//     [program]
//     description = Stereo 2-Way LR24 2 kHz with Mono Sub   # catalogue name
//     name = 2WAY 2K + SUB           # program name, at most 21 characters
//     info = Left A B, right D E ... # information text, at most 256
//     input select = analog 2 channel
//
//     [inputs]                       # both inputs; [input 1], [input 2] for one
//     link = on                      # inputs only: edits apply to both
//     gain = 0 dB                    # -90 .. +12 dB in 0.5 dB, or off
//     peq = off                      # on / off
//     band 1 = peaking 1 kHz -3 dB q 1.41   # none / peaking / bandpass /
//                                           # hi-shelf / lo-shelf / notch
//     delay = 0 ms                   # ms or m (metres of sound travel)
//     mute = no
//
//     [outputs]                      # every output; [output A] .. [output F] for one
//     source = IN-1                  # MIX, IN-1, IN-2
//     link = A D                     # the output's link group, itself included
//     high-pass = LR24 90 Hz         # LR12 LR24, BW12 .. BW36, BS12 .. BS36, or off
//     low-pass = LR24 2 kHz
//     gain = -3 dB
//     limiter = -6 dBFS              # +2 .. -24 dBFS in 0.5 dB, or off
//     delay = 12.5 ms
//     polarity = normal              # normal / inverse
//     mute = no
//     band 1 = hi-shelf 8 kHz +2 dB q 0.71
//
// Sections apply in the order they are written, on top of the start-up
// program. Frequencies and Q values take the nearest step of the device's
// tables when that lies within 3 %; levels must fall on the device's steps.
// Every output of a link group must name the same group.
namespace ProgramText {

struct Result {
    ProgramImage image;
    QString description; // the catalogue description
    QStringList errors;  // "line N: ...", empty when the text was good
    bool ok() const { return errors.isEmpty(); }
};

// A program text is a page or two; anything larger is not one.
constexpr qint64 MaxBytes = 256 * 1024;

Result parse(const QString &text);
// Reads a UTF-8 file; a file that cannot be read (not a regular file, over
// MaxBytes) or does not decode gives one error.
Result parseFile(const QString &path);

} // namespace ProgramText
