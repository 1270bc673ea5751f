#pragma once

#include "CrossoverResponse.h"
#include "GraphPens.h"
#include "GraphSelection.h"
#include "OverlayCurves.h"
#include "ResponseCurve.h"

#include "model/BandActiveFlags.h"
#include "model/ProgramImage.h"

#include <QImage>
#include <QLine>
#include <QList>
#include <QPen>

#include <array>
#include <vector>

class QPainter;

// Curves drawn under the view of the selected channel: the six output totals
// in their legend colours, the two input totals, and the acoustic sum of a
// set of outputs as a thick curve.
struct GraphOverlay {
    bool allOutputs = false;
    bool bothInputs = false;
    bool sum = false;
    QList<int> sumOutputs; // 0 .. 5 = A .. F

    bool any() const { return allOutputs || bothInputs || sum; }
};

// One stroke of a view or of the overlay, in picture pixels: a curve through
// the plot points, or a straight line.
struct GraphStroke {
    QPen pen;
    bool isCurve = false;
    ResponseCurve curve; // the curve's values and rows
    QLine line;

    bool operator==(const GraphStroke &other) const;
};
using GraphStrokes = std::vector<GraphStroke>;

// The response graph: a 580 x 224 picture of the selected channel's response.
// It owns the background (made once), the pens, the stored crossover rows of
// the outputs and the picture the views draw on. Every drawing view starts
// from a fresh copy of the background and draws clipped to the picture; the
// caller shows image() afterwards. Views are cheap enough to run on every
// scroll step of a panel.
//
// A view keeps the strokes it drew, so that the same picture can be drawn
// again: under it the overlay's curves (drawUnderView), or at another size
// (render, imageAt), for a screen with more pixels or a vector file.
class ResponseGraph
{
public:
    static constexpr int Width = 580;
    static constexpr int Height = 224;
    // Grid: 30 .. 90 Hz, 100 .. 900 Hz, 1 .. 10 kHz on the logarithmic axis,
    // and 0, -20 and -40 dB.
    static constexpr std::array<int, 26> GridColumns
        = {34,  58,  77,  93,  106, 116, 126, 135, 193, 228, 252, 270, 286,
           299, 310, 320, 328, 387, 421, 445, 464, 479, 492, 503, 513, 522};
    static constexpr std::array<int, 3> GridRows = {56, 112, 168};
    static constexpr QRgb BackgroundColour = 0xff000000;
    static constexpr QRgb GridColour = 0xff808080;
    // The input gain line uses its own scale of 2.78 pixels per dB.
    static constexpr double GainPixelsPerDb = 2.78;

    // The draw flag of the crossover view: 0 only recomputes the stored
    // crossover row, 1 also draws.
    enum class CrossoverDraw { RecomputeOnly, Draw };

    ResponseGraph();

    // The bare background, and the picture as the last view left it (the
    // background until a view draws).
    const QImage &background() const { return m_background; }
    const QImage &image() const { return m_image; }

    CrossoverResponse &crossoverResponse() { return m_crossover; }
    const CrossoverResponse &crossoverResponse() const { return m_crossover; }

    // Puts the bare background back, as a repaint of the graph does.
    void showBackground();

    // Crossover view of the selected output, drawn in the picked output's
    // pen. Always recomputes and stores the crossover row; with Draw it
    // draws the curve (a flat line at row 56 when both filters are Off) and
    // the two cut-off markers. Returns the crossover curve.
    ResponseCurve crossoverView(const ProgramImage &image, const GraphSelection &selection, CrossoverDraw draw);

    // The selected output's three bands and its total (with the stored
    // crossover row, not recomputed). highlightedBand 0 .. 2 draws that
    // band's curve in the band pen; every band gets its marker; the total is
    // drawn last in the picked output's pen.
    void outputView(const ProgramImage &image, const BandActiveFlags &flags, const GraphSelection &selection,
                    int highlightedBand);

    // The selected input's eleven bands and total (yellow for IN-1, white
    // for IN-2); highlightedBand 0 .. 10 as in the output view.
    void inputView(const ProgramImage &image, const BandActiveFlags &flags, const GraphSelection &selection,
                   int highlightedBand);

    // The level line of the selected input's gain.
    void inputGainView(const ProgramImage &image, const GraphSelection &selection);

    // The deferred refresh: draws the view that belongs to the shown page.
    // Input delay and input equaliser pages: the input view with the input
    // band highlighted; input gain: the input gain view; crossover: the
    // crossover view; the other output pages: the crossover row is
    // recomputed without drawing, then the output view with the output band.
    void refresh(GraphPage page, const ProgramImage &image, const BandActiveFlags &flags,
                 const GraphSelection &selection, const GraphHighlight &highlight);

    // Puts the overlay's curves under the view the picture holds: the
    // picture is drawn again from the background, the overlay's curves, then
    // the view's own strokes on top, so the shown channel keeps its usual
    // pens and every pixel the view draws is as without the overlay (the
    // markers' black gaps too). Nothing changes when the overlay is empty. The overlay's curves are
    // kept between calls; only a channel whose values changed is worked out
    // again.
    void drawUnderView(const ProgramImage &image, const BandActiveFlags &flags, const GraphOverlay &overlay);

    // The picture as image() shows it, drawn with `painter` in the picture's
    // own coordinates (0 .. 580 x 0 .. 224, whatever the painter's scale):
    // the background and grid, the overlay's curves if the picture has them,
    // the view. Curves are drawn smooth through their exact values and lines
    // one picture pixel wide, so a scaled painter or a vector file gets a
    // sharp picture instead of an enlarged one.
    void render(QPainter &painter) const;
    // The picture drawn by render() at `devicePixelRatio` device pixels per
    // picture pixel (the image carries that ratio); image() itself at 1.
    QImage imageAt(qreal devicePixelRatio) const;

    // The strokes of the last view, and of the overlay the picture shows
    // (none after a view or the bare background).
    const GraphStrokes &viewStrokes() const { return m_viewStrokes; }
    const GraphStrokes &overlayStrokes() const { return m_overlayShown; }

    // The pen of the acoustic sum: three pixels wide.
    static QPen sumPen();
    static constexpr QRgb SumColour = 0xffff00ff;

    // Row of the input gain line for gain code g: whole decibels
    // d = (g - 1) / 2 - 90 (integer division toward zero), row
    // 56 - trunc(2.78 x d). Code 0 (Off) and 1 (-90 dB) give row 306, below
    // the picture.
    static int inputGainRow(int gainCode);

private:
    void restoreBackground();
    GraphStrokes overlayStrokes(const ProgramImage &image, const BandActiveFlags &flags, const GraphOverlay &overlay);
    void drawView();
    void addCurve(GraphPen pen, const ResponseCurve &curve);
    void addLine(GraphPen pen, int x1, int y1, int x2, int y2);
    void addBands(const PeqBand *bands, int bandCount, int highlightedBand);

    QImage m_background;
    QImage m_image;
    std::array<QPen, GraphPenCount> m_pens;
    CrossoverResponse m_crossover;

    GraphStrokes m_viewStrokes;  // what the last view drew
    GraphStrokes m_overlayShown; // the overlay under it in the picture, if any
    OverlayCurves m_overlayCurves;
    // The background with the last overlay drawn on it, kept while the
    // overlay's strokes stay the same.
    QImage m_overlayLayer;
    GraphStrokes m_overlayLayerStrokes;
    // The same for imageAt, at the ratio it was last asked for.
    mutable QImage m_fineLayer;
    mutable GraphStrokes m_fineLayerStrokes;
};
