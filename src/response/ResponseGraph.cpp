#include "ResponseGraph.h"

#include "ChannelResponse.h"
#include "ComplexResponse.h"
#include "FilterResponse.h"

#include "model/LinkGroups.h"

#include <QPaintEngine>
#include <QPainter>
#include <QPoint>
#include <QtMath>

#include <algorithm>
#include <cmath>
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
    m_viewStrokes.clear();
    m_overlayShown.clear();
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

bool GraphStroke::operator==(const GraphStroke &other) const
{
    if (pen != other.pen || isCurve != other.isCurve)
        return false;
    return isCurve ? curve.db == other.curve.db && curve.rows == other.curve.rows : line == other.line;
}

namespace {

// Black fills the gaps of the dash-dot marker pen, so that a marker looks
// the same over the grid, a curve or nothing.
void setMarkerGaps(QPainter &painter)
{
    painter.setBackground(QColor(ResponseGraph::BackgroundColour));
    painter.setBackgroundMode(Qt::OpaqueMode);
}

// The 1:1 picture: whole pixels, as the views have always drawn.
void paintPixels(QPainter &painter, const GraphStrokes &strokes)
{
    painter.setRenderHint(QPainter::Antialiasing, false);
    setMarkerGaps(painter);
    painter.setClipRect(0, 0, ResponseGraph::Width, ResponseGraph::Height);
    std::array<QPoint, PointCount> points;
    for (const GraphStroke &s : strokes) {
        if (s.pen.widthF() > 1.0) {
            // Three pixels wide: bevelled joins look the same as round ones
            // at this size and cost far less to draw.
            QPen pen = s.pen;
            pen.setJoinStyle(Qt::BevelJoin);
            painter.setPen(pen);
        } else {
            painter.setPen(s.pen);
        }
        if (!s.isCurve) {
            painter.drawLine(s.line);
            continue;
        }
        for (int i = 0; i < PointCount; ++i)
            points[size_t(i)] = QPoint(PlotColumns[size_t(i)], s.curve.rows[size_t(i)]);
        painter.drawPolyline(points.data(), PointCount);
    }
}

// Far enough off the picture to be invisible at any scale, near enough to
// keep vector files free of absurd numbers.
constexpr double FineRowLimit = 4000.0;

double fineRow(double db)
{
    const double row = ZeroDbRow - PixelsPerDb * db;
    if (std::isnan(row))
        return FineRowLimit;
    return std::clamp(row, -FineRowLimit, FineRowLimit);
}

// The part of `line` inside the picture, in the coordinates of paintFine
// (picture pixel p spans p - 0.5 .. p + 0.5); false when none is. A vector
// file keeps no clipping, so strokes are cut to the picture here.
bool clipToPicture(QLineF &line)
{
    const double x0 = line.x1();
    const double y0 = line.y1();
    const double dx = line.dx();
    const double dy = line.dy();
    const std::array<double, 4> p = {-dx, dx, -dy, dy};
    const std::array<double, 4> q
        = {x0 + 0.5, ResponseGraph::Width - 0.5 - x0, y0 + 0.5, ResponseGraph::Height - 0.5 - y0};
    double t0 = 0.0;
    double t1 = 1.0;
    for (size_t i = 0; i < p.size(); ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    line = QLineF(x0 + t0 * dx, y0 + t0 * dy, x0 + t1 * dx, y0 + t1 * dy);
    return true;
}

// Any scale: curves through their exact values, smoothed; straight lines
// and their widths in picture pixels. The painter's origin is moved to the
// middle of picture pixel (0, 0), so a line at row 56 covers the same
// picture pixel row as in the 1:1 picture.
void paintFine(QPainter &painter, const GraphStrokes &strokes)
{
    painter.save();
    painter.setClipRect(QRectF(0, 0, ResponseGraph::Width, ResponseGraph::Height), Qt::IntersectClip);
    painter.translate(0.5, 0.5);
    setMarkerGaps(painter);
    // On a bitmap, thin curves go much faster as separate smoothed segments
    // than as one smoothed polyline; a vector file gets polylines.
    const bool bitmap = painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Raster;
    std::vector<QLineF> segments;
    std::vector<QPointF> run;
    segments.reserve(PointCount);
    run.reserve(PointCount);
    const auto drawRun = [&painter, &run] {
        if (run.size() > 1)
            painter.drawPolyline(run.data(), int(run.size()));
        run.clear();
    };
    for (const GraphStroke &s : strokes) {
        QPen pen = s.pen;
        pen.setCosmetic(false);
        painter.setPen(pen);
        if (!s.isCurve) {
            QLineF line(s.line);
            painter.setRenderHint(QPainter::Antialiasing, false);
            if (clipToPicture(line))
                painter.drawLine(line);
            continue;
        }
        painter.setRenderHint(QPainter::Antialiasing, true);
        const bool asSegments = bitmap && pen.widthF() <= 1.0;
        segments.clear();
        for (int i = 0; i + 1 < PointCount; ++i) {
            QLineF segment(PlotColumns[size_t(i)], fineRow(s.curve.db[size_t(i)]), PlotColumns[size_t(i) + 1],
                           fineRow(s.curve.db[size_t(i) + 1]));
            if (!clipToPicture(segment)) {
                drawRun();
                continue;
            }
            if (asSegments) {
                segments.push_back(segment);
                continue;
            }
            // Polylines through the visible stretches of the curve.
            if (run.empty() || run.back() != segment.p1()) {
                drawRun();
                run.push_back(segment.p1());
            }
            run.push_back(segment.p2());
        }
        drawRun();
        if (!segments.empty())
            painter.drawLines(segments.data(), int(segments.size()));
    }
    painter.restore();
}

// The background and its grid at any scale, whole device pixels.
void paintBackground(QPainter &painter)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(QRectF(0, 0, ResponseGraph::Width, ResponseGraph::Height),
                     QColor(ResponseGraph::BackgroundColour));
    const QColor grid(ResponseGraph::GridColour);
    for (int x : ResponseGraph::GridColumns)
        painter.fillRect(QRectF(x, 0, 1, ResponseGraph::Height), grid);
    for (int y : ResponseGraph::GridRows)
        painter.fillRect(QRectF(0, y, ResponseGraph::Width, 1), grid);
    painter.restore();
}

} // namespace

void ResponseGraph::addCurve(GraphPen pen, const ResponseCurve &curve)
{
    GraphStroke &s = m_viewStrokes.emplace_back();
    s.pen = m_pens[size_t(pen)];
    s.isCurve = true;
    s.curve = curve;
}

void ResponseGraph::addLine(GraphPen pen, int x1, int y1, int x2, int y2)
{
    GraphStroke &s = m_viewStrokes.emplace_back();
    s.pen = m_pens[size_t(pen)];
    s.line = QLine(x1, y1, x2, y2);
}

void ResponseGraph::addBands(const PeqBand *bands, int bandCount, int highlightedBand)
{
    for (int b = 0; b < bandCount; ++b) {
        if (b == highlightedBand)
            addCurve(GraphPen::Band, bandResponse(bands[b]));
        const int x = bandMarkerColumn(bands[b]);
        addLine(GraphPen::Marker, x, BandMarkerTop, x, BandMarkerBottom);
    }
}

void ResponseGraph::drawView()
{
    m_overlayShown.clear();
    restoreBackground();
    QPainter painter(&m_image);
    paintPixels(painter, m_viewStrokes);
}

ResponseCurve ResponseGraph::crossoverView(const ProgramImage &image, const GraphSelection &selection,
                                           CrossoverDraw draw)
{
    const int o = outputOf(selection.selectedOutput);
    if (draw == CrossoverDraw::RecomputeOnly)
        return m_crossover.update(image, o);

    m_viewStrokes.clear();
    const GraphPen pen = outputPen(selection.pickedOutput);
    const ResponseCurve curve = m_crossover.update(image, o);
    if (crossoverOff(image, o))
        addLine(pen, 0, ZeroDbRow, Width, ZeroDbRow);
    else
        addCurve(pen, curve);

    const int l = lowPassIndexOf(image.lpFreqIndex(o));
    const int lx = PlotColumns[size_t(l)];
    const int ly = l == LowPassOffIndex ? ZeroDbRow : curve.rows[size_t(l)];
    addLine(GraphPen::Marker, lx, CrossoverMarkerTop, lx, CrossoverMarkerBottom);
    addLine(GraphPen::Marker, lx - TickHalfWidth, ly, lx + TickHalfWidth, ly);

    const int h = highPassIndexOf(image.hpFreqIndex(o));
    const int hx = PlotColumns[size_t(h)];
    const int hy = curve.rows[size_t(h)];
    addLine(GraphPen::Marker, hx, CrossoverMarkerTop, hx, CrossoverMarkerBottom);
    addLine(GraphPen::Marker, hx - TickHalfWidth, hy, hx + TickHalfWidth, hy);
    drawView();
    return curve;
}

void ResponseGraph::outputView(const ProgramImage &image, const BandActiveFlags &flags, const GraphSelection &selection,
                               int highlightedBand)
{
    const int o = outputOf(selection.selectedOutput);
    std::array<PeqBand, ProgramImage::OutputBandCount> bands;
    for (int b = 0; b < ProgramImage::OutputBandCount; ++b)
        bands[size_t(b)] = image.outputBand(o, b);

    m_viewStrokes.clear();
    addBands(bands.data(), int(bands.size()), highlightedBand);
    addCurve(outputPen(selection.pickedOutput), outputTotal(image, flags, o, m_crossover));
    drawView();
}

void ResponseGraph::inputView(const ProgramImage &image, const BandActiveFlags &flags, const GraphSelection &selection,
                              int highlightedBand)
{
    const int n = inputOf(selection.selectedInput);
    std::array<PeqBand, ProgramImage::InputBandCount> bands;
    for (int b = 0; b < ProgramImage::InputBandCount; ++b)
        bands[size_t(b)] = image.inputBand(n, b);

    m_viewStrokes.clear();
    addBands(bands.data(), int(bands.size()), highlightedBand);
    addCurve(inputPen(n), inputTotal(image, flags, n));
    drawView();
}

int ResponseGraph::inputGainRow(int gainCode)
{
    const int wholeDb = (gainCode - 1) / 2 - 90;
    return ZeroDbRow - int(GainPixelsPerDb * wholeDb);
}

void ResponseGraph::inputGainView(const ProgramImage &image, const GraphSelection &selection)
{
    const int n = inputOf(selection.selectedInput);
    m_viewStrokes.clear();
    const int row = inputGainRow(image.inGain(n));
    addLine(inputPen(n), 0, row, Width, row);
    drawView();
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

GraphStrokes ResponseGraph::overlayStrokes(const ProgramImage &image, const BandActiveFlags &flags,
                                           const GraphOverlay &overlay)
{
    GraphStrokes strokes;
    const auto add = [&strokes](const QPen &pen, const ResponseCurve &curve) {
        GraphStroke &s = strokes.emplace_back();
        s.pen = pen;
        s.isCurve = true;
        s.curve = curve;
    };
    if (overlay.bothInputs)
        for (int n = 0; n < ProgramImage::InputCount; ++n)
            add(m_pens[size_t(inputPen(n))], m_overlayCurves.inputTotal(image, flags, n));
    // Each output shows its group's values, as the output panels edit them,
    // in its legend colour.
    if (overlay.allOutputs)
        for (int k = 0; k < ProgramImage::OutputCount; ++k)
            add(m_pens[size_t(outputPen(k))], m_overlayCurves.outputTotal(image, flags, k));
    if (overlay.sum && !overlay.sumOutputs.isEmpty())
        add(sumPen(), m_overlayCurves.sum(image, flags, overlay.sumOutputs));
    return strokes;
}

void ResponseGraph::drawUnderView(const ProgramImage &image, const BandActiveFlags &flags, const GraphOverlay &overlay)
{
    if (!overlay.any())
        return;
    GraphStrokes strokes = overlayStrokes(image, flags, overlay);
    if (m_overlayLayer.isNull() || strokes != m_overlayLayerStrokes) {
        // Into the layer's own buffer: a new picture each time would cost
        // more than the drawing.
        if (m_overlayLayer.isNull())
            m_overlayLayer = m_background.copy();
        else
            std::memcpy(m_overlayLayer.bits(), m_background.constBits(), size_t(m_background.sizeInBytes()));
        QPainter painter(&m_overlayLayer);
        paintPixels(painter, strokes);
        m_overlayLayerStrokes = strokes;
    }
    m_overlayShown = std::move(strokes);
    std::memcpy(m_image.bits(), m_overlayLayer.constBits(), size_t(m_overlayLayer.sizeInBytes()));
    QPainter painter(&m_image);
    paintPixels(painter, m_viewStrokes);
}

void ResponseGraph::render(QPainter &painter) const
{
    paintBackground(painter);
    paintFine(painter, m_overlayShown);
    paintFine(painter, m_viewStrokes);
}

QImage ResponseGraph::imageAt(qreal devicePixelRatio) const
{
    if (!(devicePixelRatio > 0.0) || !std::isfinite(devicePixelRatio))
        devicePixelRatio = 1.0;
    // The background with the overlay is kept for the next picture at the
    // same ratio: only the view is drawn each time.
    if (m_fineLayer.isNull() || m_fineLayer.devicePixelRatio() != devicePixelRatio
        || m_fineLayerStrokes != m_overlayShown) {
        const QSize size(qCeil(Width * devicePixelRatio), qCeil(Height * devicePixelRatio));
        m_fineLayer = QImage(size, QImage::Format_RGB32);
        m_fineLayer.setDevicePixelRatio(devicePixelRatio);
        m_fineLayer.fill(BackgroundColour);
        QPainter painter(&m_fineLayer);
        paintBackground(painter);
        paintFine(painter, m_overlayShown);
        m_fineLayerStrokes = m_overlayShown;
    }
    QImage picture = m_fineLayer.copy();
    QPainter painter(&picture);
    paintFine(painter, m_viewStrokes);
    return picture;
}
