/*
 * Checks how typed text becomes the indexes and step counts the program stores. Each check is a
 * pair of slots: the _data slot fills a table of rows, and Qt Test runs the slot of the same name
 * once per row, which fetches the columns by name and compares one parser result. Many rows sit at
 * limits, because the index parsers must give a usable index for empty, negative and far too large
 * input too.
 */
#include "model/ProgramImage.h"
#include "model/ValueParsers.h"
#include "model/ValueTables.h"

#include <QTest>

class TestValueParsers : public QObject
{
    Q_OBJECT

private slots:
    void leadingNumber_data();
    void leadingNumber();
    void frequencyEntry_data();
    void frequencyEntry();
    void highPass_data();
    void highPass();
    void lowPass_data();
    void lowPass();
    void qIndex_data();
    void qIndex();
    void levelIndex_data();
    void levelIndex();
    void delaySteps_data();
    void delaySteps();
};

// Reading stops at the first character that cannot continue a plain decimal, so "1e5" gives 1 and
// "0x10" gives 0, both as found numbers. "nan" and "." hold no digits, so they give no value at
// all.
void TestValueParsers::leadingNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("has");
    QTest::addColumn<double>("value");
    QTest::newRow("plain") << "12" << true << 12.0;
    QTest::newRow("blanks and unit") << "  1.5k" << true << 1.5;
    QTest::newRow("negative") << "-3" << true << -3.0;
    QTest::newRow("fraction only") << ".25" << true << 0.25;
    QTest::newRow("trailing dot") << "7." << true << 7.0;
    QTest::newRow("empty") << "" << false << 0.0;
    QTest::newRow("letters") << "Off" << false << 0.0;
    QTest::newRow("dot alone") << "." << false << 0.0;
    QTest::newRow("nan") << "nan" << false << 0.0;
    QTest::newRow("inf") << "inf" << false << 0.0;
    QTest::newRow("no exponent") << "1e5" << true << 1.0;
    QTest::newRow("hex is not a number") << "0x10" << true << 0.0;
}

void TestValueParsers::leadingNumber()
{
    QFETCH(QString, text);
    QFETCH(bool, has);
    QFETCH(double, value);
    const auto v = Parse::leadingNumber(text);
    // Has to precede the dereference: a failed QCOMPARE leaves the function, so *v is reached only
    // when a value is there.
    QCOMPARE(v.has_value(), has);
    if (has)
        QCOMPARE(*v, value);
}

// Entries run from 0 (20 Hz) to 120 (20 kHz). The nearest one wins and a tie goes up: 975 lies
// midway between 950 (67) and 1000 (68) and gives 68. A unit counts only at the end, so "12k5" is
// 12 Hz and lands on entry 0.
void TestValueParsers::frequencyEntry_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("entry");
    QTest::newRow("1.5k") << "1.5k" << 75;
    QTest::newRow("990 to nearer 1.00 kHz") << "990" << 68;
    QTest::newRow("midpoint goes up") << "975" << 68;
    QTest::newRow("just below midpoint") << "974" << 67;
    QTest::newRow("exact") << "950" << 67;
    QTest::newRow("KHZ suffix") << "2khz" << 80;
    QTest::newRow("KH suffix") << "2KH" << 80;
    QTest::newRow("KZ suffix") << "2kz" << 80;
    QTest::newRow("12k5 is 12 Hz") << "12k5" << 0;
    QTest::newRow("above 20 kHz capped") << "99999" << 120;
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("negative") << "-3" << 0;
    QTest::newRow("no number") << "abc" << 0;
    QTest::newRow("huge") << QString(400, QLatin1Char('9')) << 120;
    QTest::newRow("nan") << "nan" << 0;
    QTest::newRow("trailing blank after unit") << "1k " << 68;
}

void TestValueParsers::frequencyEntry()
{
    QFETCH(QString, text);
    QFETCH(int, entry);
    QCOMPARE(Parse::frequencyEntry(text), entry);
}

// A step is the entry plus one, which leaves 0 for Off: 1.5 kHz is entry 75 and step 76. 10 lies
// under the table and means Off, while 30000 stops at step 121.
void TestValueParsers::highPass_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("index");
    QTest::newRow("off") << "off" << HighPassOff;
    QTest::newRow("OFF") << "OFF" << HighPassOff;
    QTest::newRow("F") << "F" << HighPassOff;
    QTest::newRow("0") << "0" << HighPassOff;
    QTest::newRow("10") << "10" << HighPassOff;
    QTest::newRow("20 is 20.0 Hz") << "20" << 1;
    QTest::newRow("100") << "100" << 29;
    QTest::newRow("1.5k") << "1.5k" << 76;
    QTest::newRow("30000 capped") << "30000" << 121;
    QTest::newRow("empty") << "" << HighPassOff;
}

void TestValueParsers::highPass()
{
    QFETCH(QString, text);
    QFETCH(int, index);
    QCOMPARE(Parse::highPassFreqIndex(text), index);
}

// Here Off lies above the table, so 25k gives Off and 0 gives step 1. Text without a number also
// gives step 1, unlike the high pass, where it means Off.
void TestValueParsers::lowPass_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("index");
    QTest::newRow("off") << "off" << LowPassOff;
    QTest::newRow("Off") << "Off" << LowPassOff;
    QTest::newRow("f") << "f" << LowPassOff;
    QTest::newRow("25k") << "25k" << LowPassOff;
    QTest::newRow("30000") << "30000" << LowPassOff;
    QTest::newRow("20k") << "20k" << 121;
    QTest::newRow("20000") << "20000" << 121;
    QTest::newRow("990") << "990" << 69;
    QTest::newRow("1.5k") << "1.5k" << 76;
    QTest::newRow("0 is 20 Hz") << "0" << 1;
    QTest::newRow("no number") << "-" << 1;
}

void TestValueParsers::lowPass()
{
    QFETCH(QString, text);
    QFETCH(int, index);
    QCOMPARE(Parse::lowPassFreqIndex(text), index);
}

// Index 20 is 0.97, so 0.99 stays there while 1.01 is nearer to index 21. Values beyond the table
// stop at 0 or 72.
void TestValueParsers::qIndex_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("index");
    QTest::newRow("25 capped to 19.4") << "25" << 72;
    QTest::newRow("exact table text") << "4.33(0.23)" << 46;
    QTest::newRow("first four characters only") << "0.975" << 20;
    QTest::newRow("between, nearer lower") << "0.99" << 20;
    QTest::newRow("between, nearer upper") << "1.01" << 21;
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("negative") << "-5" << 0;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("huge") << "9999999" << 72;
}

void TestValueParsers::qIndex()
{
    QFETCH(QString, text);
    QFETCH(int, index);
    QCOMPARE(Parse::qIndex(text), index);
}

// Levels go in half dB from -12, so the index is (dB + 12) * 2, rounded: 0.2 gives 24.4 and index
// 24, 0.25 gives 24.5 and index 25. Text without a number means 0 dB, index 24, not the bottom of
// the range.
void TestValueParsers::levelIndex_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("shown");
    QTest::newRow("-20 floors at -12") << "-20" << 0 << "-12.0";
    QTest::newRow("0.2 rounds to 0.0") << "0.2" << 24 << "0.0";
    QTest::newRow("0.25 midpoint goes up") << "0.25" << 25 << "0.5";
    QTest::newRow("+12 cap") << "40" << 48 << "12.0";
    QTest::newRow("-12") << "-12" << 0 << "-12.0";
    QTest::newRow("-11.8") << "-11.8" << 0 << "-12.0";
    QTest::newRow("-11.7") << "-11.7" << 1 << "-11.5";
    QTest::newRow("no number is 0 dB") << "x" << 24 << "0.0";
    QTest::newRow("huge negative") << "-99999999999" << 0 << "-12.0";
}

void TestValueParsers::levelIndex()
{
    QFETCH(QString, text);
    QFETCH(int, index);
    QFETCH(QString, shown);
    const int n = Parse::levelIndex(text);
    QCOMPARE(n, index);
    QCOMPARE(Units::levelText(n), shown);
}

// A step is about 0.0155152 ms and fractions are dropped: 1 ms is 64.45 steps and gives 64. The
// longest delay, written out in full, must come back as 131071 and not one less through rounding.
void TestValueParsers::delaySteps_data()
{
    QTest::addColumn<QString>("text");
    // The rows need the u suffix, because Qt Test rejects a value whose type differs from its
    // column.
    QTest::addColumn<uint>("steps");
    QTest::newRow("2100 clamps to the largest delay") << "2100" << 131071u;
    QTest::newRow("largest exactly") << "2033.5864242424243" << 131071u;
    QTest::newRow("1 ms truncates") << "1" << 64u;
    QTest::newRow("empty") << "" << 0u;
    QTest::newRow("negative") << "-5" << 0u;
    QTest::newRow("one step") << "0.0155152" << 1u;
    QTest::newRow("just under one step") << "0.0155" << 0u;
    QTest::newRow("huge") << QString(500, QLatin1Char('9')) << 131071u;
    QTest::newRow("nan") << "nan" << 0u;
}

void TestValueParsers::delaySteps()
{
    QFETCH(QString, text);
    QFETCH(uint, steps);
    QCOMPARE(Parse::delaySteps(text), steps);
}

QTEST_APPLESS_MAIN(TestValueParsers)
#include "tst_valueparsers.moc"
