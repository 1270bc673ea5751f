#include "RoutingDiagram.h"

#include "model/ProgramImage.h"
#include "response/GraphPens.h"
#include "ui/controls/PixelLines.h"

#include <QPainter>

#include <cmath>

namespace {

// The routing lines use the graph's colour pens with A and C swapped:
// A red, B white, C yellow, D azure, E orange, F cyan.
constexpr GraphPen RoutingPens[6]
    = {GraphPen::Red, GraphPen::White, GraphPen::Yellow, GraphPen::Azure, GraphPen::Orange, GraphPen::Cyan};

// The device pixels of `image` that cover `area` (given in the picture's own
// pixels), even where the area's edges fall between device pixels.
QRect devicePixelsOf(const QRect &area, const QImage &image)
{
    const qreal ratio = image.devicePixelRatio();
    const int left = int(std::floor(area.left() * ratio + 1e-6));
    const int top = int(std::floor(area.top() * ratio + 1e-6));
    const int right = int(std::ceil((area.left() + area.width()) * ratio - 1e-6));
    const int bottom = int(std::ceil((area.top() + area.height()) * ratio - 1e-6));
    return QRect(left, top, right - left, bottom - top).intersected(image.rect());
}

} // namespace

RoutingDiagram::RoutingDiagram(const QImage &background)
    : m_background(background.convertToFormat(QImage::Format_RGB32))
    , m_image(m_background)
{ }

void RoutingDiagram::redraw(const ProgramImage &image)
{
    QPainter p(&m_image);
    const QRect area(AreaX, AreaY, AreaWidth, AreaHeight);
    // Pixel for pixel from the background, at whatever ratio it was drawn.
    const QRect pixels = devicePixelsOf(area, m_background);
    const qreal ratio = m_background.devicePixelRatio();
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QRectF(pixels.x() / ratio, pixels.y() / ratio, pixels.width() / ratio, pixels.height() / ratio),
                m_background, pixels);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const QPoint in1(200, 51);
    const QPoint in2(200, 141);
    for (int k = 0; k < ProgramImage::OutputCount; ++k) {
        // One pixel of the picture wide, also where it has more device pixels.
        QPen pen = graphPen(RoutingPens[k]);
        pen.setCosmetic(false);
        p.setPen(pen);
        const QPoint out(263, 21 + 30 * k);
        switch (image.source(k)) {
        case 0:
            PixelLines::drawLine(p, in1, out);
            PixelLines::drawLine(p, in2, out);
            break;
        case 1:
            PixelLines::drawLine(p, in1, out);
            break;
        case 2:
            PixelLines::drawLine(p, in2, out);
            break;
        default:
            break;
        }
    }
}
