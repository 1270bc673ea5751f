/*
 * Checks that an action armed twice runs once, that running it at once drops the pending run, and
 * that it may arm itself while running. A counter in each test records the runs.
 */
#include "ui/main/DeferredAction.h"

#include <QTest>

class TestDeferredAction : public QObject
{
    Q_OBJECT

private slots:
    void runsOnceAfterTheLastArming();
    void runNowDropsTheArmedDelay();
    void theActionMayArmItAgain();
};

void TestDeferredAction::runsOnceAfterTheLastArming()
{
    int runs = 0;
    DeferredAction action(20, [&] { ++runs; });
    action.arm();
    action.arm();
    QVERIFY(action.isArmed());
    QCOMPARE(runs, 0); // not while the click is handled
    QTRY_COMPARE(runs, 1);
    QVERIFY(!action.isArmed());
    // Leaves time for a second run, left over from the first arming, to show itself.
    QTest::qWait(60);
    QCOMPARE(runs, 1);
}

void TestDeferredAction::runNowDropsTheArmedDelay()
{
    int runs = 0;
    DeferredAction action(20, [&] { ++runs; });
    action.arm();
    action.runNow();
    QCOMPARE(runs, 1);
    QVERIFY(!action.isArmed());
    QTest::qWait(60);
    QCOMPARE(runs, 1);
}

void TestDeferredAction::theActionMayArmItAgain()
{
    // As a paint during the deferred refresh arms the next one.
    int runs = 0;
    // The lambda reaches its own action through this pointer, which is set before the first
    // arming.
    DeferredAction *self = nullptr;
    DeferredAction action(20, [&] {
        QVERIFY(!self->isArmed()); // stopped before the action runs
        if (++runs == 1)
            self->arm();
    });
    self = &action;
    action.arm();
    QTRY_COMPARE(runs, 2);
    QVERIFY(!action.isArmed());
}

QTEST_GUILESS_MAIN(TestDeferredAction)
#include "tst_deferredaction.moc"
