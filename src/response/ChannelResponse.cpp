/*
 * Builds decibel curves for whole channels, point by point over PointCount plot points, by adding
 * filter levels: filters in series multiply, so their decibels add. Each curve function first
 * holds the channel number in range, then reads the settings from the program image.
 * crossoverCurve evaluates the filters itself, while outputTotal takes the crossover from stored
 * rows, which must therefore be up to date beforehand.
 */
#include "ChannelResponse.h"

#include "CrossoverResponse.h"
#include "FilterResponse.h"

#include <algorithm>
#include <vector>

namespace Response {

int outputOf(int output)
{
    // Output 7 becomes 5 and -1 becomes 0, so the result can index the per-output arrays directly.
    return std::clamp(output, 0, ProgramImage::OutputCount - 1);
}

int inputOf(int input)
{
    return std::clamp(input, 0, ProgramImage::InputCount - 1);
}

bool crossoverOff(const ProgramImage &image, int output)
{
    const int o = outputOf(output);
    return highPassIndexOf(image.hpFreqIndex(o)) == HighPassOffIndex
           && lowPassIndexOf(image.lpFreqIndex(o)) == LowPassOffIndex;
}

ResponseCurve crossoverCurve(const ProgramImage &image, int output)
{
    const int o = outputOf(output);
    const bool highPassOn = highPassIndexOf(image.hpFreqIndex(o)) != HighPassOffIndex;
    const bool lowPassOn = lowPassIndexOf(image.lpFreqIndex(o)) != LowPassOffIndex;

    ResponseCurve curve;
    if (!highPassOn && !lowPassOn)
        return curve;
    for (int i = 0; i < PointCount; ++i) {
        double v = 0.0;
        if (highPassOn && lowPassOn)
            v = highPassDb(image.hpType(o), image.hpFreqIndex(o), i)
                + lowPassDb(image.lpType(o), image.lpFreqIndex(o), i);
        else if (highPassOn)
            v = highPassDb(image.hpType(o), image.hpFreqIndex(o), i);
        else
            v = lowPassDb(image.lpType(o), image.lpFreqIndex(o), i);
        curve.set(i, v);
    }
    return curve;
}

ResponseCurve outputTotal(const ProgramImage &image, const BandActiveFlags &flags, int output,
                          const CrossoverResponse &crossover)
{
    const int o = outputOf(output);
    // With both filters Off the stored row is not read at all, whatever it holds.
    const bool addCrossover = !crossoverOff(image, o);
    const BandEvaluator bands[ProgramImage::OutputBandCount]
        = {BandEvaluator(image.outputBand(o, 0)), BandEvaluator(image.outputBand(o, 1)),
           BandEvaluator(image.outputBand(o, 2))};
    const auto &active = flags.output[size_t(o)];

    ResponseCurve total;
    for (int i = 0; i < PointCount; ++i) {
        // Bands at +3 and -1 dB, an inactive third and a crossover at -6 dB give 3 - 1 + 0 - 6 =
        // -4 dB.
        double t = 0.0;
        for (int b = 0; b < ProgramImage::OutputBandCount; ++b)
            t += active[size_t(b)] != 0 ? bands[b].at(i) : 0.0;
        if (addCrossover)
            t += crossover.value(o, i);
        total.set(i, t);
    }
    return total;
}

ResponseCurve inputTotal(const ProgramImage &image, const BandActiveFlags &flags, int input)
{
    const int n = inputOf(input);
    ResponseCurve total;
    if (!peqOnOf(image.peqOn(n)))
        return total;
    // Built once before the point loop, since an evaluator depends on its band and not on the
    // point.
    std::vector<BandEvaluator> bands;
    bands.reserve(ProgramImage::InputBandCount);
    for (int b = 0; b < ProgramImage::InputBandCount; ++b)
        bands.emplace_back(image.inputBand(n, b));
    const auto &active = flags.input[size_t(n)];

    for (int i = 0; i < PointCount; ++i) {
        double t = 0.0;
        for (int b = 0; b < ProgramImage::InputBandCount; ++b)
            t += active[size_t(b)] != 0 ? bands[size_t(b)].at(i) : 0.0;
        total.set(i, t);
    }
    return total;
}

} // namespace Response
