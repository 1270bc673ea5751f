#pragma once

#include <QColor>
#include <QPen>

// The pens of the graph. The six colour pens are shared with the routing
// diagram, which assigns them to the outputs in an order of its own.
enum class GraphPen {
    Yellow, // total of IN-1; curves of Output-A
    White,  // total of IN-2; curves of Output-B
    Red,    // Output-C
    Azure,  // Output-D
    Orange, // Output-E
    Cyan,   // Output-F
    Marker, // frequency markers: azure, dash-dot
    Band,   // the highlighted band's own curve: dark green
};

constexpr int GraphPenCount = 8;

QColor graphPenColour(GraphPen pen);
// One pixel wide; solid, except the marker pen (dash-dot).
QPen graphPen(GraphPen pen);
// The pen of an output's curves (0 = A .. 5 = F) and of an input's total (0 = IN-1, 1 = IN-2).
GraphPen outputPen(int output);
GraphPen inputPen(int input);
