#pragma once

#include "EqFilter.h"

#include "model/ProgramImage.h"

#include <QList>

#include <vector>

// Finds the device bands whose response comes closest to that of a filter
// text. Both sides are evaluated as the analog prototypes the graph uses
// (peaking, notch and bandpass about their centre, shelves about their
// half-gain frequency), on 1/24-octave points from 20 Hz to 20 kHz, and
// "closest" is the smallest RMS difference in dB over those points.
//
// A band of the device has a type, a frequency step, a Q entry and a level
// in 0.5 dB steps from -12 to +12 dB; its shelves have the fixed slope of a
// second-order shelf with Q 0.707.
namespace EqFit {

// 20 Hz x 2^(k / 24) for k = 0 .. 239: the points the fit is judged on.
const std::vector<double> &frequencies();

// The half-gain frequency of a shelf given by its corner frequency: the
// corner is where the shelf leaves 0 dB, one pole or zero away from the
// half-gain point (a factor 10^(|gain| / 40) for a 6 dB shelf,
// 10^(|gain| / 80) for a 12 dB one), below it for a low shelf and above it
// for a high shelf. Other filters keep their frequency.
double halfGainFrequency(const EqFilter &filter);

// dB of one filter of a text at `hz`, as the text describes it.
double filterDb(const EqFilter &filter, double hz);
// dB of one band of the device at `hz`, as the graph evaluates it (a band
// of type None is 0 dB).
double bandDb(const PeqBand &band, double hz);

// Whole responses on frequencies().
std::vector<double> textCurve(const QList<EqFilter> &filters);
std::vector<double> bandsCurve(const QList<PeqBand> &bands);

struct Quality {
    double rmsDb = 0.0; // root mean square of the difference
    double maxDb = 0.0; // largest difference
};
Quality compare(const std::vector<double> &a, const std::vector<double> &b);

struct Result {
    QList<PeqBand> bands; // bandCount bands; unused ones are None
    Quality quality;
};

// The bands that come closest to `filters` using at most `bandCount`
// bands. `start` holds bandCount bands to begin from when the filters fit
// (each filter snapped on its own into its band, the rest None): the
// result is then never worse than `start`, and is `start` itself when
// nothing comes closer. When the filters do not fit, `start` is not used.
Result fit(const QList<EqFilter> &filters, int bandCount, const QList<PeqBand> &start);

} // namespace EqFit
