#include "FilterResponse.h"

#include "model/ValueTables.h"

#include <cmath>

namespace Response {

namespace {

constexpr int MaxFilterType = 11;
constexpr int MaxBandType = 5;
constexpr int MaxLevelIndex = 48;
constexpr int MaxQIndex = 72;

double toDb(double magnitude)
{
    return 20.0 * std::log10(magnitude);
}

// Bessel low-pass prototypes of order 2 .. 6: frequency scale k(n) that puts
// -3.01 dB at r = 1, coefficients of the denominator as a polynomial in s^2
// (highest power first) and the numerator u(n).
struct BesselPrototype {
    double scale;
    int termCount;
    double terms[7];
    double numerator;
};

constexpr BesselPrototype Bessel[5] = {
    {1.361654129, 3, {1, 3, 9}, 3},
    {1.755672389, 4, {1, 6, 45, 225}, 15},
    {2.113917675, 5, {1, 10, 135, 1575, 11025}, 105},
    {2.427410702, 6, {1, 15, 315, 6300, 99225, 893025}, 945},
    {2.703395061, 7, {1, 21, 630, 18900, 496125, 9823275, 108056025}, 10395},
};

double besselDb(const BesselPrototype &p, double ratio)
{
    const double s = ratio * p.scale;
    const double s2 = s * s;
    double poly = 0.0;
    for (int j = 0; j < p.termCount; ++j)
        poly = poly * s2 + p.terms[j];
    return toDb(p.numerator / std::sqrt(poly));
}

} // namespace

int filterTypeOf(int storedType)
{
    return storedType >= 0 && storedType <= MaxFilterType ? storedType : 0;
}

int highPassIndexOf(int storedIndex)
{
    return storedIndex >= 0 && storedIndex <= LastFrequencyStep ? storedIndex : HighPassOffIndex;
}

int lowPassIndexOf(int storedIndex)
{
    return storedIndex >= 1 && storedIndex <= LowPassOffIndex ? storedIndex : 1;
}

PeqBand checkedBand(const PeqBand &stored)
{
    PeqBand b = stored;
    if (b.type > MaxBandType)
        b.type = 0;
    if (b.freqIndex > LastFrequencyStep)
        b.freqIndex = 0;
    if (b.levelIndex > MaxLevelIndex)
        b.levelIndex = 0;
    if (b.qIndex > MaxQIndex)
        b.qIndex = 0;
    return b;
}

bool peqOnOf(int storedPeqOn)
{
    return storedPeqOn == 1;
}

int bandStep(const PeqBand &band)
{
    const int f = checkedBand(band).freqIndex;
    return f == 0 ? 1 : f;
}

double crossoverFilterDb(int type, double ratio)
{
    const double r = ratio;
    if (type >= 0 && type <= 4) {
        const int order = type + 2;
        return toDb(std::sqrt(1.0 / (1.0 + std::pow(r, 2 * order))));
    }
    if (type >= 5 && type <= 9)
        return besselDb(Bessel[type - 5], r);
    if (type == 10) {
        const double r2 = r * r;
        return toDb((r2 + 1.0) / (r2 * r2 + 2.0 * r2 + 1.0));
    }
    if (type == 11) {
        const double r4 = r * r * r * r;
        return toDb((r4 + 1.0) / (r4 * r4 + 2.0 * r4 + 1.0));
    }
    return 0.0;
}

double besselScale(int order)
{
    return order >= 2 && order <= 6 ? Bessel[order - 2].scale : 1.0;
}

double highPassDb(int storedType, int storedIndex, int point)
{
    const int index = highPassIndexOf(storedIndex);
    if (index == HighPassOffIndex || point < 0 || point >= PointCount)
        return 0.0;
    return crossoverFilterDb(filterTypeOf(storedType), axisFrequency(index) / axisFrequency(point));
}

double lowPassDb(int storedType, int storedIndex, int point)
{
    const int index = lowPassIndexOf(storedIndex);
    if (index == LowPassOffIndex || point < 0 || point >= PointCount)
        return 0.0;
    return crossoverFilterDb(filterTypeOf(storedType), plotFrequency(point) / plotFrequency(index));
}

BandEvaluator::BandEvaluator(const PeqBand &stored)
    : m_band(checkedBand(stored))
{
    if (m_band.type == None)
        return;
    const double gainDb = 0.5 * m_band.levelIndex - 12.0;
    m_a = std::pow(10.0, gainDb / 40.0);
    m_q = Tables::qValue(m_band.qIndex);
    m_centre = plotFrequency(bandStep(m_band));
    // The shelves' 2A, computed as (sqrt(2) x sqrt(A))^2.
    const double root = std::sqrt(2.0) * std::sqrt(m_a);
    m_twoA = root * root;
}

namespace {

// The formulas of the band types at w = F / centre; a = 10^(G / 40), and
// shelfTerm is (sqrt(A) / Q)^2, 2A for the device's shelves.
double formulaDb(int type, double a, double q, double shelfTerm, double w)
{
    const double w2 = w * w;
    const double oneMinusW2 = 1.0 - w2;

    switch (type) {
    case Peaking: {
        const double n = oneMinusW2 * oneMinusW2 + (a * w / q) * (a * w / q);
        const double d = oneMinusW2 * oneMinusW2 + (w / (a * q)) * (w / (a * q));
        return toDb(std::sqrt(n / d));
    }
    case Bandpass: {
        const double n = (w / q) * (w / q);
        const double d = oneMinusW2 * oneMinusW2 + n;
        return toDb(std::sqrt(n / d));
    }
    case HiShelf: {
        const double a2 = a * a;
        const double n = (a - a2 * w2) * (a - a2 * w2) + shelfTerm * a2 * w2;
        const double d = (a - w2) * (a - w2) + shelfTerm * w2;
        return toDb(std::sqrt(n / d));
    }
    case LoShelf: {
        const double a2 = a * a;
        const double n = (a2 - a * w2) * (a2 - a * w2) + shelfTerm * a2 * w2;
        const double d = (1.0 - a * w2) * (1.0 - a * w2) + shelfTerm * w2;
        return toDb(std::sqrt(n / d));
    }
    case Notch: {
        const double n = oneMinusW2 * oneMinusW2;
        const double d = n + (w / q) * (w / q);
        return toDb(std::sqrt(n / d) + NotchFloor);
    }
    default:
        return 0.0;
    }
}

} // namespace

double BandEvaluator::at(int point) const
{
    if (m_band.type == None || point < 0 || point >= PointCount)
        return 0.0;
    return formulaDb(m_band.type, m_a, m_q, m_twoA, plotFrequency(point) / m_centre);
}

double shapeDb(int type, double centreHz, double gainDb, double q, double hz)
{
    if (type <= None || type > MaxBandType || !(centreHz > 0.0) || !(q > 0.0))
        return 0.0;
    const double a = std::pow(10.0, gainDb / 40.0);
    return formulaDb(type, a, q, a / (q * q), hz / centreHz);
}

double bandDb(const PeqBand &band, int point)
{
    return BandEvaluator(band).at(point);
}

ResponseCurve bandResponse(const PeqBand &band)
{
    const BandEvaluator evaluator(band);
    ResponseCurve curve;
    for (int i = 0; i < PointCount; ++i)
        curve.set(i, evaluator.at(i));
    return curve;
}

int bandMarkerColumn(const PeqBand &band)
{
    if (checkedBand(band).type == None)
        return PlotColumns[0];
    return PlotColumns[size_t(bandStep(band))];
}

} // namespace Response
