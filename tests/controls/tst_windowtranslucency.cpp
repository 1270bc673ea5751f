#include "ui/controls/WindowTranslucency.h"

#include <QTest>
#include <QWidget>

class TestWindowTranslucency : public QObject
{
    Q_OBJECT

private slots:
    void alphaForPercent_data();
    void alphaForPercent();
    void appliesToTheTopLevelWindow();
    void withoutAWidgetNothingHappens();
};

void TestWindowTranslucency::alphaForPercent_data()
{
    QTest::addColumn<int>("percent");
    QTest::addColumn<int>("alpha");

    QTest::newRow("90 %") << 90 << 229;
    QTest::newRow("95 %") << 95 << 242;
    QTest::newRow("100 %") << 100 << 255;
    QTest::newRow("50 % rounds down") << 50 << 127;
    QTest::newRow("0 %") << 0 << 0;
    QTest::newRow("over 100 is limited") << 150 << 255;
    QTest::newRow("below 0 is limited") << -20 << 0;
}

void TestWindowTranslucency::alphaForPercent()
{
    QFETCH(int, percent);
    QFETCH(int, alpha);
    QCOMPARE(WindowTranslucency::alphaForPercent(percent), alpha);
}

void TestWindowTranslucency::appliesToTheTopLevelWindow()
{
    // The call is harmless on a window system without compositing (the
    // offscreen platform has none): the window keeps working.
    QWidget dialog;
    auto *child = new QWidget(&dialog);
    QCOMPARE(WindowTranslucency::apply(child, 90), 229);
    QCOMPARE(qRound(dialog.windowOpacity() * 255), 229);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(WindowTranslucency::apply(&dialog, 95), 242);
    QCOMPARE(qRound(dialog.windowOpacity() * 255), 242);
}

void TestWindowTranslucency::withoutAWidgetNothingHappens()
{
    QCOMPARE(WindowTranslucency::apply(nullptr, 90), -1);
}

QTEST_MAIN(TestWindowTranslucency)
#include "tst_windowtranslucency.moc"
