#include "ComplexResponse.h"

#include "ChannelResponse.h"
#include "FilterResponse.h"
#include "PlotAxis.h"

#include "model/LinkGroups.h"
#include "model/ValueTables.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Response {

namespace {

// Frequency ratios are held within these bounds: far beyond any sound, and
// near enough that no polynomial here can overflow.
constexpr double SmallestRatio = 1e-20;
constexpr double LargestRatio = 1e20;

double heldRatio(double r)
{
    return std::clamp(r, SmallestRatio, LargestRatio);
}

// a / b. The library's quotient guards against overflow at a cost larger
// than the rest of a band; with the ratios held, |b|^2 stays finite.
Complex quotient(Complex a, Complex b)
{
    const double n = b.real() * b.real() + b.imag() * b.imag();
    return Complex(a.real() * b.real() + a.imag() * b.imag(), a.imag() * b.real() - a.real() * b.imag()) / n;
}

// Polynomial in s, highest power first.
template <size_t N> Complex polynomial(const std::array<double, N> &coefficients, int count, Complex s)
{
    Complex value = 0.0;
    for (int i = 0; i < count; ++i)
        value = value * s + coefficients[size_t(i)];
    return value;
}

// Butterworth low-pass of order n: 1 / prod (s - p_k) with the poles on the
// left half of the unit circle, p_k = exp(j pi (2k + n + 1) / 2n).
using PoleTable = std::array<std::array<Complex, 6>, 7>; // [order][k], orders 2 .. 6

const PoleTable &butterworthPoles()
{
    static const PoleTable poles = [] {
        PoleTable t{};
        for (int n = 2; n <= 6; ++n)
            for (int k = 0; k < n; ++k)
                t[size_t(n)][size_t(k)] = std::polar(1.0, std::numbers::pi * (2 * k + n + 1) / (2.0 * n));
        return t;
    }();
    return poles;
}

Complex butterworth(int order, Complex s)
{
    const auto &poles = butterworthPoles()[size_t(order)];
    Complex d = 1.0;
    for (int k = 0; k < order; ++k)
        d *= s - poles[size_t(k)];
    return quotient(1.0, d);
}

// Bessel low-pass of order 2 .. 6: B_n(0) / B_n(k(n) s) with the reverse
// Bessel polynomial B_n, whose squared magnitude on the j axis is the
// polynomial the graph's magnitude uses.
struct BesselPolynomial {
    int count;
    std::array<double, 7> coefficients;
};
constexpr BesselPolynomial BesselPolynomials[5] = {
    {3, {1, 3, 3}},
    {4, {1, 6, 15, 15}},
    {5, {1, 10, 45, 105, 105}},
    {6, {1, 15, 105, 420, 945, 945}},
    {7, {1, 21, 210, 1260, 4725, 10395, 10395}},
};

Complex bessel(int order, Complex s)
{
    const BesselPolynomial &p = BesselPolynomials[order - 2];
    return quotient(p.coefficients[size_t(p.count - 1)], polynomial(p.coefficients, p.count, s * besselScale(order)));
}

// The low-pass prototype of a crossover type at normalised s.
Complex lowPassPrototype(int type, Complex s)
{
    if (type >= 0 && type <= 4)
        return butterworth(type + 2, s);
    if (type >= 5 && type <= 9)
        return bessel(type - 3, s);
    if (type == 10) {
        const Complex h = quotient(1.0, s + 1.0);
        return h * h;
    }
    if (type == 11) {
        const Complex h = quotient(1.0, s * s + std::numbers::sqrt2 * s + 1.0);
        return h * h;
    }
    return 1.0;
}

bool positive(double v)
{
    return v > 0.0 && std::isfinite(v);
}

// e^(-j 2 pi f t). A long delay at a high frequency is many turns; only the
// fraction of a turn is kept, so that the angle stays precise.
Complex delayFactor(double hz, double seconds)
{
    const double turns = hz * seconds;
    if (turns == 0.0 || !std::isfinite(turns))
        return 1.0;
    return std::polar(1.0, -2.0 * std::numbers::pi * (turns - std::floor(turns)));
}

double amplitude(double db)
{
    return std::pow(10.0, db / 20.0);
}

// A gain code as the range check reads it: 0 and codes beyond +12 dB are Off.
double outputGainAmplitude(int code)
{
    if (code == Units::GainOff || code > Units::GainMax)
        return 0.0;
    return amplitude(Units::gainDb(code));
}

} // namespace

Complex crossoverComplex(int type, bool highPass, double fcHz, double hz)
{
    if (!positive(fcHz) || !positive(hz))
        return 1.0;
    // The high-pass is the low-pass at 1/s = -j fc / f.
    const Complex s = highPass ? Complex(0.0, -heldRatio(fcHz / hz)) : Complex(0.0, heldRatio(hz / fcHz));
    return lowPassPrototype(type, s);
}

double bandCentreHz(const PeqBand &band)
{
    return axisFrequency(bandStep(band));
}

ComplexBand::ComplexBand(const PeqBand &band)
    : ComplexBand(band, bandCentreHz(band))
{ }

ComplexBand::ComplexBand(const PeqBand &stored, double centreHz)
{
    const PeqBand band = checkedBand(stored);
    if (band.type == None || !positive(centreHz))
        return;
    m_type = band.type;
    m_a = std::pow(10.0, (0.5 * band.levelIndex - 12.0) / 40.0);
    m_q = Tables::qValue(band.qIndex);
    m_shelfRoot = std::sqrt(2.0) * std::sqrt(m_a);
    m_centre = centreHz;
}

Complex ComplexBand::atRatio(double ratio) const
{
    if (m_type == None || std::isnan(ratio))
        return 1.0;
    // s = j w, so s^2 = -w^2.
    const double w = heldRatio(ratio);
    const double oneMinusW2 = 1.0 - w * w;
    const double a = m_a;
    switch (m_type) {
    case Peaking: // (s^2 + (A/Q) s + 1) / (s^2 + s / (A Q) + 1)
        return quotient(Complex(oneMinusW2, a * w / m_q), Complex(oneMinusW2, w / (a * m_q)));
    case Bandpass: // (s / Q) / (s^2 + s / Q + 1)
        return quotient(Complex(0.0, w / m_q), Complex(oneMinusW2, w / m_q));
    case HiShelf: // (A^2 s^2 + A sqrt(2A) s + A) / (s^2 + sqrt(2A) s + A)
        return quotient(Complex(a - a * a * w * w, a * m_shelfRoot * w), Complex(a - w * w, m_shelfRoot * w));
    case LoShelf: // (A s^2 + A sqrt(2A) s + A^2) / (A s^2 + sqrt(2A) s + 1)
        return quotient(Complex(a * a - a * w * w, a * m_shelfRoot * w), Complex(1.0 - a * w * w, m_shelfRoot * w));
    case Notch: { // (s^2 + 1) / (s^2 + s / Q + 1), never below the floor
        const Complex h = quotient(Complex(oneMinusW2, 0.0), Complex(oneMinusW2, w / m_q));
        const double magnitude = std::abs(h);
        if (magnitude == 0.0)
            return NotchFloor;
        return h * ((magnitude + NotchFloor) / magnitude);
    }
    default:
        return 1.0;
    }
}

Complex bandComplex(const PeqBand &band, double hz)
{
    return ComplexBand(band).at(hz);
}

Complex bandComplex(const PeqBand &band, double hz, double centreHz)
{
    return ComplexBand(band, centreHz).at(hz);
}

InputStage::InputStage(const ProgramImage &image, const BandActiveFlags &flags, int input)
{
    const int gain = image.inGain(input);
    if (gain == Units::GainOff || image.inMute(input) == 1)
        return; // silent
    m_scale = amplitude(Units::gainDb(gain));
    m_delaySeconds = Units::delayMs(image.masterDelay(input)) / 1000.0;
    if (!peqOnOf(image.peqOn(input)))
        return;
    for (int b = 0; b < ProgramImage::InputBandCount; ++b) {
        const PeqBand band = image.inputBand(input, b);
        if (flags.input[size_t(input)][size_t(b)] != 0 && checkedBand(band).type != None)
            m_bands[size_t(m_bandCount++)] = ComplexBand(band);
    }
}

Complex InputStage::at(double hz) const
{
    if (m_scale == 0.0)
        return 0.0;
    Complex h = m_scale * delayFactor(hz, m_delaySeconds);
    for (int b = 0; b < m_bandCount; ++b)
        h *= m_bands[size_t(b)].at(hz);
    return h;
}

OutputStage::OutputStage(const ProgramImage &image, const BandActiveFlags &flags, int output)
{
    const int o = outputOf(output);
    if (image.outputOn(o) != 1)
        return; // muted: silent

    const int source = image.source(o);
    if (source == 1 || source == 2)
        m_inputShare[size_t(source - 1)] = 1.0;
    else // MIX, and what the range check reads as MIX
        m_inputShare.fill(1.0 / ProgramImage::InputCount);

    const int lead = LinkGroups::leadOutput(image.linkMask(o));
    const double gain = outputGainAmplitude(image.outGain(lead));
    m_scale = image.phaseInverse(lead) == 1 ? -gain : gain;
    const quint32 steps = image.delaySteps(lead);
    m_delaySeconds = steps <= MaxDelaySteps ? Units::delayMs(steps) / 1000.0 : 0.0;

    const int hp = highPassIndexOf(image.hpFreqIndex(lead));
    if (hp != HighPassOffIndex) {
        m_hpType = filterTypeOf(image.hpType(lead));
        m_hpCutOff = axisFrequency(hp);
    }
    const int lp = lowPassIndexOf(image.lpFreqIndex(lead));
    if (lp != LowPassOffIndex) {
        m_lpType = filterTypeOf(image.lpType(lead));
        m_lpCutOff = axisFrequency(lp);
    }
    for (int b = 0; b < ProgramImage::OutputBandCount; ++b) {
        const PeqBand band = image.outputBand(lead, b);
        if (flags.output[size_t(lead)][size_t(b)] != 0 && checkedBand(band).type != None)
            m_bands[size_t(m_bandCount++)] = ComplexBand(band);
    }
}

Complex OutputStage::at(double hz) const
{
    if (m_scale == 0.0)
        return 0.0;
    Complex h = m_scale * delayFactor(hz, m_delaySeconds);
    if (m_hpCutOff > 0.0)
        h *= crossoverComplex(m_hpType, true, m_hpCutOff, hz);
    if (m_lpCutOff > 0.0)
        h *= crossoverComplex(m_lpType, false, m_lpCutOff, hz);
    for (int b = 0; b < m_bandCount; ++b)
        h *= m_bands[size_t(b)].at(hz);
    return h;
}

OutputSum::OutputSum(const ProgramImage &image, const BandActiveFlags &flags, const QList<int> &outputs)
{
    m_outputs.reserve(size_t(outputs.size()));
    std::array<bool, ProgramImage::InputCount> used{};
    for (int o : outputs) {
        const OutputStage &stage = m_outputs.emplace_back(image, flags, o);
        for (int n = 0; n < ProgramImage::InputCount; ++n)
            used[size_t(n)] = used[size_t(n)] || stage.inputShare(n) != 0.0;
    }
    for (int n = 0; n < ProgramImage::InputCount; ++n)
        if (used[size_t(n)])
            m_inputs[size_t(n)] = InputStage(image, flags, n);
}

Complex OutputSum::at(double hz) const
{
    std::array<Complex, ProgramImage::InputCount> in;
    for (int n = 0; n < ProgramImage::InputCount; ++n)
        in[size_t(n)] = m_inputs[size_t(n)].at(hz);
    Complex sum = 0.0;
    for (const OutputStage &output : m_outputs) {
        Complex fed = 0.0;
        for (int n = 0; n < ProgramImage::InputCount; ++n)
            fed += output.inputShare(n) * in[size_t(n)];
        if (fed != 0.0)
            sum += fed * output.at(hz);
    }
    return sum;
}

Complex outputComplex(const ProgramImage &image, int output, double hz)
{
    return outputComplex(image, BandActiveFlags::fromImage(image), output, hz);
}

Complex outputComplex(const ProgramImage &image, const BandActiveFlags &flags, int output, double hz)
{
    return OutputSum(image, flags, {output}).at(hz);
}

double magnitudeDb(Complex h)
{
    const double magnitude = std::abs(h);
    if (!(magnitude > 0.0))
        return SilenceDb;
    return std::max(20.0 * std::log10(magnitude), SilenceDb);
}

double sumDb(const ProgramImage &image, const QList<int> &outputs, double hz)
{
    return sumCurveDb(image, BandActiveFlags::fromImage(image), outputs, {hz}).front();
}

std::vector<double> sumCurveDb(const ProgramImage &image, const BandActiveFlags &flags, const QList<int> &outputs,
                               const std::vector<double> &frequencies)
{
    const OutputSum sum(image, flags, outputs);
    std::vector<double> levels;
    levels.reserve(frequencies.size());
    for (double hz : frequencies)
        levels.push_back(magnitudeDb(sum.at(hz)));
    return levels;
}

std::vector<double> plotGridHz()
{
    std::vector<double> grid;
    grid.reserve(PointCount);
    for (int i = 0; i < PointCount; ++i)
        grid.push_back(axisFrequency(i));
    return grid;
}

std::vector<double> fineGridHz()
{
    std::vector<double> grid;
    grid.reserve(FineGridCount);
    for (int k = 0; k < FineGridCount; ++k)
        grid.push_back(20.0 * std::exp2(k / 24.0));
    return grid;
}

} // namespace Response
