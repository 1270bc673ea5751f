#include "response/ChannelResponse.h"
#include "response/FilterResponse.h"
#include "response/GraphPens.h"
#include "response/ResponseGraph.h"

#include "model/BandActiveFlags.h"
#include "model/ProgramImage.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <cmath>

using namespace Response;

namespace {

const QRgb Black = qRgb(0, 0, 0);
const QRgb Grey = qRgb(128, 128, 128);
const QRgb Yellow = qRgb(255, 255, 0);
const QRgb White = qRgb(255, 255, 255);
const QRgb Red = qRgb(255, 0, 0);
const QRgb Azure = qRgb(0, 128, 255); // also the marker pen
const QRgb Cyan = qRgb(0, 255, 255);
const QRgb Green = qRgb(0, 128, 0);

QRgb px(const QImage &image, int x, int y)
{
    return image.pixel(x, y) | 0xff000000;
}

ProgramImage flatImage()
{
    ProgramImage image;
    for (int k = 0; k < ProgramImage::OutputCount; ++k) {
        image.setHpFreqIndex(k, HighPassOffIndex);
        image.setLpFreqIndex(k, LowPassOffIndex);
    }
    for (int n = 0; n < ProgramImage::InputCount; ++n)
        image.setPeqOn(n, 1);
    return image;
}

// Pixels that differ from the background.
QList<QPoint> drawnPixels(const ResponseGraph &graph)
{
    QList<QPoint> drawn;
    for (int y = 0; y < ResponseGraph::Height; ++y)
        for (int x = 0; x < ResponseGraph::Width; ++x)
            if (px(graph.image(), x, y) != px(graph.background(), x, y))
                drawn << QPoint(x, y);
    return drawn;
}

int countColour(const QImage &image, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += px(image, x, y) == colour ? 1 : 0;
    return n;
}

} // namespace

class TestResponseGraph : public QObject
{
    Q_OBJECT

private slots:
    void background();
    void pens();

    void crossoverBothOffFlatLine();
    void crossoverCurveAndMarkers();
    void lowPassOffTickAtRightEdge();
    void recomputeOnlyDrawsNothing();
    void linkedOutputUsesPickedPen();

    void outputViewFlat();
    void outputViewUsesStoredCrossover();
    void highlightedBandDrawnWhenInactive();
    void highlightOutsideRangeDrawsNoBand();
    void noneBandHighlightedIsFlatGreenLine();
    void inputTotalPens_data();
    void inputTotalPens();

    void inputGainRows_data();
    void inputGainRows();

    void everyViewStartsFromBackground();
    void refreshDrawsTheShownPagesView_data();
    void refreshDrawsTheShownPagesView();
    void randomImagesDrawClipped();

    void overlayDrawsEachOutputInItsColour();
    void overlayDrawsBothInputs();
    void shownChannelStaysOnTopOfTheOverlay();
    void sumOfLr24PairLiesOnZeroDbRow();
    void emptyOverlayLeavesThePicture();
    void overlayFollowsAChangedProgram();
    void viewPixelsStayUnderTheOverlay_data();
    void viewPixelsStayUnderTheOverlay();

    void imageAtRatio_data();
    void imageAtRatio();
    void imageAtTwoIsSharp();
    void renderFollowsTheOverlay();
};

void TestResponseGraph::background()
{
    ResponseGraph graph;
    const QImage &bg = graph.background();
    QCOMPARE(bg.size(), QSize(580, 224));
    QCOMPARE(px(bg, 0, 0), Black);
    QCOMPARE(px(bg, 33, 10), Black);
    QCOMPARE(px(bg, 34, 10), Grey);
    QCOMPARE(px(bg, 522, 223), Grey);
    QCOMPARE(px(bg, 523, 10), Black);
    QCOMPARE(px(bg, 0, 56), Grey);
    QCOMPARE(px(bg, 579, 168), Grey);
    QCOMPARE(px(bg, 1, 57), Black);
    QCOMPARE(countColour(bg, Grey), 26 * 224 + 3 * 580 - 26 * 3);
    QCOMPARE(countColour(bg, Black), 580 * 224 - countColour(bg, Grey));
    // Nothing drawn yet: the picture is the background.
    QCOMPARE(graph.image(), bg);
}

void TestResponseGraph::pens()
{
    QCOMPARE(graphPenColour(outputPen(0)).rgb(), Yellow);
    QCOMPARE(graphPenColour(outputPen(1)).rgb(), White);
    QCOMPARE(graphPenColour(outputPen(2)).rgb(), Red);
    QCOMPARE(graphPenColour(outputPen(3)).rgb(), Azure);
    QCOMPARE(graphPenColour(outputPen(4)).rgb(), qRgb(255, 128, 0));
    QCOMPARE(graphPenColour(outputPen(5)).rgb(), Cyan);
    QCOMPARE(graphPenColour(inputPen(0)).rgb(), Yellow);
    QCOMPARE(graphPenColour(inputPen(1)).rgb(), White);
    QCOMPARE(graphPenColour(GraphPen::Band).rgb(), Green);
    QCOMPARE(graphPen(GraphPen::Marker).style(), Qt::CustomDashLine);
    QCOMPARE(graphPen(GraphPen::Red).style(), Qt::SolidLine);
}

void TestResponseGraph::crossoverBothOffFlatLine()
{
    ResponseGraph graph;
    const ProgramImage image = flatImage();
    graph.crossoverView(image, GraphSelection{1, 1, 0}, ResponseGraph::CrossoverDraw::Draw);
    const QImage &out = graph.image();
    // White line at row 56 between the two ticks; the ticks (marker pen,
    // black gaps) cover x 0 .. 15 and 570 .. 579.
    for (int x = 16; x < 570; ++x)
        QCOMPARE(px(out, x, 56), White);
    for (int x : {0, 15, 570, 578})
        QCOMPARE(px(out, x, 56), Azure);
    QCOMPARE(px(out, 579, 56), Black);
    // Nothing else: no curve, and both vertical markers lie outside.
    for (const QPoint &p : drawnPixels(graph))
        QCOMPARE(p.y(), 56);
}

void TestResponseGraph::crossoverCurveAndMarkers()
{
    ResponseGraph graph;
    ProgramImage image = flatImage();
    image.setLpType(0, 0);
    image.setLpFreqIndex(0, 69);
    const ResponseCurve c = graph.crossoverView(image, GraphSelection{0, 0, 0}, ResponseGraph::CrossoverDraw::Draw);
    const QImage &out = graph.image();
    QCOMPARE(c.rows[81], 89);
    QCOMPARE(px(out, PlotColumns[81], 89), Yellow);
    QCOMPARE(px(out, PlotColumns[40], 56), Yellow);
    // The low-pass marker: a vertical dash-dot line at column 328 (the 1 kHz
    // grid line) from row 10 to 230 (clipped at 223), and a tick at the
    // curve's row 64 around it.
    QCOMPARE(px(out, 328, 9), Grey);
    QCOMPARE(px(out, 328, 10), Azure);
    QCOMPARE(px(out, 308, 64), Azure);
    for (int y = 10; y < 224; ++y)
        QVERIFY(px(out, 328, y) == Azure || px(out, 328, y) == Black);
    // The stored row was written.
    QCOMPARE(graph.crossoverResponse().value(0, 81), c.db[81]);
}

void TestResponseGraph::lowPassOffTickAtRightEdge()
{
    ResponseGraph graph;
    ProgramImage image = flatImage();
    image.setHpType(0, 2);
    image.setHpFreqIndex(0, 29);
    graph.crossoverView(image, GraphSelection{0, 0, 0}, ResponseGraph::CrossoverDraw::Draw);
    const QImage &out = graph.image();
    // The curve is at 0 dB (row 56) at the top end, but the tick lies over
    // it from x 570 on: marker dashes with black gaps, no yellow.
    QCOMPARE(px(out, 560, 56), Yellow);
    QCOMPARE(px(out, 569, 56), Yellow);
    for (int x = 570; x < 580; ++x)
        QVERIFY2(px(out, x, 56) == Azure || px(out, x, 56) == Black, qPrintable(QString::number(x)));
    QCOMPARE(px(out, 570, 56), Azure);
    QCOMPARE(px(out, 579, 56), Black);
    // No vertical low-pass marker: column 590 is outside.
    for (int y = 0; y < 224; ++y)
        if (y != 56)
            QVERIFY(px(out, 579, y) != Azure);
    // The high-pass marker stands at its column (135 for 100 Hz).
    QCOMPARE(px(out, PlotColumns[29], 10), Azure);
}

void TestResponseGraph::recomputeOnlyDrawsNothing()
{
    ResponseGraph graph;
    ProgramImage image = flatImage();
    image.setLpFreqIndex(3, 50);
    graph.inputGainView(image, GraphSelection{}); // a line at row 56
    const QImage before = graph.image();
    const ResponseCurve c
        = graph.crossoverView(image, GraphSelection{3, 3, 0}, ResponseGraph::CrossoverDraw::RecomputeOnly);
    QCOMPARE(graph.image(), before);
    QCOMPARE(graph.crossoverResponse().value(3, 100), c.db[100]);
    QVERIFY(c.db[100] < -20.0);
}

void TestResponseGraph::linkedOutputUsesPickedPen()
{
    // Output C is linked to A: the values of A in C's red pen.
    ProgramImage image = flatImage();
    image.setLpFreqIndex(0, 69);
    ResponseGraph graph;
    graph.crossoverView(image, GraphSelection{0, 2, 0}, ResponseGraph::CrossoverDraw::Draw);
    QCOMPARE(px(graph.image(), PlotColumns[81], 89), Red);
    QCOMPARE(countColour(graph.image(), Yellow), 0);

    image.setOutputBand(0, 1, PeqBand{quint8(Peaking), 50, 48, 20});
    graph.outputView(image, BandActiveFlags::fromImage(image), GraphSelection{0, 2, 0}, -1);
    // Total of A: +12 dB band plus A's stored crossover.
    const double total = bandDb(image.outputBand(0, 1), 50) + graph.crossoverResponse().value(0, 50);
    QVERIFY(total > 11.9 && total < 12.0);
    QCOMPARE(px(graph.image(), PlotColumns[50], rowOf(total)), Red);
}

void TestResponseGraph::outputViewFlat()
{
    ResponseGraph graph;
    const ProgramImage image = flatImage();
    graph.outputView(image, BandActiveFlags::fromImage(image), GraphSelection{5, 5, 0}, 0);
    // Three None bands: their markers at column -5 are invisible; the
    // highlighted None band is flat at row 56 under the cyan total.
    for (int x = 0; x < 580; ++x)
        QCOMPARE(px(graph.image(), x, 56), Cyan);
    QCOMPARE(drawnPixels(graph).size(), 580); // row 56 only
}

void TestResponseGraph::outputViewUsesStoredCrossover()
{
    ResponseGraph graph;
    ProgramImage image = flatImage();
    image.setLpFreqIndex(4, 69);
    const BandActiveFlags flags = BandActiveFlags::fromImage(image);
    // Stored row still zero: the total is flat.
    graph.outputView(image, flags, GraphSelection{4, 4, 0}, -1);
    QCOMPARE(px(graph.image(), PlotColumns[81], 56), qRgb(255, 128, 0));
    // After the crossover computation it follows the low-pass.
    graph.crossoverView(image, GraphSelection{4, 4, 0}, ResponseGraph::CrossoverDraw::RecomputeOnly);
    graph.outputView(image, flags, GraphSelection{4, 4, 0}, -1);
    QCOMPARE(px(graph.image(), PlotColumns[81], 89), qRgb(255, 128, 0));
    QCOMPARE(px(graph.image(), PlotColumns[81], 56), Grey);
}

void TestResponseGraph::highlightedBandDrawnWhenInactive()
{
    ResponseGraph graph;
    ProgramImage image = flatImage();
    image.setInputBand(0, 3, PeqBand{quint8(Peaking), 69, 48, 20}); // +12 dB
    BandActiveFlags flags = BandActiveFlags::fromImage(image);
    flags.input[0][3] = 0;
    graph.inputView(image, flags, GraphSelection{}, 3);
    const QImage &out = graph.image();
    // The band's own curve in green, peaking at row 23 beside its marker.
    QCOMPARE(px(out, PlotColumns[68], rowOf(bandDb(image.inputBand(0, 3), 68))), Green);
    QVERIFY(countColour(out, Green) > 100);
    // Its marker: a dash-dot line at its column from row 0.
    QCOMPARE(px(out, PlotColumns[69], 0), Azure);
    // The total leaves it out: flat yellow, drawn last over everything.
    for (int x = 0; x < 580; ++x)
        QCOMPARE(px(out, x, 56), Yellow);
    QCOMPARE(countColour(out, Yellow), 580);
}

void TestResponseGraph::highlightOutsideRangeDrawsNoBand()
{
    ProgramImage image = flatImage();
    for (int b = 0; b < ProgramImage::OutputBandCount; ++b)
        image.setOutputBand(2, b, PeqBand{quint8(Peaking), quint8(30 + 30 * b), 12, 30});
    const BandActiveFlags flags = BandActiveFlags::fromImage(image);
    for (int band : {-1, 3, 11, 200}) {
        ResponseGraph graph;
        graph.outputView(image, flags, GraphSelection{2, 2, 0}, band);
        QCOMPARE(countColour(graph.image(), Green), 0);
        QVERIFY(countColour(graph.image(), Red) > 100);
        for (int b = 0; b < 3; ++b)
            QCOMPARE(px(graph.image(), PlotColumns[size_t(30 + 30 * b)], 0), Azure);
    }
}

void TestResponseGraph::noneBandHighlightedIsFlatGreenLine()
{
    ResponseGraph graph;
    ProgramImage image = flatImage();
    // A deep notch in band 1 moves the total off row 56 around 1 kHz, where
    // the highlighted None band 0 shows through as a green line.
    image.setOutputBand(1, 1, PeqBand{quint8(Notch), 69, 24, 0});
    graph.outputView(image, BandActiveFlags::fromImage(image), GraphSelection{1, 1, 0}, 0);
    QCOMPARE(px(graph.image(), PlotColumns[69] + 1, 56), Green);
    QCOMPARE(px(graph.image(), PlotColumns[5], 56), White);
}

void TestResponseGraph::inputTotalPens_data()
{
    QTest::addColumn<int>("input");
    QTest::addColumn<uint>("colour");
    QTest::newRow("IN-1") << 0 << uint(Yellow);
    QTest::newRow("IN-2") << 1 << uint(White);
}

void TestResponseGraph::inputTotalPens()
{
    QFETCH(int, input);
    QFETCH(uint, colour);
    ProgramImage image = flatImage();
    image.setInputBand(input, 10, PeqBand{quint8(LoShelf), 60, 0, 0}); // -12 dB shelf
    ResponseGraph graph;
    // The picked output plays no part in an input view.
    graph.inputView(image, BandActiveFlags::fromImage(image), GraphSelection{2, 2, input}, -1);
    QCOMPARE(px(graph.image(), 20, rowOf(bandDb(image.inputBand(input, 10), 5))), QRgb(colour));
    QCOMPARE(countColour(graph.image(), Red), 0);
}

void TestResponseGraph::inputGainRows_data()
{
    QTest::addColumn<int>("gain");
    QTest::addColumn<int>("row");
    QTest::newRow("1 (-90 dB)") << 1 << 306;
    QTest::newRow("0 (Off)") << 0 << 306;
    QTest::newRow("181 (0 dB)") << 181 << 56;
    QTest::newRow("205 (+12 dB)") << 205 << 23;
    QTest::newRow("180 (-0.5 dB)") << 180 << 58;
    QTest::newRow("160 (-10.5 dB, whole dB -11)") << 160 << 86;
    QTest::newRow("255 (garbled)") << 255 << -46;
}

void TestResponseGraph::inputGainRows()
{
    QFETCH(int, gain);
    QFETCH(int, row);
    QCOMPARE(ResponseGraph::inputGainRow(gain), row);

    for (int input : {0, 1}) {
        ProgramImage image = flatImage();
        image.setInGain(input, gain);
        ResponseGraph graph;
        graph.inputGainView(image, GraphSelection{0, 0, input});
        if (row < 0 || row >= ResponseGraph::Height) {
            QCOMPARE(graph.image(), graph.background());
            continue;
        }
        const QRgb colour = input == 0 ? Yellow : White;
        for (int x = 0; x < 580; ++x)
            QCOMPARE(px(graph.image(), x, row), colour);
        QCOMPARE(drawnPixels(graph).size(), 580);
    }
}

void TestResponseGraph::everyViewStartsFromBackground()
{
    ResponseGraph graph;
    ProgramImage image; // start-up values: a crossover on every output
    image.setInGain(0, 1);
    graph.crossoverView(image, GraphSelection{}, ResponseGraph::CrossoverDraw::Draw);
    QVERIFY(graph.image() != graph.background());
    const QImage kept = graph.image(); // a copy held elsewhere stays as it was
    graph.inputGainView(image, GraphSelection{});
    QCOMPARE(graph.image(), graph.background());
    QVERIFY(kept != graph.background());

    graph.crossoverView(image, GraphSelection{}, ResponseGraph::CrossoverDraw::Draw);
    graph.showBackground();
    QCOMPARE(graph.image(), graph.background());
}

void TestResponseGraph::refreshDrawsTheShownPagesView_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("view");
    QTest::newRow("input delay") << int(GraphPage::InputDelay) << "input";
    QTest::newRow("input equaliser") << int(GraphPage::InputPeq) << "input";
    QTest::newRow("input gain") << int(GraphPage::InputGain) << "gain";
    QTest::newRow("crossover") << int(GraphPage::Crossover) << "crossover";
    QTest::newRow("output delay") << int(GraphPage::OutputDelay) << "output";
    QTest::newRow("output equaliser") << int(GraphPage::OutputPeq) << "output";
    QTest::newRow("output gain") << int(GraphPage::OutputGain) << "output";
    QTest::newRow("limiter") << int(GraphPage::Limiter) << "output";
}

void TestResponseGraph::refreshDrawsTheShownPagesView()
{
    QFETCH(int, page);
    QFETCH(QString, view);

    ProgramImage image = flatImage();
    image.setInGain(1, 160);
    image.setPeqOn(1, 1);
    image.setInputBand(1, 4, PeqBand{quint8(Peaking), 40, 48, 20});
    image.setLpFreqIndex(3, 69);
    image.setOutputBand(3, 2, PeqBand{quint8(Peaking), 30, 0, 20});
    const BandActiveFlags flags = BandActiveFlags::fromImage(image);
    const GraphSelection selection{3, 5, 1};
    const GraphHighlight highlight{4, 2};

    // The expected picture, drawn with the single views. The output views
    // need the crossover row computed first; refresh must do that itself.
    ResponseGraph expected;
    if (view == QLatin1String("input")) {
        expected.inputView(image, flags, selection, 4);
    } else if (view == QLatin1String("gain")) {
        expected.inputGainView(image, selection);
    } else if (view == QLatin1String("crossover")) {
        expected.crossoverView(image, selection, ResponseGraph::CrossoverDraw::Draw);
    } else {
        expected.crossoverView(image, selection, ResponseGraph::CrossoverDraw::RecomputeOnly);
        expected.outputView(image, flags, selection, 2);
    }

    ResponseGraph graph;
    graph.refresh(GraphPage(page), image, flags, selection, highlight);
    QCOMPARE(graph.image(), expected.image());
    QVERIFY(graph.image() != graph.background());
    if (view == QLatin1String("output"))
        QCOMPARE(px(graph.image(), PlotColumns[81], 89), Cyan); // picked output F's pen, D's crossover
}

void TestResponseGraph::randomImagesDrawClipped()
{
    // Garbled images: every view draws, clipped to the picture, without
    // reading outside a table.
    QRandomGenerator random(7);
    ResponseGraph graph;
    for (int round = 0; round < 60; ++round) {
        QByteArray bytes(ProgramImage::Size, Qt::Uninitialized);
        for (char &c : bytes)
            c = char(random.bounded(256));
        ProgramImage image;
        QVERIFY(image.assign(bytes));
        BandActiveFlags flags = BandActiveFlags::fromImage(image);
        const GraphSelection selection{round % 6, (round + 2) % 6, round % 2};
        const GraphHighlight highlight{round % 12, round % 4};
        for (GraphPage page : {GraphPage::InputPeq, GraphPage::InputGain, GraphPage::Crossover, GraphPage::OutputPeq})
            graph.refresh(page, image, flags, selection, highlight);
        QCOMPARE(graph.image().size(), QSize(580, 224));
    }
}

namespace {

// Every output on its own (not linked), fed from IN-1, at 0 dB.
ProgramImage separateOutputs()
{
    ProgramImage image = flatImage();
    for (int k = 0; k < ProgramImage::OutputCount; ++k) {
        image.setLinkMask(k, ownLinkBit(k));
        image.setSource(k, 1);
    }
    return image;
}

} // namespace

void TestResponseGraph::overlayDrawsEachOutputInItsColour()
{
    // A +2 .. +12 dB peak at 1 kHz on output A .. F: six curves apart at
    // the peak's column.
    ProgramImage image = separateOutputs();
    for (int k = 0; k < ProgramImage::OutputCount; ++k)
        image.setOutputBand(k, 0, PeqBand{quint8(Peaking), 69, quint8(24 + 4 * (k + 1)), 20});
    const BandActiveFlags flags = BandActiveFlags::fromImage(image);
    ResponseGraph graph;
    graph.showBackground();
    GraphOverlay overlay;
    overlay.allOutputs = true;
    graph.drawUnderView(image, flags, overlay);

    CrossoverResponse rows;
    int peak = 0;
    for (int k = 0; k < ProgramImage::OutputCount; ++k) {
        const ResponseCurve curve = outputTotal(image, flags, k, rows);
        if (k == 0)
            peak = int(std::max_element(curve.db.begin(), curve.db.end()) - curve.db.begin());
        const QRgb colour = graphPenColour(outputPen(k)).rgb();
        QCOMPARE(px(graph.image(), PlotColumns[size_t(peak)], curve.rows[size_t(peak)]), colour);
    }
}

void TestResponseGraph::overlayDrawsBothInputs()
{
    ProgramImage image = separateOutputs();
    image.setInputBand(0, 0, PeqBand{quint8(Peaking), 69, 48, 20}); // +12 dB at 1 kHz
    const BandActiveFlags flags = BandActiveFlags::fromImage(image);
    ResponseGraph graph;
    graph.showBackground();
    GraphOverlay overlay;
    overlay.bothInputs = true;
    graph.drawUnderView(image, flags, overlay);
    const ResponseCurve in1 = inputTotal(image, flags, 0);
    const size_t peak = size_t(std::max_element(in1.db.begin(), in1.db.end()) - in1.db.begin());
    QVERIFY(in1.rows[peak] < ZeroDbRow - 20);
    QCOMPARE(px(graph.image(), PlotColumns[peak], in1.rows[peak]), Yellow);
    QCOMPARE(px(graph.image(), PlotColumns[peak], ZeroDbRow), White); // IN-2 is flat
    QCOMPARE(countColour(graph.image(), Red), 0);
}

void TestResponseGraph::shownChannelStaysOnTopOfTheOverlay()
{
    // All outputs flat on row 56: the shown output C's red line covers them.
    const ProgramImage image = separateOutputs();
    const BandActiveFlags flags = BandActiveFlags::fromImage(image);
    ResponseGraph graph;
    graph.outputView(image, flags, GraphSelection{2, 2, 0}, -1);
    const QImage alone = graph.image().copy();
    GraphOverlay overlay;
    overlay.allOutputs = true;
    overlay.bothInputs = true;
    graph.drawUnderView(image, flags, overlay);
    QCOMPARE(graph.image(), alone);
}

void TestResponseGraph::sumOfLr24PairLiesOnZeroDbRow()
{
    // LR 24 dB low-pass on A and high-pass on B at 1 kHz: each falls away,
    // their sum is flat.
    ProgramImage image = separateOutputs();
    image.setLpType(0, 11);
    image.setLpFreqIndex(0, 69);
    image.setHpType(1, 11);
    image.setHpFreqIndex(1, 69);
    const BandActiveFlags flags = BandActiveFlags::fromImage(image);
    ResponseGraph graph;
    graph.showBackground();
    GraphOverlay overlay;
    overlay.sum = true;
    overlay.sumOutputs = {0, 1};
    graph.drawUnderView(image, flags, overlay);
    const QRgb sum = ResponseGraph::SumColour;
    for (int i = 1; i < PointCount; ++i) {
        if (PlotColumns[size_t(i)] >= ResponseGraph::Width)
            continue;
        QCOMPARE(px(graph.image(), PlotColumns[size_t(i)], ZeroDbRow), sum);
    }
    // Thick, and nowhere far from the row.
    for (int y = 0; y < ResponseGraph::Height; ++y)
        if (std::abs(y - ZeroDbRow) > 2)
            for (int x = 0; x < ResponseGraph::Width; ++x)
                QVERIFY(px(graph.image(), x, y) != sum);
    QCOMPARE(px(graph.image(), PlotColumns[81], ZeroDbRow + 1), sum);

    // A alone is the low-pass: down at the top of the picture's range.
    overlay.sumOutputs = {0};
    graph.showBackground();
    graph.drawUnderView(image, flags, overlay);
    QVERIFY(px(graph.image(), PlotColumns[110], ZeroDbRow) != sum);
}

void TestResponseGraph::emptyOverlayLeavesThePicture()
{
    ProgramImage image = separateOutputs();
    image.setOutputBand(3, 1, PeqBand{quint8(Peaking), 50, 48, 20});
    const BandActiveFlags flags = BandActiveFlags::fromImage(image);
    ResponseGraph graph;
    graph.outputView(image, flags, GraphSelection{3, 3, 0}, 1);
    const QImage alone = graph.image().copy();
    GraphOverlay overlay;
    overlay.sumOutputs = {0, 1, 2}; // "Show sum" off
    graph.drawUnderView(image, flags, overlay);
    QCOMPARE(graph.image(), alone);
    overlay.allOutputs = true;
    graph.drawUnderView(image, flags, overlay);
    QVERIFY(graph.image() != alone);
    graph.outputView(image, flags, GraphSelection{3, 3, 0}, 1);
    QCOMPARE(graph.image(), alone);
}

void TestResponseGraph::overlayFollowsAChangedProgram()
{
    // The overlay's curves are kept between redraws: a changed band of one
    // output, its switch, and the sum must all show at once.
    ProgramImage image = separateOutputs();
    BandActiveFlags flags = BandActiveFlags::fromImage(image);
    GraphOverlay overlay;
    overlay.allOutputs = true;
    overlay.bothInputs = true;
    overlay.sum = true;
    overlay.sumOutputs = {0, 1, 2, 3, 4, 5};
    ResponseGraph kept;
    const auto drawBoth = [&](ResponseGraph &graph) {
        graph.outputView(image, flags, GraphSelection{1, 1, 0}, 0);
        graph.drawUnderView(image, flags, overlay);
    };
    drawBoth(kept);
    for (int step = 0; step < 4; ++step) {
        if (step % 2 == 0)
            image.setOutputBand(4, 1, PeqBand{quint8(Peaking), quint8(40 + 10 * step), 48, 20});
        else
            flags.output[4][1] ^= 1;
        drawBoth(kept);
        ResponseGraph fresh;
        drawBoth(fresh);
        QCOMPARE(kept.image(), fresh.image());
    }
}

void TestResponseGraph::viewPixelsStayUnderTheOverlay_data()
{
    QTest::addColumn<int>("page");
    QTest::newRow("input equaliser") << int(GraphPage::InputPeq);
    QTest::newRow("input gain") << int(GraphPage::InputGain);
    QTest::newRow("crossover") << int(GraphPage::Crossover);
    QTest::newRow("output equaliser") << int(GraphPage::OutputPeq);
}

void TestResponseGraph::viewPixelsStayUnderTheOverlay()
{
    // Every pixel the view draws is the same with the overlay under it, the
    // black gaps of its markers too; the overlay fills only the rest.
    QFETCH(int, page);
    ProgramImage image = separateOutputs();
    for (int k = 0; k < ProgramImage::OutputCount; ++k) {
        image.setOutputBand(k, 0, PeqBand{quint8(Peaking), quint8(30 + 12 * k), 40, 20});
        image.setHpType(k, 11);
        image.setHpFreqIndex(k, 20 + 5 * k);
    }
    image.setInputBand(0, 3, PeqBand{quint8(LoShelf), 30, 40, 20});
    image.setInGain(0, 150);
    const BandActiveFlags flags = BandActiveFlags::fromImage(image);
    ResponseGraph graph;
    graph.refresh(GraphPage(page), image, flags, GraphSelection{2, 2, 0}, GraphHighlight{3, 0});
    const QImage alone = graph.image().copy();
    const QList<QPoint> viewPixels = drawnPixels(graph);
    QVERIFY(!viewPixels.isEmpty());

    GraphOverlay overlay;
    overlay.allOutputs = true;
    overlay.bothInputs = true;
    overlay.sum = true;
    overlay.sumOutputs = {0, 1, 2};
    graph.drawUnderView(image, flags, overlay);
    for (const QPoint &p : viewPixels)
        QCOMPARE(px(graph.image(), p.x(), p.y()), px(alone, p.x(), p.y()));
    QVERIFY(graph.image() != alone);
}

void TestResponseGraph::imageAtRatio_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QSize>("pixels");
    QTest::newRow("1") << qreal(1.0) << QSize(580, 224);
    QTest::newRow("1.5") << qreal(1.5) << QSize(870, 336);
    QTest::newRow("2") << qreal(2.0) << QSize(1160, 448);
    QTest::newRow("not a ratio") << qreal(0.0) << QSize(580, 224);
}

void TestResponseGraph::imageAtRatio()
{
    QFETCH(qreal, ratio);
    QFETCH(QSize, pixels);
    ResponseGraph graph;
    graph.outputView(flatImage(), BandActiveFlags{}, GraphSelection{0, 0, 0}, -1);
    const QImage picture = graph.imageAt(ratio);
    QCOMPARE(picture.size(), pixels);
    QCOMPARE(picture.deviceIndependentSize(), QSizeF(580, 224));
    // The 1:1 picture is untouched by it.
    QCOMPARE(graph.image().size(), QSize(580, 224));
}

void TestResponseGraph::imageAtTwoIsSharp()
{
    // Drawn at two device pixels per picture pixel, not enlarged: the grid
    // column at 34 and the flat yellow total on row 56 are each two whole
    // device pixels wide with nothing blurred beside them; a curve is drawn
    // through its exact values.
    ResponseGraph graph;
    ProgramImage image = flatImage();
    graph.outputView(image, BandActiveFlags{}, GraphSelection{0, 0, 0}, -1);
    QImage hi = graph.imageAt(2.0);
    for (int y : {20, 200, 300})
        QCOMPARE(QList<QRgb>({px(hi, 67, y), px(hi, 68, y), px(hi, 69, y), px(hi, 70, y)}),
                 QList<QRgb>({Black, Grey, Grey, Black}));
    for (int x : {20, 400, 1000})
        QCOMPARE(QList<QRgb>({px(hi, x, 111), px(hi, x, 112), px(hi, x, 113), px(hi, x, 114)}),
                 QList<QRgb>({Black, Yellow, Yellow, Black}));

    // A +6 dB shelf on output A: the 1:1 picture truncates 16.5 pixels to
    // 16 (row 40), the fine one centres the curve on row 39.5 (device rows
    // 79 .. 80).
    image.setOutputBand(0, 0, PeqBand{quint8(HiShelf), 1, 36, 0});
    const BandActiveFlags flags = BandActiveFlags::fromImage(image);
    graph.outputView(image, flags, GraphSelection{0, 0, 0}, -1);
    const ResponseCurve total = outputTotal(image, flags, 0, graph.crossoverResponse());
    const int point = 100;
    QVERIFY(std::abs(total.db[point] - 6.0) < 0.01);
    hi = graph.imageAt(2.0);
    const int x = 2 * PlotColumns[point];
    int top = -1;
    for (int y = 0; y < hi.height() && top < 0; ++y)
        if (px(hi, x, y) == Yellow)
            top = y;
    QVERIFY2(top >= 78 && top <= 80, qPrintable(QString::number(top)));
    QCOMPARE(px(graph.image(), PlotColumns[point], ZeroDbRow - 16), Yellow);
}

void TestResponseGraph::renderFollowsTheOverlay()
{
    // The fine picture shows what the 1:1 picture shows: the overlay after
    // drawUnderView, none after the next view.
    ProgramImage image = separateOutputs();
    image.setOutputBand(5, 0, PeqBand{quint8(Peaking), 69, 48, 20}); // +12 dB at 1 kHz on F
    const BandActiveFlags flags = BandActiveFlags::fromImage(image);
    ResponseGraph graph;
    graph.outputView(image, flags, GraphSelection{0, 0, 0}, -1);
    GraphOverlay overlay;
    overlay.allOutputs = true;
    graph.drawUnderView(image, flags, overlay);
    QCOMPARE(graph.overlayStrokes().size(), size_t(ProgramImage::OutputCount));
    const QImage with = graph.imageAt(2.0);
    QVERIFY(countColour(with, Cyan) > 0);
    graph.outputView(image, flags, GraphSelection{0, 0, 0}, -1);
    QVERIFY(graph.overlayStrokes().empty());
    QCOMPARE(countColour(graph.imageAt(2.0), Cyan), 0);
    graph.showBackground();
    QVERIFY(graph.viewStrokes().empty());
    QCOMPARE(countColour(graph.imageAt(2.0), Yellow), 0);
}

QTEST_MAIN(TestResponseGraph)
#include "tst_responsegraph.moc"
