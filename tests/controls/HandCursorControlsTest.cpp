#include <QTest>
class HandCursorControlsTest : public QObject { Q_OBJECT };
QTEST_MAIN(HandCursorControlsTest)
#include "HandCursorControlsTest.moc"
