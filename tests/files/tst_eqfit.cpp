/*
 * Checks how parsed equaliser filters become the bands, gain, delay and PEQ switch of one channel
 * in a program image. A filter list, built by hand or read from a text, goes into EqImport::apply
 * with an image and a channel; the result holds a new image, an outcome, messages and a measure of
 * how closely the curves agree. Most tests then compare that image with the one passed in, so side
 * effects show as well as wanted changes. Filters that fit exactly are snapped to the device's
 * steps, others go through a fit, and the plain snap serves as the yardstick for both.
 */
#include "EqMessageLists.h"

#include "files/BoundedFile.h"
#include "files/EqBandSnap.h"
#include "files/EqChannel.h"
#include "files/EqFilterText.h"
#include "files/EqFit.h"
#include "files/EqImport.h"
#include "model/ProgramImage.h"
#include "model/ValueTables.h"

#include <QDir>
#include <QDirIterator>
#include <QTest>

#include <cmath>

using Kind = EqMessage::Kind;
using Outcome = EqImportResult::Outcome;

namespace {

// The line number matters only for messages and order, so tests with one filter leave it at 1.
EqFilter peak(double hz, double gainDb, double q, int line = 1)
{
    EqFilter f;
    f.line = line;
    f.bandType = EqBandType::Peaking;
    f.frequencyHz = hz;
    f.gainDb = gainDb;
    f.q = q;
    return f;
}

// Leaves Q absent and the order and corner flag at their defaults; a test that needs a corner
// shelf sets those fields afterwards.
EqFilter shelf(int type, double hz, double gainDb, int line = 1)
{
    EqFilter f;
    f.line = line;
    f.bandType = type;
    f.frequencyHz = hz;
    f.gainDb = gainDb;
    return f;
}

// Fills in the filter count as well, so the list is consistent in itself. Preamp and delay stay
// absent until a test sets them together with their lines.
EqFilterList listOf(const QList<EqFilter> &filters)
{
    EqFilterList list;
    list.filters = filters;
    list.filterLines = int(filters.size());
    return list;
}

// The bands each filter gives when snapped on its own, the rest None: the
// import of the texts that fit before the joint polish.
QList<PeqBand> snappedOneByOne(const QList<EqFilter> &filters, int count)
{
    // The result has exactly count bands. More filters than that would be dropped without notice,
    // so callers must keep to the count, as the test of the real texts does by skipping longer
    // ones.
    QList<PeqBand> bands;
    for (int b = 0; b < count; ++b) {
        // Each snap starts from a fresh default band and not from the previous one, so no setting
        // carries over between filters.
        PeqBand band;
        if (b < filters.size())
            band = EqBandSnap::snap(filters[b], band);
        else
            band.type = EqBandType::None;
        bands.append(band);
    }
    return bands;
}

} // namespace

class TestEqFit : public QObject
{
    Q_OBJECT

private slots:
    void textOnTheGridComesBackExact();
    void nearbyPeaksMergeIntoOneBand();
    void shelvesSurviveTheFit();
    void cornerFrequencyIsOneBreakFromTheHalfGainPoint_data();
    void cornerFrequencyIsOneBreakFromTheHalfGainPoint();
    void cornerShelvesSitAtTheirHalfGainFrequency_data();
    void cornerShelvesSitAtTheirHalfGainFrequency();
    void realTextsNeverEndWorseThanTheSnap_data();
    void realTextsNeverEndWorseThanTheSnap();
    void bandsOptionLeavesTheOtherBands();
    void preampBecomesTheGain_data();
    void preampBecomesTheGain();
    void peqOnIsSwitchedOnlyWhenAsked();
    void delayGoesIntoTheChannelsDelay();
};

// Nothing is left to improve when every value lies on a step of the device, so the outcome must be
// Exact and the fit must not run.
void TestEqFit::textOnTheGridComesBackExact()
{
    // Values the device's tables hold exactly, in both kinds of band.
    const QList<EqFilter> filters = {peak(63.0, -5.0, 4.33, 1), shelf(EqBandType::LoShelf, 80.0, 3.0, 2),
                                     peak(1000.0, 2.5, 1.37, 3), shelf(EqBandType::HiShelf, 8000.0, -1.5, 4)};
    const EqImportResult r = EqImport::apply(ProgramImage(), EqChannel::input(0), listOf(filters));
    QVERIFY2(r.outcome == Outcome::Exact, qPrintable(allText(r.messages)));
    QVERIFY(!r.fitted);
    QCOMPARE(r.bandsUsed, 4);
    // All 11 bands of the input are compared, not just the 4 used: bands 4 to 10 have to come out
    // as None.
    const QList<PeqBand> expected = snappedOneByOne(filters, 11);
    for (int b = 0; b < 11; ++b)
        QCOMPARE(EqChannel::input(0).band(r.image, b), expected[b]);
    QVERIFY2(r.quality.rmsDb < 0.01, qPrintable(r.qualityLine()));
}

void TestEqFit::nearbyPeaksMergeIntoOneBand()
{
    // Two peaks 1/20 octave apart with the same Q sound like one of twice
    // the gain between them.
    const double low = 1000.0;
    // 1000 x 2^(1/20) is about 1035 Hz.
    const double high = 1000.0 * std::pow(2.0, 1.0 / 20.0);
    const QList<EqFilter> filters = {peak(low, -3.0, 2.0, 1), peak(high, -3.0, 2.0, 2)};
    // One band for two filters forces the fit, since snapping them one by one would need two
    // bands.
    EqImportOptions one;
    one.bands = 1;
    ProgramImage image;
    const EqImportResult r = EqImport::apply(image, EqChannel::input(0), listOf(filters), one);
    QCOMPARE(r.outcome, Outcome::Snapped);
    QVERIFY(r.fitted);
    const PeqBand band = r.image.inputBand(0, 0);
    QCOMPARE(band.type, quint8(EqBandType::Peaking));
    // A band counts its frequency index from 1 while the table is read from 0, hence the
    // subtraction.
    const double hz = Tables::frequencyHz(band.freqIndex - 1);
    // The merged peak may lie anywhere from 970 Hz to about 1066 Hz, a margin of 3 % around the
    // two originals that leaves room for the device's frequency steps.
    QVERIFY2(hz >= low * 0.97 && hz <= high * 1.03, qPrintable(QString::number(hz)));
    // The gains add up to -3 + -3 = -6 dB, so adding 6 must leave almost nothing. The margin of
    // 0.5 dB allows a neighbouring level step.
    QVERIFY2(std::abs(Units::levelDb(band.levelIndex) + 6.0) <= 0.5, qPrintable(EqBandSnap::bandText(band)));
    QVERIFY2(r.quality.rmsDb < 0.1, qPrintable(r.qualityLine()));
    // The other bands are as they were.
    for (int b = 1; b < 11; ++b)
        QCOMPARE(r.image.inputBand(0, b), image.inputBand(0, b));
}

void TestEqFit::shelvesSurviveTheFit()
{
    // A tilt made of two shelves with small peaks between them: three
    // bands keep both shelves.
    const QList<EqFilter> filters = {
        shelf(EqBandType::LoShelf, 105.0, 6.0, 1), peak(300.0, 0.8, 3.0, 2),  peak(1200.0, -0.7, 4.0, 3),
        peak(2500.0, 1.0, 2.0, 4),                peak(5000.0, -0.8, 5.0, 5), shelf(EqBandType::HiShelf, 9000.0, -5.0, 6),
    };
    // Six filters go to an output, where three bands have to do, so the small peaks are what the
    // fit can give up.
    const EqImportResult r = EqImport::apply(ProgramImage(), EqChannel::output(2), listOf(filters));
    QVERIFY(r.fitted);
    QList<int> types;
    for (int b = 0; b < 3; ++b)
        types << EqChannel::output(2).band(r.image, b).type;
    // Only the presence of both types is asked for, as the fit is free to put a shelf in any of
    // the three bands.
    QVERIFY2(types.contains(EqBandType::LoShelf) && types.contains(EqBandType::HiShelf),
             qPrintable(allText(r.messages)));
    QVERIFY2(r.quality.rmsDb < 0.6, qPrintable(r.qualityLine()));
}

// The gains are as large as 30 dB on purpose: the distance of 3 dB at the corner is a limit that a
// shelf of small gain does not reach.
void TestEqFit::cornerFrequencyIsOneBreakFromTheHalfGainPoint_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("order");
    QTest::addColumn<double>("gainDb");
    QTest::newRow("LS 6dB boost") << int(EqBandType::LoShelf) << 1 << 30.0;
    QTest::newRow("LS 6dB cut") << int(EqBandType::LoShelf) << 1 << -30.0;
    QTest::newRow("HS 6dB boost") << int(EqBandType::HiShelf) << 1 << 30.0;
    QTest::newRow("LS 12dB boost") << int(EqBandType::LoShelf) << 2 << 30.0;
    QTest::newRow("HS 12dB cut") << int(EqBandType::HiShelf) << 2 << -30.0;
}

// Covers both meanings of a shelf's frequency, the corner as written and the half-gain point the
// bands are placed by, and checks that the conversion between them agrees with the curve.
void TestEqFit::cornerFrequencyIsOneBreakFromTheHalfGainPoint()
{
    // A shelf of large gain is 3 dB away from 0 dB at its corner, and at
    // half its gain at the converted frequency.
    QFETCH(int, type);
    QFETCH(int, order);
    QFETCH(double, gainDb);
    EqFilter f = shelf(type, 1000.0, gainDb);
    f.shelfOrder = order;
    f.cornerFrequency = true;
    // A boost passes its corner at +3 dB and a cut at -3 dB. The exact limit is 10 log10(2), about
    // 3.01 dB, which the tolerance of 0.1 below takes in.
    const double sign = gainDb > 0 ? 1.0 : -1.0;
    QVERIFY2(std::abs(EqFit::filterDb(f, 1000.0) - sign * 3.0) < 0.1,
             qPrintable(QString::number(EqFit::filterDb(f, 1000.0))));
    const double centre = EqFit::halfGainFrequency(f);
    // The half-gain point lies inside the shelf: below the corner for a low shelf, above it for a
    // high one. With the 12 dB formula of the next test, 30 dB shifts it by 10^(30 / 80), about
    // 2.37, so to roughly 422 Hz or 2371 Hz.
    QVERIFY(type == EqBandType::LoShelf ? centre < 1000.0 : centre > 1000.0);
    QVERIFY(std::abs(EqFit::filterDb(f, centre) - gainDb / 2.0) < 1e-6);
}

void TestEqFit::cornerShelvesSitAtTheirHalfGainFrequency_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<double>("halfGainHz");
    QTest::addColumn<double>("largestRms");
    // 100 / 10^(6 / 80) and 8000 x 10^(4 / 80). The 6 dB shelf takes the
    // free bands to follow its gentler slope (0: its first band may lie
    // anywhere).
    QTest::newRow("LS") << "Filter 1: ON LS Fc 100 Hz Gain 6 dB" << 84.1 << 0.05;
    QTest::newRow("HS 12dB") << "Filter 1: ON HS 12dB Fc 8000 Hz Gain -4 dB" << 8976.0 << 0.05;
    // A single band cannot copy the gentler slope, so the permitted error is larger here and the
    // position of the first band is not checked.
    QTest::newRow("LS 6dB") << "Filter 1: ON LS 6dB Fc 200 Hz Gain 6 dB" << 0.0 << 0.3;
}

void TestEqFit::cornerShelvesSitAtTheirHalfGainFrequency()
{
    QFETCH(QString, line);
    QFETCH(double, halfGainHz);
    QFETCH(double, largestRms);
    // Goes through importText, so the corner flag comes from the reader and the whole way from the
    // written line to the stored band is tested.
    const EqImportResult r = EqImport::importText(ProgramImage(), EqChannel::output(0), line);
    QVERIFY2(r.outcome != Outcome::Refused, qPrintable(allText(r.messages)));
    const PeqBand band = r.image.outputBand(0, 0);
    if (halfGainHz > 0.0) {
        QVERIFY(EqBandType::isShelf(band.type));
        const double hz = Tables::frequencyHz(band.freqIndex - 1);
        // The base-2 logarithm of the ratio is the distance in octaves, so being too low and too
        // high by the same interval count alike.
        QVERIFY2(std::abs(std::log2(hz / halfGainHz)) < 0.25, qPrintable(EqBandSnap::bandText(band)));
    }
    QVERIFY2(r.quality.rmsDb < largestRms, qPrintable(r.qualityLine()));
}

void TestEqFit::realTextsNeverEndWorseThanTheSnap_data()
{
    QTest::addColumn<QString>("path");
    QDirIterator it(QStringLiteral(CORVANE_FILTER_TEXTS), {QStringLiteral("*.txt")}, QDir::Files,
                    QDirIterator::Subdirectories);
    QStringList paths;
    while (it.hasNext())
        paths << it.next();
    // The directory iterator promises no order; sorting keeps the rows the same from run to run.
    paths.sort();
    for (const QString &p : std::as_const(paths))
        QTest::newRow(qPrintable(QDir(QStringLiteral(CORVANE_FILTER_TEXTS)).relativeFilePath(p))) << p;
}

// The fit has to pay for itself: over the real texts its error may equal that of the plain snap
// but not exceed it.
void TestEqFit::realTextsNeverEndWorseThanTheSnap()
{
    QFETCH(QString, path);
    const BoundedFile::Result read = BoundedFile::read(path, EqFilterText::MaxBytes, QStringLiteral("a filter text"));
    QVERIFY(read.ok());
    const EqFilterList list = EqFilterText::read(read.bytes);
    // An input has 11 bands, so a longer text has no one-by-one snap to compare with. Such texts
    // are skipped, not failed.
    if (list.refused() || list.filters.isEmpty() || list.filters.size() > 11)
        QSKIP("not a text of up to 11 filters that reads");
    const EqImportResult r = EqImport::apply(ProgramImage(), EqChannel::input(0), list);
    QVERIFY(r.outcome != Outcome::Refused);
    // Both errors are measured against the same curve, that of the text itself, which makes the
    // two numbers comparable.
    const EqFit::Quality snapped
        = EqFit::compare(EqFit::bandsCurve(snappedOneByOne(list.filters, 11)), EqFit::textCurve(list.filters));
    // The slack of 1e-9 covers rounding when both ways end in the same bands.
    QVERIFY2(r.quality.rmsDb <= snapped.rmsDb + 1e-9,
             qPrintable(QStringLiteral("%1 against %2").arg(r.quality.rmsDb).arg(snapped.rmsDb)));
}

void TestEqFit::bandsOptionLeavesTheOtherBands()
{
    ProgramImage image;
    // The second value runs from 20 to 70 in steps of 5, so no two bands are alike and one that
    // was moved or overwritten is noticed.
    for (int b = 0; b < 11; ++b)
        image.setInputBand(1, b, PeqBand{1, quint8(20 + 5 * b), 30, 20});
    QList<EqFilter> filters;
    // Eight peaks from 100 to 800 Hz with alternating signs cannot be placed one by one in three
    // bands, so the fit has to run.
    for (int i = 0; i < 8; ++i)
        filters << peak(100.0 * (i + 1), i % 2 ? 2.0 : -2.0, 2.0, i + 1);
    EqImportOptions three;
    three.bands = 3;
    const EqImportResult r = EqImport::apply(image, EqChannel::input(1), listOf(filters), three);
    QVERIFY(r.fitted);
    QCOMPARE(r.bandsChanged, 3);
    for (int b = 3; b < 11; ++b)
        QCOMPARE(r.image.inputBand(1, b), image.inputBand(1, b));
    // Puts the original three bands back into the result. If the images are then equal, the import
    // touched nothing else in the program, not even on other channels.
    ProgramImage rest = r.image;
    for (int b = 0; b < 3; ++b)
        rest.setInputBand(1, b, image.inputBand(1, b));
    QCOMPARE(rest, image);

    EqImportOptions tooMany;
    // More bands than an output can give are refused and not cut down to what fits, and a refused
    // import returns the image unaltered.
    tooMany.bands = 4;
    const EqImportResult refused = EqImport::apply(image, EqChannel::output(0), listOf(filters), tooMany);
    QCOMPARE(refused.outcome, Outcome::Refused);
    QCOMPARE(refused.image, image);
}

// One gain step is 0.5 dB, so -3.5 dB lies 7 steps below the code for 0 dB. A preamp of -3.3 dB is
// 6.6 steps and is rounded to 7 as well.
void TestEqFit::preampBecomesTheGain_data()
{
    QTest::addColumn<bool>("output");
    QTest::addColumn<bool>("linked");
    QTest::addColumn<double>("preamp");
    QTest::addColumn<int>("code"); // -1: not applied
    QTest::newRow("input") << false << false << -3.5 << Units::GainZeroDb - 7;
    QTest::newRow("linked inputs") << false << true << -6.0 << Units::GainZeroDb - 12;
    QTest::newRow("output") << true << false << -2.0 << Units::GainZeroDb - 4;
    QTest::newRow("to the nearest step") << false << false << -3.3 << Units::GainZeroDb - 7;
    // A preamp outside the range is left out altogether, not moved to the nearest limit, which
    // would change the level by an amount nobody asked for.
    QTest::newRow("above the range") << false << false << 15.0 << -1;
    QTest::newRow("below the range") << true << false << -120.0 << -1;
}

void TestEqFit::preampBecomesTheGain()
{
    QFETCH(bool, output);
    QFETCH(bool, linked);
    QFETCH(double, preamp);
    QFETCH(int, code);
    ProgramImage image;
    image.setInputLink(linked);
    EqFilterList list = listOf({peak(1000.0, -3.0, 1.4, 2)});
    list.preampDb = preamp;
    list.preampLine = 1;
    const EqChannel channel = output ? EqChannel::output(3) : EqChannel::input(0);
    const EqImportResult r = EqImport::apply(image, channel, list);
    // Even a preamp that cannot be applied must not cost the filters, so the import still goes
    // through.
    QVERIFY(r.outcome != Outcome::Refused);
    QCOMPARE(r.gainChanged, code >= 0);
    // Where the preamp is not applied, the expected gain is the one the image already had.
    const int expected = code >= 0 ? code : (output ? image.outGain(3) : image.inGain(0));
    QCOMPARE(output ? r.image.outGain(3) : r.image.inGain(0), expected);
    // Linked inputs take the same gain; in the other rows the second input has to stay as it was.
    QCOMPARE(r.image.inGain(1), linked ? expected : image.inGain(1));
    if (code < 0)
        QVERIFY2(hasKind(r.messages, Kind::Ignored) && allText(r.messages).contains(QLatin1String("not applied")),
                 qPrintable(allText(r.messages)));
    else
        QVERIFY2(allText(r.messages).contains(QLatin1String("line 1: Preamp")), qPrintable(allText(r.messages)));
}

// Bands written to an input that has its PEQ off have no audible effect. By default the import
// leaves the switch alone and says so in a message; only the option turns it on.
void TestEqFit::peqOnIsSwitchedOnlyWhenAsked()
{
    ProgramImage image;
    image.setPeqOn(0, 0);
    image.setPeqOn(1, 0);
    image.setInputLink(true);
    const EqFilterList list = listOf({peak(1000.0, -3.0, 1.4)});
    const EqImportResult left = EqImport::apply(image, EqChannel::input(0), list);
    QVERIFY(!left.peqSwitchedOn);
    QCOMPARE(left.image.peqOn(0), 0);
    QVERIFY(allText(left.messages).contains(QLatin1String("PEQ OFF")));

    EqImportOptions on;
    on.peqOn = true;
    const EqImportResult switched = EqImport::apply(image, EqChannel::input(0), list, on);
    QVERIFY(switched.peqSwitchedOn);
    QCOMPARE(switched.image.peqOn(0), 1);
    QCOMPARE(switched.image.peqOn(1), 1); // linked inputs switch together
    QVERIFY(allText(switched.messages).contains(QLatin1String("switched on (PEQ ON)")));

    // Outputs have no switch: the option changes nothing there.
    const EqImportResult out = EqImport::apply(image, EqChannel::output(0), list, on);
    QVERIFY(!out.peqSwitchedOn);
}

// The delay is stored in device steps, rounded to the nearest one, and in a different field for an
// output than for an input.
void TestEqFit::delayGoesIntoTheChannelsDelay()
{
    ProgramImage image;
    EqFilterList list = listOf({peak(1000.0, -3.0, 1.4, 2)});
    list.delayMs = 2.5;
    list.delayLine = 1;
    const EqImportResult out = EqImport::apply(image, EqChannel::output(4), list);
    QVERIFY(out.delayChanged);
    QCOMPARE(out.image.delaySteps(4), quint32(std::lround(2.5 * Units::DelayStepsPerMs)));
    const EqImportResult in = EqImport::apply(image, EqChannel::input(1), list);
    QCOMPARE(in.image.masterDelay(1), quint32(std::lround(2.5 * Units::DelayStepsPerMs)));

    // An output of a link group: the group's lead holds the delay and the
    // gain, as the delay and gain pages store them.
    ProgramImage group;
    // The same mask on outputs 1 and 2 makes them one group with output 1 as its lead. An import
    // into output 2 must therefore change the values of output 1 and leave its own alone.
    group.setLinkMask(1, 0x18);
    group.setLinkMask(2, 0x18);
    list.preampDb = -4.0;
    const EqImportResult linked = EqImport::apply(group, EqChannel::output(2), list);
    QCOMPARE(linked.image.delaySteps(1), quint32(std::lround(2.5 * Units::DelayStepsPerMs)));
    QCOMPARE(linked.image.delaySteps(2), group.delaySteps(2));
    // -4 dB at 0.5 dB a step is 8 steps below zero.
    QCOMPARE(linked.image.outGain(1), Units::GainZeroDb - 8);
    QCOMPARE(linked.image.outGain(2), group.outGain(2));
    // The list is used once more below; without the preamp, an Ignored message there can only come
    // from the delay.
    list.preampDb.reset();

    list.delayMs = 5000.0; // beyond the longest delay
    // A delay beyond the limit is left out whole and the old value stays, instead of the longest
    // possible delay being set.
    const EqImportResult tooLong = EqImport::apply(image, EqChannel::output(4), list);
    QVERIFY(!tooLong.delayChanged);
    QCOMPARE(tooLong.image.delaySteps(4), image.delaySteps(4));
    QVERIFY(hasKind(tooLong.messages, Kind::Ignored));
}

QTEST_GUILESS_MAIN(TestEqFit)
#include "tst_eqfit.moc"
