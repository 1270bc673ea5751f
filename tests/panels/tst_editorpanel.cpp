#include "PanelHost.h"

#include "ui/panels/EditorPanel.h"
#include "ui/panels/PanelFactory.h"
#include "ui/panels/Selection.h"

#include <QTest>

#include <memory>

Q_DECLARE_METATYPE(EditorPanel::Kind)

// What every panel does on a refresh before reading the image: the output
// panels settle the link group of the output they show first, the input
// panels leave it alone.
class TestEditorPanel : public QObject
{
    Q_OBJECT

private slots:
    void refreshSettlesTheLinkGroupOfOutputsOnly_data();
    void refreshSettlesTheLinkGroupOfOutputsOnly();
};

void TestEditorPanel::refreshSettlesTheLinkGroupOfOutputsOnly_data()
{
    using K = EditorPanel::Kind;
    QTest::addColumn<K>("kind");
    QTest::addColumn<int>("channel");
    QTest::addColumn<QList<int>>("updates");

    QTest::newRow("input equaliser") << K::InputPeq << -1 << QList<int>{};
    QTest::newRow("master delay") << K::MasterDelay << -1 << QList<int>{};
    QTest::newRow("gain of IN-1") << K::Gain << 6 << QList<int>{};
    QTest::newRow("gain of IN-2") << K::Gain << 7 << QList<int>{};
    QTest::newRow("gain of output A") << K::Gain << 0 << QList<int>{0};
    QTest::newRow("gain of output F") << K::Gain << 5 << QList<int>{5};
    QTest::newRow("output equaliser") << K::OutputPeq << 4 << QList<int>{4};
    QTest::newRow("output delay") << K::OutputDelay << 2 << QList<int>{2};
    QTest::newRow("limiter") << K::Limiter << 1 << QList<int>{1};
    // The crossover shows the selected output (3 here), whatever it is given.
    QTest::newRow("crossover") << K::Crossover << -1 << QList<int>{3};
}

void TestEditorPanel::refreshSettlesTheLinkGroupOfOutputsOnly()
{
    QFETCH(EditorPanel::Kind, kind);
    QFETCH(int, channel);
    QFETCH(QList<int>, updates);

    PanelHost host;
    host.selection().selectedOutput = 3;
    host.selection().pickedOutput = 3;
    std::unique_ptr<EditorPanel> panel(createPanel(kind, host, host.pageArea()));
    host.linkGroupUpdates.clear();

    panel->refresh(channel);
    QCOMPARE(host.linkGroupUpdates, updates);
}

QTEST_MAIN(TestEditorPanel)
#include "tst_editorpanel.moc"
