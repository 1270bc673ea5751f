#pragma once

#include "PlotAxis.h"

#include <array>
#include <cstddef>

// One curve of the graph: a dB value and its pixel row for each of the 122
// plot points. A new curve is flat: 0 dB, row 56 everywhere.
struct ResponseCurve {
    std::array<double, Response::PointCount> db{};
    std::array<int, Response::PointCount> rows{};

    ResponseCurve() { rows.fill(Response::ZeroDbRow); }

    // Stores a value and its row.
    void set(int point, double value)
    {
        db[std::size_t(point)] = value;
        rows[std::size_t(point)] = Response::rowOf(value);
    }
};
