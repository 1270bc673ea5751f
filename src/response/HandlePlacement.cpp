#include "HandlePlacement.h"

#include "PlotAxis.h"

#include <QtGlobal>

#include <cstdlib>

namespace Response {

int levelRow(int levelCode)
{
    const int code = qBound(0, levelCode, LevelCodeCount - 1);
    return rowOf((code - FlatLevelCode) / 2.0);
}

QPoint handleCentre(int frequencyStep, int levelCode, bool hasLevel)
{
    const int step = qBound(FirstFrequencyStep, frequencyStep, LastFrequencyStep);
    return {PlotColumns[size_t(step)], hasLevel ? levelRow(levelCode) : ZeroDbRow};
}

int frequencyStepAt(int x)
{
    // Columns grow from left to right: the first one at or past x, or the
    // one before it when that is strictly nearer.
    int step = FirstFrequencyStep;
    while (step < LastFrequencyStep && PlotColumns[size_t(step)] < x)
        ++step;
    if (step > FirstFrequencyStep && x - PlotColumns[size_t(step - 1)] < PlotColumns[size_t(step)] - x)
        --step;
    return step;
}

int levelCodeAt(int y)
{
    // Rows fall as the level rises; look from the top level down so that a
    // tie keeps the higher one.
    int best = LevelCodeCount - 1;
    for (int code = LevelCodeCount - 1; code >= 0; --code)
        if (std::abs(levelRow(code) - y) < std::abs(levelRow(best) - y))
            best = code;
    return best;
}

} // namespace Response
