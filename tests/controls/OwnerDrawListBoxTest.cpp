#include <QTest>
class OwnerDrawListBoxTest : public QObject { Q_OBJECT };
QTEST_MAIN(OwnerDrawListBoxTest)
#include "OwnerDrawListBoxTest.moc"
