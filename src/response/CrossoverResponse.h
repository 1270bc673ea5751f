#pragma once

#include "ResponseCurve.h"

#include "model/ProgramImage.h"

#include <array>

// The crossover values of each output as last computed: one row of 122 dB
// values per output A .. F, all zero at the start and never saved. Computing
// an output's crossover writes its row; the output total reads it (unless
// both filters of the output are Off, in which case the row is neither
// written nor read).
class CrossoverResponse
{
public:
    using Row = std::array<double, Response::PointCount>;

    // Computes the high-pass / low-pass pair of `output`, stores the combined
    // values in its row unless both filters are Off, and returns the curve
    // (flat 0 dB when both are Off).
    ResponseCurve update(const ProgramImage &image, int output);

    const Row &row(int output) const;
    double value(int output, int point) const { return row(output)[size_t(point)]; }

    // Back to all zeros.
    void clear();

private:
    std::array<Row, ProgramImage::OutputCount> m_rows{};
};
