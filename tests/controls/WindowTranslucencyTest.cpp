#include <QTest>
class WindowTranslucencyTest : public QObject { Q_OBJECT };
QTEST_MAIN(WindowTranslucencyTest)
#include "WindowTranslucencyTest.moc"
