/*
 * Checks the complex response of an output and the level of several outputs summed, using images
 * built in memory. Single filters are first compared with the decibel functions that draw the
 * graphs, which ties magnitude down but says nothing of phase. Phase, polarity and delay are then
 * checked through sums of two ways with known results, and through complex factors on an unedited
 * output. Images start from plainImage() and are changed through setters, except in the last test,
 * which fills them with random bytes. The path under test runs from image and band flags through
 * outputComplex to sumDb or sumCurveDb.
 */
#include "response/ComplexResponse.h"
#include "response/FilterResponse.h"
#include "response/PlotAxis.h"

#include "model/BandActiveFlags.h"
#include "model/ProgramImage.h"
#include "model/ValueTables.h"

#include <QRandomGenerator>
#include <QTest>

#include <cmath>
#include <functional>
#include <numbers>

using namespace Response;

// Lets a whole image be a column of test data, for addColumn and QFETCH. The macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(ProgramImage)

namespace {

constexpr double Tolerance = 1e-9; // dB
// A frequency is stored as a step index, not in hertz, so the images take this number while the
// sums are evaluated at CrossoverHz.
constexpr int Step1kHz = 69;       // shown as 1.00 kHz
constexpr double CrossoverHz = 1000.0;
// Half a period at 1 kHz is 32.2 delay steps.
constexpr int HalfPeriodSteps = 32;
// Positions in the Q table. The names carry the digits of Q without its point, and the point
// moves: 031 is 0.31 and 409 is 4.09, but 194 is 19.4.
constexpr int QIndex031 = 0;
constexpr int QIndex097 = 20;
constexpr int QIndex409 = 45;
constexpr int QIndex194 = 72;

// Level of a complex factor. A factor of zero gives minus infinity here, not SilenceDb; the floor
// is applied by the sum functions.
double db(Complex h)
{
    return 20.0 * std::log10(std::abs(h));
}

// Outputs A and B on IN-1 with nothing in their way: no filters, no bands,
// 0 dB.
ProgramImage plainImage()
{
    ProgramImage image;
    for (int k = 0; k < ProgramImage::OutputCount; ++k) {
        image.setHpFreqIndex(k, HighPassOffIndex);
        image.setLpFreqIndex(k, LowPassOffIndex);
        // Sources count from 1, with 0 for MIX, while the input setters count from 0. Source 2
        // therefore goes with setMasterDelay(1, ...) and setInMute(1, ...).
        image.setSource(k, 1);
    }
    return image;
}

// Output A gets a 12 dB Butterworth low-pass at 1 kHz, so that the edits act on a response that
// already varies in level and phase. The edit runs last and can override this; it must not be an
// empty function, as it is called unchecked.
ProgramImage edited(const std::function<void(ProgramImage &)> &edit)
{
    ProgramImage image = plainImage();
    image.setLpType(0, 0);
    image.setLpFreqIndex(0, Step1kHz);
    edit(image);
    return image;
}

// The low way is output A, the high way output B, both at the same step.
ProgramImage crossoverPair(int type)
{
    // The other outputs stay plain and would play at full level, so a sum over this image must
    // name just the two ways, as LowAndHigh does.
    ProgramImage image = plainImage();
    image.setLpType(0, type);
    image.setLpFreqIndex(0, Step1kHz);
    image.setHpType(1, type);
    image.setHpFreqIndex(1, Step1kHz);
    return image;
}

const QList<int> LowAndHigh = {0, 1};

} // namespace

// The tests share no state: each builds its own images, so they can run singly and in any order.
class TestAcousticSum : public QObject
{
    Q_OBJECT

private slots:
    void magnitudesAreTheGraphs_data();
    void magnitudesAreTheGraphs();

    void knownSums_data();
    void knownSums();

    void outputStage_data();
    void outputStage();
    void inputEqualiserCountsWhenOn();
    void linkedOutputTakesTheLeadsSettings();
    void silenceIsTheFloor();
    void garbledImagesStayFinite();
};

void TestAcousticSum::magnitudesAreTheGraphs_data()
{
    QTest::addColumn<bool>("crossover");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("q");

    // The row number is the type code itself, so the rows follow the table's order and a type
    // added to the table is tested without a change here. Level and Q are unused in these rows.
    const QStringList types = Tables::filterTypeTexts();
    for (int t = 0; t < types.size(); ++t)
        QTest::addRow("crossover %d (%s)", t, qPrintable(types[t])) << true << t << 0 << 0;
    const struct {
        const char *name;
        // Level counts half decibels with 24 as 0 dB: 36 is (36 - 24) / 2 = +6 dB, 0 is -12 dB and
        // 48 is +12 dB.
        int type, level, q;
    } bands[] = {
        {"None", None, 40, QIndex097},
        {"Peaking +6 dB, Q 0.97", Peaking, 36, QIndex097},
        {"Peaking -12 dB, Q 19.4", Peaking, 0, QIndex194},
        {"Peaking +12 dB, Q 0.31", Peaking, 48, QIndex031},
        {"Bandpass, Q 0.97", Bandpass, 24, QIndex097},
        {"Bandpass, Q 19.4", Bandpass, 24, QIndex194},
        {"Hi-Shelf +12 dB", HiShelf, 48, 0},
        {"Hi-Shelf -12 dB", HiShelf, 0, 0},
        {"Lo-Shelf +7 dB", LoShelf, 38, 0},
        {"Lo-Shelf -12 dB", LoShelf, 0, 0},
        {"Notch, Q 4.09", Notch, 24, QIndex409},
        {"Notch, Q 0.31", Notch, 24, QIndex031},
    };
    for (const auto &b : bands)
        QTest::newRow(b.name) << false << b.type << b.level << b.q;
}

void TestAcousticSum::magnitudesAreTheGraphs()
{
    QFETCH(bool, crossover);
    QFETCH(int, type);
    QFETCH(int, level);
    QFETCH(int, q);

    // Each at the frequencies the graph evaluates it with.
    auto check = [](double got, double expected, int step, int point) {
        // A NaN on either side makes this comparison false, so it fails the test instead of
        // slipping through.
        if (std::abs(got - expected) <= Tolerance)
            return true;
        qWarning("step %d, point %d: %.15g dB, the graph has %.15g dB", step, point, got, expected);
        return false;
    };
    for (int step : {1, 29, 68, 69, 120, 121}) {
        // The casts are needed because braces refuse to narrow an int to a byte; the values used
        // here all fit.
        const PeqBand band{quint8(type), quint8(step), quint8(level), quint8(q)};
        for (int i = 0; i < PointCount; ++i) {
            if (crossover) {
                // The low-pass takes both its corner and the evaluated point from plotFrequency,
                // the high-pass below takes both from axisFrequency. Swapping the scales would
                // compare with something the graph does not draw.
                QVERIFY(check(db(crossoverComplex(type, false, plotFrequency(step), plotFrequency(i))),
                              lowPassDb(type, step, i), step, i));
                QVERIFY(check(db(crossoverComplex(type, true, axisFrequency(step), axisFrequency(i))),
                              highPassDb(type, step, i), step, i));
            } else {
                // The band's centre is passed explicitly to keep it on the plot scale. Without the
                // third argument the centre is the frequency of the band's step on the axis scale,
                // as the later tests use it.
                QVERIFY(check(db(bandComplex(band, plotFrequency(i), plotFrequency(step))), bandDb(band, i), step, i));
            }
        }
    }
}

void TestAcousticSum::knownSums_data()
{
    QTest::addColumn<ProgramImage>("image");
    QTest::addColumn<QString>("expect"); // "flat", "notch" or "+3 dB"

    // The edit is optional here, hence the check before the call: an empty std::function would
    // throw.
    auto pair = [](int type, const std::function<void(ProgramImage &)> &edit = {}) {
        ProgramImage image = crossoverPair(type);
        if (edit)
            edit(image);
        return image;
    };
    auto invertHigh = [](ProgramImage &i) { i.setPhaseInverse(1, 1); };

    // At the crossover each way is 6 dB down, a factor of 0.5, and the two are in phase: 0.5 + 0.5
    // = 1, or 0 dB.
    QTest::newRow("LR 24 dB sums flat") << pair(11) << "flat";
    QTest::newRow("LR 24 dB, high way inverted, cancels") << pair(11, invertHigh) << "notch";
    QTest::newRow("LR 12 dB, high way inverted, sums flat") << pair(10, invertHigh) << "flat";
    QTest::newRow("LR 12 dB in one polarity cancels") << pair(10) << "notch";
    QTest::newRow("Butterworth 12 dB cancels at the crossover") << pair(0) << "notch";
    // Each way is 3 dB down and the two are half a turn apart. Inverting one brings them into
    // phase: 0.707 + 0.707 = 1.414, or +3 dB.
    QTest::newRow("Butterworth 12 dB, high way inverted: +3 dB") << pair(0, invertHigh) << "+3 dB";
    // Here the ways are a quarter turn apart, so they add as the sides of a right triangle: 0.707²
    // + 0.707² = 1.
    QTest::newRow("Butterworth 18 dB sums flat") << pair(1) << "flat";
    QTest::newRow("LR 24 dB, high way half a period late")
        << pair(11, [](ProgramImage &i) { i.setDelaySteps(1, HalfPeriodSteps); }) << "notch";
    QTest::newRow("LR 24 dB, both ways late by the same") << pair(11, [](ProgramImage &i) {
        i.setDelaySteps(0, 1000);
        i.setDelaySteps(1, 1000);
    }) << "flat";
    // Both ways play IN-1, so its master delay turns them equally and drops out of the sum's
    // magnitude. In the next row just the high way is late, and the ways cancel.
    QTest::newRow("LR 24 dB, master delay of the shared source")
        << pair(11, [](ProgramImage &i) { i.setMasterDelay(0, HalfPeriodSteps); }) << "flat";
    QTest::newRow("LR 24 dB, high way on IN-2 whose master delay is half a period") << pair(11, [](ProgramImage &i) {
        i.setSource(1, 2);
        i.setMasterDelay(1, HalfPeriodSteps);
    }) << "notch";
}

void TestAcousticSum::knownSums()
{
    QFETCH(ProgramImage, image);
    QFETCH(QString, expect);
    const BandActiveFlags flags = BandActiveFlags::fromImage(image);

    const double atCrossover = sumDb(image, LowAndHigh, CrossoverHz);
    if (expect == QLatin1String("flat")) {
        std::vector<double> hz = fineGridHz();
        const std::vector<double> plot = plotGridHz();
        // The grids are joined end to end without sorting, so the result is matched to its
        // frequency by index. The plot grid's first point is left out.
        hz.insert(hz.end(), plot.begin() + 1, plot.end()); // 20 Hz .. 20 kHz
        const std::vector<double> sum = sumCurveDb(image, flags, LowAndHigh, hz);
        for (size_t k = 0; k < hz.size(); ++k)
            QVERIFY2(std::abs(sum[k]) < 0.1, qPrintable(QStringLiteral("%1 dB at %2 Hz").arg(sum[k]).arg(hz[k])));
    } else if (expect == QLatin1String("notch")) {
        // The limit is loose because a delay of whole steps cannot cancel fully: 32 steps against
        // a half period of 32.2 leave about 1 degree of error, a remainder near -40 dB.
        QVERIFY2(atCrossover < -20.0, qPrintable(QString::number(atCrossover)));
        // Only around the crossover: a decade away one way plays alone.
        QVERIFY(std::abs(sumDb(image, LowAndHigh, CrossoverHz / 10)) < 0.5);
        QVERIFY(std::abs(sumDb(image, LowAndHigh, CrossoverHz * 10)) < 0.5);
    } else {
        // Two equal ways 3 dB down add to 10 * log10(2) = 3.01 dB. Any expectation other than
        // "flat" or "notch" ends up in this branch.
        QVERIFY2(std::abs(atCrossover - 10.0 * std::log10(2.0)) < 0.01, qPrintable(QString::number(atCrossover)));
    }
}

void TestAcousticSum::outputStage_data()
{
    // Output A (a Butterworth low-pass at 1 kHz on IN-1) after one edit, as a
    // factor on the unedited output: gain in dB, polarity, delay in steps, or
    // silence.
    QTest::addColumn<ProgramImage>("image");
    QTest::addColumn<double>("gainDb");
    QTest::addColumn<int>("sign");
    QTest::addColumn<int>("delaySteps");

    QTest::newRow("nothing changed") << edited([](ProgramImage &) {}) << 0.0 << 1 << 0;
    // Gain codes are half decibels with 181 as 0 dB: (193 - 181) / 2 = +6, and 91 gives -45. Code
    // 0 is not the low end of that line but Off.
    QTest::newRow("output gain +6 dB") << edited([](ProgramImage &i) { i.setOutGain(0, 193); }) << 6.0 << 1 << 0;
    QTest::newRow("output gain -45 dB") << edited([](ProgramImage &i) { i.setOutGain(0, 91); }) << -45.0 << 1 << 0;
    QTest::newRow("inverse polarity") << edited([](ProgramImage &i) { i.setPhaseInverse(0, 1); }) << 0.0 << -1 << 0;
    QTest::newRow("output delay") << edited([](ProgramImage &i) { i.setDelaySteps(0, 645); }) << 0.0 << 1 << 645;
    QTest::newRow("longest output delay")
        << edited([](ProgramImage &i) { i.setDelaySteps(0, MaxDelaySteps); }) << 0.0 << 1 << int(MaxDelaySteps);
    QTest::newRow("master delay of IN-1 adds to the output's") << edited([](ProgramImage &i) {
        i.setDelaySteps(0, 100);
        i.setMasterDelay(0, 23);
    }) << 0.0 << 1 << 123;
    QTest::newRow("master delay of IN-2 is not in the way")
        << edited([](ProgramImage &i) { i.setMasterDelay(1, 500); }) << 0.0 << 1 << 0;
    QTest::newRow("input gain -10 dB") << edited([](ProgramImage &i) { i.setInGain(0, 161); }) << -10.0 << 1 << 0;
    // MIX is the mean of both inputs, not their sum: two equal inputs give (1 + 1) / 2 = 1. With
    // one silent, as in the next row, half remains, -6.02 dB.
    QTest::newRow("on MIX, both inputs alike") << edited([](ProgramImage &i) {
        i.setSource(0, 0);
        i.setMasterDelay(0, 77);
        i.setMasterDelay(1, 77);
    }) << 0.0 << 1 << 77;
    QTest::newRow("on MIX with IN-2 muted: half of IN-1") << edited([](ProgramImage &i) {
        i.setSource(0, 0);
        i.setInMute(1, 1);
    }) << -20.0 * std::log10(2.0) << 1 << 0;
    QTest::newRow("source beyond IN-2 read as MIX") << edited([](ProgramImage &i) {
        i.setSource(0, 9);
        i.setInGain(1, 0);
    }) << -20.0 * std::log10(2.0) << 1 << 0;
    // Silence: sign 0.
    QTest::newRow("output gain Off") << edited([](ProgramImage &i) { i.setOutGain(0, 0); }) << 0.0 << 0 << 0;
    // Code 205 is +12 dB. By the half-decibel rule 206 would be +12.5 dB, but it has to silence
    // the output.
    QTest::newRow("output gain code beyond +12 dB is Off")
        << edited([](ProgramImage &i) { i.setOutGain(0, 206); }) << 0.0 << 0 << 0;
    QTest::newRow("output muted") << edited([](ProgramImage &i) { i.setOutputOn(0, 0); }) << 0.0 << 0 << 0;
    QTest::newRow("source input muted") << edited([](ProgramImage &i) { i.setInMute(0, 1); }) << 0.0 << 0 << 0;
    QTest::newRow("source input's gain Off") << edited([](ProgramImage &i) { i.setInGain(0, 0); }) << 0.0 << 0 << 0;
}

void TestAcousticSum::outputStage()
{
    QFETCH(ProgramImage, image);
    QFETCH(double, gainDb);
    QFETCH(int, sign);
    QFETCH(int, delaySteps);

    const ProgramImage base = edited([](ProgramImage &) {});
    for (double hz : {20.0, 440.0, 1000.0, 5123.0, 19990.0}) {
        const double seconds = delaySteps * Units::MsPerDelayStep / 1000.0;
        // Gain and sign scale the response and the delay turns it by -2π * hz * seconds. A sign of
        // 0 makes the whole factor zero, which is how the silent rows are expressed.
        const Complex factor
            = double(sign) * std::pow(10.0, gainDb / 20.0) * std::polar(1.0, -2.0 * std::numbers::pi * hz * seconds);
        const Complex expected = outputComplex(base, 0, hz) * factor;
        const Complex got = outputComplex(image, 0, hz);
        // The bound is relative, since the low-pass makes the response small at high frequencies.
        // The tiny absolute part keeps it from being zero in the silent rows.
        QVERIFY2(std::abs(got - expected) <= 1e-9 * std::abs(expected) + 1e-15,
                 qPrintable(QStringLiteral("at %1 Hz: (%2, %3), expected (%4, %5)")
                                .arg(hz)
                                .arg(got.real())
                                .arg(got.imag())
                                .arg(expected.real())
                                .arg(expected.imag())));
    }
}

void TestAcousticSum::inputEqualiserCountsWhenOn()
{
    const PeqBand band{quint8(Peaking), 60, 40, QIndex097};
    ProgramImage off = edited([&](ProgramImage &i) { i.setInputBand(0, 4, band); });
    ProgramImage on = off;
    on.setPeqOn(0, 1);
    // A band counts if its input's equaliser is on and its flag is set. Clearing the flag while
    // the equaliser stays on tests the second condition alone; the image "off" tests the first.
    BandActiveFlags switchedOff = BandActiveFlags::fromImage(on);
    switchedOff.input[0][4] = 0;

    const ProgramImage base = edited([](ProgramImage &) {});
    for (double hz : {100.0, axisFrequency(60), 3000.0}) {
        const Complex plain = outputComplex(base, 0, hz);
        QCOMPARE(outputComplex(off, 0, hz), plain);
        QCOMPARE(outputComplex(on, switchedOff, 0, hz), plain);
        const Complex withBand = plain * bandComplex(band, hz);
        QVERIFY(std::abs(outputComplex(on, 0, hz) - withBand) < 1e-12);
    }
    // A peaking band reaches its gain (+8 dB) at the frequency its step shows.
    QVERIFY(std::abs(db(bandComplex(band, axisFrequency(60))) - 8.0) < 1e-9);
}

void TestAcousticSum::linkedOutputTakesTheLeadsSettings()
{
    // A and B linked, A leads: B plays A's filter, band, gain, polarity and
    // delay, but from its own source and with its own mute.
    ProgramImage image = plainImage();
    image.setLinkMask(0, 0x30);
    image.setLinkMask(1, 0x30);
    image.setLpType(0, 11);
    image.setLpFreqIndex(0, Step1kHz);
    image.setOutputBand(0, 1, PeqBand{quint8(HiShelf), 90, 40, 0});
    image.setOutGain(0, 171);
    image.setPhaseInverse(0, 1);
    image.setDelaySteps(0, 300);
    // These settings of B must be ignored. Its gain is Off, so B would fall silent at once if its
    // own value were used.
    image.setHpType(1, 4);
    image.setHpFreqIndex(1, 50);
    image.setOutGain(1, 0);
    image.setSource(1, 2);
    image.setMasterDelay(1, 40);

    for (double hz : {50.0, 1000.0, 12000.0}) {
        const Complex lead = outputComplex(image, 0, hz);
        // IN-1 has no master delay, so the 40 steps of IN-2 are the entire difference between B
        // and its lead.
        const Complex master = std::polar(1.0, -2.0 * std::numbers::pi * hz * Units::delayMs(40) / 1000.0);
        QVERIFY(std::abs(outputComplex(image, 1, hz) - lead * master) < 1e-12);
    }
    image.setOutputOn(1, 0);
    QCOMPARE(outputComplex(image, 1, 1000.0), Complex(0.0));
    QVERIFY(outputComplex(image, 0, 1000.0) != Complex(0.0));
}

void TestAcousticSum::silenceIsTheFloor()
{
    ProgramImage image = crossoverPair(0);
    // An empty list of outputs gives the floor, not minus infinity.
    QCOMPARE(sumDb(image, {}, CrossoverHz), SilenceDb);
    // The Butterworth pair cancels completely right at the crossover.
    QCOMPARE(sumDb(image, LowAndHigh, CrossoverHz), SilenceDb);
    image.setOutGain(0, 0);
    image.setOutGain(1, 0);
    QCOMPARE(sumDb(image, LowAndHigh, 300.0), SilenceDb);
}

void TestAcousticSum::garbledImagesStayFinite()
{
    // The fixed seed makes the same 300 images on each run, so a failure can be repeated.
    QRandomGenerator random(20261216);
    // The extremes are chosen for the arithmetic: squaring 1e-300 underflows to zero and squaring
    // 1e308 overflows to infinity, either of which can turn a filter's quotient into NaN.
    const std::vector<double> hz = {0.0, 1e-300, 16.0, 1000.0, 20700.0, 1e9, 1e30, 1e308};
    for (int n = 0; n < 300; ++n) {
        QByteArray bytes(ProgramImage::Size, Qt::Uninitialized);
        for (char &c : bytes)
            c = char(random.bounded(256));
        ProgramImage image;
        // Random bytes of the right size are accepted without a range check on the fields, so the
        // response code must cope with codes outside its tables.
        QVERIFY(image.assign(bytes));
        const BandActiveFlags flags = BandActiveFlags::fromImage(image);
        for (int o = 0; o < ProgramImage::OutputCount; ++o)
            for (double f : hz) {
                const Complex h = outputComplex(image, flags, o, f);
                QVERIFY(std::isfinite(h.real()) && std::isfinite(h.imag()));
            }
        for (double level : sumCurveDb(image, flags, {0, 1, 2, 3, 4, 5}, hz))
            QVERIFY(std::isfinite(level) && level >= SilenceDb);
    }
}

// The test needs no widgets, so it runs without a GUI application or a display.
QTEST_GUILESS_MAIN(TestAcousticSum)
#include "tst_acousticsum.moc"
