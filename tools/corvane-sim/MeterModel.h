#pragma once

#include "model/ProgramImage.h"

#include <QByteArray>

#include <array>

// What the meters of the virtual device show: a slowly varying programme
// signal on each input, passed through the current program.
//
// Levels are in meter units, one per dB, with 90 at the top of the bar,
// which is 0 dBFS (so units = 90 + dBFS). The programme peaks between about
// -32 and -8 dBFS. An input shows its signal plus its gain; a muted input or
// gain "Off" silences it. An output is fed by its source (IN-1, IN-2, or MIX:
// both inputs at -3 dB each, added in power), loses what its crossover cuts
// away (the programme has equal energy per octave from 20 Hz to 20 kHz), gets
// its gain, and is held at its limiter threshold (2.5 - 0.5 i dBFS, i = 1..53)
// with the flag digit set while the limiter acts. A muted output, gain "Off"
// or a silent source shows 0, the floor of the scale.
namespace MeterModel {

constexpr int TopOfBar = 90; // 0 dBFS
constexpr int Floor = 0;
constexpr int Ceiling = 130;
constexpr int FrameLength = 52;

struct Levels {
    std::array<int, ProgramImage::InputCount> inputs{};
    std::array<int, ProgramImage::OutputCount> outputs{};
    std::array<bool, ProgramImage::OutputCount> limiting{};
};

// The programme signal of input 0 / 1 at `seconds`, in dBFS.
double programmeDbfs(int input, double seconds);

Levels levels(const ProgramImage &image, double seconds);

// "(" id "M", eight levels "%03d" (IN-1, IN-2, A..F), six unused fields
// "000", six flag digits (A..F): 52 characters.
QByteArray frame(const Levels &levels, const QByteArray &id);

} // namespace MeterModel
