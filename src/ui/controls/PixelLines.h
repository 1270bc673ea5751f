#pragma once

class QPainter;
class QPoint;
class QRect;

// Lines and outlines of whole pixels, as a painter without antialiasing draws
// them at a pixel ratio of 1 (a line covers the pixels from one end to the
// other, both included; an outline those of QPainter::drawRect()), at every
// pixel ratio. At a ratio of 2 a line of one pixel covers the two device
// pixels of that pixel, where the painter alone would put it on the device
// pixel before and leave a seam of one device pixel behind it.
namespace PixelLines {

void drawLine(QPainter &painter, const QPoint &from, const QPoint &to);
void drawLine(QPainter &painter, int x1, int y1, int x2, int y2);
void drawRect(QPainter &painter, const QRect &rect);

} // namespace PixelLines
