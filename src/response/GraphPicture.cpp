#include "GraphPicture.h"

#include "GraphAxisTexts.h"
#include "GraphPens.h"
#include "ResponseGraph.h"

#include <QBuffer>
#include <QFileInfo>
#include <QFont>
#include <QPainter>
#include <QSvgGenerator>

namespace {

// Room around the picture in the drawing: the legend above, the dB texts
// left, the frequency texts below, and the last frequency text's overhang.
constexpr int LeftMargin = 40;
constexpr int TopMargin = 22;
constexpr int RightMargin = 24;
constexpr int BottomMargin = 20;
constexpr int DrawingWidth = LeftMargin + ResponseGraph::Width + RightMargin;
constexpr int DrawingHeight = TopMargin + ResponseGraph::Height + BottomMargin;
constexpr int TextHeight = 12;
const QColor TextColour(200, 200, 200);

void drawTexts(QPainter &painter)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(10);
    painter.setFont(font);
    painter.setPen(TextColour);
    for (const GraphAxisTexts::DbText &d : GraphAxisTexts::DbTexts)
        painter.drawText(QRectF(0, TopMargin + d.row - TextHeight / 2.0, LeftMargin - 4, TextHeight),
                         Qt::AlignRight | Qt::AlignVCenter, QLatin1String(d.text));
    const qreal textWidth = 44;
    for (const GraphAxisTexts::HzText &h : GraphAxisTexts::HzTexts)
        painter.drawText(
            QRectF(LeftMargin + h.column - textWidth / 2, TopMargin + ResponseGraph::Height + 3, textWidth, TextHeight),
            Qt::AlignHCenter | Qt::AlignTop, QLatin1String(h.text));

    // "Legend" and the output letters in their colours, over the right end.
    const qreal cell = 12;
    const qreal lettersLeft = LeftMargin + ResponseGraph::Width - 6 * cell;
    painter.drawText(QRectF(lettersLeft - 60, 4, 54, TextHeight), Qt::AlignRight | Qt::AlignVCenter,
                     QStringLiteral("Legend"));
    for (int k = 0; k < 6; ++k) {
        painter.setPen(graphPenColour(outputPen(k)));
        painter.drawText(QRectF(lettersLeft + k * cell, 4, cell, TextHeight), Qt::AlignCenter,
                         QString(QChar(u'A' + k)));
    }
}

} // namespace

namespace GraphPicture {

Format formatOf(const QString &path, Format fallback)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("png"))
        return Format::Png;
    if (suffix == QLatin1String("svg"))
        return Format::Svg;
    return fallback;
}

QByteArray png(const ResponseGraph &graph)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    graph.image().save(&buffer, "PNG");
    return bytes;
}

QByteArray svg(const ResponseGraph &graph)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(QSize(DrawingWidth, DrawingHeight));
    generator.setViewBox(QRect(0, 0, DrawingWidth, DrawingHeight));
    generator.setTitle(QStringLiteral("Response graph"));
    QPainter painter(&generator);
    painter.fillRect(QRect(0, 0, DrawingWidth, DrawingHeight), Qt::black);
    drawTexts(painter);
    painter.translate(LeftMargin, TopMargin);
    graph.render(painter);
    painter.end();
    return bytes;
}

QByteArray encode(const ResponseGraph &graph, Format format)
{
    return format == Format::Svg ? svg(graph) : png(graph);
}

} // namespace GraphPicture
