#include "model/ProgramComparison.h"
#include "model/ProgramFields.h"
#include "model/ProgramImage.h"

#include <QSet>
#include <QTest>

class TestProgramComparison : public QObject
{
    Q_OBJECT

private slots:
    void equalProgramsHaveNoDifferences();
    void threeFieldsDifferExactly();
    void everyByteBelongsToOneField();
    void deviceScopeLeavesOutWhatTheDeviceDoesNotCarry();
    void valuesInUnits_data();
    void valuesInUnits();
};

void TestProgramComparison::equalProgramsHaveNoDifferences()
{
    ProgramImage a;
    a.setOutGain(3, 100);
    const ProgramImage b = a;
    QVERIFY(ProgramComparison::compare(a, b).isEmpty());
    QVERIFY(ProgramComparison::compare(a, b, ProgramComparison::Scope::DeviceTransfer).isEmpty());
}

void TestProgramComparison::threeFieldsDifferExactly()
{
    ProgramImage a;
    ProgramImage b;
    a.setOutputBand(2, 1, PeqBand{1, 68, 30, 20});
    b.setOutputBand(2, 1, PeqBand{1, 68, 24, 20});
    a.setInGain(1, 171);
    a.setProgramName("Hall");
    b.setProgramName("Stage");

    const QList<FieldDifference> expected = {
        {"program/programName", '"' + QString::fromLatin1(a.programName()) + '"',
         '"' + QString::fromLatin1(b.programName()) + '"'},
        {"inputs/IN-2/inGain", "171 (-5.0 dB)", "181 (0.0 dB)"},
        {"outputs/Output-C/bands/band 2/levelIndex", "30 (3.0 dB)", "24 (0.0 dB)"},
    };
    QCOMPARE(ProgramComparison::compare(a, b), expected);
}

void TestProgramComparison::everyByteBelongsToOneField()
{
    // Whatever byte differs, exactly one field says so; the names are unique.
    const ProgramImage base;
    QSet<QString> names;
    for (const ProgramFieldValue &f : ProgramFields::list(base)) {
        QVERIFY2(!names.contains(f.name), qPrintable(f.name));
        names.insert(f.name);
    }
    int notCarried = 0;
    for (int offset = 0; offset < ProgramImage::Size; ++offset) {
        ProgramImage changed = base;
        changed.setByte(offset, quint8(base.byte(offset) ^ 0x5A));
        const QList<FieldDifference> d = ProgramComparison::compare(base, changed);
        QVERIFY2(d.size() == 1, qPrintable(QStringLiteral("offset %1: %2 differences").arg(offset).arg(d.size())));
        if (ProgramComparison::compare(base, changed, ProgramComparison::Scope::DeviceTransfer).isEmpty())
            ++notCarried;
    }
    // programId, programValid, 6 header, 8 system and 6 x 2 output reserved
    // bytes, and the 14 bytes of the trailer.
    QCOMPARE(notCarried, 2 + 6 + 8 + 12 + 14);
}

void TestProgramComparison::deviceScopeLeavesOutWhatTheDeviceDoesNotCarry()
{
    ProgramImage file;
    ProgramImage device = file;
    device.setProgramId(7);
    device.setByte(ImageOffset::programValid, quint8(file.byte(ImageOffset::programValid) ^ 1));
    device.setByte(ImageOffset::headerReserved + 2, 0x41);
    device.setByte(ImageOffset::sysReserved + 7, 3);
    device.setByte(outputOffset(5) + OutputField::outReserved + 1, 9);
    device.setByte(ImageOffset::imageTrailer + 13, 1);
    device.setDelaySteps(0, 10000);

    const QList<FieldDifference> whole = ProgramComparison::compare(file, device);
    QCOMPARE(whole.size(), 7);
    const QList<FieldDifference> carried
        = ProgramComparison::compare(file, device, ProgramComparison::Scope::DeviceTransfer);
    QCOMPARE(carried.size(), 1);
    QCOMPARE(carried[0].name, QStringLiteral("outputs/Output-A/delaySteps"));
    QCOMPARE(carried[0].second, QStringLiteral("10000 (155.1515 ms, 53.0000 m, 0173 ft 10.61 in)"));
}

void TestProgramComparison::valuesInUnits_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::newRow("gain off") << outputOffset(1) + OutputField::outGain << 0 << "outputs/Output-B/outGain"
                              << "0 (Off)";
    QTest::newRow("limiter") << outputOffset(4) + OutputField::limiterIndex << 5 << "outputs/Output-E/limiterIndex"
                             << "5 (0.0 dBFS)";
    QTest::newRow("low-pass off") << outputOffset(0) + OutputField::lpFreqIndex << 122 << "outputs/Output-A/lpFreqIndex"
                                  << "122 (Off)";
    QTest::newRow("band type") << inputBandOffset(0, 10) << 4 << "inputs/IN-1/bands/band 11/bandType"
                               << "4 (Lo-Shelf)";
    QTest::newRow("opaque table value") << inTableOffset(1, 6) << 3 << "inputs/IN-2/inTable/value 7"
                                        << "3";
    QTest::newRow("out of range") << outputOffset(3) + OutputField::hpType << 40 << "outputs/Output-D/hpType"
                                  << "40 (out of range (0 .. 11), reset to 0 on loading)";
    QTest::newRow("reserved bytes") << ImageOffset::sysReserved + 1 << 0xAB << "system/sysReserved"
                                    << "\"00 AB 00 00 00 00 00 00\"";
    QTest::newRow("program number") << ImageOffset::programId << 51 << "program/programId"
                                    << "51 (out of range (0 .. 50), shown as XX)";
}

void TestProgramComparison::valuesInUnits()
{
    QFETCH(int, offset);
    QFETCH(int, value);
    QFETCH(QString, name);
    QFETCH(QString, text);
    ProgramImage a;
    ProgramImage b;
    b.setByte(offset, quint8(value));
    const QList<FieldDifference> d = ProgramComparison::compare(a, b);
    QCOMPARE(d.size(), 1);
    QCOMPARE(d[0].name, name);
    QCOMPARE(d[0].second, text);
}

QTEST_GUILESS_MAIN(TestProgramComparison)
#include "tst_programcomparison.moc"
