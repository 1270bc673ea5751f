/*
 * Pins down the fixed tables and the unit conversions that displays and parsers share. The checks
 * compare sizes, the first and last entries and a few known points in between, so a lost or added
 * entry shows up as a shifted value. Stored codes do not all start at the same place: some tables
 * are indexed from 0, while frequency steps count from 1 and gain code 0 means Off.
 */
#include "model/ValueTables.h"

#include <QTest>

class TestValueTables : public QObject
{
    Q_OBJECT

private slots:
    void tableSizes();
    void frequencySteps_data();
    void frequencySteps();
    void plotFrequencies();
    void gainTexts_data();
    void gainTexts();
    void delays();
    void limiterTexts();
    void qTable();
};

void TestValueTables::tableSizes()
{
    QCOMPARE(Tables::frequencyTexts().size(), 121);
    QCOMPARE(Tables::qTexts().size(), 73);
    QCOMPARE(Tables::filterTypeTexts().size(), 12);
    QCOMPARE(Tables::bandTypeTexts().size(), 6);
    QCOMPARE(Tables::sourceTexts(), (QStringList{"MIX", "IN-1", "IN_2"}));
    QCOMPARE(Tables::limiterTexts().size(), 54);
    QCOMPARE(Tables::filterTypeTexts()[5], QStringLiteral("-12db Bessel"));
    QCOMPARE(Tables::bandTypeTexts()[3], QStringLiteral(" Hi-Shelf"));
    // ascending, so that nearest-entry searches work
    for (int e = 1; e < 121; ++e)
        QVERIFY(Tables::frequencyHz(e) > Tables::frequencyHz(e - 1));
    for (int j = 1; j < 73; ++j)
        QVERIFY(Tables::qValue(j) > Tables::qValue(j - 1));
}

// Steps start at 1, so entryOfStep() takes one off: step 68 is entry 67, 950 Hz. The unit changes
// between steps 68 and 69, where the text goes from "950.0Hz" to "1.00kHz".
void TestValueTables::frequencySteps_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("hz");
    QTest::newRow("step 1") << 1 << "20.0Hz" << 20.0;
    QTest::newRow("step 68") << 68 << "950.0Hz" << 950.0;
    QTest::newRow("step 69") << 69 << "1.00kHz" << 1000.0;
    QTest::newRow("step 70") << 70 << "1.06kHz" << 1060.0;
    QTest::newRow("step 121") << 121 << "20.0kHz" << 20000.0;
}

void TestValueTables::frequencySteps()
{
    QFETCH(int, step);
    QFETCH(QString, text);
    QFETCH(double, hz);
    const int e = Tables::entryOfStep(step);
    QCOMPARE(Tables::frequencyWithUnit(e), text);
    QCOMPARE(Tables::frequencyHz(e), hz);
}

// The two lists are shifted against each other. The plain one starts at 20 Hz and has 20.7 kHz
// added after the table's end; the high-pass one has 16 Hz put in front, so its index equals the
// step: h[29] is 100 Hz, as step 29 is.
void TestValueTables::plotFrequencies()
{
    const auto &p = Tables::plotFrequencies();
    const auto &h = Tables::highPassPlotFrequencies();
    QCOMPARE(p[0], 20.0);
    QCOMPARE(p[69], 1060.0);
    QCOMPARE(p[120], 20000.0);
    QCOMPARE(p[121], 20700.0);
    QCOMPARE(h[0], 16.0);
    QCOMPARE(h[1], 20.0);
    QCOMPARE(h[29], 100.0);
    QCOMPARE(h[121], 20000.0);
    QCOMPARE(Tables::plotFrequencyTexts().last(), QStringLiteral("20.7"));
    QCOMPARE(Tables::highPassPlotFrequencyTexts().first(), QStringLiteral("16"));
}

// From code 1 the gain is -90 + (code - 1) / 2 dB: code 180 gives -90 + 89.5 = -0.5.
void TestValueTables::gainTexts_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("off") << 0 << "Off";
    QTest::newRow("lowest") << 1 << "-90.0";
    QTest::newRow("0 dB") << 181 << "0.0";
    QTest::newRow("half dB") << 180 << "-0.5";
    QTest::newRow("top") << 205 << "12.0";
}

void TestValueTables::gainTexts()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    QCOMPARE(Units::gainText(code), text);
    // The slider position must lead back to the same code, Off included, or moving between the two
    // would change a stored gain.
    QCOMPARE(Units::gainCodeFromSlider(Units::gainSliderFromCode(code)), code);
}

// Feet and inches are two parts of one length: 10000 steps are 53 m or 173.88 ft, shown as 173
// whole feet, and the remaining 0.88 ft is 10.61 inches. The formats with a width also check the
// padding blank.
void TestValueTables::delays()
{
    QCOMPARE(QString::asprintf("%.4f", Units::delayMs(131071)), QStringLiteral("2033.5864"));
    QCOMPARE(QString::asprintf("%.4f", Units::delayMs(10000)), QStringLiteral("155.1515"));
    QCOMPARE(QString::asprintf("%8.4f", Units::delayMetres(10000)), QStringLiteral(" 53.0000"));
    QCOMPARE(Units::delayWholeFeet(10000), 173);
    QCOMPARE(QString::asprintf("%5.2f", Units::delayInches(10000)), QStringLiteral("10.61"));
    QCOMPARE(QString::asprintf("%5.2f", Units::delayInches(1)), QStringLiteral(" 0.21"));
    QCOMPARE(Units::delayStepsFromMs(1.0), 64u);
    QCOMPARE(Units::delayStepsFromMs(-3.0), 0u);
    QCOMPARE(QString::asprintf("%.1f", Units::levelDb(0)), QStringLiteral("-12.0"));
    QCOMPARE(QString::asprintf("%.1f", Units::levelDb(48)), QStringLiteral("12.0"));
}

// After Off at 0 the entries fall by half a dB from 2.0: index 5 is 2.0 - 4 * 0.5 = 0.0 and index
// 53 is 2.0 - 52 * 0.5 = -24.0. The leading blanks belong to the texts.
void TestValueTables::limiterTexts()
{
    const QStringList &t = Tables::limiterTexts();
    QCOMPARE(t[0], QStringLiteral("  Off"));
    QCOMPARE(t[1], QStringLiteral("   2.0  dBFS"));
    QCOMPARE(t[5], QStringLiteral("   0.0  dBFS"));
    QCOMPARE(t[53], QStringLiteral(" -24.0  dBFS"));
    QCOMPARE(Units::limiterDbfs(5), 0.0);
}

void TestValueTables::qTable()
{
    QCOMPARE(Tables::qTexts()[46], QStringLiteral("4.33(0.23)"));
    QCOMPARE(Tables::qValue(0), 0.31);
    QCOMPARE(Tables::qValue(72), 19.4);
    QCOMPARE(Tables::qValue(20), 0.97);
    QCOMPARE(Tables::qValue(99), 0.0); // outside the table: no value rather than a crash
}

QTEST_APPLESS_MAIN(TestValueTables)
#include "tst_valuetables.moc"
