#pragma once

#include "ComplexResponse.h"
#include "ResponseCurve.h"

#include "model/BandActiveFlags.h"
#include "model/ProgramImage.h"

#include <QList>

#include <array>
#include <optional>
#include <vector>

// The curves the graph's overlay draws, kept from one redraw to the next.
// Each channel's curve, and each stage of the acoustic sum, is worked out
// again only when a value it depends on has changed, so that a scroll step
// on one channel recomputes that channel alone. The results are exactly
// those of the functions named below.
class OverlayCurves
{
public:
    OverlayCurves();

    // Response::inputTotal of the input (0 = IN-1, 1 = IN-2).
    const ResponseCurve &inputTotal(const ProgramImage &image, const BandActiveFlags &flags, int input);

    // The total of output 0 .. 5 as the output panels show it: the total
    // of its link group's lead output with that output's own crossover row
    // (Response::outputTotal after CrossoverResponse::update of the lead).
    const ResponseCurve &outputTotal(const ProgramImage &image, const BandActiveFlags &flags, int output);

    // The acoustic sum of the outputs at the plot points:
    // Response::sumCurveDb on Response::plotGridHz, one value per point.
    ResponseCurve sum(const ProgramImage &image, const BandActiveFlags &flags, const QList<int> &outputs);

    // Forgets every kept curve.
    void clear();

private:
    // What an input's total reads.
    struct InputKey {
        int peqOn = 0;
        std::array<PeqBand, ProgramImage::InputBandCount> bands{};
        std::array<int, ProgramImage::InputBandCount> active{};
        bool operator==(const InputKey &) const = default;
    };
    // What an output's total reads of its lead output.
    struct OutputKey {
        int hpType = 0;
        int hpFreqIndex = 0;
        int lpType = 0;
        int lpFreqIndex = 0;
        std::array<PeqBand, ProgramImage::OutputBandCount> bands{};
        std::array<int, ProgramImage::OutputBandCount> active{};
        bool operator==(const OutputKey &) const = default;
    };
    template <typename Key> struct KeptCurve {
        std::optional<Key> key;
        ResponseCurve curve;
    };
    using StageValues = std::array<Response::Complex, Response::PointCount>;
    template <typename Stage> struct KeptStage {
        std::optional<Stage> stage;
        StageValues values{};
    };

    const StageValues &inputStage(const ProgramImage &image, const BandActiveFlags &flags, int input);
    const KeptStage<Response::OutputStage> &outputStage(const ProgramImage &image, const BandActiveFlags &flags,
                                                        int output);

    std::vector<double> m_grid; // the plot points' frequencies
    std::array<KeptCurve<InputKey>, ProgramImage::InputCount> m_inputTotals;
    std::array<KeptCurve<OutputKey>, ProgramImage::OutputCount> m_leadTotals; // by lead output
    std::array<KeptStage<Response::InputStage>, ProgramImage::InputCount> m_inputStages;
    std::array<KeptStage<Response::OutputStage>, ProgramImage::OutputCount> m_outputStages;
};
