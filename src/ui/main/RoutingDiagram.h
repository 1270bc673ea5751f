#pragma once

#include <QImage>

class ProgramImage;

// The "System Block" picture with the routing lines: from IN-1 at (200, 51)
// and IN-2 at (200, 141) to each output's point (263, 21 + 30k), by the
// output's source (MIX both, IN-1 or IN-2 alone, anything else none).
// Places are in the picture's own pixels; a background drawn at a higher
// pixel ratio keeps it, and the lines are drawn at that ratio.
class RoutingDiagram
{
public:
    explicit RoutingDiagram(const QImage &background);

    // Restores the routing area from the background, then draws the lines.
    void redraw(const ProgramImage &image);
    const QImage &image() const { return m_image; }
    const QImage &background() const { return m_background; }

    static constexpr int AreaX = 199, AreaY = 20, AreaWidth = 65, AreaHeight = 171;

private:
    QImage m_background;
    QImage m_image;
};
