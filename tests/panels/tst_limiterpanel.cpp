/*
 * Drives the limiter panel with real mouse and key events and checks three things after each
 * choice: the selected row, the index stored in the image and the body sent. A body is $050, one
 * digit for the output and three for the row, so $0502005 is output 2, row 5. Online tests share
 * the host and panel that init() builds anew, and takeBodies() empties the list of sent bodies, so
 * each check sees what came since the last one.
 */
#include "PanelHost.h"

#include "model/ProgramImage.h"
#include "ui/controls/OwnerDrawListBox.h"
#include "ui/panels/LimiterPanel.h"

#include <QPushButton>
#include <QTest>

#include <memory>

// The limiter panel: the threshold list and "$050" on each new choice.
class TestLimiterPanel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void listHolds54Thresholds();
    void choiceIsStoredAndSent_data();
    void choiceIsStoredAndSent();
    void sameEntryAgainSendsNothing();
    void keyboardChoosesToo();
    void offlineChoiceSurvivesSwitchingOutputs();
    void storedIndexPastTheListSelectsNothing();

private:
    void showOutput(int output);
    void clickEntry(int row);

    std::unique_ptr<PanelHost> m_host;
    LimiterPanel *m_panel = nullptr;
};

void TestLimiterPanel::init()
{
    m_host = std::make_unique<PanelHost>();
    m_host->goOnline();
    m_panel = new LimiterPanel(*m_host, m_host->pageArea());
    m_panel->show();
    // Key events need a focused widget in an active window, so the test waits here for the
    // activation.
    m_host->pageArea()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_host->pageArea()));
}

void TestLimiterPanel::cleanup()
{
    // The panel was created inside the page area and goes with the host, so the pointer is cleared
    // first and nothing is deleted by hand.
    m_panel = nullptr;
    m_host.reset();
}

void TestLimiterPanel::showOutput(int output)
{
    m_host->selection().activePage = Page::Limiter;
    m_host->selection().pickedOutput = output;
    m_host->selection().selectedOutput = output;
    m_panel->refresh(output);
}

void TestLimiterPanel::clickEntry(int row)
{
    OwnerDrawListBox *list = m_panel->thresholdList();
    // The row is scrolled into view before its rectangle is taken, since the rectangle is relative
    // to the viewport and a hidden row's centre would lie outside it.
    list->scrollToItem(list->item(row));
    const QRect r = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
}

void TestLimiterPanel::listHolds54Thresholds()
{
    OwnerDrawListBox *list = m_panel->thresholdList();
    QCOMPARE(list->count(), 54);
    QCOMPARE(list->item(0)->text(), QStringLiteral("  Off"));
    QCOMPARE(list->item(1)->text(), QStringLiteral("   2.0  dBFS"));
    // After "Off" the rows go down by 0.5 dB: 2.0 at row 1, 0.0 four rows later, and -24.0 another
    // 48 rows on at row 53.
    QCOMPARE(list->item(5)->text(), QStringLiteral("   0.0  dBFS"));
    QCOMPARE(list->item(53)->text(), QStringLiteral(" -24.0  dBFS"));
    QCOMPARE(list->selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(m_panel->titles(), QStringList{QStringLiteral("Output-A Limiter")});
    m_panel->setTitles({QStringLiteral("Output-C Limiter")});
    QCOMPARE(m_panel->titles(), QStringList{QStringLiteral("Output-C Limiter")});
    QVERIFY(m_panel->findChildren<QPushButton *>().isEmpty());
}

void TestLimiterPanel::choiceIsStoredAndSent_data()
{
    QTest::addColumn<int>("output");
    QTest::addColumn<int>("row");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("C at 0.0 dBFS") << 2 << 5 << QByteArray("$0502005");
    QTest::newRow("A at -24.0 dBFS") << 0 << 53 << QByteArray("$0500053");
    QTest::newRow("F at +2.0 dBFS") << 5 << 1 << QByteArray("$0505001");
}

void TestLimiterPanel::choiceIsStoredAndSent()
{
    QFETCH(int, output);
    QFETCH(int, row);
    QFETCH(QByteArray, body);
    // Index 10 differs from every row in the table, so each click is a real change. Showing the
    // stored index must send nothing by itself.
    m_host->image().setLimiterIndex(output, 10);
    showOutput(output);
    QCOMPARE(m_panel->thresholdList()->currentRow(), 10);
    QVERIFY(m_host->takeBodies().isEmpty());
    clickEntry(row);
    QCOMPARE(m_host->image().limiterIndex(output), row);
    QCOMPARE(m_host->takeBodies(), QList<QByteArray>{body});
    QVERIFY(m_host->session.linkIdle);
}

void TestLimiterPanel::sameEntryAgainSendsNothing()
{
    showOutput(3);
    clickEntry(7);
    QCOMPARE(m_host->takeBodies(), QList<QByteArray>{"$0503007"});
    clickEntry(7);
    QVERIFY(m_host->takeBodies().isEmpty());
    QCOMPARE(m_host->image().limiterIndex(3), 7);
}

void TestLimiterPanel::keyboardChoosesToo()
{
    showOutput(1);
    OwnerDrawListBox *list = m_panel->thresholdList();
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    // Each key press is a choice of its own and sends at once. The extra parentheses keep the
    // macro from splitting the list at its comma.
    QCOMPARE(m_host->takeBodies(), (QList<QByteArray>{"$0501001", "$0501002"}));
    QCOMPARE(m_host->image().limiterIndex(1), 2);
}

void TestLimiterPanel::offlineChoiceSurvivesSwitchingOutputs()
{
    // A separate host that never goes online. It is declared before the panel, so the panel is
    // destroyed first, while its parent still exists.
    PanelHost offline;
    LimiterPanel panel(offline, offline.pageArea());
    panel.show();
    const auto show = [&](int output) {
        offline.selection().pickedOutput = output;
        panel.refresh(output);
    };
    show(1);
    OwnerDrawListBox *list = panel.thresholdList();
    list->scrollToItem(list->item(20));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(20)).center());
    QCOMPARE(offline.image().limiterIndex(1), 20);
    // Refreshing moves the list from row 20 to row 0. That move must not count as a choice, or it
    // would write 0 over output 1 or 20 over output 0.
    show(0);
    QCOMPARE(list->currentRow(), 0);
    QCOMPARE(offline.image().limiterIndex(0), 0);
    show(1);
    QCOMPARE(list->currentRow(), 20);
    QCOMPARE(offline.image().limiterIndex(1), 20);
    QVERIFY(offline.link.writes().isEmpty());
}

void TestLimiterPanel::storedIndexPastTheListSelectsNothing()
{
    // Rows end at 53, so 54 is the first index without one. It stays stored until the user picks
    // an entry, and row 0 then counts as a change.
    m_host->image().setLimiterIndex(4, 54);
    showOutput(4);
    QVERIFY(m_panel->thresholdList()->selectedItems().isEmpty());
    QCOMPARE(m_host->image().limiterIndex(4), 54);
    clickEntry(0);
    QCOMPARE(m_host->takeBodies(), QList<QByteArray>{"$0504000"});
}

QTEST_MAIN(TestLimiterPanel)
#include "tst_limiterpanel.moc"
