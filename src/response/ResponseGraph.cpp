#include "ResponseGraph.h"

#include "ChannelResponse.h"
#include "ComplexResponse.h"
#include "FilterResponse.h"

#include "model/LinkGroups.h"

#include <QPainter>
#include <QPoint>

#include <cstring>

using namespace Response;

namespace {

// Crossover markers: the vertical line spans rows 10 .. 230, the tick is 40
// pixels wide around the marker's column. Band markers span rows 0 .. 236.
constexpr int CrossoverMarkerTop = 10;
constexpr int CrossoverMarkerBottom = 230;
constexpr int TickHalfWidth = 20;
constexpr int BandMarkerTop = 0;
constexpr int BandMarkerBottom = 236;

} // namespace

ResponseGraph::ResponseGraph()
    : m_background(Width, Height, QImage::Format_RGB32)
{
    m_background.fill(BackgroundColour);
    for (int x : GridColumns)
        for (int y = 0; y < Height; ++y)
            m_background.setPixel(x, y, GridColour);
    for (int y : GridRows)
        for (int x = 0; x < Width; ++x)
            m_background.setPixel(x, y, GridColour);
    m_image = m_background.copy();

    for (int p = 0; p < GraphPenCount; ++p)
        m_pens[size_t(p)] = graphPen(static_cast<GraphPen>(p));
}

void ResponseGraph::showBackground()
{
    restoreBackground();
}

void ResponseGraph::restoreBackground()
{
    // Copy into the picture's own buffer rather than sharing the
    // background's: drawing would otherwise allocate a new picture each time.
    if (m_image.size() != m_background.size() || m_image.format() != m_background.format()) {
        m_image = m_background.copy();
        return;
    }
    std::memcpy(m_image.bits(), m_background.constBits(), size_t(m_background.sizeInBytes()));
}

void ResponseGraph::beginView(QPainter &painter)
{
    restoreBackground();
    painter.begin(&m_image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Black behind the gaps of the dash-dot marker pen.
    painter.setBackground(QColor(BackgroundColour));
    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.setClipRect(0, 0, Width, Height);
}

void ResponseGraph::drawCurve(QPainter &painter, const ResponseCurve &curve)
{
    std::array<QPoint, PointCount> points;
    for (int i = 0; i < PointCount; ++i)
        points[size_t(i)] = QPoint(PlotColumns[size_t(i)], curve.rows[size_t(i)]);
    painter.drawPolyline(points.data(), PointCount);
}

void ResponseGraph::drawBands(QPainter &painter, const PeqBand *bands, int bandCount, int highlightedBand)
{
    for (int b = 0; b < bandCount; ++b) {
        if (b == highlightedBand) {
            painter.setPen(m_pens[size_t(GraphPen::Band)]);
            drawCurve(painter, bandResponse(bands[b]));
        }
        painter.setPen(m_pens[size_t(GraphPen::Marker)]);
        const int x = bandMarkerColumn(bands[b]);
        painter.drawLine(x, BandMarkerTop, x, BandMarkerBottom);
    }
}

ResponseCurve ResponseGraph::crossoverView(const ProgramImage &image, const GraphSelection &selection,
                                           CrossoverDraw draw)
{
    const int o = outputOf(selection.selectedOutput);
    if (draw == CrossoverDraw::RecomputeOnly)
        return m_crossover.update(image, o);

    QPainter painter;
    beginView(painter);
    painter.setPen(m_pens[size_t(outputPen(selection.pickedOutput))]);
    const ResponseCurve curve = m_crossover.update(image, o);
    if (crossoverOff(image, o))
        painter.drawLine(0, ZeroDbRow, Width, ZeroDbRow);
    else
        drawCurve(painter, curve);

    painter.setPen(m_pens[size_t(GraphPen::Marker)]);
    const int l = lowPassIndexOf(image.lpFreqIndex(o));
    const int lx = PlotColumns[size_t(l)];
    const int ly = l == LowPassOffIndex ? ZeroDbRow : curve.rows[size_t(l)];
    painter.drawLine(lx, CrossoverMarkerTop, lx, CrossoverMarkerBottom);
    painter.drawLine(lx - TickHalfWidth, ly, lx + TickHalfWidth, ly);

    const int h = highPassIndexOf(image.hpFreqIndex(o));
    const int hx = PlotColumns[size_t(h)];
    const int hy = curve.rows[size_t(h)];
    painter.drawLine(hx, CrossoverMarkerTop, hx, CrossoverMarkerBottom);
    painter.drawLine(hx - TickHalfWidth, hy, hx + TickHalfWidth, hy);
    painter.end();
    return curve;
}

void ResponseGraph::outputView(const ProgramImage &image, const BandActiveFlags &flags, const GraphSelection &selection,
                               int highlightedBand)
{
    const int o = outputOf(selection.selectedOutput);
    std::array<PeqBand, ProgramImage::OutputBandCount> bands;
    for (int b = 0; b < ProgramImage::OutputBandCount; ++b)
        bands[size_t(b)] = image.outputBand(o, b);

    QPainter painter;
    beginView(painter);
    drawBands(painter, bands.data(), int(bands.size()), highlightedBand);
    painter.setPen(m_pens[size_t(outputPen(selection.pickedOutput))]);
    drawCurve(painter, outputTotal(image, flags, o, m_crossover));
    painter.end();
}

void ResponseGraph::inputView(const ProgramImage &image, const BandActiveFlags &flags, const GraphSelection &selection,
                              int highlightedBand)
{
    const int n = inputOf(selection.selectedInput);
    std::array<PeqBand, ProgramImage::InputBandCount> bands;
    for (int b = 0; b < ProgramImage::InputBandCount; ++b)
        bands[size_t(b)] = image.inputBand(n, b);

    QPainter painter;
    beginView(painter);
    drawBands(painter, bands.data(), int(bands.size()), highlightedBand);
    painter.setPen(m_pens[size_t(inputPen(n))]);
    drawCurve(painter, inputTotal(image, flags, n));
    painter.end();
}

int ResponseGraph::inputGainRow(int gainCode)
{
    const int wholeDb = (gainCode - 1) / 2 - 90;
    return ZeroDbRow - int(GainPixelsPerDb * wholeDb);
}

void ResponseGraph::inputGainView(const ProgramImage &image, const GraphSelection &selection)
{
    const int n = inputOf(selection.selectedInput);
    QPainter painter;
    beginView(painter);
    painter.setPen(m_pens[size_t(inputPen(n))]);
    const int row = inputGainRow(image.inGain(n));
    painter.drawLine(0, row, Width, row);
    painter.end();
}

void ResponseGraph::refresh(GraphPage page, const ProgramImage &image, const BandActiveFlags &flags,
                            const GraphSelection &selection, const GraphHighlight &highlight)
{
    switch (page) {
    case GraphPage::InputDelay:
    case GraphPage::InputPeq:
        inputView(image, flags, selection, highlight.inputBand);
        break;
    case GraphPage::InputGain:
        inputGainView(image, selection);
        break;
    case GraphPage::Crossover:
        crossoverView(image, selection, CrossoverDraw::Draw);
        break;
    case GraphPage::OutputDelay:
    case GraphPage::OutputPeq:
    case GraphPage::OutputGain:
    case GraphPage::Limiter:
        crossoverView(image, selection, CrossoverDraw::RecomputeOnly);
        outputView(image, flags, selection, highlight.outputBand);
        break;
    }
}

QPen ResponseGraph::sumPen()
{
    QPen pen(QColor::fromRgb(SumColour), 3);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

void ResponseGraph::drawOverlay(const ProgramImage &image, const BandActiveFlags &flags, const GraphOverlay &overlay)
{
    QPainter painter;
    beginView(painter);
    if (overlay.bothInputs) {
        for (int n = 0; n < ProgramImage::InputCount; ++n) {
            painter.setPen(m_pens[size_t(inputPen(n))]);
            drawCurve(painter, inputTotal(image, flags, n));
        }
    }
    if (overlay.allOutputs) {
        // Each output shows its group's values, as the output panels edit
        // them. The crossover rows are worked out here for all outputs; the
        // graph's stored rows are left as the views keep them.
        CrossoverResponse rows;
        for (int k = 0; k < ProgramImage::OutputCount; ++k) {
            const int lead = LinkGroups::leadOutput(image.linkMask(k));
            rows.update(image, lead);
            painter.setPen(m_pens[size_t(outputPen(k))]);
            drawCurve(painter, outputTotal(image, flags, lead, rows));
        }
    }
    if (overlay.sum && !overlay.sumOutputs.isEmpty()) {
        static const std::vector<double> grid = plotGridHz();
        const std::vector<double> db = sumCurveDb(image, flags, overlay.sumOutputs, grid);
        ResponseCurve curve;
        for (int i = 0; i < PointCount && size_t(i) < db.size(); ++i)
            curve.set(i, db[size_t(i)]);
        painter.setPen(sumPen());
        drawCurve(painter, curve);
    }
    painter.end();
}

void ResponseGraph::drawUnderView(const ProgramImage &image, const BandActiveFlags &flags, const GraphOverlay &overlay)
{
    if (!overlay.any())
        return;
    const QImage view = m_image.copy();
    drawOverlay(image, flags, overlay);
    for (int y = 0; y < Height; ++y) {
        const auto *v = reinterpret_cast<const QRgb *>(view.constScanLine(y));
        const auto *b = reinterpret_cast<const QRgb *>(m_background.constScanLine(y));
        auto *out = reinterpret_cast<QRgb *>(m_image.scanLine(y));
        for (int x = 0; x < Width; ++x)
            if (v[x] != b[x])
                out[x] = v[x];
    }
}
