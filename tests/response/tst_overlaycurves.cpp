/*
 * Guards the curves kept by OverlayCurves against going stale, by changing a program at random and
 * comparing them with curves worked out from nothing. A round alters one value through
 * changeOneValue, at times flips band switches, then has sameAsFresh go through the input totals,
 * the output totals and the sum. One OverlayCurves object must live through all rounds, since a
 * new one would hold no old curve to return by mistake.
 */
#include "response/ChannelResponse.h"
#include "response/ComplexResponse.h"
#include "response/CrossoverResponse.h"
#include "response/OverlayCurves.h"

#include "model/BandActiveFlags.h"
#include "model/LinkGroups.h"
#include "model/ProgramImage.h"

#include <QRandomGenerator>
#include <QTest>

using namespace Response;

namespace {

// A linked output follows the lead of its group, so crossover and bands are both taken from the
// lead. The CrossoverResponse is new at each call and updated before outputTotal reads it, so no
// earlier row can slip in.
ResponseCurve freshOutputTotal(const ProgramImage &image, const BandActiveFlags &flags, int output)
{
    const int lead = LinkGroups::leadOutput(image.linkMask(output));
    CrossoverResponse rows;
    rows.update(image, lead);
    return outputTotal(image, flags, lead, rows);
}

// True when the kept curves are exactly the ones worked out afresh.
bool sameAsFresh(OverlayCurves &kept, const ProgramImage &image, const BandActiveFlags &flags,
                 const QList<int> &sumOutputs, QString *what)
{
    // Values are compared without tolerance. The first difference ends the search and is named in
    // what; the caller raises the failure, since QFAIL returns no value and does not fit a bool
    // function.
    for (int n = 0; n < ProgramImage::InputCount; ++n)
        if (kept.inputTotal(image, flags, n).db != inputTotal(image, flags, n).db) {
            *what = QStringLiteral("input %1").arg(n);
            return false;
        }
    for (int k = 0; k < ProgramImage::OutputCount; ++k)
        if (kept.outputTotal(image, flags, k).db != freshOutputTotal(image, flags, k).db) {
            *what = QStringLiteral("output %1").arg(k);
            return false;
        }
    // The fresh sum is worked out on the plot's own frequencies, so point i means the same
    // frequency in both.
    const std::vector<double> fresh = sumCurveDb(image, flags, sumOutputs, plotGridHz());
    const ResponseCurve sum = kept.sum(image, flags, sumOutputs);
    for (int i = 0; i < PointCount; ++i)
        if (sum.db[size_t(i)] != fresh[size_t(i)]) {
            *what
                = QStringLiteral("sum at point %1: %2 against %3").arg(i).arg(sum.db[size_t(i)]).arg(fresh[size_t(i)]);
            return false;
        }
    return true;
}

// bounded excludes its limit: types run from 0 to 6 and steps from 0 to 122, each one past the
// last valid value, while levels 0 to 48 and Q indices 0 to 59 stay in range.
PeqBand randomBand(QRandomGenerator &random)
{
    return PeqBand{quint8(random.bounded(7)), quint8(random.bounded(123)), quint8(random.bounded(49)),
                   quint8(random.bounded(60))};
}

// One value a curve may read, changed within or just beyond its range.
void changeOneValue(ProgramImage &image, QRandomGenerator &random)
{
    const int k = int(random.bounded(ProgramImage::OutputCount));
    const int n = int(random.bounded(ProgramImage::InputCount));
    switch (random.bounded(18)) {
    case 0:
        image.setHpType(k, int(random.bounded(13)));
        break;
    case 1:
        image.setHpFreqIndex(k, int(random.bounded(123)));
        break;
    case 2:
        image.setLpType(k, int(random.bounded(13)));
        break;
    case 3:
        image.setLpFreqIndex(k, int(random.bounded(124)));
        break;
    case 4:
        image.setOutputBand(k, int(random.bounded(ProgramImage::OutputBandCount)), randomBand(random));
        break;
    case 5:
        // Six bits, one per output, 0 included. A new mask can give an output another lead, whose
        // values its curve must then follow.
        image.setLinkMask(k, int(random.bounded(64)));
        break;
    case 6:
        image.setSource(k, int(random.bounded(4)));
        break;
    case 7:
        image.setOutGain(k, int(random.bounded(256)));
        break;
    case 8:
        image.setPhaseInverse(k, int(random.bounded(2)));
        break;
    case 9:
        image.setDelaySteps(k, random.bounded(2000u));
        break;
    case 10:
        image.setOutputOn(k, int(random.bounded(3)));
        break;
    case 11:
        image.setPeqOn(n, int(random.bounded(3)));
        break;
    case 12:
        image.setInGain(n, int(random.bounded(256)));
        break;
    case 13:
        image.setInMute(n, int(random.bounded(2)));
        break;
    case 14:
        image.setMasterDelay(n, random.bounded(2000u));
        break;
    case 15:
        image.setInputBand(n, int(random.bounded(ProgramImage::InputBandCount)), randomBand(random));
        break;
    case 16:
        // Any byte of the image, so fields without a case of their own change too, and the others
        // can get values far out of range.
        image.setByte(int(random.bounded(ProgramImage::Size)), quint8(random.bounded(256)));
        break;
    default:
        // The remaining value, 17, sets the output's own bit alone. Case 5 draws that mask just
        // once in 64 times.
        image.setLinkMask(k, 1 << k);
        break;
    }
}

} // namespace

class TestOverlayCurves : public QObject
{
    Q_OBJECT

private slots:
    void keptCurvesFollowEveryChange_data();
    void keptCurvesFollowEveryChange();
};

void TestOverlayCurves::keptCurvesFollowEveryChange_data()
{
    // A duplicate and two numbers that no output has: the kept and the fresh sum must treat them
    // alike.
    QTest::addColumn<QList<int>>("sumOutputs");
    QTest::newRow("all outputs") << QList<int>{0, 1, 2, 3, 4, 5};
    QTest::newRow("a pair") << QList<int>{0, 3};
    QTest::newRow("twice and out of range") << QList<int>{2, 2, -1, 9};
}

void TestOverlayCurves::keptCurvesFollowEveryChange()
{
    // A program changed one value or band switch at a time: the kept curves
    // must always be the fresh ones, so no value a curve reads is missing
    // from what decides whether it is worked out again.
    QFETCH(QList<int>, sumOutputs);
    // The fixed seed repeats the same changes at each run, so a reported round can be found again.
    QRandomGenerator random(7);
    ProgramImage image;
    for (int change = 0; change < 200; ++change)
        changeOneValue(image, random);
    // Taken once: later band changes do not refresh the switches, which are flipped on their own
    // below, so a band's values and its switch vary independently.
    BandActiveFlags flags = BandActiveFlags::fromImage(image);
    OverlayCurves kept;
    QString what;
    for (int round = 0; round < 600; ++round) {
        changeOneValue(image, random);
        // XOR with 1 turns a switch from 0 to 1 or back, in flags itself through the reference.
        // Rounds 0, 20, 40 and so on flip an output and an input switch together.
        if (round % 4 == 0) {
            auto &switches = flags.output[size_t(random.bounded(ProgramImage::OutputCount))];
            switches[size_t(random.bounded(ProgramImage::OutputBandCount))] ^= 1;
        }
        if (round % 5 == 0) {
            auto &switches = flags.input[size_t(random.bounded(ProgramImage::InputCount))];
            switches[size_t(random.bounded(ProgramImage::InputBandCount))] ^= 1;
        }
        if (!sameAsFresh(kept, image, flags, sumOutputs, &what))
            QFAIL(qPrintable(QStringLiteral("round %1: %2").arg(round).arg(what)));
    }
}

QTEST_MAIN(TestOverlayCurves)
#include "tst_overlaycurves.moc"
