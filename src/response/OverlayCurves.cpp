/*
 * Keeps the overlay's curves between redraws by storing each result beside a snapshot of the
 * values it was worked out from. A call builds a fresh snapshot, compares it with the stored one
 * and recomputes only on a difference; an empty snapshot matches nothing, so the first call
 * computes. Channel totals are kept as finished curves, while the acoustic sum keeps only complex
 * stage values and adds them up anew on each call. Returned references point into the members, so
 * a later call for the same slot can change what they show.
 */
#include "OverlayCurves.h"

#include "ChannelResponse.h"
#include "CrossoverResponse.h"

#include "model/LinkGroups.h"

using namespace Response;

OverlayCurves::OverlayCurves()
    : m_grid(plotGridHz())
{ }

void OverlayCurves::clear()
{
    // Emptying the snapshots is enough: old curves and values stay in memory but are overwritten
    // before they are returned again.
    for (auto &k : m_inputTotals)
        k.key.reset();
    for (auto &k : m_leadTotals)
        k.key.reset();
    for (auto &k : m_inputStages)
        k.stage.reset();
    for (auto &k : m_outputStages)
        k.stage.reset();
}

const ResponseCurve &OverlayCurves::inputTotal(const ProgramImage &image, const BandActiveFlags &flags, int input)
{
    const int n = inputOf(input);
    // Whatever Response::inputTotal reads for this input must be in the key, or a change to it
    // would leave a stale curve.
    InputKey key;
    key.peqOn = image.peqOn(n);
    for (int b = 0; b < ProgramImage::InputBandCount; ++b)
        key.bands[size_t(b)] = image.inputBand(n, b);
    key.active = flags.input[size_t(n)];

    KeptCurve<InputKey> &kept = m_inputTotals[size_t(n)];
    if (kept.key != key) {
        kept.curve = Response::inputTotal(image, flags, n);
        kept.key = key;
    }
    return kept.curve;
}

const ResponseCurve &OverlayCurves::outputTotal(const ProgramImage &image, const BandActiveFlags &flags, int output)
{
    // Linked outputs share their lead's slot, so a group's total is worked out once for all its
    // members.
    const int lead = LinkGroups::leadOutput(image.linkMask(outputOf(output)));
    OutputKey key;
    key.hpType = image.hpType(lead);
    key.hpFreqIndex = image.hpFreqIndex(lead);
    key.lpType = image.lpType(lead);
    key.lpFreqIndex = image.lpFreqIndex(lead);
    for (int b = 0; b < ProgramImage::OutputBandCount; ++b)
        key.bands[size_t(b)] = image.outputBand(lead, b);
    key.active = flags.output[size_t(lead)];

    KeptCurve<OutputKey> &kept = m_leadTotals[size_t(lead)];
    if (kept.key != key) {
        // The lead's crossover row must be computed into rows before outputTotal uses it.
        CrossoverResponse rows;
        rows.update(image, lead);
        kept.curve = Response::outputTotal(image, flags, lead, rows);
        kept.key = key;
    }
    return kept.curve;
}

const OverlayCurves::StageValues &OverlayCurves::inputStage(const ProgramImage &image, const BandActiveFlags &flags,
                                                            int input)
{
    // The index is used as it stands, so callers must pass one already in range.
    KeptStage<InputStage> &kept = m_inputStages[size_t(input)];
    InputStage stage(image, flags, input);
    if (kept.stage != stage) {
        for (int i = 0; i < PointCount; ++i)
            kept.values[size_t(i)] = stage.at(m_grid[size_t(i)]);
        kept.stage = std::move(stage);
    }
    return kept.values;
}

const OverlayCurves::KeptStage<OutputStage> &OverlayCurves::outputStage(const ProgramImage &image,
                                                                        const BandActiveFlags &flags, int output)
{
    KeptStage<OutputStage> &kept = m_outputStages[size_t(output)];
    OutputStage stage(image, flags, output);
    if (kept.stage != stage) {
        for (int i = 0; i < PointCount; ++i)
            kept.values[size_t(i)] = stage.at(m_grid[size_t(i)]);
        // Moved only after the loop, which still evaluates stage.
        kept.stage = std::move(stage);
    }
    return kept;
}

ResponseCurve OverlayCurves::sum(const ProgramImage &image, const BandActiveFlags &flags, const QList<int> &outputs)
{
    // The same sums in the same order as OutputSum::at, from kept stage
    // values: an input that no summed output takes stays silent.
    std::vector<const KeptStage<OutputStage> *> stages;
    stages.reserve(size_t(outputs.size()));
    std::array<bool, ProgramImage::InputCount> used{};
    for (int o : outputs) {
        const KeptStage<OutputStage> &kept = outputStage(image, flags, outputOf(o));
        // The pointers stay valid because the slots sit in a fixed array; an output listed twice
        // is added twice.
        stages.push_back(&kept);
        for (int n = 0; n < ProgramImage::InputCount; ++n)
            used[size_t(n)] = used[size_t(n)] || kept.stage->inputShare(n) != 0.0;
    }
    std::array<const StageValues *, ProgramImage::InputCount> inputs{};
    for (int n = 0; n < ProgramImage::InputCount; ++n)
        if (used[size_t(n)])
            inputs[size_t(n)] = &inputStage(image, flags, n);

    ResponseCurve curve;
    for (int i = 0; i < PointCount; ++i) {
        std::array<Complex, ProgramImage::InputCount> in{};
        for (int n = 0; n < ProgramImage::InputCount; ++n)
            if (inputs[size_t(n)])
                in[size_t(n)] = (*inputs[size_t(n)])[size_t(i)];
        Complex total = 0.0;
        for (const KeptStage<OutputStage> *output : stages) {
            // Complex addition lets phase count: shares of 0.5 on input values 1 and -1 give fed =
            // 0, and the output adds nothing.
            Complex fed = 0.0;
            for (int n = 0; n < ProgramImage::InputCount; ++n)
                fed += output->stage->inputShare(n) * in[size_t(n)];
            if (fed != 0.0)
                total += fed * output->values[size_t(i)];
        }
        curve.set(i, magnitudeDb(total));
    }
    return curve;
}
