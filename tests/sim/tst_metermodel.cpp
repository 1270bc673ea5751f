/*
 * Checks the simulated meters: MeterModel::levels() turns a program image and a time into input
 * levels, output levels and limiting flags, and MeterModel::frame() writes these as the M reply.
 * As the levels move with time, the tests compare two images at the same moment or hold one
 * against a bound, repeated over Times. A level counts in dB with 90 at 0 dBFS. The last test
 * takes the whole way through a VirtualDevice, from commands to the reply.
 */
#include "MeterModel.h"
#include "VirtualDevice.h"

#include <QTest>

// Times spread over a minute of programme.
static const double Times[] = {0.0, 0.37, 1.1, 2.9, 5.5, 8.25, 13.0, 21.7, 34.2, 55.9};

class TestMeterModel : public QObject
{
    Q_OBJECT

private slots:
    void frameLayout();
    void levelsMoveAndStayPlausible();
    void silencedOutputsStayAtTheFloor_data();
    void silencedOutputsStayAtTheFloor();
    void gainRaisesTheLevel_data();
    void gainRaisesTheLevel();
    void routingDecidesTheFeed();
    void limiterHoldsTheLevelAndSetsTheFlag_data();
    void limiterHoldsTheLevelAndSetsTheFlag();
    void crossoverTakesItsShare();
    void meterFrameFollowsCommands();
};

void TestMeterModel::frameLayout()
{
    MeterModel::Levels levels;
    levels.inputs = {90, 7};
    levels.outputs = {0, 15, 100, 130, 66, 5};
    levels.limiting = {false, true, false, false, true, false};
    const QByteArray frame = MeterModel::frame(levels, "04");
    QCOMPARE(frame.size(), 52);
    // Two inputs and six outputs take three digits each, so 7 becomes 007; after 18 zeros comes
    // one flag for each output, A first.
    QCOMPARE(frame, QByteArray("(04M090007000015100130066005") + QByteArray(18, '0') + "010010");
}

void TestMeterModel::levelsMoveAndStayPlausible()
{
    const ProgramImage image;
    QSet<int> seen;
    for (double t : Times) {
        const MeterModel::Levels l = MeterModel::levels(image, t);
        for (int v : l.inputs) {
            QVERIFY2(v >= 50 && v <= 90, qPrintable(QString::number(v)));
            seen.insert(v);
        }
        for (int v : l.outputs)
            QVERIFY(v >= 15 && v < 90);
        for (bool on : l.limiting)
            QVERIFY(!on);
    }
    // The set holds the values of both inputs over all times.
    QVERIFY(seen.size() >= 5); // it moves
    // the two inputs carry different programme
    QVERIFY(MeterModel::levels(image, 3.0).inputs[0] != MeterModel::levels(image, 3.0).inputs[1]);
}

void TestMeterModel::silencedOutputsStayAtTheFloor_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("value");
    // Each row is one setting that must silence an output on its own.
    QTest::newRow("output muted") << int(OutputField::outputOn) << 0;
    QTest::newRow("gain Off") << int(OutputField::outGain) << 0;
    QTest::newRow("unknown source") << int(OutputField::source) << 3;
}

void TestMeterModel::silencedOutputsStayAtTheFloor()
{
    QFETCH(int, field);
    QFETCH(int, value);
    ProgramImage image;
    // The high gain comes first because the "gain Off" row writes the same field again and its 0
    // has to win.
    image.setOutGain(2, 205);
    image.setOutByte(2, field, value);
    for (double t : Times) {
        const MeterModel::Levels l = MeterModel::levels(image, t);
        QVERIFY(l.outputs[2] <= 15);
        QVERIFY(!l.limiting[2]);
        // The neighbouring output still plays, so the silence belongs to output 2 and not to the
        // moment.
        QVERIFY(l.outputs[1] > 15);
    }
}

void TestMeterModel::gainRaisesTheLevel_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("raise");
    // Two codes make one dB and 181 is 0 dB: (205 - 181) / 2 = 12, (191 - 181) / 2 = 5, (141 -
    // 181) / 2 = -20.
    QTest::newRow("+12 dB") << 205 << 12;
    QTest::newRow("+5 dB") << 191 << 5;
    QTest::newRow("-20 dB") << 141 << -20;
}

void TestMeterModel::gainRaisesTheLevel()
{
    QFETCH(int, code);
    QFETCH(int, raise);
    ProgramImage plain;
    ProgramImage raised;
    raised.setOutGain(4, code);
    ProgramImage inputRaised;
    inputRaised.setInGain(1, code); // E is fed by IN-2
    for (double t : Times) {
        const int base = MeterModel::levels(plain, t).outputs[4];
        // Levels are whole numbers, so either side of the comparison may be rounded; one step of
        // difference is allowed.
        QVERIFY(qAbs(MeterModel::levels(raised, t).outputs[4] - (base + raise)) <= 1);
        QVERIFY(qAbs(MeterModel::levels(inputRaised, t).outputs[4] - (base + raise)) <= 1);
        QVERIFY(qAbs(MeterModel::levels(inputRaised, t).inputs[1] - (MeterModel::levels(plain, t).inputs[1] + raise))
                <= 1);
    }
}

void TestMeterModel::routingDecidesTheFeed()
{
    ProgramImage image;
    image.setInMute(0, 1); // IN-1 silent
    image.setSource(0, 1); // A from IN-1
    image.setSource(3, 2); // D from IN-2
    image.setSource(5, 0); // F from the mix
    for (double t : Times) {
        const MeterModel::Levels l = MeterModel::levels(image, t);
        QCOMPARE(l.inputs[0], 0);
        QVERIFY(l.inputs[1] > 15);
        QCOMPARE(l.outputs[0], 0);
        QVERIFY(l.outputs[3] > 15);
        QVERIFY(qAbs(l.outputs[5] - (l.outputs[3] - 3)) <= 1); // the mix of one live input: 3 dB down
    }
    // The same routing with the inputs' parts swapped: IN-1 plays again and IN-2 is shut by its
    // gain instead of its mute.
    image.setInMute(0, 0);
    image.setInGain(1, 0); // IN-2 gain Off
    for (double t : Times) {
        const MeterModel::Levels l = MeterModel::levels(image, t);
        QCOMPARE(l.outputs[3], 0);
        QVERIFY(l.outputs[0] > 15);
    }
}

void TestMeterModel::limiterHoldsTheLevelAndSetsTheFlag_data()
{
    QTest::addColumn<int>("limiter");
    QTest::addColumn<int>("held");
    // The threshold is (5 - code) / 2 dB: code 53 gives -24, 25 gives -10 and 1 gives +2, so the
    // level is held at 66, 80 or 92.
    QTest::newRow("-24 dBFS") << 53 << 90 - 24;
    QTest::newRow("-10 dBFS") << 25 << 90 - 10;
    QTest::newRow("+2 dBFS") << 1 << 90 + 2;
}

void TestMeterModel::limiterHoldsTheLevelAndSetsTheFlag()
{
    QFETCH(int, limiter);
    QFETCH(int, held);
    ProgramImage image;
    image.setInGain(0, 205);
    image.setOutGain(1, 205);
    image.setLpFreqIndex(1, 122); // full range: the programme at +24 dB gets past 0 dBFS
    image.setLimiterIndex(1, limiter);
    bool limited = false;
    for (double t : Times) {
        const MeterModel::Levels l = MeterModel::levels(image, t);
        QVERIFY(l.outputs[1] <= held);
        // The flag is on exactly when the level sits at the threshold.
        QCOMPARE(l.limiting[1], l.outputs[1] == held);
        limited = limited || l.limiting[1];
        QVERIFY(!l.limiting[0]); // A has no limiter
    }
    // Without this the test would also pass if the programme never reached the limiter at any of
    // the times.
    QVERIFY(limited);
}

void TestMeterModel::crossoverTakesItsShare()
{
    ProgramImage open;
    open.setHpFreqIndex(0, 0);
    open.setLpFreqIndex(0, 122);
    ProgramImage sub = open;
    sub.setHpFreqIndex(0, 13); // 40 Hz
    sub.setLpFreqIndex(0, 37); // 160 Hz: two of ten octaves
    // The high-pass lies above the low-pass, so hardly anything gets through; at least 30 dB must
    // be gone.
    ProgramImage crossed = open;
    crossed.setHpFreqIndex(0, 80);
    crossed.setLpFreqIndex(0, 40);
    for (double t : Times) {
        const int full = MeterModel::levels(open, t).outputs[0];
        // Two of ten octaves carry a fifth of the power, and 10 * log10(0.2) is about -7 dB.
        QVERIFY(qAbs(MeterModel::levels(sub, t).outputs[0] - (full - 7)) <= 1);
        QVERIFY(MeterModel::levels(crossed, t).outputs[0] <= full - 30);
    }
}

void TestMeterModel::meterFrameFollowsCommands()
{
    VirtualDevice device(1);
    // The first command switches output 2 (C) off; the other three drive output 5 (F) into its
    // limiter. Their answers are not looked at.
    device.receive("(01$0532000(01$0495205(01$0505053(01$0251205", 0);
    const QList<Answer> answers = device.receive("(01ME", 1000);
    QCOMPARE(answers.size(), 1);
    const QByteArray frame = answers.first().bytes;
    // Outputs start at 4 + 2 * 3 = 10, so C is at 10 + 2 * 3 = 16 and F at 10 + 5 * 3 = 25; the
    // flags start at 4 + 24 + 18 = 46.
    QCOMPARE(frame.mid(16, 3), QByteArray("000")); // C muted
    QCOMPARE(frame.mid(25, 3), QByteArray("066")); // F held at -24 dBFS
    QCOMPARE(frame.mid(46, 6), QByteArray("000001"));
}

QTEST_GUILESS_MAIN(TestMeterModel)
#include "tst_metermodel.moc"
