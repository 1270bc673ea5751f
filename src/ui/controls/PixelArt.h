#pragma once

#include <QImage>

// Pictures that exist only pixel by pixel at one size (the menu pictures,
// a picture handed to a control at ratio 1), shown on a screen with more
// device pixels per pixel.
namespace PixelArt {

// `picture` made ready for a screen of `ratio`, with that ratio set on it.
// At a whole ratio every pixel becomes a square of ratio x ratio device
// pixels, nothing blended: the picture stays as crisp as it was. At a
// fractional ratio (1.5) the pixels are first repeated to the next whole
// ratio and then reduced by area: every pixel keeps the same width, where
// repeating alone would give lines of one and two device pixels side by
// side, and only the edges between pixels soften. A picture whose own ratio
// is already `ratio` comes back as it is.
QImage forRatio(const QImage &picture, qreal ratio);

} // namespace PixelArt
