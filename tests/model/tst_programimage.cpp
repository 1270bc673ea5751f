#include "model/BandActiveFlags.h"
#include "model/ProgramImage.h"

#include <QTest>

class TestProgramImage : public QObject
{
    Q_OBJECT

private slots:
    void startUpBytePattern();
    void corrections_data();
    void corrections();
    void everyBadFieldIsCorrected();
    void programIdAboveFiftyIsKept();
    void locationRules();
    void assignRefusesWrongLength();
    void textFieldsArePadded();
    void bandFlagsFollowTypes();
};

void TestProgramImage::startUpBytePattern()
{
    ProgramImage image;
    image.setByte(100, 0x55); // the reset must overwrite whatever was there
    image.resetToDefaults();
    const QByteArray b = image.toByteArray();
    QCOMPARE(b.size(), 674);
    auto at = [&](int i) { return quint8(b[i]); };

    QCOMPARE(at(0), 0);
    QCOMPARE(at(1), 1);
    QCOMPARE(at(2), 0);
    QCOMPARE(at(3), 0);
    for (int i = 4; i <= 9; ++i)
        QCOMPARE(at(i), 0x20);
    for (int i = 10; i <= 286; ++i)
        QCOMPARE(at(i), quint8('.'));
    const quint8 system[15] = {0, 1, 24, 68, 40, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 15; ++i)
        QCOMPARE(at(287 + i), system[i]);
    QCOMPARE(at(302), 1);
    QCOMPARE(at(303), 1);
    for (int i = 304; i <= 372; ++i)
        QCOMPARE(at(i), 0);
    for (int band = 0; band < 22; ++band) {
        const int o = 373 + 4 * band;
        QCOMPARE(b.mid(o, 4).toHex(), QByteArray("0045182e"));
    }
    QCOMPARE(at(461), 181);
    QCOMPARE(at(462), 181);
    for (int i = 463; i <= 491; ++i)
        QCOMPARE(at(i), 0);
    const int ownBit[6] = {0x20, 0x10, 0x08, 0x04, 0x02, 0x01};
    for (int k = 0; k < 6; ++k) {
        const QByteArray rec = b.mid(492 + 28 * k, 28);
        QByteArray expected;
        expected.append(char(ownBit[k])).append(char(k < 3 ? 1 : 2));
        expected.append(QByteArray::fromHex("00010045"));
        for (int band = 0; band < 3; ++band)
            expected.append(QByteArray::fromHex("0045182e"));
        expected.append(QByteArray::fromHex("b500"
                                            "00000000"
                                            "0001"
                                            "0000"));
        QCOMPARE(rec.toHex(), expected.toHex());
    }
    QCOMPARE(b.mid(660), QByteArray(14, '\0'));
}

void TestProgramImage::corrections_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("size");
    QTest::addColumn<uint>("found");
    QTest::addColumn<uint>("expected");

    const int c = outputOffset(2);
    QTest::newRow("lpFreqIndex 0 becomes 1, not Off") << c + OutputField::lpFreqIndex << 1 << 0u << 1u;
    QTest::newRow("lpFreqIndex 123") << c + OutputField::lpFreqIndex << 1 << 123u << 1u;
    QTest::newRow("hpFreqIndex 122 becomes Off") << c + OutputField::hpFreqIndex << 1 << 122u << 0u;
    QTest::newRow("limiterIndex 54 becomes Off") << c + OutputField::limiterIndex << 1 << 54u << 0u;
    QTest::newRow("delaySteps 131072") << c + OutputField::delaySteps << 4 << 131072u << 0u;
    QTest::newRow("delaySteps top bits") << c + OutputField::delaySteps << 4 << 0xFF000001u << 0u;
    QTest::newRow("inValueC 206 becomes 181") << ImageOffset::inValueC + 1 << 1 << 206u << 181u;
    QTest::newRow("sysValueB 0 becomes 1") << ImageOffset::sysValueB << 1 << 0u << 1u;
    QTest::newRow("sysValueA 206") << ImageOffset::sysValueA << 1 << 206u << 0u;
    QTest::newRow("linkMask 0") << outputOffset(5) << 1 << 0u << 1u;
    QTest::newRow("linkMask 64") << outputOffset(0) << 1 << 64u << 1u;
    QTest::newRow("source 3") << outputOffset(1) + OutputField::source << 1 << 3u << 0u;
    QTest::newRow("input band freq 122") << inputBandOffset(1, 10) + BandField::freqIndex << 1 << 122u << 0u;
    QTest::newRow("output band Q 73") << outputBandOffset(4, 2) + BandField::qIndex << 1 << 73u << 0u;
    QTest::newRow("inTable IN-2 value 31") << inTableOffset(1, 30) << 1 << 49u << 0u;
    QTest::newRow("inputSelectMode 5") << ImageOffset::inputSelectMode << 1 << 5u << 0u;
    QTest::newRow("outputOn 2") << outputOffset(3) + OutputField::outputOn << 1 << 2u << 0u;
}

void TestProgramImage::corrections()
{
    QFETCH(int, offset);
    QFETCH(int, size);
    QFETCH(uint, found);
    QFETCH(uint, expected);

    ProgramImage image;
    if (size == 4)
        image.setU32(offset, found);
    else
        image.setByte(offset, quint8(found));
    ProgramImage before = image;

    QList<RangeCorrection> list;
    QVERIFY(image.checkRanges(&list));
    QCOMPARE(list.size(), 1);
    QCOMPARE(list[0].field.offset, offset);
    QCOMPARE(list[0].found, found);
    QCOMPARE(list[0].resetTo, expected);
    QCOMPARE(size == 4 ? image.u32(offset) : quint32(image.byte(offset)), expected);

    // nothing else changed
    if (size == 4)
        before.setU32(offset, expected);
    else
        before.setByte(offset, quint8(expected));
    QVERIFY(image == before);
}

void TestProgramImage::everyBadFieldIsCorrected()
{
    ProgramImage image;
    for (int k = 0; k < 6; ++k)
        image.setLimiterIndex(k, 200);
    image.setByte(ImageOffset::sysFlag0, 9);
    image.setDelaySteps(5, 0xFFFFFFFF);
    QList<RangeCorrection> list;
    QVERIFY(image.checkRanges(&list));
    QCOMPARE(list.size(), 8);
    for (int k = 0; k < 6; ++k)
        QCOMPARE(image.limiterIndex(k), 0);
    QCOMPARE(image.byte(ImageOffset::sysFlag0), 0);
    QCOMPARE(image.delaySteps(5), 0u);
    QVERIFY(!image.checkRanges());
}

void TestProgramImage::programIdAboveFiftyIsKept()
{
    ProgramImage image;
    image.setProgramId(51);
    QList<RangeCorrection> list;
    QVERIFY(image.checkRanges(&list));
    QCOMPARE(image.programId(), 51);
    QCOMPARE(image.programIdText(), QStringLiteral("XX"));
    QCOMPARE(list.size(), 1);
    QVERIFY(list[0].kept);
    QCOMPARE(list[0].field.name, QStringLiteral("programId"));

    image.setProgramId(50);
    QCOMPARE(image.programIdText(), QStringLiteral("50"));
    image.setProgramId(7);
    QCOMPARE(image.programIdText(), QStringLiteral("07"));
    QVERIFY(!image.checkRanges());
}

void TestProgramImage::locationRules()
{
    QCOMPARE(inputBandOffset(0, 0), 373);
    QCOMPARE(inputBandOffset(1, 0), 377);
    QCOMPARE(inputBandOffset(0, 1), 381);
    QCOMPARE(inputBandOffset(1, 10), 457);
    QCOMPARE(outputOffset(5), 632);
    QCOMPARE(outputBandOffset(2, 1), 492 + 56 + 6 + 4);
    QCOMPARE(pairedInputOffset(ImageOffset::inGain, 1), 462);
    QCOMPARE(inTableOffset(1, 30), 367);
    QCOMPARE(masterDelayOffset(1), 488);

    ProgramImage image;
    image.setMasterDelay(1, 0x01020304);
    QCOMPARE(image.byte(488), 0x04); // little-endian
    QCOMPARE(image.byte(491), 0x01);
    image.setOutputBand(1, 2, PeqBand{3, 10, 20, 30});
    QCOMPARE(image.byte(outputOffset(1) + 14), 3);
    QCOMPARE(image.outputBand(1, 2), (PeqBand{3, 10, 20, 30}));
}

void TestProgramImage::assignRefusesWrongLength()
{
    ProgramImage image;
    image.setProgramId(9);
    const ProgramImage before = image;
    QVERIFY(!image.assign(QByteArray(673, 'x')));
    QVERIFY(!image.assign(QByteArray(675, 'x')));
    QVERIFY(image == before);
    QVERIFY(image.assign(QByteArray(674, '\x01')));
    QCOMPARE(image.byte(673), 1);
}

void TestProgramImage::textFieldsArePadded()
{
    ProgramImage image;
    image.setProgramName("Hall");
    QCOMPARE(image.programName(), QByteArray("Hall................."));
    image.setProgramName(QByteArray(40, 'x'));
    QCOMPARE(image.programName(), QByteArray(21, 'x'));
    QCOMPARE(image.byte(ImageOffset::programInfo), quint8('.')); // the neighbour is untouched
}

void TestProgramImage::bandFlagsFollowTypes()
{
    ProgramImage image;
    PeqBand b;
    b.type = 5;
    image.setInputBand(1, 10, b);
    image.setOutputBand(3, 0, b);
    const BandActiveFlags flags = BandActiveFlags::fromImage(image);
    QCOMPARE(flags.input[1][10], 1);
    QCOMPARE(flags.input[0][10], 0);
    QCOMPARE(flags.output[3][0], 1);
    QCOMPARE(flags.output[3][1], 0);
}

QTEST_APPLESS_MAIN(TestProgramImage)
#include "tst_programimage.moc"
