/*
 * Turns a list of filters into a limited number of bands on the device's steps whose summed
 * response comes close to that of the filters. All comparing is done on curves in dB, sampled on
 * the one shared frequency grid, so filters, stored bands and trial shapes can be added and
 * subtracted point by point. The search first works with continuous values in a ShapeSet, which is
 * reduced, refined and, where bands are free, extended; the result is then rounded to table steps
 * and polished there. When the filters already fit the band count, the start bands are polished as
 * well, and the searched ones replace them only if they are clearly closer.
 */
#include "EqFit.h"

#include "EqBandSnap.h"

#include "model/ValueParsers.h"
#include "model/ValueTables.h"
#include "response/FilterResponse.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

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
    // Worked for 6 dB: a is about 1.41, so at w = 1 the root gives a, which is 3 dB, half the
    // gain; far into the shelf it gives a^2, the full 6 dB, and on the other side it tends to 0
    // dB.
    const double a = std::pow(10.0, gainDb / 40.0); // the magnitude at the far end is a^2
    // A high shelf is the low shelf mirrored on a logarithmic frequency axis, so inverting w is
    // enough.
    const double x = low ? w : 1.0 / w;
    return toDb(std::sqrt((x * x + a * a) / (x * x + 1.0 / (a * a))));
}

} // namespace

// The points are evenly spaced in octaves, 24 to each, so that a plain sum over them weighs every
// octave alike. The list is built once, on the first call, and every curve here has its length and
// order.
const std::vector<double> &frequencies()
{
    static const std::vector<double> f = [] {
        std::vector<double> v(PointTotal);
        // For example k = 24 gives 40 Hz and k = 48 gives 80 Hz.
        for (int k = 0; k < PointTotal; ++k)
            v[size_t(k)] = LowestHz * std::pow(2.0, double(k) / PointsPerOctave);
        return v;
    }();
    return f;
}

// Shelves may be given by their corner instead of the point where half the gain is reached, while
// the response formulas work from the latter. Other filters, and shelves not marked as given by
// the corner, keep their frequency.
double halfGainFrequency(const EqFilter &filter)
{
    if (!EqBandType::isShelf(filter.bandType) || !filter.cornerFrequency)
        return filter.frequencyHz;
    // The magnitude is used because a cut moves the point in the same direction as a boost of the
    // same size.
    const double gain = std::abs(filter.gainDb.value_or(0.0));
    // For a low shelf of 12 dB at 100 Hz the factor is 10^(12/80), about 1.41, giving about 70.8
    // Hz; with order 1 it is 10^(12/40), about 2.0, giving about 50 Hz. A high shelf moves upwards
    // by the same factor.
    const double factor = std::pow(10.0, gain / (filter.shelfOrder == 1 ? 40.0 : 80.0));
    return filter.bandType == EqBandType::LoShelf ? filter.frequencyHz / factor : filter.frequencyHz * factor;
}

double filterDb(const EqFilter &filter, double hz)
{
    const int type = filter.bandType;
    // A gain given for a type that has no level is ignored, and a missing gain counts as 0 dB.
    const double gain = EqBandType::usesLevel(type) ? filter.gainDb.value_or(0.0) : 0.0;
    const double centre = halfGainFrequency(filter);
    if (EqBandType::isShelf(type)) {
        if (filter.shelfOrder == 1)
            return firstOrderShelfDb(type == EqBandType::LoShelf, gain, hz / centre);
        // "Q 0.71" is the device's slope as the texts round it.
        double q = filter.q.value_or(EqBandSnap::ShelfQ);
        // The tolerance is relative. A Q this close to the device's own is replaced by it, so that
        // the text's shelf and the band standing for it do not differ by mere rounding of the
        // text.
        if (std::abs(q - EqBandSnap::ShelfQ) <= EqBandSnap::QTolerance * EqBandSnap::ShelfQ)
            q = EqBandSnap::ShelfQ;
        return Response::shapeDb(type, centre, gain, q, hz);
    }
    const double q = filter.q.value_or(Tables::qValue(EqBandSnap::DefaultQIndex));
    return Response::shapeDb(type, centre, gain, q, hz);
}

// The counterpart of filterDb for a stored band: its indices are looked up in the device's tables,
// so the result is what the band does after rounding, not what was asked for.
double bandDb(const PeqBand &stored, double hz)
{
    const PeqBand band = Response::checkedBand(stored);
    if (band.type == EqBandType::None)
        return 0.0;
    // The band's step counts from 1 and the frequency table from 0.
    const double centre = Tables::frequencyHz(Response::bandStep(band) - 1);
    // A shelf's qIndex has no effect on its curve; the slope is fixed.
    const double q = EqBandType::isShelf(band.type) ? EqBandSnap::ShelfQ : Tables::qValue(band.qIndex);
    return Response::shapeDb(band.type, centre, Units::levelDb(band.levelIndex), q, hz);
}

// Responses in dB add up for filters in series, so the target is the plain sum. An empty list
// gives a flat curve at 0 dB.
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

// The result is the root mean square and the largest absolute difference in dB. Differences of 3
// and -4 dB at two points give an rms of about 3.54 and a maximum of 4. Curves of unequal length
// are compared over the shorter one, and empty ones give a default Quality.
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

namespace {

using Curve = std::vector<double>;

constexpr int MaxLevelIndex = 48;
constexpr int FewBands = 5;
constexpr double MaxGainDb = 12.0;

// The error measure of the whole search. It runs over the length of a, so b must be at least as
// long.
double sumOfSquares(const Curve &a, const Curve &b)
{
    double sum = 0.0;
    for (size_t k = 0; k < a.size(); ++k) {
        const double d = a[k] - b[k];
        sum += d * d;
    }
    return sum;
}

// A band with continuous values, on the logarithms of its frequency and Q:
// what the search moves before the values are put on the device's steps.
struct Shape {
    int type = EqBandType::Peaking;
    double logF = 0.0;
    double gain = 0.0;
    double logQ = 0.0;

    bool movesGain() const { return EqBandType::usesLevel(type); }
    bool movesQ() const { return EqBandType::usesQ(type); }
    // The frequency can move for every type, gain and Q only where the type uses them. The count
    // must agree with the numbering in parameter().
    int parameterCount() const { return 1 + (movesGain() ? 1 : 0) + (movesQ() ? 1 : 0); }
};

// The ranges of the device's steps.
struct Limits {
    double lowLogF = std::log(Tables::frequencyHz(0));
    double highLogF = std::log(Tables::frequencyHz(Tables::FrequencyCount - 1));
    double lowLogQ = std::log(Tables::qValue(0));
    double highLogQ = std::log(Tables::qValue(Tables::QCount - 1));
};

const Limits &limits()
{
    static const Limits l;
    return l;
}

// Keeps a shape inside what the device can store, so that a search step cannot run off to values
// the later rounding would have to pull back a long way.
void clampShape(Shape &s)
{
    const Limits &l = limits();
    s.logF = std::clamp(s.logF, l.lowLogF, l.highLogF);
    s.gain = std::clamp(s.gain, -MaxGainDb, MaxGainDb);
    s.logQ = std::clamp(s.logQ, l.lowLogQ, l.highLogQ);
}

// Writes into the caller's buffer, so that the loops trying many shapes need not allocate a new
// curve each time.
void curveOf(const Shape &s, Curve &out)
{
    const std::vector<double> &f = frequencies();
    out.resize(f.size());
    const double q = EqBandType::isShelf(s.type) ? EqBandSnap::ShelfQ : std::exp(s.logQ);
    const double centre = std::exp(s.logF);
    const double gain = s.movesGain() ? s.gain : 0.0;
    for (size_t k = 0; k < f.size(); ++k)
        out[k] = Response::shapeDb(s.type, centre, gain, q, f[k]);
}

Curve curveOf(const Shape &s)
{
    Curve c;
    curveOf(s, c);
    return c;
}

// Numbers the movable values without gaps: 0 is the frequency, 1 the gain, or the Q when the type
// has no gain, and 2 the Q after a gain. Valid numbers run from 0 to parameterCount() - 1.
double &parameter(Shape &s, int which)
{
    if (which == 0)
        return s.logF;
    if (which == 1 && s.movesGain())
        return s.gain;
    return s.logQ;
}

// Solves the symmetric positive system a x = b (n x n) in place by Cholesky;
// false when it is not positive definite.
bool solve(std::vector<double> &a, std::vector<double> &b, int n)
{
    for (int j = 0; j < n; ++j) {
        double d = a[size_t(j * n + j)];
        for (int k = 0; k < j; ++k)
            d -= a[size_t(j * n + k)] * a[size_t(j * n + k)];
        // Written as a negated comparison so that NaN is refused too. By then part of the matrix
        // has been overwritten, so a caller that wants to try again needs a fresh copy.
        if (!(d > 0.0))
            return false;
        d = std::sqrt(d);
        a[size_t(j * n + j)] = d;
        for (int i = j + 1; i < n; ++i) {
            double v = a[size_t(i * n + j)];
            for (int k = 0; k < j; ++k)
                v -= a[size_t(i * n + k)] * a[size_t(j * n + k)];
            a[size_t(i * n + j)] = v / d;
        }
    }
    // With a = L L^T in the lower triangle, this solves L y = b from the top down; the next loop
    // solves L^T x = y from the bottom up. The solution ends up in b.
    for (int i = 0; i < n; ++i) {
        double v = b[size_t(i)];
        for (int k = 0; k < i; ++k)
            v -= a[size_t(i * n + k)] * b[size_t(k)];
        b[size_t(i)] = v / a[size_t(i * n + i)];
    }
    for (int i = n - 1; i >= 0; --i) {
        double v = b[size_t(i)];
        for (int k = i + 1; k < n; ++k)
            v -= a[size_t(k * n + i)] * b[size_t(k)];
        b[size_t(i)] = v / a[size_t(i * n + i)];
    }
    return true;
}

// Continuous bands with their curves and their sum, against the target.
class ShapeSet
{
public:
    explicit ShapeSet(const Curve &target)
        : m_target(target)
        , m_total(target.size(), 0.0)
    { }

    const std::vector<Shape> &shapes() const { return m_shapes; }
    int size() const { return int(m_shapes.size()); }
    double error() const { return sumOfSquares(m_total, m_target); }

    void add(const Shape &s)
    {
        m_shapes.push_back(s);
        m_curves.push_back(curveOf(s));
        for (size_t k = 0; k < m_total.size(); ++k)
            m_total[k] += m_curves.back()[k];
    }

    // Takes the band's curve out of the sum before it is erased. Bands after i move down by one,
    // so indices held by a caller change their meaning.
    void remove(int i)
    {
        for (size_t k = 0; k < m_total.size(); ++k)
            m_total[k] -= m_curves[size_t(i)][k];
        m_shapes.erase(m_shapes.begin() + i);
        m_curves.erase(m_curves.begin() + i);
    }

    // Leaves all indices as they are, unlike remove(), and corrects the sum by the difference
    // between the new and the old curve.
    void replace(int i, const Shape &s)
    {
        Curve c = curveOf(s);
        for (size_t k = 0; k < m_total.size(); ++k)
            m_total[k] += c[k] - m_curves[size_t(i)][k];
        m_shapes[size_t(i)] = s;
        m_curves[size_t(i)] = std::move(c);
    }

    // The error once band i is left out.
    double errorWithout(int i) const
    {
        double sum = 0.0;
        for (size_t k = 0; k < m_total.size(); ++k) {
            const double d = m_total[k] - m_curves[size_t(i)][k] - m_target[k];
            sum += d * d;
        }
        return sum;
    }

    // The best single band that stands for bands i and j together, and the
    // error with it in their place.
    std::pair<Shape, double> merged(int i, int j) const
    {
        const Shape &a = m_shapes[size_t(i)];
        const Shape &b = m_shapes[size_t(j)];
        // The frequencies are averaged by gain: 6 dB and 3 dB put the merged centre a third of the
        // way from the first to the second, on the logarithmic axis. The small addend avoids 0/0
        // when both gains are zero.
        const double wa = std::abs(a.gain) + 1e-6;
        const double wb = std::abs(b.gain) + 1e-6;
        Shape m = a;
        m.logF = (wa * a.logF + wb * b.logF) / (wa + wb);
        const std::vector<double> &f = frequencies();
        // The pair's height at the merged centre.
        size_t at = 0;
        // Stops at the first grid point not below the centre, or at the last point when the centre
        // lies above the grid.
        while (at + 1 < f.size() && std::log(f[at]) < m.logF)
            ++at;
        const Curve &ca = m_curves[size_t(i)];
        const Curve &cb = m_curves[size_t(j)];
        // Two shelves of one type add up at their far end, so their gains are summed. For a
        // peaking pair the joint height at the new centre counts, which is less than the sum of
        // the gains when the two lie apart.
        if (m.movesGain())
            m.gain = EqBandType::isShelf(m.type) ? a.gain + b.gain : ca[at] + cb[at];
        Curve rest(m_total.size());
        // What the other bands leave over against the target; adding a candidate's curve gives the
        // full error without touching the set.
        for (size_t k = 0; k < rest.size(); ++k)
            rest[k] = m_total[k] - ca[k] - cb[k] - m_target[k];
        double best = std::numeric_limits<double>::infinity();
        Shape bestShape = m;
        const int tries = m.movesQ() ? 9 : 1;
        Curve c;
        for (int t = 0; t < tries; ++t) {
            Shape s = m;
            if (m.movesQ())
                s.logQ = std::min(a.logQ, b.logQ) + (t - 4) * 0.25;
            clampShape(s);
            curveOf(s, c);
            double sum = 0.0;
            for (size_t k = 0; k < c.size(); ++k)
                sum += (rest[k] + c[k]) * (rest[k] + c[k]);
            if (sum < best) {
                best = sum;
                bestShape = s;
            }
        }
        return {bestShape, best};
    }

    // Levenberg-Marquardt steps on every value of every band, within the
    // device's ranges.
    void refine(int iterations)
    {
        const size_t points = m_total.size();
        // Stays valid through all iterations, because a step changes neither the number of bands
        // nor their types.
        std::vector<std::pair<int, int>> index; // (band, parameter)
        for (int i = 0; i < size(); ++i)
            for (int p = 0; p < m_shapes[size_t(i)].parameterCount(); ++p)
                index.emplace_back(i, p);
        const int n = int(index.size());
        if (n == 0)
            return;
        double lambda = 1e-3;
        double err = error();
        std::vector<Curve> jacobian(static_cast<size_t>(n), Curve(points));
        Curve residual(points);
        Curve moved;
        for (int it = 0; it < iterations; ++it) {
            for (size_t k = 0; k < points; ++k)
                residual[k] = m_total[k] - m_target[k];
            for (int c = 0; c < n; ++c) {
                const auto [band, which] = index[size_t(c)];
                Shape s = m_shapes[size_t(band)];
                // Forward differences: the step is 0.001 dB for a gain and 0.0001 on the logarithm
                // for frequency and Q. Only the moved band's curve is needed, since the others
                // cancel out.
                const double h = which == 1 && s.movesGain() ? 1e-3 : 1e-4;
                parameter(s, which) += h;
                curveOf(s, moved);
                const Curve &base = m_curves[size_t(band)];
                for (size_t k = 0; k < points; ++k)
                    jacobian[size_t(c)][k] = (moved[k] - base[k]) / h;
            }
            // The normal equations of the linearised problem: J^T J as the matrix, filled on both
            // sides of its diagonal, and J^T r as the gradient.
            std::vector<double> normal(static_cast<size_t>(n * n));
            std::vector<double> gradient(static_cast<size_t>(n));
            for (int r = 0; r < n; ++r) {
                const Curve &jr = jacobian[size_t(r)];
                double g = 0.0;
                for (size_t k = 0; k < points; ++k)
                    g += jr[k] * residual[k];
                gradient[size_t(r)] = g;
                for (int c = 0; c <= r; ++c) {
                    const Curve &jc = jacobian[size_t(c)];
                    double v = 0.0;
                    for (size_t k = 0; k < points; ++k)
                        v += jr[k] * jc[k];
                    normal[size_t(r * n + c)] = v;
                    normal[size_t(c * n + r)] = v;
                }
            }
            bool improved = false;
            // A rejected step is tried again with stronger damping, which makes it shorter and
            // turns it towards the plain downhill direction. The matrix is copied each time
            // because solve() overwrites it.
            for (int attempt = 0; attempt < 8 && !improved; ++attempt) {
                std::vector<double> a = normal;
                std::vector<double> b(static_cast<size_t>(n));
                for (int r = 0; r < n; ++r) {
                    // The constant keeps the diagonal above zero when a value has no effect at
                    // all, such as the frequency of a band with 0 dB gain, whose column is all
                    // zeros.
                    a[size_t(r * n + r)] += lambda * normal[size_t(r * n + r)] + 1e-9;
                    b[size_t(r)] = -gradient[size_t(r)];
                }
                if (!solve(a, b, n)) {
                    lambda *= 10.0;
                    continue;
                }
                std::vector<Shape> trial = m_shapes;
                for (int c = 0; c < n; ++c) {
                    const auto [band, which] = index[size_t(c)];
                    parameter(trial[size_t(band)], which) += b[size_t(c)];
                }
                for (Shape &s : trial)
                    clampShape(s);
                ShapeSet candidate(m_target);
                for (const Shape &s : trial)
                    candidate.add(s);
                const double e = candidate.error();
                // Only a smaller error is accepted, so refine() never leaves the set worse than it
                // found it. The damping is then relaxed, down to a floor, for the next iteration.
                if (e < err) {
                    // Worked out before err is overwritten: once a step gains less than about a
                    // ten-millionth of the error, more iterations are not worth their time.
                    const bool small = err - e < 1e-7 * (err + 1e-12);
                    *this = std::move(candidate);
                    err = e;
                    lambda = std::max(lambda * 0.3, 1e-9);
                    improved = true;
                    if (small)
                        return;
                } else {
                    lambda *= 6.0;
                }
            }
            if (!improved)
                return;
        }
    }

private:
    Curve m_target;
    Curve m_total;
    std::vector<Shape> m_shapes;
    std::vector<Curve> m_curves;
};

// The starting point of the search for one filter. The frequency must be above zero for its
// logarithm; values outside the device's ranges are clamped, so the shape may already differ from
// the filter.
Shape shapeOfFilter(const EqFilter &filter)
{
    Shape s;
    s.type = filter.bandType;
    s.logF = std::log(halfGainFrequency(filter));
    s.gain = filter.gainDb.value_or(0.0);
    s.logQ = std::log(EqBandType::isShelf(s.type) ? EqBandSnap::ShelfQ
                                                   : filter.q.value_or(Tables::qValue(EqBandSnap::DefaultQIndex)));
    clampShape(s);
    return s;
}

// Reduces the set to `count` bands, one merge or one left-out band at a
// time, whichever costs least, refining the rest after each.
void reduce(ShapeSet &set, int count)
{
    while (set.size() > count) {
        double best = std::numeric_limits<double>::infinity();
        int drop = -1;
        int mergeWith = -1;
        Shape mergedShape;
        for (int i = 0; i < set.size(); ++i) {
            const double e = set.errorWithout(i);
            if (e < best) {
                best = e;
                drop = i;
                mergeWith = -1;
            }
            // The nearest band of the same type above it.
            int j = -1;
            for (int k = 0; k < set.size(); ++k) {
                const Shape &a = set.shapes()[size_t(i)];
                const Shape &b = set.shapes()[size_t(k)];
                // Of two bands at the same frequency only the one with the lower index sees the
                // other as its neighbour, so each such pair is looked at once.
                if (k == i || b.type != a.type || b.logF < a.logF || (b.logF == a.logF && k < i))
                    continue;
                if (j < 0 || b.logF < set.shapes()[size_t(j)].logF)
                    j = k;
            }
            if (j < 0)
                continue;
            const auto [shape, e2] = set.merged(i, j);
            if (e2 < best) {
                best = e2;
                drop = i;
                mergeWith = j;
                mergedShape = shape;
            }
        }
        if (mergeWith >= 0) {
            // The merged shape has to go in first: removing the other band shifts the indices
            // behind it, and mergeWith could then point at the wrong band.
            set.replace(mergeWith, mergedShape);
            set.remove(drop);
        } else {
            set.remove(drop);
        }
        set.refine(6);
    }
}

// Adds bands where the difference is largest while bands are free and each
// one helps: a peaking band, or the shelf that does better.
void fillFreeBands(ShapeSet &set, const Curve &target, int count, bool shelves)
{
    const std::vector<double> &f = frequencies();
    while (set.size() < count) {
        Curve total(target.size(), 0.0);
        for (const Shape &s : set.shapes()) {
            const Curve c = curveOf(s);
            for (size_t k = 0; k < total.size(); ++k)
                total[k] += c[k];
        }
        // The new band starts where the curves are furthest apart, with the missing dB there as
        // its gain.
        size_t worst = 0;
        for (size_t k = 0; k < total.size(); ++k)
            if (std::abs(target[k] - total[k]) > std::abs(target[worst] - total[worst]))
                worst = k;
        const double missing = target[worst] - total[worst];
        if (std::abs(missing) < 0.05)
            return;
        const double before = set.error();
        std::optional<ShapeSet> best;
        for (const int type : {EqBandType::Peaking, EqBandType::LoShelf, EqBandType::HiShelf}) {
            if (type != EqBandType::Peaking && !shelves)
                continue;
            ShapeSet grown = set;
            Shape s;
            s.type = type;
            s.logF = std::log(f[worst]);
            s.gain = missing;
            s.logQ = std::log(2.0);
            clampShape(s);
            grown.add(s);
            // The whole copy is refined, not just the new band, so that the types are judged by
            // what the set can reach together with them.
            grown.refine(30);
            if (!best || grown.error() < best->error())
                best = std::move(grown);
        }
        // A band must take away more than a tenth of the squared error: from 100 it has to come
        // below 90, otherwise the slot stays free. Peaking is tried in every round, so best holds
        // a set here.
        if (!(best->error() < 0.9 * before))
            return;
        set = std::move(*best);
    }
}

PeqBand bandOfShape(const Shape &s, const PeqBand &previous)
{
    // Starting from the previous band keeps its other fields, including a level or Q that the new
    // type does not use.
    PeqBand band = previous;
    band.type = quint8(s.type);
    // Stored frequency steps count from 1, so table entry 0 becomes 1.
    band.freqIndex = quint8(Parse::nearestFrequencyEntry(std::exp(s.logF)) + 1);
    if (s.movesGain())
        band.levelIndex = quint8(EqBandSnap::nearestLevelIndex(s.gain));
    if (s.movesQ())
        band.qIndex = quint8(EqBandSnap::nearestQIndex(std::exp(s.logQ)));
    return band;
}

// Moves single values of single bands one or a few steps at a time while
// that brings the bands closer to the target.
double polish(QList<PeqBand> &bands, const Curve &target)
{
    std::vector<Curve> curves;
    Curve total(target.size(), 0.0);
    for (const PeqBand &b : std::as_const(bands)) {
        curves.push_back(bandsCurve({b}));
        for (size_t k = 0; k < total.size(); ++k)
            total[k] += curves.back()[k];
    }
    double err = sumOfSquares(total, target);
    static constexpr std::array<int, 6> Steps = {1, -1, 2, -2, 4, -4};
    Curve trial(target.size());
    for (int sweep = 0; sweep < 200; ++sweep) {
        bool moved = false;
        for (qsizetype i = 0; i < bands.size(); ++i) {
            const PeqBand band = bands[i];
            if (band.type == EqBandType::None)
                continue;
            PeqBand best = band;
            double bestErr = err;
            Curve bestCurve;
            const auto attempt = [&](PeqBand candidate) {
                // Also catches steps below zero, which wrap around in the unsigned byte: level 0
                // minus 1 becomes 255 and lies above the highest index.
                if (candidate.freqIndex < 1 || candidate.freqIndex > Tables::FrequencyCount
                    || candidate.levelIndex > MaxLevelIndex || candidate.qIndex >= Tables::QCount)
                    return;
                const Curve c = bandsCurve({candidate});
                const Curve &old = curves[size_t(i)];
                double e = 0.0;
                for (size_t k = 0; k < total.size(); ++k) {
                    const double d = total[k] - old[k] + c[k] - target[k];
                    e += d * d;
                }
                // The small margin stops rounding noise from counting as a gain, which could move
                // bands back and forth between equal states.
                if (e < bestErr - 1e-9 * (1.0 + bestErr)) {
                    bestErr = e;
                    best = candidate;
                    bestCurve = c;
                }
            };
            for (const int step : Steps) {
                // Each candidate starts from the band as it was on entry, so one visit changes a
                // single value, the best one found; further changes wait for the next sweep.
                PeqBand c = band;
                c.freqIndex = quint8(band.freqIndex + step);
                attempt(c);
                if (EqBandType::usesLevel(band.type)) {
                    c = band;
                    c.levelIndex = quint8(band.levelIndex + step);
                    attempt(c);
                }
                if (EqBandType::usesQ(band.type)) {
                    c = band;
                    c.qIndex = quint8(band.qIndex + step);
                    attempt(c);
                }
            }
            if (!(best == band)) {
                for (size_t k = 0; k < total.size(); ++k)
                    total[k] += bestCurve[k] - curves[size_t(i)][k];
                curves[size_t(i)] = bestCurve;
                bands[i] = best;
                err = bestErr;
                moved = true;
            }
        }
        // A full sweep without a move means that no single step helps any more. The sweep limit
        // bounds the time otherwise.
        if (!moved)
            break;
    }
    return err;
}

} // namespace

// The start bands should be the filters already put on the device's steps; they are also the
// source of the fields the fit does not set. The returned quality is measured on the stepped
// bands.
Result fit(const QList<EqFilter> &filters, int bandCount, const QList<PeqBand> &start)
{
    const Curve target = textCurve(filters);
    Result r;
    double bestErr = std::numeric_limits<double>::infinity();
    const bool fits = filters.size() <= bandCount;
    if (fits) {
        // The filters snapped one by one, then polished together.
        r.bands = start;
        bestErr = polish(r.bands, target);
    }

    // The whole response: the text's filters as continuous bands, merged or
    // left out down to the bands there are, refined together, put on the
    // device's steps and polished there.
    ShapeSet set(target);
    for (const EqFilter &f : filters)
        set.add(shapeOfFilter(f));
    reduce(set, bandCount);
    set.refine(60);
    if (!fits && bandCount <= FewBands) {
        // A second way in, worth its time when there are few bands: bands
        // added one at a time where the difference is largest, each refined
        // with those before it.
        ShapeSet grown(target);
        fillFreeBands(grown, target, bandCount, true);
        grown.refine(60);
        if (grown.error() < set.error())
            set = std::move(grown);
    }
    // Merging, or fewer filters than bands, may leave slots free. With a full set this call
    // changes nothing.
    if (set.error() > 1e-6)
        fillFreeBands(set, target, bandCount, true);

    QList<PeqBand> bands;
    for (int b = 0; b < bandCount; ++b) {
        // Past the end of start, value() gives a default band instead of failing.
        const PeqBand previous = start.value(b);
        if (b < set.size()) {
            bands.append(bandOfShape(set.shapes()[size_t(b)], previous));
        } else {
            // An unused slot is switched off by its type alone; its other values are kept.
            PeqBand none = previous;
            none.type = EqBandType::None;
            bands.append(none);
        }
    }
    const double err = polish(bands, target);
    // Only a clear gain replaces the bands snapped one by one.
    if (!fits || err < bestErr * 0.98 - 1e-9) {
        r.bands = bands;
        bestErr = err;
    }
    r.quality = compare(bandsCurve(r.bands), target);
    return r;
}

} // namespace EqFit
