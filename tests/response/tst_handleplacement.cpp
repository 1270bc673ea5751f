/*
 * Checks the conversions between an equaliser band's stored codes and the pixel of its handle,
 * forward with handleCentre and back with frequencyStepAt and levelCodeAt. Data rows pin exact
 * pixels and the choice between two neighbours, and a pair of loops shows that each code survives
 * the way to a pixel and back. Input outside the graph or the code range is held at the nearest
 * end and not refused.
 */
#include "response/HandlePlacement.h"
#include "response/PlotAxis.h"

#include <QTest>

using namespace Response;

// Where the equaliser bands' handles sit on the graph, and the band values a
// point of the graph stands for.
class TestHandlePlacement : public QObject
{
    Q_OBJECT

private slots:
    void centre_data();
    void centre();
    void everyStepAndLevelComesBack();
    void frequencyBetweenAndBeyondColumns_data();
    void frequencyBetweenAndBeyondColumns();
    void levelBetweenAndBeyondRows_data();
    void levelBetweenAndBeyondRows();
};

// A level code counts half decibels from -12 dB, and a decibel is 2.75 pixels. Code 48 is thus +12
// dB, 33 pixels above row 56, on row 23.
void TestHandlePlacement::centre_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("hasLevel");
    QTest::addColumn<QPoint>("expected");

    QTest::newRow("1 kHz, 0 dB") << 69 << 24 << true << QPoint(328, 56);
    QTest::newRow("20 Hz, +12 dB") << 1 << 48 << true << QPoint(0, 23);
    QTest::newRow("20 kHz, -12 dB") << 121 << 0 << true << QPoint(579, 89);
    QTest::newRow("+0.5 dB: one pixel up") << 69 << 25 << true << QPoint(328, 55);
    // Code 40 would be +8 dB, 22 pixels up on row 34; with hasLevel false it is ignored.
    QTest::newRow("no level: the 0 dB row") << 40 << 40 << false << QPoint(188, 56);
    QTest::newRow("codes beyond the ends are held") << 0 << 60 << true << QPoint(0, 23);
    QTest::newRow("codes beyond the other ends") << 200 << -3 << true << QPoint(579, 89);
}

void TestHandlePlacement::centre()
{
    QFETCH(int, step);
    QFETCH(int, level);
    QFETCH(bool, hasLevel);
    QFETCH(QPoint, expected);
    QCOMPARE(handleCentre(step, level, hasLevel), expected);
}

void TestHandlePlacement::everyStepAndLevelComesBack()
{
    // A handle taken and put down where it was changes nothing.
    for (int step = FirstFrequencyStep; step <= LastFrequencyStep; ++step)
        QCOMPARE(frequencyStepAt(PlotColumns[size_t(step)]), step);
    // A code is 1.375 pixels, so even after truncation no two codes share a row: 24, 25, 26 and 27
    // lie on rows 56, 55, 54 and 52.
    for (int code = 0; code < LevelCodeCount; ++code)
        QCOMPARE(levelCodeAt(levelRow(code)), code);
}

void TestHandlePlacement::frequencyBetweenAndBeyondColumns_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("step");

    QTest::newRow("nearer the left column") << 2 << 1;    // columns 0 and 5
    QTest::newRow("nearer the right column") << 3 << 2;   // columns 0 and 5
    QTest::newRow("halfway: the higher step") << 32 << 8; // columns 30 and 34
    QTest::newRow("left of the graph") << -40 << 1;
    QTest::newRow("right of the graph") << 900 << 121;
}

void TestHandlePlacement::frequencyBetweenAndBeyondColumns()
{
    QFETCH(int, x);
    QFETCH(int, step);
    QCOMPARE(frequencyStepAt(x), step);
}

// Rows grow downwards and codes upwards, so a tie goes to the smaller row: 53 is one away from
// both 54 (code 26) and 52 (code 27), and 27 wins.
void TestHandlePlacement::levelBetweenAndBeyondRows_data()
{
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("code");

    // +1.0 dB is row 54, +1.5 dB row 52.
    QTest::newRow("halfway: the higher level") << 53 << 27;
    QTest::newRow("above +12 dB") << 0 << 48;
    QTest::newRow("below -12 dB") << 223 << 0;
    QTest::newRow("far off the picture") << -5000 << 48;
}

void TestHandlePlacement::levelBetweenAndBeyondRows()
{
    QFETCH(int, y);
    QFETCH(int, code);
    QCOMPARE(levelCodeAt(y), code);
}

QTEST_APPLESS_MAIN(TestHandlePlacement)
#include "tst_handleplacement.moc"
