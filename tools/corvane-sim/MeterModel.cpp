/*
 * Computes the meter levels from a program and a time alone, keeping no state between calls.
 * levels() carries each signal in dBFS through input gain, source, crossover, output gain and
 * limiter, with an empty optional for silence, and units() rounds to the meter scale only at the
 * end. frame() then writes the result as the device's text.
 */
#include "MeterModel.h"

#include "model/ValueTables.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace MeterModel {

namespace {

using Dbfs = std::optional<double>; // nullopt = silence

// Codes above GainMax count as GainMax. Callers must sort out GainOff first, since silence has no
// value in dB.
double gainDbOf(int code)
{
    return Units::gainDb(std::min(code, int(Units::GainMax)));
}

Dbfs inputSignal(const ProgramImage &image, int input, double seconds)
{
    if (image.inMute(input) != 0 || image.inGain(input) == Units::GainOff)
        return std::nullopt;
    return programmeDbfs(input, seconds) + gainDbOf(image.inGain(input));
}

Dbfs mixOf(Dbfs a, Dbfs b)
{
    // A silent input adds no power, which leaves half: -10 dBFS mixed with silence gives -13,
    // while two inputs at -20 give -20.
    if (!a)
        return b ? Dbfs(*b - 3.0) : std::nullopt;
    if (!b)
        return *a - 3.0;
    return 10.0 * std::log10((std::pow(10.0, *a / 10.0) + std::pow(10.0, *b / 10.0)) / 2.0);
}

// Share of the programme that passes the output's crossover, in dB.
double passbandDb(const ProgramImage &image, int output)
{
    const int hp = image.hpFreqIndex(output);
    const int lp = image.lpFreqIndex(output);
    // Steps 1 to 121 are table entries 0 to 120. Beyond them the high-pass counts as open at 20
    // Hz; a low-pass of 0 closes the band, and one above 121 is open at 20 kHz.
    const double low = (hp >= 1 && hp <= 121) ? Tables::frequencyHz(hp - 1) : 20.0;
    const double high = (lp >= 1 && lp <= 121) ? Tables::frequencyHz(lp - 1) : lp == 0 ? 20.0 : 20000.0;
    // ln(1000) spans the whole 20 Hz to 20 kHz, so a band from 200 to 2000 Hz has a share of 1/3,
    // about -4.8 dB. Crossed corners give 0, which the 1e-9 below keeps out of the logarithm and
    // the limit turns into -30 dB.
    const double share = high > low ? std::log(high / low) / std::log(1000.0) : 0.0;
    return std::max(-30.0, 10.0 * std::log10(std::max(share, 1e-9)));
}

int units(Dbfs level)
{
    if (!level)
        return Floor;
    return std::clamp(int(std::lround(TopOfBar + *level)), Floor, Ceiling);
}

} // namespace

double programmeDbfs(int input, double seconds)
{
    constexpr double TwoPi = 2.0 * std::numbers::pi;
    const double phase = input == 0 ? 0.0 : 1.9;
    return -20.0 + 6.0 * std::sin(TwoPi * seconds / 11.0 + phase) + 4.0 * std::sin(TwoPi * seconds / 2.3 + 2 * phase)
           + 2.0 * std::sin(TwoPi * seconds / 0.37 + 3 * phase);
}

Levels levels(const ProgramImage &image, double seconds)
{
    Levels out;
    const Dbfs in[2] = {inputSignal(image, 0, seconds), inputSignal(image, 1, seconds)};
    for (int i = 0; i < ProgramImage::InputCount; ++i)
        out.inputs[size_t(i)] = units(in[i]);

    for (int k = 0; k < ProgramImage::OutputCount; ++k) {
        Dbfs level;
        switch (image.source(k)) {
        case 0:
            level = mixOf(in[0], in[1]);
            break;
        case 1:
            level = in[0];
            break;
        case 2:
            level = in[1];
            break;
        // An unknown source leaves the level empty, which shows as silence.
        default:
            break;
        }
        if (image.outputOn(k) == 0 || image.outGain(k) == Units::GainOff)
            level.reset();
        if (level) {
            *level += passbandDb(image, k) + gainDbOf(image.outGain(k));
            // Comes after the gain, so that raising the gain can drive the limiter. Index 1 holds
            // at 2 dBFS, 53 at -24, and 0 does not limit.
            const int limiter = image.limiterIndex(k);
            if (limiter >= 1 && limiter <= 53) {
                const double threshold = Units::limiterDbfs(limiter);
                if (*level > threshold) {
                    *level = threshold;
                    out.limiting[size_t(k)] = true;
                }
            }
        }
        out.outputs[size_t(k)] = units(level);
    }
    return out;
}

QByteArray frame(const Levels &levels, const QByteArray &id)
{
    QByteArray text;
    text.reserve(FrameLength);
    text += '(';
    text += id;
    text += 'M';
    auto field = [&text](int v) { text += QByteArray::number(v).rightJustified(3, '0'); };
    for (int v : levels.inputs)
        field(v);
    for (int v : levels.outputs)
        field(v);
    for (int i = 0; i < 6; ++i)
        text += "000";
    for (bool on : levels.limiting)
        text += on ? '1' : '0';
    return text;
}

} // namespace MeterModel
