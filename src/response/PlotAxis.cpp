/*
 * Turns dB values into pixel rows and plot points into frequencies; a point outside 0 .. 121 gives
 * 0 Hz instead of indexing a table.
 */
#include "PlotAxis.h"

#include "model/ValueTables.h"

#include <cmath>

namespace Response {

namespace {
constexpr double FarOffPicture = 1.0e6;
}

int rowOf(double db)
{
    const double scaled = std::trunc(PixelsPerDb * db);
    // NaN would fail both comparisons below and reach the int conversion, which is undefined for
    // it.
    if (std::isnan(scaled))
        return ZeroDbRow + int(FarOffPicture);
    if (scaled > FarOffPicture)
        return ZeroDbRow - int(FarOffPicture);
    if (scaled < -FarOffPicture)
        return ZeroDbRow + int(FarOffPicture);
    return ZeroDbRow - int(scaled);
}

double axisFrequency(int point)
{
    if (point < 0 || point >= PointCount)
        return 0.0;
    return Tables::highPassPlotFrequencies()[size_t(point)];
}

double plotFrequency(int point)
{
    if (point < 0 || point >= PointCount)
        return 0.0;
    return Tables::plotFrequencies()[size_t(point)];
}

} // namespace Response
