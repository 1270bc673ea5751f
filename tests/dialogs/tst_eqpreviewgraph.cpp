#include "files/EqFit.h"
#include "ui/dialogs/EqPreviewGraph.h"

#include <QImage>
#include <QTest>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using Curve = std::vector<double>;

// A flat curve on the fit's points with `db` at point `at`.
Curve flatWith(int at, double db)
{
    Curve c(EqFit::frequencies().size(), 0.0);
    c[size_t(at)] = db;
    return c;
}

// How many pixels of `image` have the hue of `c`, strong enough to be
// seen (smoothed edges included, the grey grid and the text left out).
int pixelsOf(const QImage &image, const QColor &c)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor p = image.pixelColor(x, y);
            if (p.hsvSaturation() > 150 && p.value() > 100 && std::abs(p.hsvHue() - c.hsvHue()) < 12)
                ++n;
        }
    return n;
}

} // namespace

// The import preview's graph: its dB scale follows the curves within fixed
// limits, and both curves are drawn in their own pens whatever values they
// hold.
class TestEqPreviewGraph : public QObject
{
    Q_OBJECT

private slots:
    void scaleTakesInBothCurves_data();
    void scaleTakesInBothCurves();
    void bothCurvesAreDrawnInTheirPens();
};

void TestEqPreviewGraph::scaleTakesInBothCurves_data()
{
    constexpr double Inf = std::numeric_limits<double>::infinity();
    QTest::addColumn<double>("file");
    QTest::addColumn<double>("device");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("bottom");
    QTest::newRow("within the default") << -8.0 << 6.0 << 10 << -20;
    QTest::newRow("a peak of the file") << 14.5 << 0.0 << 20 << -20;
    QTest::newRow("a dip of the device") << 0.0 << -21.0 << 10 << -30;
    QTest::newRow("exactly on a grid line") << 20.0 << -30.0 << 20 << -30;
    QTest::newRow("a deep notch: held at -60") << -95.0 << -12.0 << 10 << -60;
    QTest::newRow("too high: held at +30") << 48.0 << 0.0 << 30 << -20;
    QTest::newRow("not numbers leave the scale alone") << -Inf << qQNaN() << 10 << -20;
}

void TestEqPreviewGraph::scaleTakesInBothCurves()
{
    QFETCH(double, file);
    QFETCH(double, device);
    QFETCH(int, top);
    QFETCH(int, bottom);
    EqPreviewGraph graph;
    graph.setCurves(flatWith(40, file), flatWith(200, device));
    QCOMPARE(graph.topDb(), top);
    QCOMPARE(graph.bottomDb(), bottom);
}

void TestEqPreviewGraph::bothCurvesAreDrawnInTheirPens()
{
    EqPreviewGraph graph;
    graph.resize(580, 230);
    // The file's curve dips below the scale and holds values that are no
    // numbers; the device's lies 5 dB above it.
    Curve file = flatWith(100, -std::numeric_limits<double>::infinity());
    file[20] = qQNaN();
    graph.setCurves(file, Curve(file.size(), 5.0));
    const QImage picture = graph.grab().toImage();
    QVERIFY(pixelsOf(picture, EqPreviewGraph::filePen().color()) > 300);
    QVERIFY(pixelsOf(picture, EqPreviewGraph::devicePen().color()) > 300);

    // Nothing to draw: the empty graph.
    graph.setCurves({}, {});
    QCOMPARE(graph.topDb(), 10);
    QVERIFY(!graph.grab().isNull());
}

QTEST_MAIN(TestEqPreviewGraph)
#include "tst_eqpreviewgraph.moc"
