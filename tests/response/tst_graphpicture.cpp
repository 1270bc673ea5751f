#include "response/GraphPens.h"
#include "response/GraphPicture.h"
#include "response/ResponseGraph.h"

#include "model/BandActiveFlags.h"
#include "model/ProgramImage.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTest>

#include <algorithm>
#include <cmath>

namespace {

// Outputs on their own, flat but for a +12 dB peak at 1 kHz on F; the view
// shows output C (red), the overlay all outputs.
struct ShownGraph {
    ProgramImage image;
    ResponseGraph graph;

    ShownGraph()
    {
        for (int k = 0; k < ProgramImage::OutputCount; ++k) {
            image.setLinkMask(k, ownLinkBit(k));
            image.setHpFreqIndex(k, 0);
            image.setLpFreqIndex(k, 122);
        }
        image.setOutputBand(5, 0, PeqBand{1, 69, 48, 20});
        const BandActiveFlags flags = BandActiveFlags::fromImage(image);
        graph.outputView(image, flags, GraphSelection{2, 2, 0}, -1);
        GraphOverlay overlay;
        overlay.allOutputs = true;
        overlay.sum = true;
        overlay.sumOutputs = {0, 1};
        graph.drawUnderView(image, flags, overlay);
    }
};

QRgb colourOf(GraphPen pen)
{
    return graphPenColour(pen).rgb();
}

} // namespace

class TestGraphPicture : public QObject
{
    Q_OBJECT

private slots:
    void formatByExtension_data();
    void formatByExtension();
    void pngIsTheShownPicture();
    void svgDrawsTheCurvesAsVectors();
};

void TestGraphPicture::formatByExtension_data()
{
    using F = GraphPicture::Format;
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("fallback");
    QTest::addColumn<int>("format");
    QTest::newRow("png") << "/tmp/a.png" << int(F::Svg) << int(F::Png);
    QTest::newRow("svg upper case") << "/tmp/a.SVG" << int(F::Png) << int(F::Svg);
    QTest::newRow("other") << "/tmp/a.pic" << int(F::Svg) << int(F::Svg);
    QTest::newRow("none") << "/tmp/graph" << int(F::Png) << int(F::Png);
    QTest::newRow("svg folder") << "/tmp/x.svg/graph" << int(F::Png) << int(F::Png);
}

void TestGraphPicture::formatByExtension()
{
    QFETCH(QString, path);
    QFETCH(int, fallback);
    QFETCH(int, format);
    QCOMPARE(int(GraphPicture::formatOf(path, GraphPicture::Format(fallback))), format);
}

void TestGraphPicture::pngIsTheShownPicture()
{
    ShownGraph shown;
    const QByteArray bytes = GraphPicture::encode(shown.graph, GraphPicture::Format::Png);
    QVERIFY(bytes.startsWith("\x89PNG"));
    const QImage read = QImage::fromData(bytes, "PNG");
    QCOMPARE(read.size(), QSize(ResponseGraph::Width, ResponseGraph::Height));
    QCOMPARE(read.convertToFormat(QImage::Format_RGB32), shown.graph.image());
}

void TestGraphPicture::svgDrawsTheCurvesAsVectors()
{
    ShownGraph shown;
    const QByteArray svg = GraphPicture::encode(shown.graph, GraphPicture::Format::Svg);
    QSvgRenderer renderer(svg);
    QVERIFY(renderer.isValid());

    // One polyline per curve (six outputs, the sum, the shown total), not a
    // picture; the axis texts and the legend as text.
    QVERIFY(!svg.contains("<image"));
    QVERIFY2(svg.count("<polyline") >= 8, svg.left(2000).constData());
    for (const char *text : {"+20", "-60", "20Hz", "1kHz", "20kHz", "Legend", ">A<", ">F<"})
        QVERIFY2(svg.contains(text), text);

    // Drawn back in the drawing's own units, the curves lie where the
    // picture has them: it sits 40 units from the left and 22 from the top.
    const QSize size = renderer.viewBox().size();
    QImage drawn(size, QImage::Format_RGB32);
    drawn.fill(Qt::darkGray);
    QPainter painter(&drawn);
    renderer.render(&painter, QRectF(QPointF(0, 0), size));
    painter.end();
    const QPoint origin(40, 22);
    const auto at = [&](int x, int y) { return drawn.pixel(origin + QPoint(x, y)) | 0xff000000; };
    // The shown output C lies on top along 0 dB, clear of the peak of F.
    QCOMPARE(at(150, 56), colourOf(GraphPen::Red));
    // F's peak rises 33 pixels above it, in F's colour.
    const GraphStroke &f = shown.graph.overlayStrokes()[5];
    const size_t peak = size_t(std::max_element(f.curve.db.begin(), f.curve.db.end()) - f.curve.db.begin());
    QVERIFY(std::abs(f.curve.db[peak] - 12.0) < 0.1);
    // (smoothed: at the top of the peak, cyan mixed with the black around)
    const QColor top = QColor::fromRgb(at(Response::PlotColumns[peak], 56 - 33));
    QVERIFY2(top.red() < 40 && top.green() > 100 && top.green() == top.blue(), qPrintable(top.name()));
    // The sum of A and B, 6 dB up, thick.
    for (int y : {39, 40})
        QCOMPARE(at(150, y), ResponseGraph::SumColour);
    // The grid under it, and nothing drawn beyond the picture (the markers
    // of C's unused bands stand left of it).
    QCOMPARE(at(34, 150), ResponseGraph::GridColour);
    for (int y = 0; y < ResponseGraph::Height; ++y)
        QCOMPARE(at(-4, y), qRgb(0, 0, 0));
}

QTEST_MAIN(TestGraphPicture)
#include "tst_graphpicture.moc"
