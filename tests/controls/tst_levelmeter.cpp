#include "ui/controls/LevelMeter.h"

#include <QApplication>
#include <QPaintEvent>
#include <QTest>

namespace {

// The meters as the main window sets them up.
void setUpAsMainWindow(LevelMeter &meter, int bars)
{
    meter.setColours(QColor(0, 255, 0), QColor(255, 255, 0), QColor(255, 0, 0));
    meter.setBackground(QColor(0, 64, 64));
    meter.setGrid(true);
    meter.setPeakLine(true);
    meter.setHoldCount(20);
    meter.setBarsAndLeds(bars, 41);
    meter.setThresholds(70, 85, 90);
}

// Lit LEDs of a bar in a picture of the meter (bar width 14 and LED height 3
// at 28 x 123), counted from the bottom.
int litInPicture(const QImage &image, const LevelMeter &meter, int bar)
{
    int lit = 0;
    for (int i = 0; i < 41; ++i) {
        const QColor c(image.pixel(bar * 14 + 7, 123 - i * 3 - 1));
        if (c == meter.lowColour() || c == meter.midColour() || c == meter.highColour())
            ++lit;
    }
    return lit;
}

// Counts the paint events of a widget and keeps the region painted.
class PaintCount : public QObject
{
public:
    explicit PaintCount(QWidget *widget) { widget->installEventFilter(this); }
    int paints = 0;
    QRegion region;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            region += static_cast<QPaintEvent *>(event)->region();
        }
        return false;
    }
};

// Delivers every paint asked for so far.
void paintPending()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

void tickUntilRest(LevelMeter &meter)
{
    for (int i = 0; i < 1000 && meter.falloffTick(); ++i) {
    }
}

} // namespace

class TestLevelMeter : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void barsAndLedsStartFull();
    void zeroCountsAreIgnored();
    void stepsOfTheMainWindowMeters();
    void stepsWithOneLed();
    void peakHoldsThenFallsByOne();
    void fullBarsFallToEmptyInFiftyTicks();
    void setValuesRules();
    void litLeds_data();
    void litLeds();
    void paintedLeds_data();
    void paintedLeds();
    void gridLineEndsStayInTheGaps();
    void peakLineIsDarkenedBySixty();
    void darkeningStopsAtZero();
    void nonPositiveMaxThresholdIsIgnored();
    void timerRestartsOnlyAfterItWasStarted();
    void timerStopsItselfAtRest();
    void theTickShowsWhatItFound();
    void withoutFalloffValuesShowAtOnce();
    void onlyBarsThatMoveAreRepainted();
    void picturesAtRestAreLeftAlone();
};

void TestLevelMeter::defaults()
{
    LevelMeter meter;
    QCOMPARE(meter.barCount(), 8);
    QCOMPARE(meter.ledCount(), 8);
    QCOMPARE(meter.lowThreshold(), 60);
    QCOMPARE(meter.midThreshold(), 80);
    QCOMPARE(meter.maxThreshold(), 100);
    QCOMPARE(meter.background(), meter.palette().color(QPalette::Button));
    QCOMPARE(meter.lowColour(), QColor(0, 255, 0));
    QCOMPARE(meter.midColour(), QColor(255, 255, 0));
    QCOMPARE(meter.highColour(), QColor(255, 0, 0));
    QVERIFY(!meter.grid());
    QVERIFY(meter.peakLine());
    QCOMPARE(meter.holdCount(), 10);
    QCOMPARE(meter.falloffPeriod(), 10);
    QVERIFY(!meter.isFalloffRunning());
}

void TestLevelMeter::barsAndLedsStartFull()
{
    // value = peak = the max threshold in force when the counts are set (the
    // default 100, since the thresholds come afterwards), hold = hold count.
    LevelMeter meter;
    setUpAsMainWindow(meter, 6);
    QCOMPARE(meter.barCount(), 6);
    QCOMPARE(meter.ledCount(), 41);
    for (int b = 0; b < 6; ++b) {
        QCOMPARE(meter.bar(b).value, 100);
        QCOMPARE(meter.bar(b).peak, 100);
        QCOMPARE(meter.bar(b).hold, 20);
        QCOMPARE(meter.litLeds(b), 45); // more than the 41 there are: all lit
    }
}

void TestLevelMeter::zeroCountsAreIgnored()
{
    LevelMeter meter;
    meter.setBarsAndLeds(2, 41);
    meter.setBarsAndLeds(0, 10);
    meter.setBarsAndLeds(3, 0);
    meter.setBarsAndLeds(-1, 5);
    QCOMPARE(meter.barCount(), 2);
    QCOMPARE(meter.ledCount(), 41);
}

void TestLevelMeter::stepsOfTheMainWindowMeters()
{
    LevelMeter meter;
    setUpAsMainWindow(meter, 2);
    QCOMPARE(meter.valueStep(), 2); // 90 / 41
    QCOMPARE(meter.peakStep(), 1);
}

void TestLevelMeter::stepsWithOneLed()
{
    LevelMeter meter;
    meter.setBarsAndLeds(1, 1);
    QCOMPARE(meter.valueStep(), 10); // max * 10 / 100
    QCOMPARE(meter.peakStep(), 5);

    // More LEDs than level units: the bars still fall.
    meter.setBarsAndLeds(1, 200);
    QCOMPARE(meter.valueStep(), 1);
    QCOMPARE(meter.peakStep(), 1);
}

void TestLevelMeter::peakHoldsThenFallsByOne()
{
    LevelMeter meter;
    setUpAsMainWindow(meter, 2);
    tickUntilRest(meter);
    meter.setValues({80}, 0, 1);
    QCOMPARE(meter.bar(0).peak, 80);
    QCOMPARE(meter.bar(0).hold, 20);

    for (int tick = 1; tick <= 19; ++tick) {
        meter.falloffTick();
        QCOMPARE(meter.bar(0).peak, 80);
        QCOMPARE(meter.bar(0).value, qMax(0, 80 - 2 * tick));
    }
    meter.falloffTick(); // the hold runs out on the twentieth tick
    QCOMPARE(meter.bar(0).hold, 0);
    QCOMPARE(meter.bar(0).peak, 79);
    meter.falloffTick();
    QCOMPARE(meter.bar(0).peak, 78);

    // A new value below the peak leaves peak and hold alone.
    meter.setValues({50}, 0, 1);
    QCOMPARE(meter.bar(0).peak, 78);
    QCOMPARE(meter.bar(0).hold, 0);
}

void TestLevelMeter::fullBarsFallToEmptyInFiftyTicks()
{
    // Right after start-up: value 100, step 2, so 50 ticks of 55 ms (2.75 s).
    LevelMeter meter;
    setUpAsMainWindow(meter, 6);
    for (int tick = 1; tick <= 49; ++tick)
        QVERIFY(meter.falloffTick());
    for (int b = 0; b < 6; ++b)
        QCOMPARE(meter.bar(b).value, 2);
    meter.falloffTick();
    for (int b = 0; b < 6; ++b) {
        QCOMPARE(meter.bar(b).value, 0);
        QVERIFY(meter.bar(b).peak > 0); // the peak line is still on its way down
    }
    tickUntilRest(meter);
    for (int b = 0; b < 6; ++b) {
        QCOMPARE(meter.bar(b).peak, 0);
        QCOMPARE(meter.bar(b).hold, 0);
    }
}

void TestLevelMeter::setValuesRules()
{
    LevelMeter meter;
    setUpAsMainWindow(meter, 6);
    tickUntilRest(meter);

    meter.setValues({40, 50, 60}, 2, 3);
    QCOMPARE(meter.bar(1).value, 0);
    QCOMPARE(meter.bar(2).value, 40);
    QCOMPARE(meter.bar(3).value, 50);
    QCOMPARE(meter.bar(4).value, 60);

    meter.setValues({70, 71, 72}, 4, 3); // bar 6 does not exist
    QCOMPARE(meter.bar(4).value, 70);
    QCOMPARE(meter.bar(5).value, 71);

    meter.setValues({30}, 0, 5); // count limited to the values given
    QCOMPARE(meter.bar(0).value, 30);
    QCOMPARE(meter.bar(1).value, 0);

    meter.setValues({99}, -1, 1);
    meter.setValues({}, 0, 1);
    meter.setValues({99}, 6, 1);
    for (int b = 0; b < 6; ++b)
        QVERIFY(meter.bar(b).value != 99);
}

void TestLevelMeter::litLeds_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("lit");

    QTest::newRow("floor 15") << 15 << 6; // 41 * 15 / 90
    QTest::newRow("90, the top") << 90 << 41;
    QTest::newRow("130") << 130 << 59;
    QTest::newRow("0") << 0 << 0;
}

void TestLevelMeter::litLeds()
{
    QFETCH(int, level);
    QFETCH(int, lit);
    LevelMeter meter;
    setUpAsMainWindow(meter, 2);
    tickUntilRest(meter);
    meter.setValues({level}, 0, 1);
    QCOMPARE(meter.litLeds(0), lit);
}

void TestLevelMeter::paintedLeds_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("mid");
    QTest::addColumn<int>("high");

    QTest::newRow("15") << 15 << 6 << 0 << 0;
    QTest::newRow("70") << 70 << 31 << 0 << 0; // lowEnd = 41 * 70 / 90 = 31
    QTest::newRow("80") << 80 << 31 << 5 << 0; // 41 * 80 / 90 = 36
    QTest::newRow("90") << 90 << 31 << 7 << 3; // midEnd = 41 * 85 / 90 = 38
    QTest::newRow("200") << 200 << 31 << 7 << 3;
}

void TestLevelMeter::paintedLeds()
{
    QFETCH(int, level);
    QFETCH(int, low);
    QFETCH(int, mid);
    QFETCH(int, high);

    LevelMeter meter;
    setUpAsMainWindow(meter, 2);
    tickUntilRest(meter);
    meter.setValues({level, 0}, 0, 2);
    const QSize size(28, 133); // 3 pixels per LED, 10 rows left over at the top
    const QImage image = meter.render(size);
    const int ledHeight = 133 / 41;

    int counts[3] = {0, 0, 0};
    const QColor colours[3] = {meter.lowColour(), meter.midColour(), meter.highColour()};
    for (int i = 0; i < 41; ++i) {
        // Lowest pixel row of LED i of bar 0 (LEDs counted from the bottom).
        const int y = 133 - i * ledHeight - 1;
        const QColor c(image.pixel(7, y));
        for (int k = 0; k < 3; ++k) {
            if (c == colours[k])
                ++counts[k];
        }
        // Bar 1 is at 0: every LED unlit (grid on: background darkened by 15).
        QCOMPARE(QColor(image.pixel(21, y)), LevelMeter::darkened(meter.background(), 15));
    }
    QCOMPARE(counts[0], low);
    QCOMPARE(counts[1], mid);
    QCOMPARE(counts[2], high);

    // Above the last LED and in the gaps: the background itself.
    QCOMPARE(QColor(image.pixel(7, 2)), meter.background());
    QCOMPARE(QColor(image.pixel(7, 133 - ledHeight)), meter.background()); // 1-pixel gap on top of LED 0
}

void TestLevelMeter::gridLineEndsStayInTheGaps()
{
    LevelMeter meter;
    setUpAsMainWindow(meter, 2);
    tickUntilRest(meter);
    const QImage image = meter.render(QSize(28, 123)); // LEDs of 3 pixels, none left over
    const QColor grid = LevelMeter::darkened(meter.background(), 15);
    const int ledHeight = 3;
    // LED lowEnd (31) and the top LED (40) carry the line; its ends show in
    // the 1-pixel gaps at the bar's edges (x 0 and 13 for bar 0).
    for (int led : {31, 40}) {
        const int middle = 123 - (led + 1) * ledHeight + ledHeight / 2;
        QCOMPARE(QColor(image.pixel(0, middle)), grid);
        QCOMPARE(QColor(image.pixel(13, middle)), grid);
    }
    // Other LEDs have no line in the gaps.
    const int middle30 = 123 - 31 * ledHeight + ledHeight / 2;
    QCOMPARE(QColor(image.pixel(0, middle30)), meter.background());
}

void TestLevelMeter::peakLineIsDarkenedBySixty()
{
    LevelMeter meter;
    setUpAsMainWindow(meter, 2);
    tickUntilRest(meter);
    meter.setValues({45}, 0, 1);
    meter.setPeakLine(true);
    const QImage image = meter.render(QSize(28, 123));
    // 41 * 3 * 45 / 90 = 61 pixels above the bottom.
    const int y = 123 - 61;
    QCOMPARE(QColor(image.pixel(5, y)), QColor(0, 4, 4));    // (0, 64, 64) darkened by 60
    QCOMPARE(QColor(image.pixel(0, y)), meter.background()); // 1 pixel in from the side

    meter.setPeakLine(false);
    QVERIFY(QColor(meter.render(QSize(28, 123)).pixel(5, y)) != QColor(0, 4, 4));
}

void TestLevelMeter::darkeningStopsAtZero()
{
    QCOMPARE(LevelMeter::darkened(QColor(10, 100, 200), 15), QColor(0, 85, 185));
}

void TestLevelMeter::nonPositiveMaxThresholdIsIgnored()
{
    LevelMeter meter;
    meter.setThresholds(70, 85, 0);
    QCOMPARE(meter.maxThreshold(), 100);
    QCOMPARE(meter.lowThreshold(), 60);
    meter.render(QSize(20, 40)); // and drawing divides safely
}

void TestLevelMeter::timerRestartsOnlyAfterItWasStarted()
{
    LevelMeter meter;
    setUpAsMainWindow(meter, 2);
    meter.setValues({50, 50}, 0, 2);
    QVERIFY(!meter.isFalloffRunning()); // never started: only repainted

    meter.startFalloff(55);
    QVERIFY(meter.isFalloffRunning());
    tickUntilRest(meter);
    QVERIFY(!meter.isFalloffRunning()); // at rest: stopped itself

    meter.setValues({50}, 1, 1);
    QVERIFY(meter.isFalloffRunning());
    QCOMPARE(meter.falloffPeriod(), 55);
}

void TestLevelMeter::timerStopsItselfAtRest()
{
    LevelMeter meter;
    meter.setHoldCount(2);
    meter.setBarsAndLeds(2, 10); // value 100, step 10
    meter.startFalloff(1);
    QTRY_VERIFY_WITH_TIMEOUT(!meter.isFalloffRunning(), 5000);
    QCOMPARE(meter.bar(0).value, 0);
    QCOMPARE(meter.bar(0).peak, 0);
}

void TestLevelMeter::theTickShowsWhatItFound()
{
    LevelMeter meter;
    setUpAsMainWindow(meter, 2);
    meter.resize(28, 123);
    meter.startFalloff(55);
    tickUntilRest(meter);
    QCOMPARE(litInPicture(meter.grab().toImage(), meter, 0), 0);

    // New values wait for the tick: the picture still shows the bars at rest.
    meter.setValues({60, 30}, 0, 2);
    QVERIFY(meter.isFalloffRunning());
    QCOMPARE(meter.shownBar(0).value, 0);
    QCOMPARE(litInPicture(meter.grab().toImage(), meter, 0), 0);

    // The tick shows them, then lets them fall.
    QVERIFY(meter.falloffTick());
    QCOMPARE(meter.shownBar(0).value, 60);
    QCOMPARE(meter.shownBar(1).value, 30);
    QCOMPARE(meter.bar(0).value, 58);
    const QImage picture = meter.grab().toImage();
    QCOMPARE(litInPicture(picture, meter, 0), 27); // 41 * 60 / 90
    QCOMPARE(litInPicture(picture, meter, 1), 13);
    // What the picture shows is the meter drawn at those values.
    meter.setValues({60, 30}, 0, 2);
    QCOMPARE(picture, meter.render(QSize(28, 123)));
}

void TestLevelMeter::withoutFalloffValuesShowAtOnce()
{
    LevelMeter meter;
    setUpAsMainWindow(meter, 2);
    meter.resize(28, 123);
    tickUntilRest(meter);
    meter.setValues({90, 45}, 0, 2);
    QVERIFY(!meter.isFalloffRunning());
    QCOMPARE(meter.shownBar(0).value, 90);
    const QImage picture = meter.grab().toImage();
    QCOMPARE(litInPicture(picture, meter, 0), 41);
    QCOMPARE(litInPicture(picture, meter, 1), 20);
}

void TestLevelMeter::onlyBarsThatMoveAreRepainted()
{
    QWidget window;
    window.resize(100, 200);
    auto *meter = new LevelMeter(&window);
    setUpAsMainWindow(*meter, 6);
    meter->setGeometry(10, 10, 60, 123); // bars of 10 pixels
    tickUntilRest(*meter);
    meter->setValues({40, 40, 40, 40, 41, 40}, 0, 6);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    paintPending();

    PaintCount count(meter);
    // Bar C one LED up, bar E a little down but within its LED and below
    // its peak: only C repaints.
    meter->setValues({40, 40, 43, 40, 40, 40}, 0, 6);
    paintPending();
    QCOMPARE(count.paints, 1);
    QCOMPARE(count.region, QRegion(20, 0, 10, 123));

    // The same values again: nothing to repaint.
    count.paints = 0;
    count.region = QRegion();
    meter->setValues({40, 40, 43, 40, 40, 40}, 0, 6);
    paintPending();
    QCOMPARE(count.paints, 0);

    // A peak line that moves repaints its bar as well.
    meter->setValues({40, 70, 43, 40, 40, 40}, 0, 6);
    paintPending();
    QCOMPARE(count.region, QRegion(10, 0, 10, 123));
    QCOMPARE(meter->grab().toImage(), meter->render());
}

void TestLevelMeter::picturesAtRestAreLeftAlone()
{
    // The falloff ticks of a meter whose bars have come to rest repaint
    // nothing, and the timer stops; new values start it and the next tick
    // repaints.
    QWidget window;
    window.resize(100, 200);
    auto *meter = new LevelMeter(&window);
    setUpAsMainWindow(*meter, 2);
    meter->setGeometry(10, 10, 28, 123);
    meter->startFalloff(55);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    meter->stopFalloff();
    tickUntilRest(*meter);
    paintPending();

    PaintCount count(meter);
    QVERIFY(!meter->falloffTick());
    QVERIFY(!meter->isFalloffRunning());
    paintPending();
    QCOMPARE(count.paints, 0);

    meter->setValues({50, 15}, 0, 2);
    QVERIFY(meter->isFalloffRunning());
    paintPending();
    QCOMPARE(count.paints, 0); // the tick shows them
    meter->stopFalloff();
    QVERIFY(meter->falloffTick());
    paintPending();
    QCOMPARE(count.paints, 1);
}

QTEST_MAIN(TestLevelMeter)
#include "tst_levelmeter.moc"
