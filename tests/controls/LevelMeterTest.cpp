#include <QTest>
class LevelMeterTest : public QObject { Q_OBJECT };
QTEST_MAIN(LevelMeterTest)
#include "LevelMeterTest.moc"
