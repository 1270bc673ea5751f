/*
 * Drives the gain panel with mouse and key events and checks what its controls show, what the
 * program image holds and which command bodies the fake device got. init() builds a fresh host and
 * panel for each test; a test then writes levels straight into the image and calls showOutput() or
 * showInput() so that the panel reads them. takeBodies() hands over the bodies sent so far and
 * empties the log, so a later call covers just the actions since. Level codes run from 0 (Off) and
 * 1 (-90 dB) to 205 (+12 dB) in half-dB steps, and the slider runs the other way: position = 205 -
 * code.
 */
#include "PanelHost.h"
#include "PanelInput.h"

#include "model/BandActiveFlags.h"
#include "model/ProgramImage.h"
#include "response/ResponseGraph.h"
#include "ui/controls/HandCursorSlider.h"
#include "ui/controls/OwnerDrawButton.h"
#include "ui/panels/DisplayEdit.h"
#include "ui/panels/GainPanel.h"
#include "ui/panels/InputSwitches.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <memory>

// The gain and polarity panel on a host with an online fake device, in
// output mode (outputs A .. F) and input mode (IN-1, IN-2).
class TestGainPanel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void modesShowTheirOwnControls();
    void refreshShowsTheStoredLevel_data();
    void refreshShowsTheStoredLevel();
    void dragSendsEachPositionOnce_data();
    void dragSendsEachPositionOnce();
    void offLeavesTheBarAtTheBottom_data();
    void offLeavesTheBarAtTheBottom();
    void linkedInputsMoveTogether();
    void linkOnFromIn2ThenOff();
    void checkedRadioButtonSendsNothing();
    void peqOffThenOnRestoresTheBands();

private:
    void showOutput(int output);
    void showInput(int input);

    // Must outlive the panel, which holds a reference to the host and sits in its page area.
    std::unique_ptr<PanelHost> m_host;
    // A plain pointer without ownership here, valid between init() and cleanup().
    GainPanel *m_panel = nullptr;
};

// Waits until the window is active, because Qt gives a widget the keyboard focus only in an active
// window and several tests call setFocus() before sending keys.
void TestGainPanel::init()
{
    m_host = std::make_unique<PanelHost>();
    m_host->goOnline();
    m_panel = new GainPanel(*m_host, m_host->pageArea());
    m_panel->show();
    m_host->pageArea()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_host->pageArea()));
}

// Clears the raw pointer before the host goes, so it can't be left pointing into a destroyed page
// area.
void TestGainPanel::cleanup()
{
    m_panel = nullptr;
    m_host.reset();
}

// What the main window does when an output or input gain cell is clicked.
void TestGainPanel::showOutput(int output)
{
    // The selection is written before the panel is touched, so whatever the panel reads from the
    // host during refresh() already names the new channel.
    m_host->selection().activePage = Page::OutputGain;
    m_host->selection().pickedOutput = output;
    m_host->selection().selectedOutput = output;
    m_panel->setInputMode(false);
    m_panel->refresh(output);
}

void TestGainPanel::showInput(int input)
{
    m_host->selection().activePage = Page::InputGain;
    m_host->selection().selectedInput = input;
    m_panel->setInputMode(true);
    // refresh() takes one channel number for both kinds: 0 to 5 are the outputs, 6 and 7 the
    // inputs. IN-2 is input 1 and so channel 7.
    m_panel->refresh(6 + input);
}

// Goes to the input page first and then to the output page, so both directions of hiding and
// showing are covered. isVisibleTo(area) asks about the control's own state relative to the page
// area, whatever the state of the window above it.
void TestGainPanel::modesShowTheirOwnControls()
{
    QWidget *area = m_host->pageArea();
    InputSwitchControls &s = m_panel->switches();
    const QList<QWidget *> inputOnly{m_panel->inputSlider(), s.peqOnBox(), s.linkBox(), s.linkLabel()};
    const QList<QWidget *> outputOnly{m_panel->outputSlider(), m_panel->findChild<QLabel *>("label1256"),
                                      m_panel->normalButton(), m_panel->inverseButton()};

    showInput(1);
    for (QWidget *w : inputOnly)
        QVERIFY2(w->isVisibleTo(area), qPrintable(w->objectName()));
    for (QWidget *w : outputOnly)
        QVERIFY2(!w->isVisibleTo(area), qPrintable(w->objectName()));
    // The two lamps exclude each other: on an input page exactly one of them is shown.
    QVERIFY(s.greenLamp()->isVisibleTo(area) != s.greyLamp()->isVisibleTo(area));

    showOutput(2);
    for (QWidget *w : inputOnly)
        QVERIFY2(!w->isVisibleTo(area), qPrintable(w->objectName()));
    for (QWidget *w : outputOnly)
        QVERIFY2(w->isVisibleTo(area), qPrintable(w->objectName()));
    QVERIFY(!s.greenLamp()->isVisibleTo(area));
    QVERIFY(!s.greyLamp()->isVisibleTo(area));
    // A refresh on the output page (after a whole program, say) keeps them hidden.
    m_panel->refresh(2);
    QVERIFY(!s.greenLamp()->isVisibleTo(area));
    QVERIFY(!s.greyLamp()->isVisibleTo(area));

    // The title still names output A although output 2 was just shown: neither setInputMode() nor
    // refresh() touches it, and a caller has to use setTitles().
    QCOMPARE(m_panel->titles(), QStringList{QStringLiteral("Output-A Gain")});
    m_panel->setTitles({QStringLiteral("Input-2 Gain")});
    QCOMPARE(m_panel->titles(), QStringList{QStringLiteral("Input-2 Gain")});
    QVERIFY(m_panel->findChildren<QPushButton *>().isEmpty());
    QVERIFY(m_host->takeBodies().isEmpty());
}

// Both ends of the scale and steps around 0 dB. Code 169 is (169 - 181) / 2 = -6.0 dB at position
// 205 - 169 = 36. Code 0 would give position 205, one past the end, so Off shares position 204
// with -90 dB and only the readout tells them apart.
void TestGainPanel::refreshShowsTheStoredLevel_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("shown");
    QTest::newRow("B 0 dB") << 1 << 181 << 24 << " 0.0";
    QTest::newRow("B +12 dB") << 1 << 205 << 0 << "12.0";
    QTest::newRow("F -90 dB") << 5 << 1 << 204 << "-90.0";
    QTest::newRow("F -0.5 dB") << 5 << 180 << 25 << "-0.5";
    QTest::newRow("IN-1 Off") << 6 << 0 << 204 << " Off ";
    QTest::newRow("IN-2 -6 dB") << 7 << 169 << 36 << "-6.0";
}

// Showing a stored level must not send it back: the body log has to be empty at the end. For
// outputs the polarity is set to inverse first, which proves that refresh() reads the radio
// buttons from the image as well.
void TestGainPanel::refreshShowsTheStoredLevel()
{
    QFETCH(int, channel);
    QFETCH(int, code);
    QFETCH(int, position);
    QFETCH(QString, shown);
    if (channel < 6) {
        m_host->image().setOutGain(channel, code);
        m_host->image().setPhaseInverse(channel, 1);
        showOutput(channel);
        QCOMPARE(m_panel->outputSlider()->value(), position);
        QVERIFY(m_panel->inverseButton()->isChecked());
        QVERIFY(!m_panel->normalButton()->isChecked());
    } else {
        m_host->image().setInGain(channel - 6, code);
        showInput(channel - 6);
        QCOMPARE(m_panel->inputSlider()->value(), position);
    }
    QCOMPARE(m_panel->levelReadout()->text(), shown);
    QVERIFY(m_host->takeBodies().isEmpty());
}

void TestGainPanel::dragSendsEachPositionOnce_data()
{
    QTest::addColumn<bool>("input");
    QTest::newRow("output B") << false;
    QTest::newRow("IN-2") << true;
}

// From the top to the bottom: one command per position the thumb reaches,
// never the same code twice in a row.
void TestGainPanel::dragSendsEachPositionOnce()
{
    QFETCH(bool, input);
    if (input) {
        // Starting at +12 dB puts the thumb at position 0, so the drag crosses the whole range.
        m_host->image().setInGain(1, 205);
        showInput(1);
    } else {
        m_host->image().setOutGain(1, 205);
        showOutput(1);
    }
    HandCursorSlider *slider = input ? m_panel->inputSlider() : m_panel->outputSlider();
    QCOMPARE(slider->value(), 0);
    // Counted before the drag, to tell how many graph redraws the drag itself caused.
    const int drawn = m_host->graphShown;

    // Records the positions as the slider reports them, folding repeats, since the number reached
    // depends on the slider's pixel height and can't be written down as a constant.
    QList<int> reached;
    connect(slider, &QAbstractSlider::sliderMoved, this, [&](int p) {
        if (reached.isEmpty() || reached.last() != p)
            reached << p;
    });
    PanelInput::dragThumb(slider, slider->height(), 1, [] {});
    QCOMPARE(slider->value(), 204);

    const QList<QByteArray> bodies = m_host->takeBodies();
    QCOMPARE(bodies.size(), reached.size());
    // Guards against a drag that jumps to the end in a few steps, which would satisfy the
    // comparison above without testing much.
    QVERIFY(reached.size() > 50);
    const QByteArray head = input ? "$0252" : "$0491";
    for (int i = 0; i < bodies.size(); ++i) {
        // The code is padded to three digits: position 24 gives 205 - 24 = "181", position 204
        // gives "001".
        QCOMPARE(bodies[i], head + QByteArray::number(205 - reached[i]).rightJustified(3, '0'));
        if (i > 0)
            QVERIFY(bodies[i] != bodies[i - 1]);
    }
    QCOMPARE(bodies.last(), head + "001");
    QCOMPARE(input ? m_host->image().inGain(1) : m_host->image().outGain(1), 1);
    QCOMPARE(m_panel->levelReadout()->text(), QStringLiteral("-90.0"));
    // An input level is part of the graph and costs one redraw per command; an output level leaves
    // the graph alone.
    QCOMPARE(m_host->graphShown, input ? drawn + int(bodies.size()) : drawn);
    QVERIFY(m_host->session.linkIdle);
}

// From Off the bar already stands at 204. A plain click on the thumb sends that position's code,
// 205 - 204 = 1, and one step up gives 205 - 203 = 2, which is (2 - 181) / 2 = -89.5 dB.
void TestGainPanel::offLeavesTheBarAtTheBottom_data()
{
    QTest::addColumn<bool>("input");
    QTest::addColumn<bool>("stepUp");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("shown");
    QTest::newRow("output, thumb clicked") << false << false << QByteArray("$0493001") << "-90.0";
    QTest::newRow("output, one step up") << false << true << QByteArray("$0493002") << "-89.5";
    QTest::newRow("input, thumb clicked") << true << false << QByteArray("$0251001") << "-90.0";
    QTest::newRow("input, one step up") << true << true << QByteArray("$0251002") << "-89.5";
}

void TestGainPanel::offLeavesTheBarAtTheBottom()
{
    QFETCH(bool, input);
    QFETCH(bool, stepUp);
    QFETCH(QByteArray, body);
    QFETCH(QString, shown);
    HandCursorSlider *slider;
    if (input) {
        m_host->image().setInGain(0, 0);
        showInput(0);
        slider = m_panel->inputSlider();
    } else {
        m_host->image().setOutGain(3, 0);
        showOutput(3);
        slider = m_panel->outputSlider();
    }
    QCOMPARE(slider->value(), 204);
    QCOMPARE(m_panel->levelReadout()->text(), QStringLiteral(" Off "));
    // Showing Off must not turn it into code 1 by itself; that takes an action of the user.
    QVERIFY(m_host->takeBodies().isEmpty());

    if (stepUp) {
        slider->setFocus();
        QTest::keyClick(slider, Qt::Key_Up);
    } else {
        const QPoint thumb = PanelInput::partRect(slider, QStyle::SC_SliderHandle).center();
        QTest::mouseClick(slider, Qt::LeftButton, {}, thumb);
    }
    QCOMPARE(m_host->takeBodies(), QList<QByteArray>{body});
    QCOMPARE(m_panel->levelReadout()->text(), shown);
    // The last three digits of the body are the code, so the image is checked against what was
    // sent.
    const int code = body.right(3).toInt();
    QCOMPARE(input ? m_host->image().inGain(0) : m_host->image().outGain(3), code);
}

// While linked, one body with channel digit 0 stands for both inputs, and both stored levels
// change. Page Up moves two positions, from 55 to 53, so code 150 becomes 152, or -14.5 dB.
void TestGainPanel::linkedInputsMoveTogether()
{
    m_host->image().setInputLink(true);
    m_host->image().setInGain(0, 150);
    m_host->image().setInGain(1, 150);
    showInput(1);
    const int drawn = m_host->graphShown;
    m_panel->inputSlider()->setFocus();
    QTest::keyClick(m_panel->inputSlider(), Qt::Key_PageUp);
    QCOMPARE(m_host->takeBodies(), QList<QByteArray>{"$0250152"});
    QCOMPARE(m_host->image().inGain(0), 152);
    QCOMPARE(m_host->image().inGain(1), 152);
    QCOMPARE(m_panel->levelReadout()->text(), QStringLiteral("-14.5"));
    QCOMPARE(m_host->graphShown, drawn + 1);
    // The graph shows the new level line of the selected input.
    const int row = ResponseGraph::inputGainRow(152);
    QCOMPARE(QColor(m_host->graph().image().pixel(300, row)), QColor(Qt::white));
}

// Switching the link on copies the selected input to the other one: IN-2 holds 100, the body
// carries its digit 2, and IN-1 then holds 100 too. Switching it off sends digit 0 and value 000.
void TestGainPanel::linkOnFromIn2ThenOff()
{
    m_host->image().setInGain(1, 100);
    showInput(1);
    OwnerDrawButton *link = m_panel->switches().linkBox();
    QTest::mouseClick(link, Qt::LeftButton);
    QCOMPARE(m_host->takeBodies(), QList<QByteArray>{"$0202001"});
    QVERIFY(m_host->image().inputLink());
    QCOMPARE(m_host->image().inGain(0), 100);
    QTest::mouseClick(link, Qt::LeftButton);
    QCOMPARE(m_host->takeBodies(), QList<QByteArray>{"$0200000"});
    QVERIFY(!m_host->image().inputLink());
}

// A click on the button that is already checked changes nothing and so must send nothing; this is
// tried on both buttons. The value in the body is 001 for inverse and 000 for normal.
void TestGainPanel::checkedRadioButtonSendsNothing()
{
    showOutput(1);
    QVERIFY(m_panel->normalButton()->isChecked());
    QTest::mouseClick(m_panel->normalButton(), Qt::LeftButton);
    QVERIFY(m_host->takeBodies().isEmpty());

    QTest::mouseClick(m_panel->inverseButton(), Qt::LeftButton);
    QCOMPARE(m_host->takeBodies(), QList<QByteArray>{"$0521001"});
    QCOMPARE(m_host->image().phaseInverse(1), 1);
    QVERIFY(m_panel->inverseButton()->isChecked());
    QVERIFY(!m_panel->normalButton()->isChecked());
    QTest::mouseClick(m_panel->inverseButton(), Qt::LeftButton);
    QVERIFY(m_host->takeBodies().isEmpty());

    QTest::mouseClick(m_panel->normalButton(), Qt::LeftButton);
    QCOMPARE(m_host->takeBodies(), QList<QByteArray>{"$0521000"});
    QCOMPARE(m_host->image().phaseInverse(1), 0);
    // Output 0 must stay as it was while output 1 is switched.
    QCOMPARE(m_host->image().phaseInverse(0), 0);
}

void TestGainPanel::peqOffThenOnRestoresTheBands()
{
    m_host->image().setPeqOn(0, 1);
    BandActiveFlags &flags = m_host->bandFlags();
    // An uneven pattern, so that a restore which merely sets every band would fail. Just the live
    // switches are written; the saved copy is left alone, so the panel has to keep the pattern
    // itself.
    flags.input[0] = {1, 0, 1, 0, 0, 1, 0, 0, 0, 1, 1};
    const auto before = flags.input[0];
    showInput(0);
    OwnerDrawButton *peq = m_panel->switches().peqOnBox();
    QWidget *area = m_host->pageArea();
    QVERIFY(peq->isChecked());
    QCOMPARE(peq->text(), QStringLiteral("PEQ ON"));
    QVERIFY(m_panel->switches().greenLamp()->isVisibleTo(area));

    QTest::mouseClick(peq, Qt::LeftButton);
    QCOMPARE(m_host->takeBodies(), QList<QByteArray>{"$0261000"});
    QCOMPARE(peq->text(), QStringLiteral("PEQ OFF"));
    QVERIFY(m_panel->switches().greyLamp()->isVisibleTo(area));
    QVERIFY(!m_panel->switches().greenLamp()->isVisibleTo(area));
    QCOMPARE(m_host->image().peqOn(0), 0);
    // With PEQ off the live switches are all cleared, not just ignored.
    for (int f : flags.input[0])
        QCOMPARE(f, 0);

    QTest::mouseClick(peq, Qt::LeftButton);
    QCOMPARE(m_host->takeBodies(), QList<QByteArray>{"$0261001"});
    QCOMPARE(m_host->image().peqOn(0), 1);
    QVERIFY(flags.input[0] == before);
    QVERIFY(m_panel->switches().greenLamp()->isVisibleTo(area));
}

// The class with Q_OBJECT is declared in this source file, so moc's output has to be included
// after it for the slots to be found.
QTEST_MAIN(TestGainPanel)
#include "tst_gainpanel.moc"
