/*
 * Drives the two delay panels with simulated keys, clicks, drags and wheel turns, and checks that
 * four things agree: the step count in the program image, the readout texts, the bar position and
 * the message bodies the host collects. One step is 1/64.453125 ms, and the bar runs backwards,
 * its value being 131071 minus the steps. A test sets up the image, shows one panel through the
 * helpers, acts on it, then compares. Taking the bodies also empties the host's list, so a later
 * comparison sees just what was sent since the previous one.
 */
#include "PanelHost.h"
#include "PanelInput.h"

#include "model/ProgramImage.h"
#include "ui/controls/FilteredEdit.h"
#include "ui/panels/ActionScrollBar.h"
#include "ui/panels/DisplayEdit.h"
#include "ui/panels/MasterDelayPanel.h"
#include "ui/panels/OutputDelayPanel.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QWheelEvent>

#include <memory>

using PanelInput::clickArrow;
using PanelInput::typeInto;

namespace {

// What a delay panel shows for its own delay: ms, m, ft, in.
QStringList shownDelay(const DelayPanel *panel)
{
    // Texts are compared with their padding, so a change of width fails too. Feet holds whole feet
    // and inches the remainder: 10000 steps are 53 m or about 173.88 ft, shown as "0173" and
    // "10.61".
    return {panel->entry()->text(), panel->metresField()->text(), panel->feetField()->text(),
            panel->inchesField()->text()};
}

QStringList shownTotal(const OutputDelayPanel *panel)
{
    // The total in ms is padded to eight characters, unlike the panel's own entry: " 25.5069" here
    // against "9.9918" there.
    return {panel->totalMsField()->text(), panel->totalMetresField()->text(), panel->totalFeetField()->text(),
            panel->totalInchesField()->text()};
}

} // namespace

// The master delay panel (IN-1, IN-2) and the output delay panel (A .. F
// with the total) on a host with an online fake device.
class TestDelayPanels : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startsAtZero();
    void typedMasterDelay_data();
    void typedMasterDelay();
    void typedOutputDelayIsSentOnEveryFocusLoss();
    void oneStepUpFromZero();
    void readoutsOfTenThousandSteps();
    void heldThumbSendsOnRelease();
    void arrowAtAnEndSendsNothing();
    void total_data();
    void total();
    void linkedOutputEditsTheLead();
    void masterBarActsOnBothInputs();
    void outputBarActsOnEveryOutput();
    void barActsAfterTheProgramIsReplaced();
    void readoutsHandTheFocusToThePanel();

private:
    void showMaster(int input);
    void showOutput(int output);

    // Built anew for each test, so image contents, selection and collected bodies don't carry over
    // from one test to the next.
    std::unique_ptr<PanelHost> m_host;
    // Both panel pointers are raw and are not deleted by this class. They are valid between init()
    // and cleanup().
    MasterDelayPanel *m_master = nullptr;
    OutputDelayPanel *m_output = nullptr;
};

void TestDelayPanels::init()
{
    m_host = std::make_unique<PanelHost>();
    m_host->goOnline();
    m_master = new MasterDelayPanel(*m_host, m_host->pageArea());
    m_output = new OutputDelayPanel(*m_host, m_host->pageArea());
    m_host->pageArea()->activateWindow();
    // Many tests depend on keyboard focus, which Qt gives to a widget only in an active window, so
    // setup fails here rather than later in a confusing place.
    QVERIFY(QTest::qWaitForWindowActive(m_host->pageArea()));
}

void TestDelayPanels::cleanup()
{
    // The pointers are cleared before the host goes, so that none is left dangling between tests.
    m_master = nullptr;
    m_output = nullptr;
    m_host.reset();
}

void TestDelayPanels::showMaster(int input)
{
    // One panel is visible at a time. The selection is set before the refresh because the refresh
    // is what brings the new channel into the readouts.
    m_output->hide();
    m_host->selection().activePage = Page::InputDelay;
    m_host->selection().selectedInput = input;
    m_master->show();
    m_master->refresh(-1);
}

void TestDelayPanels::showOutput(int output)
{
    m_master->hide();
    m_host->selection().activePage = Page::OutputDelay;
    // Both indices start out equal. When the output is linked, the refresh may move selectedOutput
    // to the lead of the group while the total still follows the output picked here.
    m_host->selection().pickedOutput = output;
    m_host->selection().selectedOutput = output;
    m_output->show();
    m_output->refresh(output);
}

void TestDelayPanels::startsAtZero()
{
    for (DelayPanel *panel : std::initializer_list<DelayPanel *>{m_master, m_output}) {
        QCOMPARE(panel->bar()->minimum(), 0);
        QCOMPARE(panel->bar()->maximum(), 131071);
        QCOMPARE(panel->bar()->pageStep(), 1);
        // Zero delay puts the thumb at the bottom, at the maximum value, so moving it up lengthens
        // the delay.
        QCOMPARE(panel->bar()->value(), 131071);
        // Nine characters are just enough for the longest delay, "2033.5864".
        QCOMPARE(panel->entry()->maxLength(), 9);
        QCOMPARE(shownDelay(panel), (QStringList{"0.0000", "  0.0000", "0000", " 0.00"}));
        QVERIFY(panel->findChildren<QPushButton *>().isEmpty());
    }
    QCOMPARE(m_master->titles(), QStringList{"Input-1 Master delay"});
    QCOMPARE(m_output->titles(), QStringList{"Output-A Delay"});
    m_output->setTitles({"Output-F Delay"});
    QCOMPARE(m_output->titles(), QStringList{"Output-F Delay"});
}

void TestDelayPanels::typedMasterDelay_data()
{
    QTest::addColumn<int>("input");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("endKey");
    QTest::addColumn<quint32>("steps");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QByteArray>("body");

    // 2100 ms would be over 135000 steps, so the entry stops at 131071. The body is "$038", then
    // the input counted from 1, then the steps in six digits.
    QTest::newRow("2100 clamps") << 0 << "2100" << int(Qt::Key_Return) << quint32(131071)
                                 << QStringList{"2033.5864", "694.6763", "2279", " 1.46"} << QByteArray("$0381131071");
    // Fractions of a step are dropped: 1 ms is 64.45 steps, stored as 64, and the field then shows
    // the delay really set, 0.9930. Escape commits the entry just as Return does.
    QTest::newRow("1 ms") << 0 << "1" << int(Qt::Key_Escape) << quint32(64)
                          << QStringList{"0.9930", "  0.3392", "0001", " 1.35"} << QByteArray("$0381000064");
    // An empty entry counts as zero and is sent.
    QTest::newRow("empty") << 1 << "" << int(Qt::Key_Return) << quint32(0)
                           << QStringList{"0.0000", "  0.0000", "0000", " 0.00"} << QByteArray("$0382000000");
    // The text shown for 131071 steps is rounded down to four decimals, so typing it back gives
    // slightly less than 131071 and truncates to 131070.
    QTest::newRow("largest") << 1 << "2033.5864" << int(Qt::Key_Return) << quint32(131070)
                             << QStringList{"2033.5709", "694.6710", "2279", " 1.25"} << QByteArray("$0382131070");
    // Letters never reach the field; a click on the panel ends the entry.
    QTest::newRow("155.16 clicked away") << 1 << "155.16ms" << int(Qt::Key_unknown) << quint32(10000)
                                         << QStringList{"155.1515", " 53.0000", "0173", "10.61"}
                                         << QByteArray("$0382010000");
}

void TestDelayPanels::typedMasterDelay()
{
    QFETCH(int, input);
    QFETCH(QString, typed);
    QFETCH(int, endKey);
    QFETCH(quint32, steps);
    QFETCH(QStringList, shown);
    QFETCH(QByteArray, body);

    // Starting from 5000 steps makes sure that each row, the empty one included, really changes
    // the stored value.
    m_host->image().setMasterDelay(input, 5000);
    showMaster(input);
    typeInto(m_master->entry(), typed, Qt::Key(endKey));
    if (endKey == Qt::Key_unknown) {
        // Without an end key the text is still being edited, so nothing may be sent until the
        // click takes the focus away.
        QVERIFY(m_host->takeBodies().isEmpty());
        QTest::mouseClick(m_master, Qt::LeftButton, {}, QPoint(2, 2));
    }
    QVERIFY(!m_master->entry()->hasFocus());
    QCOMPARE(m_host->image().masterDelay(input), steps);
    // Editing one input must leave the other at its default of zero.
    QCOMPARE(m_host->image().masterDelay(1 - input), 0u);
    QCOMPARE(shownDelay(m_master), shown);
    QCOMPARE(m_master->bar()->value(), int(131071 - steps));
    QCOMPARE(m_host->takeBodies(), QList<QByteArray>{body});
    QVERIFY(m_host->session.linkIdle);
}

void TestDelayPanels::typedOutputDelayIsSentOnEveryFocusLoss()
{
    m_host->image().setSource(4, 1);
    m_host->image().setMasterDelay(0, 1000);
    showOutput(4);
    typeInto(m_output->entry(), QStringLiteral("10"));
    QCOMPARE(m_host->image().delaySteps(4), 644u);
    QCOMPARE(shownDelay(m_output), (QStringList{"9.9918", "  3.4132", "0011", " 2.38"}));
    // Output 4 takes source 1, so the total adds the first input's master delay: 644 + 1000 = 1644
    // steps, or 25.5069 ms.
    QCOMPARE(shownTotal(m_output), (QStringList{" 25.5069", "  8.7132", "0028", " 7.04"}));
    QCOMPARE(m_host->takeBodies(), QList<QByteArray>{"$0514000644"});
    // Unchanged, and still sent.
    typeInto(m_output->entry(), QStringLiteral("9.9918"));
    // 9.9918 ms comes to just over 644 steps and so truncates to the same 644.
    QCOMPARE(m_host->takeBodies(), QList<QByteArray>{"$0514000644"});
    QTest::mouseClick(m_output->entry(), Qt::LeftButton);
    QTest::keyClick(m_output->entry(), Qt::Key_Return);
    QCOMPARE(m_host->takeBodies(), QList<QByteArray>{"$0514000644"});
    // Tab moves the focus on as usual: the field loses it all the same.
    QLineEdit next(m_host->pageArea());
    // A second field beside the panel gives Tab somewhere to go.
    next.show();
    QTest::mouseClick(m_output->entry(), Qt::LeftButton);
    QTest::keyClick(m_output->entry(), Qt::Key_Tab);
    QVERIFY(next.hasFocus());
    QCOMPARE(m_host->takeBodies(), QList<QByteArray>{"$0514000644"});
}

void TestDelayPanels::oneStepUpFromZero()
{
    showMaster(0);
    // True clicks the up arrow: the bar value falls by one and the delay grows by one step.
    clickArrow(m_master->bar(), true);
    QCOMPARE(m_host->image().masterDelay(0), 1u);
    QCOMPARE(shownDelay(m_master), (QStringList{"0.0155", "  0.0053", "0000", " 0.21"}));
    QCOMPARE(m_master->bar()->value(), 131070);
    QCOMPARE(m_host->takeBodies(), QList<QByteArray>{"$0381000001"});
    clickArrow(m_master->bar(), false);
    QCOMPARE(m_host->image().masterDelay(0), 0u);
    QCOMPARE(m_host->takeBodies(), QList<QByteArray>{"$0381000000"});
}

void TestDelayPanels::readoutsOfTenThousandSteps()
{
    m_host->image().setDelaySteps(2, 10000);
    m_host->image().setSource(2, 0);
    showOutput(2);
    QCOMPARE(shownDelay(m_output), (QStringList{"155.1515", " 53.0000", "0173", "10.61"}));
    QCOMPARE(shownTotal(m_output), (QStringList{"155.1515", " 53.0000", "0173", "10.61"}));
    QCOMPARE(m_output->bar()->value(), 121071);
    // Showing a panel fills its readouts and bar without sending anything.
    QVERIFY(m_host->takeBodies().isEmpty());
}

void TestDelayPanels::heldThumbSendsOnRelease()
{
    m_host->image().setDelaySteps(0, 65000);
    showOutput(0);
    ActionScrollBar *bar = m_output->bar();
    bar->resize(bar->width(), 400); // room for the thumb to travel
    QCOMPARE(bar->value(), 131071 - 65000);

    int bodiesWhileHeld = 0;
    // The last argument keeps the button down after the drag. Until the release, the image, the
    // entry text and the link must all stay as they were at 65000 steps.
    PanelInput::dragThumb(
        bar, -80, 8,
        [&] {
            bodiesWhileHeld += int(m_host->takeBodies().size());
            QCOMPARE(m_host->image().delaySteps(0), 65000u);
            QCOMPARE(m_output->entry()->text(), QStringLiteral("1008.4848"));
        },
        false);
    QCOMPARE(bodiesWhileHeld, 0);
    // The thumb has moved, so its place is looked up again to release the button over it.
    const QPoint at = PanelInput::partRect(bar, QStyle::SC_ScrollBarSlider).center();
    QTest::mouseRelease(bar, Qt::LeftButton, {}, at);

    // Where the thumb lands depends on its pixel geometry, so the expected steps are worked out
    // from the bar instead of being written as a constant.
    const quint32 steps = 131071 - quint32(bar->value());
    QVERIFY(steps > 65000);
    QCOMPARE(m_host->image().delaySteps(0), steps);
    QCOMPARE(m_output->entry()->text(), QString::asprintf("%.4f", steps / 64.453125));
    QCOMPARE(m_host->takeBodies(), QList<QByteArray>{"$0510" + QByteArray::number(steps).rightJustified(6, '0')});
}

void TestDelayPanels::arrowAtAnEndSendsNothing()
{
    m_host->image().setMasterDelay(1, 131071);
    showMaster(1);
    // The longest delay sits at the top of the bar, where the up arrow has nowhere to go.
    QCOMPARE(m_master->bar()->value(), 0);
    clickArrow(m_master->bar(), true);
    QVERIFY(m_host->takeBodies().isEmpty());
    QCOMPARE(m_host->image().masterDelay(1), 131071u);
    // Page clicks move nothing; a wheel notch up is a line up, nothing at the end.
    m_master->bar()->resize(m_master->bar()->width(), 300);
    const QRect page = PanelInput::partRect(m_master->bar(), QStyle::SC_ScrollBarAddPage);
    // Guards the next click: with no page area it would hit something else and prove nothing.
    QVERIFY(page.height() > 0);
    QTest::mouseClick(m_master->bar(), Qt::LeftButton, {}, page.center());
    QCOMPARE(m_master->bar()->value(), 0);
    // An angle delta of 120 is one notch of an ordinary wheel, positive meaning up.
    QWheelEvent wheel(QPointF(5, 150), m_master->bar()->mapToGlobal(QPointF(5, 150)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(m_master->bar(), &wheel);
    QCOMPARE(m_master->bar()->value(), 0);
    QCOMPARE(m_master->bar()->sliderPosition(), 0);
    QVERIFY(m_host->takeBodies().isEmpty());
    QCOMPARE(m_host->image().masterDelay(1), 131071u);
}

void TestDelayPanels::total_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<QStringList>("total");
    QTest::newRow("MIX: the output delay alone") << 0 << QStringList{"155.1515", " 53.0000", "0173", "10.61"};
    QTest::newRow("IN-1") << 1 << QStringList{"232.7273", " 79.5000", "0260", " 9.92"};
    // 195500 + 10000 = 205500 steps give 3188.3636 ms, so the total is not limited to the 131071
    // steps of a single bar.
    QTest::newRow("IN_2") << 2 << QStringList{"3188.3636", "1089.1500", "3573", " 3.92"};
    // A source other than 0, 1 or 2 blanks the total to zero, even though the output has a delay
    // of its own.
    QTest::newRow("other") << 3 << QStringList{"  0.0000", "  0.0000", "0000", " 0.00"};
}

void TestDelayPanels::total()
{
    QFETCH(int, source);
    QFETCH(QStringList, total);
    ProgramImage &image = m_host->image();
    image.setMasterDelay(0, 5000);
    image.setMasterDelay(1, 195500);
    image.setDelaySteps(3, 10000);
    image.setSource(3, source);
    showOutput(3);
    QCOMPARE(shownTotal(m_output), total);

    // The total follows a step of the output delay.
    clickArrow(m_output->bar(), true);
    // The message carries the output's own 10001 steps, not the total, so it is the same for all
    // four sources.
    QCOMPARE(m_host->takeBodies(), QList<QByteArray>{"$0513010001"});
    if (source == 0)
        QCOMPARE(shownTotal(m_output), (QStringList{"155.1670", " 53.0053", "0173", "10.82"}));
}

// A linked output shows and edits the lead output of its group; the total
// takes the source of the output that was clicked.
void TestDelayPanels::linkedOutputEditsTheLead()
{
    ProgramImage &image = m_host->image();
    // Outputs 0 and 1 form a group by sharing one mask, and output 0 acts as the lead.
    image.setLinkMask(0, 48);
    image.setLinkMask(1, 48);
    image.setSource(0, 1);
    image.setSource(1, 0);
    image.setMasterDelay(0, 5000);
    image.setDelaySteps(0, 10000);
    showOutput(1);
    QCOMPARE(m_host->selection().selectedOutput, 0);
    QCOMPARE(shownDelay(m_output), (QStringList{"155.1515", " 53.0000", "0173", "10.61"}));
    // Output 1 has source 0, so no master delay is added. Had the lead's source been used, the
    // total would be 15000 steps, or 232.7273 ms.
    QCOMPARE(shownTotal(m_output), (QStringList{"155.1515", " 53.0000", "0173", "10.61"}));
    clickArrow(m_output->bar(), false);
    QCOMPARE(image.delaySteps(0), 9999u);
    // The edit goes to the lead alone: output 1 keeps its own stored delay, and one body is sent,
    // for output 0.
    QCOMPARE(image.delaySteps(1), 0u);
    QCOMPARE(m_host->takeBodies(), QList<QByteArray>{"$0510009999"});
}

void TestDelayPanels::masterBarActsOnBothInputs()
{
    for (int input : {0, 1}) {
        showMaster(input);
        clickArrow(m_master->bar(), true);
        QCOMPARE(m_host->image().masterDelay(input), 1u);
        QCOMPARE(m_master->entry()->text(), QStringLiteral("0.0155"));
        // Inputs are numbered from 1 in the body, so input 0 sends "$0381000001".
        QCOMPARE(m_host->takeBodies(), QList<QByteArray>{QByteArray("$038") + char('1' + input) + "000001"});
    }
}

void TestDelayPanels::outputBarActsOnEveryOutput()
{
    for (int output : {0, 1}) {
        showOutput(output);
        clickArrow(m_output->bar(), true);
        QCOMPARE(m_host->image().delaySteps(output), 1u);
        QCOMPARE(shownDelay(m_output), (QStringList{"0.0155", "  0.0053", "0000", " 0.21"}));
        // Outputs are numbered from 0 in the body, unlike the inputs.
        QCOMPARE(m_host->takeBodies(), QList<QByteArray>{QByteArray("$051") + char('0' + output) + "000001"});
    }
}

void TestDelayPanels::barActsAfterTheProgramIsReplaced()
{
    showMaster(0);
    clickArrow(m_master->bar(), true);
    // Discards the body of the first click, so the last comparison sees the second click alone.
    m_host->takeBodies();
    m_host->image().resetToDefaults();
    m_master->refresh(-1);
    QCOMPARE(m_master->entry()->text(), QStringLiteral("0.0000"));
    clickArrow(m_master->bar(), true);
    // The step must start from the reset image. A count remembered from before the reset would
    // give 2 here.
    QCOMPARE(m_host->image().masterDelay(0), 1u);
    QCOMPARE(m_master->entry()->text(), QStringLiteral("0.0155"));
    QCOMPARE(m_host->takeBodies(), QList<QByteArray>{"$0381000001"});
}

void TestDelayPanels::readoutsHandTheFocusToThePanel()
{
    showOutput(5);
    QTest::mouseClick(m_output->entry(), Qt::LeftButton);
    QTest::keyClicks(m_output->entry(), QStringLiteral("2"));
    QVERIFY(m_output->entry()->hasFocus());
    QTest::mouseClick(m_output->totalMsField(), Qt::LeftButton);
    QVERIFY(m_output->hasFocus());
    // 2 ms is 128.9 steps, truncated to 128. The click on a readout ended the entry and so sent
    // it.
    QCOMPARE(m_host->image().delaySteps(5), 128u);
    QCOMPARE(m_host->takeBodies(), QList<QByteArray>{"$0515000128"});
    for (DisplayEdit *field :
         {m_output->metresField(), m_output->feetField(), m_output->inchesField(), m_output->totalMetresField()}) {
        QTest::mouseClick(field, Qt::LeftButton);
        QVERIFY(m_output->hasFocus());
        QVERIFY(field->isReadOnly());
    }
    // The entry had already lost the focus, so these further clicks have nothing to commit.
    QVERIFY(m_host->takeBodies().isEmpty());
}

QTEST_MAIN(TestDelayPanels)
#include "tst_delaypanels.moc"
