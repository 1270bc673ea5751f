/*
 * Checks the curves of filters, bands and whole channels point by point, in decibels and in
 * picture rows. Worked values pin single filters, the totals are compared with sums of those
 * filters, and curves of garbled images with those of their range-checked copies. A crossover must
 * be put in a CrossoverResponse with update before outputTotal can add it, since the total reads
 * the stored row and does not refresh it. Many tests start from flatImage, where just the fields a
 * test sets can bend a curve.
 */
#include "response/ChannelResponse.h"
#include "response/CrossoverResponse.h"
#include "response/FilterResponse.h"
#include "response/PlotAxis.h"

#include "model/BandActiveFlags.h"
#include "model/ProgramImage.h"
#include "model/ValueTables.h"

#include <QRandomGenerator>
#include <QTest>

#include <cmath>
#include <limits>

using namespace Response;

namespace {

constexpr int QIndex097 = 20; // "0.97(1.03)"
constexpr int QIndex409 = 45; // "4.09(0.24)"

// Expected decibels are written as text, so rounding serves as the tolerance: -3.01029996 becomes
// "-3.0103".
QString fourDecimals(double v)
{
    return QString::number(v, 'f', 4);
}

// An image whose outputs and inputs are flat: no bands, both filters Off.
ProgramImage flatImage()
{
    // Off is a frequency step and not a filter type, so the types keep their start-up values. The
    // equalisers are switched on, so a band that a test sets later counts at once.
    ProgramImage image;
    for (int k = 0; k < ProgramImage::OutputCount; ++k) {
        image.setHpFreqIndex(k, HighPassOffIndex);
        image.setLpFreqIndex(k, LowPassOffIndex);
    }
    for (int n = 0; n < ProgramImage::InputCount; ++n)
        image.setPeqOn(n, 1);
    return image;
}

bool allFinite(const ResponseCurve &c)
{
    // isfinite rejects NaN as well as both infinities, and one such point fails the curve.
    for (double v : c.db)
        if (!std::isfinite(v))
            return false;
    return true;
}

bool isFlat(const ResponseCurve &c)
{
    // Demands exactly 0 dB and not just the right row: a remainder of -0.00001 dB would share the
    // 0 dB row and still fail.
    for (int i = 0; i < PointCount; ++i)
        if (c.db[size_t(i)] != 0.0 || c.rows[size_t(i)] != ZeroDbRow)
            return false;
    return true;
}

void compareCurves(const ResponseCurve &a, const ResponseCurve &b, const char *what)
{
    // Exact comparison, where QCOMPARE would forgive about one part in 10^12 for doubles. NaN
    // differs from itself and so fails. By default QFAIL returns from this helper alone: the test
    // is marked as failed, but its function goes on with the next statement.
    for (int i = 0; i < PointCount; ++i) {
        if (a.db[size_t(i)] != b.db[size_t(i)] || a.rows[size_t(i)] != b.rows[size_t(i)])
            QFAIL(qPrintable(QStringLiteral("%1 differs at point %2: %3 / %4")
                                 .arg(QLatin1String(what))
                                 .arg(i)
                                 .arg(a.db[size_t(i)])
                                 .arg(b.db[size_t(i)])));
    }
}

} // namespace

class TestResponseCurves : public QObject
{
    Q_OBJECT

private slots:
    void plotColumns();
    void frequencyLists();
    void rowOf_data();
    void rowOf();
    void rowOfUnrepresentable();

    void workedValues_data();
    void workedValues();

    void bothFiltersOff();
    void offFilterIsNotEvaluated();
    void lowPassLastStepAndOff();
    void highPassOffAndFirstStep();
    void besselAndLinkwitzRileyAtCutOff_data();
    void besselAndLinkwitzRileyAtCutOff();

    void noneBandIsFlat_data();
    void noneBandIsFlat();
    void bandShapes();
    void bandStepZeroCountsAsStepOne();

    void crossoverRowStoredAndRead();
    void outputTotalAddsBandsAndStoredCrossover();
    void outputTotalSkipsInactiveBand();
    void inputTotalSumsActiveBands();
    void inputTotalFlatWhenPeqOff();
    void channelNumbersHeld();

    void corruptedFields_data();
    void corruptedFields();
    void randomImagesReadAsChecked();
};

void TestResponseCurves::plotColumns()
{
    // Steps 0 and 122 stand outside the frequency steps 1 to 121, at columns -5 and 590. The
    // columns must rise strictly, or the step nearest to a pixel would be ambiguous.
    QCOMPARE(int(PlotColumns.size()), 123);
    QCOMPARE(PlotColumns[0], -5);
    QCOMPARE(PlotColumns[1], 0);
    QCOMPARE(PlotColumns[68], 324);
    QCOMPARE(PlotColumns[120], 576);
    QCOMPARE(PlotColumns[121], 579);
    QCOMPARE(PlotColumns[122], 590);
    for (int i = 1; i < ColumnCount; ++i)
        QVERIFY2(PlotColumns[size_t(i)] > PlotColumns[size_t(i - 1)], qPrintable(QString::number(i)));
}

void TestResponseCurves::frequencyLists()
{
    // Two lists, one entry apart: 1000 Hz is entry 69 of the axis list but entry 68 of the plot
    // list. The axis list starts at 16 Hz, the plot list at 20 Hz and runs on to 20 700 Hz.
    QCOMPARE(axisFrequency(0), 16.0);
    QCOMPARE(axisFrequency(1), 20.0);
    QCOMPARE(axisFrequency(69), 1000.0);
    QCOMPARE(axisFrequency(121), 20000.0);
    QCOMPARE(plotFrequency(0), 20.0);
    QCOMPARE(plotFrequency(2), 22.4);
    QCOMPARE(plotFrequency(68), 1000.0);
    QCOMPARE(plotFrequency(69), 1060.0);
    QCOMPARE(plotFrequency(121), 20700.0);
    // Outside the lists: 0, never a read beyond them.
    QCOMPARE(plotFrequency(122), 0.0);
    QCOMPARE(axisFrequency(-1), 0.0);
}

// The row is 56 minus the whole part of 2.75 times the level. For -3.01 dB the product is -8.28,
// cut to -8, which gives row 64; rounding down would give 65. Rows off the picture are returned as
// they are, so clipping is left to whoever draws.
void TestResponseCurves::rowOf_data()
{
    QTest::addColumn<double>("db");
    QTest::addColumn<int>("row");
    QTest::newRow("0 dB") << 0.0 << 56;
    QTest::newRow("+20 dB") << 20.0 << 1;
    QTest::newRow("-60 dB") << -60.0 << 221;
    QTest::newRow("-3.01 truncates toward zero") << -3.01 << 64;
    QTest::newRow("+3.01 truncates toward zero") << 3.01 << 48;
    QTest::newRow("-80 dB below the picture") << -80.0 << 276;
    QTest::newRow("+20.73 dB above the picture") << 20.73 << -1;
    QTest::newRow("-61.1 dB below the picture") << -61.1 << 224;
    QTest::newRow("-720 dB not clamped") << -720.0 << 2036;
}

void TestResponseCurves::rowOf()
{
    QFETCH(double, db);
    QFETCH(int, row);
    QCOMPARE(Response::rowOf(db), row);
}

// Converting a double that no int can hold is undefined in C++, so such levels have to be caught
// before the conversion. NaN goes far below the picture, like minus infinity. The loose limits
// test the side and not an exact row.
void TestResponseCurves::rowOfUnrepresentable()
{
    const double inf = std::numeric_limits<double>::infinity();
    QVERIFY(Response::rowOf(-inf) > 100000);
    QVERIFY(Response::rowOf(inf) < -100000);
    QVERIFY(Response::rowOf(std::numeric_limits<double>::quiet_NaN()) > 100000);
    QVERIFY(Response::rowOf(1e300) < -100000);
}

void TestResponseCurves::workedValues_data()
{
    QTest::addColumn<QString>("curve"); // "low-pass", "high-pass" or "band"
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("index"); // frequency step
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("q");
    QTest::addColumn<int>("point");
    QTest::addColumn<QString>("db");
    QTest::addColumn<int>("row");

    // Level and Q are mere fillers in the filter rows. At the cut-off, half power is -10 log10(2)
    // = -3.0103 dB; an octave above, the ratio is 2 and type 0 gives -10 log10(1 + 2^4) = -12.3045
    // dB.
    QTest::newRow("low-pass type 0, step 69, at cut-off") << "low-pass" << 0 << 69 << 24 << 46 << 69 << "-3.0103" << 64;
    QTest::newRow("low-pass type 0, step 69, octave above")
        << "low-pass" << 0 << 69 << 24 << 46 << 81 << "-12.3045" << 89;
    QTest::newRow("low-pass type 5 (Bessel), at cut-off") << "low-pass" << 5 << 69 << 24 << 46 << 69 << "-3.0103" << 64;
    QTest::newRow("low-pass type 10 (LR), at cut-off") << "low-pass" << 10 << 69 << 24 << 46 << 69 << "-6.0206" << 72;
    // Twice the loss of type 0 at the same point: 2 x -12.3045 = -24.6090 dB.
    QTest::newRow("low-pass type 11 (LR), octave above")
        << "low-pass" << 11 << 69 << 24 << 46 << 81 << "-24.6090" << 123;
    QTest::newRow("high-pass type 0, step 29, 50 Hz") << "high-pass" << 0 << 29 << 24 << 46 << 17 << "-12.3045" << 89;
    QTest::newRow("high-pass type 7 (Bessel), 50 Hz") << "high-pass" << 7 << 29 << 24 << 46 << 17 << "-13.4054" << 92;
    // Level 36 is 0.5 x 36 - 12 = +6 dB, and 6 x 2.75 = 16.5 is cut to 16 rows, so the peak lies
    // on row 40.
    QTest::newRow("Peaking +6 dB at centre") << "band" << int(Peaking) << 68 << 36 << QIndex097 << 68 << "6.0000" << 40;
    QTest::newRow("Peaking +6 dB at 2000 Hz")
        << "band" << int(Peaking) << 68 << 36 << QIndex097 << 80 << "1.9608" << 51;
    QTest::newRow("Bandpass at 2000 Hz") << "band" << int(Bandpass) << 68 << 24 << QIndex097 << 80 << "-4.9374" << 69;
    // -11.9997 x 2.75 is just short of -33 and is cut to -32, giving row 88; a full -12 dB would
    // give 89.
    QTest::newRow("Lo-Shelf -12 dB at 63 Hz") << "band" << int(LoShelf) << 68 << 0 << 46 << 20 << "-11.9997" << 88;
    // An ideal notch passes nothing at its centre, which is minus infinity in decibels; the curve
    // is expected to stop at -80 dB.
    QTest::newRow("Notch at centre") << "band" << int(Notch) << 68 << 24 << QIndex409 << 68 << "-80.0000" << 276;
    QTest::newRow("Notch at 1060 Hz") << "band" << int(Notch) << 68 << 24 << QIndex409 << 69 << "-7.3193" << 76;
}

void TestResponseCurves::workedValues()
{
    QFETCH(QString, curve);
    QFETCH(int, type);
    QFETCH(int, index);
    QFETCH(int, level);
    QFETCH(int, q);
    QFETCH(int, point);
    QFETCH(QString, db);
    QFETCH(int, row);

    // Crossovers go through the image and the stored-row computation of output D.
    ProgramImage image = flatImage();
    // Filters are set on one side while the other stays Off from flatImage, so the curve holds the
    // filter under test alone.
    ResponseCurve c;
    if (curve == QLatin1String("low-pass")) {
        image.setLpType(3, type);
        image.setLpFreqIndex(3, index);
        c = crossoverCurve(image, 3);
    } else if (curve == QLatin1String("high-pass")) {
        image.setHpType(3, type);
        image.setHpFreqIndex(3, index);
        c = crossoverCurve(image, 3);
    } else {
        c = bandResponse(PeqBand{quint8(type), quint8(index), quint8(level), quint8(q)});
    }
    QCOMPARE(fourDecimals(c.db[size_t(point)]), db);
    QCOMPARE(c.rows[size_t(point)], row);
}

void TestResponseCurves::bothFiltersOff()
{
    // The types are set to show that they do not matter: the frequency steps alone make a filter
    // Off.
    ProgramImage image = flatImage();
    image.setHpType(0, 4);
    image.setLpType(0, 9);
    QVERIFY(crossoverOff(image, 0));
    QVERIFY(isFlat(crossoverCurve(image, 0)));

    // The total holds only the bands, whatever an older crossover left stored.
    CrossoverResponse stored;
    // The low-pass at step 40 leaves losses beyond 50 dB in the stored row. Turning it Off without
    // another update keeps them there, so the total can match the band alone just when it learns
    // from the image that the crossover is Off.
    image.setLpFreqIndex(0, 40);
    stored.update(image, 0);
    QVERIFY(stored.value(0, 100) < -50.0);
    image.setLpFreqIndex(0, LowPassOffIndex);
    const PeqBand peak{quint8(Peaking), 69, 48, 20};
    image.setOutputBand(0, 1, peak);
    const ResponseCurve total = outputTotal(image, BandActiveFlags::fromImage(image), 0, stored);
    compareCurves(total, bandResponse(peak), "total of bands only");
}

void TestResponseCurves::offFilterIsNotEvaluated()
{
    // With one filter Off the value is exactly the other filter's.
    ProgramImage image = flatImage();
    image.setHpType(1, 2);
    image.setHpFreqIndex(1, 40);
    image.setLpType(1, 11);
    const ResponseCurve c = crossoverCurve(image, 1);
    for (int i = 0; i < PointCount; ++i)
        QCOMPARE(c.db[size_t(i)], highPassDb(2, 40, i));
    // The filter functions give 0 dB for an Off step themselves. QCOMPARE is relative for doubles,
    // so against 0.0 just an exact zero passes.
    QCOMPARE(lowPassDb(11, LowPassOffIndex, 50), 0.0);
    QCOMPARE(highPassDb(3, HighPassOffIndex, 50), 0.0);
}

void TestResponseCurves::lowPassLastStepAndOff()
{
    ProgramImage image = flatImage();
    image.setLpType(2, 0);
    // Step 121 still filters, unlike LowPassOffIndex. At point 0, 20 Hz, the ratio to the cut-off
    // is about 0.001, so the loss must all but vanish.
    image.setLpFreqIndex(2, 121); // cut-off 20 700 Hz
    ResponseCurve c = crossoverCurve(image, 2);
    QCOMPARE(fourDecimals(c.db[121]), QStringLiteral("-3.0103"));
    QCOMPARE(c.rows[121], 64);
    QVERIFY(c.db[0] > -0.0001);

    image.setLpFreqIndex(2, LowPassOffIndex);
    image.setHpFreqIndex(2, 29);
    c = crossoverCurve(image, 2);
    for (int i = 0; i < PointCount; ++i)
        QCOMPARE(c.db[size_t(i)], highPassDb(0, 29, i));
}

void TestResponseCurves::highPassOffAndFirstStep()
{
    ProgramImage image = flatImage();
    image.setHpFreqIndex(4, HighPassOffIndex);
    QVERIFY(isFlat(crossoverCurve(image, 4)));

    // The high-pass takes its frequencies from the axis list, where points 0 and 1 are 16 and 20
    // Hz. The low-pass at step 121 has the plot list's 20 700 Hz, so one point number can mean two
    // frequencies. At 16 Hz the expected loss is about 5.37 dB.
    image.setHpFreqIndex(4, 1); // cut-off 20.0 Hz
    const ResponseCurve c = crossoverCurve(image, 4);
    QCOMPARE(fourDecimals(c.db[1]), QStringLiteral("-3.0103"));
    // 16 Hz: r = 1.25, -10 log10(1 + 1.25^4)
    QCOMPARE(fourDecimals(c.db[0]), fourDecimals(-10.0 * std::log10(1.0 + std::pow(1.25, 4))));
    // What loss is left at the top end is a tiny part of a decibel, and truncation keeps it on the
    // 0 dB row.
    QCOMPARE(c.rows[121], 56);
}

void TestResponseCurves::besselAndLinkwitzRileyAtCutOff_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("db");
    // Types 0 to 9 meet half power at the cut-off. Types 10 and 11 lose twice as much, half the
    // amplitude, as Linkwitz-Riley filters do so that the low and high halves add up to a flat
    // sum.
    for (int t = 0; t <= 9; ++t)
        QTest::addRow("type %d", t) << t << "-3.0103";
    QTest::newRow("type 10") << 10 << "-6.0206";
    QTest::newRow("type 11") << 11 << "-6.0206";
}

void TestResponseCurves::besselAndLinkwitzRileyAtCutOff()
{
    QFETCH(int, type);
    QFETCH(QString, db);
    // The second argument is the distance into the stop band, 1.0 being the cut-off: frequency
    // over cut-off for a low-pass, cut-off over frequency for a high-pass.
    QCOMPARE(fourDecimals(crossoverFilterDb(type, 1.0)), db);
    // Steeper above the cut-off and flat far below it, for both directions.
    QVERIFY(crossoverFilterDb(type, 2.0) < crossoverFilterDb(type, 1.0));
    QVERIFY(crossoverFilterDb(type, 0.01) > -0.001);
    // The same number as step and as point puts the point on the cut-off, a ratio of 1 in either
    // direction.
    QCOMPARE(fourDecimals(lowPassDb(type, 50, 50)), db);
    QCOMPARE(fourDecimals(highPassDb(type, 50, 50)), db);
}

void TestResponseCurves::noneBandIsFlat_data()
{
    QTest::addColumn<int>("freq");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("q");
    QTest::newRow("start-up band") << 69 << 24 << 46;
    QTest::newRow("full level") << 1 << 48 << 0;
    QTest::newRow("last step, last Q") << 121 << 0 << 72;
    // Type None has to win over the other fields, even when they lie outside their ranges.
    QTest::newRow("garbled fields") << 250 << 255 << 99;
}

void TestResponseCurves::noneBandIsFlat()
{
    QFETCH(int, freq);
    QFETCH(int, level);
    QFETCH(int, q);
    const PeqBand band{quint8(None), quint8(freq), quint8(level), quint8(q)};
    QVERIFY(isFlat(bandResponse(band)));
    // -5 is the column of step 0, left of the graph, so the marker of an unused band is out of
    // view.
    QCOMPARE(bandMarkerColumn(band), -5);
}

void TestResponseCurves::bandShapes()
{
    // Peaking reaches its gain at the centre, for cuts and boosts.
    for (int level : {0, 10, 24, 37, 48}) {
        // The expected gain follows from the code: level 10 is -7 dB, 24 is 0 dB and 37 is +6.5
        // dB.
        const ResponseCurve c = bandResponse(PeqBand{quint8(Peaking), 40, quint8(level), 30});
        QCOMPARE(fourDecimals(c.db[40]), fourDecimals(0.5 * level - 12.0));
    }
    // Bandpass is 0 dB at its centre and falls away on both sides.
    const ResponseCurve bp = bandResponse(PeqBand{quint8(Bandpass), 60, 24, 30});
    QCOMPARE(fourDecimals(bp.db[60]), QStringLiteral("0.0000"));
    QVERIFY(bp.db[20] < -10.0 && bp.db[110] < -10.0);
    // Hi-Shelf: gain above, 0 dB below; Lo-Shelf the opposite way.
    const ResponseCurve hi = bandResponse(PeqBand{quint8(HiShelf), 60, 40, 0});
    // Level 40 is +8 dB. Points 0 and 121 are the ends of the plot, far enough from step 60 for a
    // shelf to settle within 0.05 dB of its final value.
    QVERIFY(std::abs(hi.db[121] - 8.0) < 0.05);
    QVERIFY(std::abs(hi.db[0]) < 0.05);
    const ResponseCurve lo = bandResponse(PeqBand{quint8(LoShelf), 60, 40, 0});
    QVERIFY(std::abs(lo.db[0] - 8.0) < 0.05);
    QVERIFY(std::abs(lo.db[121]) < 0.05);
    // The shelves ignore Q.
    compareCurves(hi, bandResponse(PeqBand{quint8(HiShelf), 60, 40, 72}), "Hi-Shelf with another Q");
    // The band's marker sits at its step's column.
    QCOMPARE(bandMarkerColumn(PeqBand{quint8(Notch), 60, 24, 0}), PlotColumns[60]);
}

void TestResponseCurves::bandStepZeroCountsAsStepOne()
{
    // Step 0 is lifted to 1 and does not make the band count as unused: its marker stands at
    // column 0 and not -5, and its +12 dB peak is at point 1.
    const PeqBand zero{quint8(Peaking), 0, 48, 30};
    const PeqBand one{quint8(Peaking), 1, 48, 30};
    compareCurves(bandResponse(zero), bandResponse(one), "step 0");
    QCOMPARE(bandMarkerColumn(zero), 0);
    QCOMPARE(fourDecimals(bandResponse(zero).db[1]), QStringLiteral("12.0000"));
}

void TestResponseCurves::crossoverRowStoredAndRead()
{
    // A new object reads as 0 dB at each point, so a total taken before the first update holds the
    // bands alone.
    CrossoverResponse stored;
    for (int k = 0; k < ProgramImage::OutputCount; ++k)
        for (int i = 0; i < PointCount; ++i)
            QCOMPARE(stored.value(k, i), 0.0);

    ProgramImage image; // start-up: high-pass 20 Hz, low-pass 1 kHz, Butterworth -12
    // update both returns the curve and stores its decibels as the row of that output.
    const ResponseCurve c = stored.update(image, 2);
    for (int i = 0; i < PointCount; ++i)
        QCOMPARE(stored.value(2, i), c.db[size_t(i)]);
    // Point 81 lies above the low-pass cut-off, where a row written to the wrong output would show
    // a clear loss.
    QCOMPARE(stored.value(1, 81), 0.0); // other outputs untouched

    // Both Off: the curve is flat and the stored row keeps its old values.
    image.setHpFreqIndex(2, HighPassOffIndex);
    image.setLpFreqIndex(2, LowPassOffIndex);
    // Because the old row survives, whoever reads it has to ask crossoverOff first; the flat curve
    // is just returned and not stored.
    QVERIFY(isFlat(stored.update(image, 2)));
    QCOMPARE(stored.value(2, 81), c.db[81]);

    stored.clear();
    QCOMPARE(stored.value(2, 81), 0.0);
}

void TestResponseCurves::outputTotalAddsBandsAndStoredCrossover()
{
    ProgramImage image = flatImage();
    const PeqBand b0{quint8(Peaking), 30, 40, 20};
    const PeqBand b1{quint8(Notch), 90, 24, 45};
    const PeqBand b2{quint8(HiShelf), 100, 10, 0};
    image.setOutputBand(5, 0, b0);
    image.setOutputBand(5, 1, b1);
    image.setOutputBand(5, 2, b2);
    image.setLpFreqIndex(5, 69);
    const BandActiveFlags flags = BandActiveFlags::fromImage(image);

    CrossoverResponse stored;
    // Before any crossover computation the stored row is zero.
    ResponseCurve total = outputTotal(image, flags, 5, stored);
    QCOMPARE(total.db[81], bandDb(b0, 81) + bandDb(b1, 81) + bandDb(b2, 81));

    stored.update(image, 5);
    total = outputTotal(image, flags, 5, stored);
    for (int i = 0; i < PointCount; ++i) {
        // The terms are added in a fixed order, bands first and crossover last. Another order
        // could change the last bits of the sum and, close to a whole row, the row compared below.
        const double expected = bandDb(b0, i) + bandDb(b1, i) + bandDb(b2, i) + lowPassDb(0, 69, i);
        QCOMPARE(total.db[size_t(i)], expected);
        QCOMPARE(total.rows[size_t(i)], Response::rowOf(expected));
    }

    // The total reads the stored row; it does not recompute the crossover.
    image.setLpFreqIndex(5, 100);
    QCOMPARE(outputTotal(image, flags, 5, stored).db[81], total.db[81]);
}

void TestResponseCurves::outputTotalSkipsInactiveBand()
{
    ProgramImage image = flatImage();
    const PeqBand peak{quint8(Peaking), 50, 44, 20};
    image.setOutputBand(0, 0, peak);
    image.setOutputBand(0, 2, peak);
    BandActiveFlags flags = BandActiveFlags::fromImage(image);
    // The image still holds the peak, and just the switch is cleared. Level 44 is +10 dB, so
    // counting both equal bands would give +20 dB at the centre.
    flags.output[0][2] = 0;
    const ResponseCurve total = outputTotal(image, flags, 0, CrossoverResponse());
    compareCurves(total, bandResponse(peak), "total without band 3");
}

void TestResponseCurves::inputTotalSumsActiveBands()
{
    ProgramImage image = flatImage();
    // 1 + b % 5 goes through the five shapes and skips None, while frequency, level and Q rise
    // with b, so the bands differ from each other.
    for (int b = 0; b < ProgramImage::InputBandCount; ++b)
        image.setInputBand(1, b, PeqBand{quint8(1 + b % 5), quint8(10 + 10 * b), quint8(4 * b), quint8(6 * b)});
    BandActiveFlags flags = BandActiveFlags::fromImage(image);
    // Switched off in the flags alone: the band stays in the image, and the total must still leave
    // it out.
    flags.input[1][4] = 0;
    const ResponseCurve total = inputTotal(image, flags, 1);
    for (int i = 0; i < PointCount; ++i) {
        double expected = 0.0;
        for (int b = 0; b < ProgramImage::InputBandCount; ++b)
            expected += b == 4 ? 0.0 : bandDb(image.inputBand(1, b), i);
        QCOMPARE(total.db[size_t(i)], expected);
    }
    QVERIFY(!isFlat(total));
    // IN-1 is untouched and flat.
    QVERIFY(isFlat(inputTotal(image, flags, 0)));
}

void TestResponseCurves::inputTotalFlatWhenPeqOff()
{
    ProgramImage image = flatImage();
    const PeqBand peak{quint8(Peaking), 60, 48, 20};
    image.setInputBand(0, 3, peak);
    image.setPeqOn(0, 0);
    const BandActiveFlags flags = BandActiveFlags::fromImage(image);
    QVERIFY(isFlat(inputTotal(image, flags, 0)));
    // The band itself still has its curve.
    QCOMPARE(fourDecimals(bandResponse(image.inputBand(0, 3)).db[60]), QStringLiteral("12.0000"));

    // The flags were taken while the equaliser was off and still count the band, so inputTotal
    // must read the equaliser's switch from the image at each call.
    image.setPeqOn(0, 1);
    compareCurves(inputTotal(image, flags, 0), bandResponse(peak), "total with the equaliser on");
}

void TestResponseCurves::channelNumbersHeld()
{
    ProgramImage image = flatImage();
    // Output 5 and input 1 get shapes of their own, so a number that ended up at another, flat
    // channel would be noticed.
    image.setLpFreqIndex(5, 60);
    image.setInputBand(1, 0, PeqBand{quint8(Peaking), 60, 48, 20});
    const BandActiveFlags flags = BandActiveFlags::fromImage(image);
    // Numbers are held at the nearest end and not wrapped round: 9 becomes 5, while 9 modulo 6
    // would be output 3, which is flat here.
    compareCurves(crossoverCurve(image, 9), crossoverCurve(image, 5), "output 9");
    compareCurves(crossoverCurve(image, -3), crossoverCurve(image, 0), "output -3");
    compareCurves(inputTotal(image, flags, 7), inputTotal(image, flags, 1), "input 7");
}

// Any byte a garbled image can hold in a field the curves read. Each is
// read as the range check would set it, so the curves are those of the
// checked image, finite everywhere.
void TestResponseCurves::corruptedFields_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("value");

    // Byte positions of output 1, its band 1, and band 2 of input 0. The values lie one past a
    // range, where a wrong limit shows first, or far beyond it.
    const int out = outputOffset(1);
    const int band = outputBandOffset(1, 1);
    const int inBand = inputBandOffset(0, 2);
    QTest::newRow("hpType 200") << out + OutputField::hpType << 200;
    QTest::newRow("lpType 12") << out + OutputField::lpType << 12;
    QTest::newRow("lpType 255") << out + OutputField::lpType << 255;
    QTest::newRow("hpFreqIndex 122") << out + OutputField::hpFreqIndex << 122;
    QTest::newRow("hpFreqIndex 255") << out + OutputField::hpFreqIndex << 255;
    // The low-pass range has a lower end to miss as well: step 0 is not a cut-off it can take.
    QTest::newRow("lpFreqIndex 0") << out + OutputField::lpFreqIndex << 0;
    QTest::newRow("lpFreqIndex 123") << out + OutputField::lpFreqIndex << 123;
    QTest::newRow("lpFreqIndex 200") << out + OutputField::lpFreqIndex << 200;
    QTest::newRow("band type 6") << band + BandField::type << 6;
    QTest::newRow("band type 200") << band + BandField::type << 200;
    QTest::newRow("band freqIndex 122") << band + BandField::freqIndex << 122;
    QTest::newRow("band freqIndex 250") << band + BandField::freqIndex << 250;
    QTest::newRow("band levelIndex 49") << band + BandField::levelIndex << 49;
    QTest::newRow("band levelIndex 255") << band + BandField::levelIndex << 255;
    QTest::newRow("band qIndex 73") << band + BandField::qIndex << 73;
    QTest::newRow("band qIndex 99") << band + BandField::qIndex << 99;
    QTest::newRow("input band freqIndex 250") << inBand + BandField::freqIndex << 250;
    QTest::newRow("input band qIndex 255") << inBand + BandField::qIndex << 255;
    QTest::newRow("input band type 255") << inBand + BandField::type << 255;
    QTest::newRow("peqOn 2") << ImageOffset::peqOn << 2;
    QTest::newRow("peqOn 255") << ImageOffset::peqOn << 255;
}

void TestResponseCurves::corruptedFields()
{
    QFETCH(int, offset);
    QFETCH(int, value);

    // A busy image, so that every field matters.
    ProgramImage image;
    for (int k = 0; k < ProgramImage::OutputCount; ++k) {
        image.setHpType(k, 7);
        image.setHpFreqIndex(k, 30);
        image.setLpType(k, 3);
        image.setLpFreqIndex(k, 90);
        for (int b = 0; b < ProgramImage::OutputBandCount; ++b)
            image.setOutputBand(k, b, PeqBand{quint8(Peaking + b), quint8(40 + 20 * b), 36, 20});
    }
    for (int n = 0; n < ProgramImage::InputCount; ++n) {
        image.setPeqOn(n, 1);
        for (int b = 0; b < ProgramImage::InputBandCount; ++b)
            image.setInputBand(n, b, PeqBand{quint8(1 + b % 5), quint8(10 * b + 5), quint8(4 * b), quint8(5 * b)});
    }
    // Written last, since a setter called after it could overwrite the garbled byte.
    image.setByte(offset, quint8(value));

    // The copy is corrected while image keeps its bad byte, and the curves of the two must then
    // agree exactly.
    ProgramImage checked = image;
    QVERIFY(checked.checkRanges());

    // Both images get flags of their own, so the whole path from bytes to total is compared and
    // not just the last step.
    const BandActiveFlags flags = BandActiveFlags::fromImage(image);
    const BandActiveFlags checkedFlags = BandActiveFlags::fromImage(checked);
    for (int k = 0; k < ProgramImage::OutputCount; ++k) {
        // Two stores, so that neither total can read a crossover row worked out from the other
        // image.
        CrossoverResponse a, b;
        const ResponseCurve xa = a.update(image, k);
        const ResponseCurve xb = b.update(checked, k);
        QVERIFY(allFinite(xa));
        compareCurves(xa, xb, "crossover");
        QCOMPARE(crossoverOff(image, k), crossoverOff(checked, k));
        const ResponseCurve ta = outputTotal(image, flags, k, a);
        QVERIFY(allFinite(ta));
        compareCurves(ta, outputTotal(checked, checkedFlags, k, b), "output total");
        for (int band = 0; band < ProgramImage::OutputBandCount; ++band) {
            compareCurves(bandResponse(image.outputBand(k, band)), bandResponse(checked.outputBand(k, band)), "band");
            QCOMPARE(bandMarkerColumn(image.outputBand(k, band)), bandMarkerColumn(checked.outputBand(k, band)));
        }
    }
    for (int n = 0; n < ProgramImage::InputCount; ++n) {
        const ResponseCurve ta = inputTotal(image, flags, n);
        QVERIFY(allFinite(ta));
        compareCurves(ta, inputTotal(checked, checkedFlags, n), "input total");
    }
}

void TestResponseCurves::randomImagesReadAsChecked()
{
    // A fixed seed gives the same 300 images at each run, so a failure can be repeated.
    QRandomGenerator random(20240611);
    for (int round = 0; round < 300; ++round) {
        // May stay uninitialised, since the loop below writes each byte before it is read.
        QByteArray bytes(ProgramImage::Size, Qt::Uninitialized);
        for (char &c : bytes)
            c = char(random.bounded(256));
        ProgramImage image;
        QVERIFY(image.assign(bytes));
        ProgramImage checked = image;
        checked.checkRanges();
        const BandActiveFlags flags = BandActiveFlags::fromImage(image);
        for (int k = 0; k < ProgramImage::OutputCount; ++k) {
            // A new store for each output, so the total below can add no row but the one just
            // updated.
            CrossoverResponse stored;
            const ResponseCurve x = stored.update(image, k);
            QVERIFY(allFinite(x));
            // The crossover of the raw image is held against that of the checked copy, while the
            // totals are tested for finite values alone; corruptedFields compares totals exactly.
            compareCurves(x, crossoverCurve(checked, k), "random crossover");
            QVERIFY(allFinite(outputTotal(image, flags, k, stored)));
        }
        for (int n = 0; n < ProgramImage::InputCount; ++n)
            QVERIFY(allFinite(inputTotal(image, flags, n)));
    }
}

QTEST_GUILESS_MAIN(TestResponseCurves)
#include "tst_responsecurves.moc"
