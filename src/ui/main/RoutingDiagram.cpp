#include "RoutingDiagram.h"

#include "model/ProgramImage.h"
#include "response/GraphPens.h"

#include <QPainter>

namespace {

// The routing lines use the graph's colour pens with A and C swapped:
// A red, B white, C yellow, D azure, E orange, F cyan.
constexpr GraphPen RoutingPens[6]
    = {GraphPen::Red, GraphPen::White, GraphPen::Yellow, GraphPen::Azure, GraphPen::Orange, GraphPen::Cyan};

} // namespace

RoutingDiagram::RoutingDiagram(const QImage &background)
    : m_background(background.convertToFormat(QImage::Format_RGB32))
    , m_image(m_background)
{ }

void RoutingDiagram::redraw(const ProgramImage &image)
{
    QPainter p(&m_image);
    const QRect area(AreaX, AreaY, AreaWidth, AreaHeight);
    p.drawImage(area.topLeft(), m_background, area);
    const QPoint in1(200, 51);
    const QPoint in2(200, 141);
    for (int k = 0; k < ProgramImage::OutputCount; ++k) {
        p.setPen(graphPen(RoutingPens[k]));
        const QPoint out(263, 21 + 30 * k);
        switch (image.source(k)) {
        case 0:
            p.drawLine(in1, out);
            p.drawLine(in2, out);
            break;
        case 1:
            p.drawLine(in1, out);
            break;
        case 2:
            p.drawLine(in2, out);
            break;
        default:
            break;
        }
    }
}
