#pragma once

#include <QByteArray>
#include <QString>

class ResponseGraph;

// The graph as a file: the picture as it is shown (overlay included) as a
// PNG, or as an SVG drawing of the same strokes with the axis texts and the
// legend around it.
namespace GraphPicture {

enum class Format { Png, Svg };

// By the file's extension (.png, .svg, any case); `fallback` for any other.
Format formatOf(const QString &path, Format fallback);

// The 580 x 224 picture, pixel for pixel.
QByteArray png(const ResponseGraph &graph);
// Curves as polylines in the picture's own pixels, grid and texts around.
QByteArray svg(const ResponseGraph &graph);

QByteArray encode(const ResponseGraph &graph, Format format);

} // namespace GraphPicture
