#include "ui/controls/PixelLines.h"

#include <QPaintDevice>
#include <QPainter>

namespace PixelLines {

namespace {

// The painter's pixels are the device's own: its lines fall on whole pixels.
bool onDevicePixels(const QPainter &painter)
{
    return !painter.device() || painter.device()->devicePixelRatio() == 1.0;
}

// A pixel's middle: a line through the middles covers the pixels it joins.
const QPointF Middle(0.5, 0.5);

} // namespace

void drawLine(QPainter &painter, const QPoint &from, const QPoint &to)
{
    if (onDevicePixels(painter))
        painter.drawLine(from, to);
    else
        painter.drawLine(QPointF(from) + Middle, QPointF(to) + Middle);
}

void drawLine(QPainter &painter, int x1, int y1, int x2, int y2)
{
    drawLine(painter, QPoint(x1, y1), QPoint(x2, y2));
}

void drawRect(QPainter &painter, const QRect &rect)
{
    if (onDevicePixels(painter))
        painter.drawRect(rect);
    else
        painter.drawRect(QRectF(rect).translated(Middle));
}

} // namespace PixelLines
