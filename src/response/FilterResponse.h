#pragma once

#include "ResponseCurve.h"

#include "model/ProgramImage.h"

// The closed formulas of the crossover filters and the equaliser bands, and
// how their stored codes are read.
//
// Reading of stored codes: a code outside its range (an image that bypassed
// the range check, or a garbled one) is read as the value the range check
// resets it to. The graph of such an image is therefore the graph it shows
// once checked, every table lookup stays inside its table, and every value is
// finite. In particular: an unknown crossover type is read as type 0, a
// high-pass step beyond 121 as Off, a low-pass step 0 or beyond 122 as step 1,
// an unknown band type as None, a band step, level or Q index beyond its range
// as 0, and `peqOn` beyond 1 as off.
namespace Response {

constexpr int HighPassOffIndex = HighPassOff; // 0
constexpr int LowPassOffIndex = LowPassOff;   // 122
constexpr int LastFrequencyStep = 121;

enum BandType { None = 0, Peaking = 1, Bandpass = 2, HiShelf = 3, LoShelf = 4, Notch = 5 };

// Stored codes as they are read (see above).
int filterTypeOf(int storedType);     // 0 .. 11
int highPassIndexOf(int storedIndex); // 0 (Off) .. 121
int lowPassIndexOf(int storedIndex);  // 1 .. 121, 122 (Off)
PeqBand checkedBand(const PeqBand &stored);
bool peqOnOf(int storedPeqOn);
// The frequency step a band is evaluated at: its freqIndex, 0 counting as step 1.
int bandStep(const PeqBand &band);

// Magnitude in dB of crossover filter `type` (0 .. 4 Butterworth, 5 .. 9
// Bessel, 10 / 11 Linkwitz-Riley) at frequency ratio r; r is F / Fc for a
// low-pass and Fc / F for a high-pass.
double crossoverFilterDb(int type, double ratio);

// Frequency scale k(n) of the Bessel filter of order n (2 .. 6): the ratio is
// multiplied by it so that every order is -3.01 dB at r = 1. 1 for other orders.
double besselScale(int order);

// Added to the magnitude of a notch inside its logarithm: bounds its centre
// at -80 dB.
constexpr double NotchFloor = 0.0001;

// The filters of one output at point i; 0 dB when the filter is Off (an Off
// filter is not evaluated). Stored codes are read as above.
double highPassDb(int storedType, int storedIndex, int point);
double lowPassDb(int storedType, int storedIndex, int point);

// The value of one equaliser band at point i, and its whole curve. A band of
// type None is 0 dB everywhere whatever its other fields.
double bandDb(const PeqBand &band, int point);

// The same for many points of one band: the band's gain, Q and centre are
// worked out once. at(i) equals bandDb(band, i).
class BandEvaluator
{
public:
    explicit BandEvaluator(const PeqBand &band);
    double at(int point) const;

private:
    PeqBand m_band;
    double m_a = 1.0; // 10^(G / 40)
    double m_q = 1.0;
    double m_centre = 1.0; // Hz
    double m_twoA = 2.0;
};
ResponseCurve bandResponse(const PeqBand &band);

// A band with any centre, gain and Q, by the same formulas, at any
// frequency: what the band of a filter text sounds like beside the device's
// bands. `q` of a shelf sets its slope; the device's shelves have Q 0.707.
double shapeDb(int type, double centreHz, double gainDb, double q, double hz);

// Column of a band's frequency marker: its step's column, or -5 (outside the
// picture) for a band of type None.
int bandMarkerColumn(const PeqBand &band);

} // namespace Response
