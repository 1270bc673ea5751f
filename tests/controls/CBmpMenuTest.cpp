#include <QTest>
class CBmpMenuTest : public QObject { Q_OBJECT };
QTEST_MAIN(CBmpMenuTest)
#include "CBmpMenuTest.moc"
