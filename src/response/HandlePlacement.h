#pragma once

#include <QPoint>

// Where the handle of an equaliser band sits on the 580 x 224 graph, and the
// band values a point of the graph stands for: across, the frequency step
// (1 .. 121, the column of its plot point); up and down, the level code
// (0 .. 48, -12 .. +12 dB in 0.5 dB steps, on the rows of the curves).
namespace Response {

constexpr int FirstFrequencyStep = 1;
constexpr int LastFrequencyStep = 121;
constexpr int LevelCodeCount = 49;
constexpr int FlatLevelCode = 24; // 0 dB

// Row of a band level code, as the band's curve reaches it at its centre.
int levelRow(int levelCode);

// The handle's centre: the column of the frequency step and the row of the
// level, or the 0 dB row for a band whose type has no level (band-pass,
// notch). Codes out of range are held at the nearest end.
QPoint handleCentre(int frequencyStep, int levelCode, bool hasLevel);

// The frequency step whose column is nearest to x (the higher one on a tie),
// held at the ends of the axis.
int frequencyStepAt(int x);

// The level code whose row is nearest to y (the higher level on a tie),
// held at -12 and +12 dB.
int levelCodeAt(int y);

} // namespace Response
