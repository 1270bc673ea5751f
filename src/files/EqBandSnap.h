#pragma once

#include "EqFilter.h"

#include "model/ProgramImage.h"

#include <QList>

// Turns a filter read from a text into a band of the device: the nearest
// frequency step, Q entry and 0.5 dB level, the gain limited to +-12 dB.
// Each value that moves by more than a small tolerance gets a message.
namespace EqBandSnap {

// Moves smaller than these are not worth a message: the texts round their
// numbers, and the device's tables are rounded too.
constexpr double FrequencyTolerance = 0.01; // relative
constexpr double QTolerance = 0.01;         // relative
constexpr double GainToleranceDb = 0.05;

// The shelves of the device have a fixed slope: that of a second-order
// shelf with this Q.
constexpr double ShelfQ = 0.70710678118654752;
constexpr int DefaultQIndex = 46; // "4.33(0.23)", the start-up Q of every band

// Nearest entries; exact midpoints go to the upper one, as typed values do.
int nearestQIndex(double q);
int nearestLevelIndex(double db); // limited to -12 .. +12 dB first

// The band for `filter`. The values its type does not use (the level of a
// notch or bandpass, the Q of a shelf) keep what `previous` held, so that
// they come back unchanged when the band's type is switched back.
PeqBand snap(const EqFilter &filter, const PeqBand &previous, QList<EqMessage> *messages = nullptr);

// "63.0 Hz", "1.06 kHz": a frequency step as the panels show it.
QString frequencyText(int freqIndex);
// "4.33": the Q of a QTable entry.
QString qText(int qIndex);
// "Peak 1.06 kHz -2.5 dB Q 4.33", "Lo-Shelf 80.0 Hz +3.0 dB", "None": a band
// with the values its type uses.
QString bandText(const PeqBand &band);

} // namespace EqBandSnap
