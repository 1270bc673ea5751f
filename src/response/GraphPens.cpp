#include "GraphPens.h"

#include <algorithm>

QColor graphPenColour(GraphPen pen)
{
    switch (pen) {
    case GraphPen::Yellow:
        return QColor(255, 255, 0);
    case GraphPen::White:
        return QColor(255, 255, 255);
    case GraphPen::Red:
        return QColor(255, 0, 0);
    case GraphPen::Azure:
        return QColor(0, 128, 255);
    case GraphPen::Orange:
        return QColor(255, 128, 0);
    case GraphPen::Cyan:
        return QColor(0, 255, 255);
    case GraphPen::Marker:
        return QColor(0, 128, 255);
    case GraphPen::Band:
        return QColor(0, 128, 0);
    }
    return QColor(255, 255, 255);
}

QPen graphPen(GraphPen which)
{
    QPen pen(graphPenColour(which), 1);
    pen.setCosmetic(true);
    if (which == GraphPen::Marker) {
        // dash 9, gap 6, dot 3, gap 6 pixels
        pen.setDashPattern({9, 6, 3, 6});
    }
    return pen;
}

GraphPen outputPen(int output)
{
    return static_cast<GraphPen>(std::clamp(output, 0, 5));
}

GraphPen inputPen(int input)
{
    return input == 1 ? GraphPen::White : GraphPen::Yellow;
}
