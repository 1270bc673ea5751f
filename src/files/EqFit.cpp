#include "EqFit.h"

#include "EqBandSnap.h"

#include "model/ValueTables.h"
#include "response/FilterResponse.h"

#include <algorithm>
#include <cmath>

namespace EqFit {

namespace {

constexpr int PointsPerOctave = 24;
constexpr int PointTotal = 240; // 20 Hz .. 19.7 kHz; the next point lies above 20 kHz
constexpr double LowestHz = 20.0;

double toDb(double magnitude)
{
    return 20.0 * std::log10(magnitude);
}

// A first-order shelf of `gainDb` with its half-gain point at w = 1.
double firstOrderShelfDb(bool low, double gainDb, double w)
{
    const double a = std::pow(10.0, gainDb / 40.0); // the magnitude at the far end is a^2
    const double x = low ? w : 1.0 / w;
    return toDb(std::sqrt((x * x + a * a) / (x * x + 1.0 / (a * a))));
}

} // namespace

const std::vector<double> &frequencies()
{
    static const std::vector<double> f = [] {
        std::vector<double> v(PointTotal);
        for (int k = 0; k < PointTotal; ++k)
            v[size_t(k)] = LowestHz * std::pow(2.0, double(k) / PointsPerOctave);
        return v;
    }();
    return f;
}

double halfGainFrequency(const EqFilter &filter)
{
    if (!EqBandType::isShelf(filter.bandType) || !filter.cornerFrequency)
        return filter.frequencyHz;
    const double gain = std::abs(filter.gainDb.value_or(0.0));
    const double factor = std::pow(10.0, gain / (filter.shelfOrder == 1 ? 40.0 : 80.0));
    return filter.bandType == EqBandType::LoShelf ? filter.frequencyHz / factor : filter.frequencyHz * factor;
}

double filterDb(const EqFilter &filter, double hz)
{
    const int type = filter.bandType;
    const double gain = EqBandType::usesLevel(type) ? filter.gainDb.value_or(0.0) : 0.0;
    const double centre = halfGainFrequency(filter);
    if (EqBandType::isShelf(type)) {
        if (filter.shelfOrder == 1)
            return firstOrderShelfDb(type == EqBandType::LoShelf, gain, hz / centre);
        return Response::shapeDb(type, centre, gain, filter.q.value_or(EqBandSnap::ShelfQ), hz);
    }
    const double q = filter.q.value_or(Tables::qValue(EqBandSnap::DefaultQIndex));
    return Response::shapeDb(type, centre, gain, q, hz);
}

double bandDb(const PeqBand &stored, double hz)
{
    const PeqBand band = Response::checkedBand(stored);
    if (band.type == EqBandType::None)
        return 0.0;
    const double centre = Tables::frequencyHz(Response::bandStep(band) - 1);
    const double q = EqBandType::isShelf(band.type) ? EqBandSnap::ShelfQ : Tables::qValue(band.qIndex);
    return Response::shapeDb(band.type, centre, Units::levelDb(band.levelIndex), q, hz);
}

std::vector<double> textCurve(const QList<EqFilter> &filters)
{
    const std::vector<double> &f = frequencies();
    std::vector<double> curve(f.size(), 0.0);
    for (const EqFilter &filter : filters)
        for (size_t k = 0; k < f.size(); ++k)
            curve[k] += filterDb(filter, f[k]);
    return curve;
}

std::vector<double> bandsCurve(const QList<PeqBand> &bands)
{
    const std::vector<double> &f = frequencies();
    std::vector<double> curve(f.size(), 0.0);
    for (const PeqBand &band : bands)
        for (size_t k = 0; k < f.size(); ++k)
            curve[k] += bandDb(band, f[k]);
    return curve;
}

Quality compare(const std::vector<double> &a, const std::vector<double> &b)
{
    Quality q;
    const size_t n = std::min(a.size(), b.size());
    if (n == 0)
        return q;
    double sum = 0.0;
    for (size_t k = 0; k < n; ++k) {
        const double d = a[k] - b[k];
        sum += d * d;
        q.maxDb = std::max(q.maxDb, std::abs(d));
    }
    q.rmsDb = std::sqrt(sum / double(n));
    return q;
}

Result fit(const QList<EqFilter> &filters, int bandCount, const QList<PeqBand> &start)
{
    Result r;
    if (filters.size() <= bandCount) {
        r.bands = start;
    } else {
        for (int b = 0; b < bandCount; ++b)
            r.bands.append(EqBandSnap::snap(filters[b], PeqBand{}));
    }
    r.quality = compare(bandsCurve(r.bands), textCurve(filters));
    return r;
}

} // namespace EqFit
