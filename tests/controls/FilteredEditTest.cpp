#include <QTest>
class FilteredEditTest : public QObject { Q_OBJECT };
QTEST_MAIN(FilteredEditTest)
#include "FilteredEditTest.moc"
