/*
 * Runs the real main window against a fake serial link, a fake device and scripted prompts, and
 * checks what it shows, stores and sends. Clicks and keys go in as an operator would give them;
 * the window changes the program image it shares with the test and, when connected, writes
 * commands that the fake link records. Answers to dialogs and file choices must be in place before
 * the action that asks for them. File actions and the graph redraw come a little after the click,
 * so their results are awaited with the QTRY macros instead of compared at once.
 */
#include "RecordingPrompts.h"
#include "WindowDriving.h"
#include "TestSettings.h"

#include "FakeDevice.h"
#include "FakeSerialLink.h"
#include "FakeWaiter.h"

#include "model/ProgramImage.h"
#include "ui/controls/DialogUnits.h"
#include "ui/controls/HandCursorPicture.h"
#include "ui/controls/LevelMeter.h"
#include "ui/controls/OwnerDrawListBox.h"
#include "ui/dialogs/ConnectDialog.h"
#include "ui/main/ChannelMatrix.h"
#include "ui/main/DeviceList.h"
#include "ui/main/LinkStatusDisplay.h"
#include "ui/main/MainWindow.h"
#include "ui/main/MeterDisplay.h"
#include "ui/panels/EditorPanel.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Kind = EditorPanel::Kind;

// Finds a control by object name at any depth below the window. The result is null when no control
// has the name, so callers that cannot be sure of it check first.
QWidget *child(QWidget *window, const QString &name)
{
    return window->findChild<QWidget *>(name);
}

// Clicks a picture of the channel matrix as the operator does.
void clickPicture(QWidget *window, int id)
{
    // The matrix names its pictures "cell" plus the control id, so id 1021 is looked up as
    // "cell1021". The tests rely on this naming to reach a cell without access to the matrix's own
    // members.
    QWidget *w = child(window, QStringLiteral("cell%1").arg(id));
    // A failed check returns from this helper alone. The failure is recorded, but the calling test
    // goes on to its next statement.
    QVERIFY2(w, qPrintable(QStringLiteral("no cell %1").arg(id)));
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

// Reads the cell's own hidden flag, not whether it can be seen on screen, so the answer does not
// depend on the window being exposed. The id must exist, because the pointer is used without a
// check.
bool visibleCell(QWidget *window, int id)
{
    return !child(window, QStringLiteral("cell%1").arg(id))->isHidden();
}

} // namespace

// Each test function, and each row of a data-driven one, gets a new window, link, device and
// prompts from init(). The two temporary directories last for the whole run, so tests that write
// files use different names or expect to overwrite.
class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds the private slots by name: initTestCase() runs once before the tests, init()
    // and cleanup() around each test function or data row.
    void initTestCase();
    void init();
    void cleanup();

    void startUpState();
    void outputCPeqAfterCrossover();
    void gainPageModes();
    void inputCellsKeepTheAsterisk();
    void muteOutputAOffline();
    void muteInputTwiceOffline();
    void enterDoesNothing();
    void escapeAsksToExit();
    void fifthDeviceGivesId05();
    void connectionStatusBeforeAndAfterConnect();
    void connectedStateDisablesFileOpen();
    void muteWhileConnectedSendsTheCommand();
    void busScanMarksTheDeviceList();
    void customConfigurationFollowsTheSession();
    void meterFramesReachMetersAndLamps();
    void exitWhileConnectedSaysBye();
    void exitWhileNotConnectedWritesNothing();
    void fileSaveThenOpen();
    void shortFileIsRefused();
    void outOfRangeFieldIsCorrectedWithWarning();
    void wrongExtensions();
    void deferredRefreshDrawsThePage();
    void linkedOutputShowsItsLead();
    void chnSourceChangesRoutingAndDevice();
    // The _data slot fills the table for the slot of the same name without the suffix, which then
    // runs once for each row. The two names must stay in step.
    void enterDoesNothingWhereverTheFocusIs_data();
    void enterDoesNothingWhereverTheFocusIs();
    void disconnectShowsNotConnected();
    void refusedLengthsLeaveTheImage_data();
    void refusedLengthsLeaveTheImage();
    void outOfRangeFileSoundsBothSignals();
    void panelsAreMadeWhenFirstShown();
    void wholeProgramRefreshFollowsThePickedOutput();
    void metersRestAndWakeWithFrames();

private:
    // Leaves the session connected under the given device number, or records a failure. Tests that
    // set the device's program id or program do so before this call, since connecting uploads them
    // into m_image.
    void connectDevice(int deviceNumber = 1);

    QTemporaryDir m_config;
    QTemporaryDir m_files;
    // The program the window edits. The window is built on this same object, so a test can prepare
    // a value here before a click and read the result of the click back from it.
    ProgramImage m_image;
    // The objects below depend on one another: the link uses the clock, the device uses the link,
    // and the window is given link, clock and prompts. init() makes them in that order.
    FakeWaiter *m_clock = nullptr;
    FakeSerialLink *m_link = nullptr;
    FakeDevice *m_device = nullptr;
    RecordingPrompts *m_prompts = nullptr;
    MainWindow *m_window = nullptr;
};

void TestMainWindow::initTestCase()
{
    // Never the operator's own settings.
    keepSettingsIn(m_config.path());
}

void TestMainWindow::init()
{
    // The image is a member that outlives each window, so without this reset the mutes, links and
    // gains of one test would be present at the start of the next.
    m_image.resetToDefaults();
    m_clock = new FakeWaiter;
    m_link = new FakeSerialLink(m_clock);
    // The fake device sits on the link under id "01", the default of connectDevice(). Tests for
    // another number change the id before they connect or scan.
    m_device = new FakeDevice(*m_link, "01");
    m_prompts = new RecordingPrompts;
    MainWindow::Parts parts;
    parts.link = m_link;
    parts.waiter = m_clock;
    parts.prompts = m_prompts;
    // As in the other window tests, no backdrop is made, so the window under test stands alone on
    // the screen.
    parts.backdrop = false;
    // Five port entries, two of them with a path. The empty ones fail the probe below, so just the
    // first two count as present, and no real serial port is looked at.
    parts.ports.paths = [] {
        return QStringList{QStringLiteral("/dev/fake0"), QStringLiteral("/dev/fake1"), QString(), QString(), QString()};
    };
    parts.ports.probe = [](const QString &path) { return !path.isEmpty(); };
    m_window = new MainWindow(m_image, parts);
    m_window->show();
    // Pictures, focus and visibility are checked right after this, so the tests wait until the
    // window system has really shown the window.
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void TestMainWindow::cleanup()
{
    // The window goes first because it was given pointers to the prompts, the link and the clock.
    // The rest follows in the reverse order of init(), so nothing is deleted while an object built
    // on it still exists.
    delete m_window;
    delete m_prompts;
    delete m_device;
    delete m_link;
    delete m_clock;
}

// Connects through the Connect dialog on the first port entry.
void TestMainWindow::connectDevice(int deviceNumber)
{
    // The fake device has to carry the id the window will call. The id is two digits of text:
    // number 7 gives "07", which then opens each command as "(07".
    m_device->id = DeviceSession::deviceIdText(deviceNumber);
    m_prompts->onDialog = [](QDialog &dialog) { return connectOnFirstPort(dialog); };
    m_window->openConnectDialog(deviceNumber);
    // Cleared so that a later dialog in the same test is not answered by the connect script. With
    // no script a dialog counts as cancelled.
    m_prompts->onDialog = nullptr;
    QVERIFY(m_window->session().connected);
}

// Checks the state straight after init(), before any input. The texts are compared with their
// exact spacing, so a changed blank in a title or status line fails here.
void TestMainWindow::startUpState()
{
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Corvane V1.0b     "));
    const DialogUnits &u = DialogUnits::standard();
    // The window's size is fixed in dialog units and turned into pixels by the standard font's
    // units, so the expected size comes from the same conversion and not from a pixel count.
    QCOMPARE(m_window->size(), u.size(523, 365));
    QCOMPARE(m_window->connectionStatusText(),
             QStringLiteral(" Device ID: 00       Program ID: 00       Serial Port: 1------No Connected"));
    QCOMPARE(m_window->commandStatusText(), QString());

    EditorPanel *crossover = m_window->panel(Kind::Crossover);
    QVERIFY(crossover->isVisible());
    QCOMPARE(crossover->titles(), (QStringList{" Output-A High Pass", " Output-A Low  Pass"}));
    for (Kind k : {Kind::InputPeq, Kind::Gain, Kind::OutputPeq, Kind::MasterDelay, Kind::OutputDelay, Kind::Limiter})
        QVERIFY(!m_window->panel(k)->isVisible());
    QCOMPARE(m_window->selection().activePage, Page::Crossover);

    // A selected function cell is hidden so that its highlighted picture can be seen. Hidden
    // therefore means selected here: output A's crossover is picked at start, output B's is not.
    QVERIFY(!visibleCell(m_window, 1013)); // its yellow picture shows
    QVERIFY(visibleCell(m_window, 1014));
    // The asterisk is placed by leading blanks, 3 for output A and 6 more for each further output.
    // Output B has 9, C has 15 and D has 21, as the tests below expect.
    QCOMPARE(m_window->linkStatus().asterisk()->text(), QStringLiteral("   *"));
    QVERIFY(m_window->linkStatus().isRed(0));
    for (int k = 1; k < 6; ++k)
        QVERIFY(!m_window->linkStatus().isRed(k));

    OwnerDrawListBox *devices = m_window->deviceList();
    QCOMPARE(devices->count(), 50);
    QCOMPARE(devices->item(0)->text(), QStringLiteral(" Device.........1"));
    QCOMPARE(devices->item(49)->text(), QStringLiteral(" Device.........50"));
    QVERIFY(devices->selectedItems().isEmpty());

    QCOMPARE(m_window->sourceList()->count(), 3);
    // Entry 1 matches the source value of output A in a default program. Entry 0 is the mix and
    // entry 2 is the second input.
    QCOMPARE(m_window->sourceList()->currentIndex(), 1);
    QCOMPARE(m_window->sourceList()->itemText(2), QStringLiteral("IN_2"));

    for (int k = 0; k < 6; ++k)
        QVERIFY(!m_window->matrix().outputMuted(k));
    // Both meters start full and fall away.
    QCOMPARE(m_window->meters().outputMeter()->barCount(), 6);
    QCOMPARE(m_window->meters().inputMeter()->barCount(), 2);
    // The falloff may have begun while the window was being shown; the peak
    // holds for 20 ticks.
    QCOMPARE(m_window->meters().outputMeter()->bar(0).peak, 100);
    // A lower bound instead of an exact value, because the falloff timer is real and may have
    // ticked a few times while init() waited for the window.
    QVERIFY(m_window->meters().outputMeter()->bar(0).value > 80);
    QVERIFY(m_window->meters().outputMeter()->isFalloffRunning());
}

// Moves from the crossover page to another page and another output in one click, and checks that
// panel, asterisk, cells, selection and link letters have all followed.
void TestMainWindow::outputCPeqAfterCrossover()
{
    clickPicture(m_window, 1021);
    EditorPanel *peq = m_window->panel(Kind::OutputPeq);
    QVERIFY(peq->isVisible());
    QVERIFY(!m_window->panel(Kind::Crossover)->isVisible());
    QCOMPARE(peq->titles(), QStringList{QStringLiteral("Output-C PEQ  (3 Bands)")});
    QCOMPARE(m_window->linkStatus().asterisk()->text(), QString(15, QLatin1Char(' ')) + QLatin1Char('*'));
    QVERIFY(!visibleCell(m_window, 1021));
    QVERIFY(visibleCell(m_window, 1013));
    QCOMPARE(m_window->selection().activePage, Page::OutputPeq);
    // The picked output is the one clicked, the selected output the one whose settings are edited.
    // They are the same while output C is linked to no other; linkedOutputShowsItsLead() has the
    // case where they differ.
    QCOMPARE(m_window->selection().pickedOutput, 2);
    QCOMPARE(m_window->selection().selectedOutput, 2);
    // Output C's own group shows.
    QVERIFY(m_window->linkStatus().isRed(2));
    QVERIFY(!m_window->linkStatus().isRed(0));
}

// One gain panel serves both outputs and inputs and switches its mode by the cell clicked. The
// test goes from output to input, from one input to the other and back to an output, so that a
// mode or title left over from the step before would be noticed.
void TestMainWindow::gainPageModes()
{
    clickPicture(m_window, 1041); // Output-B gain
    EditorPanel *gain = m_window->panel(Kind::Gain);
    QVERIFY(gain->isVisible());
    QVERIFY(!gain->inputMode());
    QCOMPARE(gain->titles(), QStringList{QStringLiteral("Output-B Gain")});

    clickPicture(m_window, 1109); // IN-2 gain
    QVERIFY(gain->isVisible());
    QVERIFY(gain->inputMode());
    QCOMPARE(gain->titles(), QStringList{QStringLiteral("Input-2 Gain")});
    QCOMPARE(m_window->selection().selectedInput, 1);
    // Still 9 blanks, the place of output B: an input page has no column of its own and leaves the
    // asterisk at the last output.
    QCOMPARE(m_window->linkStatus().asterisk()->text(), QString(9, QLatin1Char(' ')) + QLatin1Char('*'));

    clickPicture(m_window, 1097); // IN-1 gain
    QVERIFY(gain->inputMode());
    QCOMPARE(gain->titles(), QStringList{QStringLiteral("Input-1 Gain")});
    QCOMPARE(m_window->selection().selectedInput, 0);
    QVERIFY(!visibleCell(m_window, 1097));
    QVERIFY(visibleCell(m_window, 1109));

    clickPicture(m_window, 1045); // Output-F gain: back to output mode
    QVERIFY(!gain->inputMode());
    QCOMPARE(gain->titles(), QStringList{QStringLiteral("Output-F Gain")});
}

// Output D is picked first so that the asterisk has a place of its own, 21 blanks in. The delay
// page of IN-2 must leave it there.
void TestMainWindow::inputCellsKeepTheAsterisk()
{
    clickPicture(m_window, 1028); // Output-D limiter
    QCOMPARE(m_window->panel(Kind::Limiter)->titles(), QStringList{QStringLiteral("Output-D Limiter")});
    clickPicture(m_window, 1105); // IN-2 delay
    EditorPanel *delay = m_window->panel(Kind::MasterDelay);
    QVERIFY(delay->isVisible());
    QCOMPARE(delay->titles(), QStringList{QStringLiteral("Input-2 Master Delay")});
    QCOMPARE(m_window->linkStatus().asterisk()->text(), QString(21, QLatin1Char(' ')) + QLatin1Char('*'));
    clickPicture(m_window, 1103);
    // The titles of the two inputs differ in the capital of "delay". The comparison is exact, so
    // each title is checked as the panel spells it.
    QCOMPARE(delay->titles(), QStringList{QStringLiteral("Input-1 Master delay")});
    clickPicture(m_window, 1101);
    QCOMPARE(m_window->panel(Kind::InputPeq)->titles(), QStringList{QStringLiteral("Input-1 PEQ  (11 Bands)")});
    clickPicture(m_window, 1016); // Output-D crossover
    QCOMPARE(m_window->panel(Kind::Crossover)->titles(), (QStringList{" Output-D High Pass", " Output-D Low  Pass"}));
}

// Muting works without a device: the image and the pictures change, and nothing is written to the
// link. The page and the asterisk stay as well, since a mute cell is not a page selection.
void TestMainWindow::muteOutputAOffline()
{
    clickPicture(m_window, 1046);
    // The image stores whether an output is on, so muted is 0. The inputs are stored the other way
    // round, with 1 for muted, as the next test shows.
    QCOMPARE(m_image.outputOn(0), 0);
    QVERIFY(m_window->matrix().outputMuted(0));
    // Each output has a red and a grey mute picture, of which one is visible at a time. The red
    // one is cell 1087 for output A, and unmuting must click that one because the grey 1046 is
    // hidden by then.
    QVERIFY(m_window->matrix().outputMuteImage(0, true)->isVisible());
    QVERIFY(!m_window->matrix().outputMuteImage(0, false)->isVisible());
    QVERIFY(m_link->writes().isEmpty());
    QCOMPARE(m_window->commandStatusText(), QString());
    // nothing else changed
    QCOMPARE(m_window->selection().activePage, Page::Crossover);
    QCOMPARE(m_window->linkStatus().asterisk()->text(), QStringLiteral("   *"));

    clickPicture(m_window, 1087); // the red picture unmutes
    QCOMPARE(m_image.outputOn(0), 1);
    QVERIFY(!m_window->matrix().outputMuted(0));
}

void TestMainWindow::muteInputTwiceOffline()
{
    clickPicture(m_window, 1111); // IN-2 grey
    QCOMPARE(m_image.inMute(1), 1);
    QVERIFY(m_window->matrix().inputMuted(1));
    clickPicture(m_window, 1110); // IN-2 red
    QCOMPARE(m_image.inMute(1), 0);
    QVERIFY(!m_window->matrix().inputMuted(1));
}

// Enter would press the default button of an ordinary dialog. Here neither Enter key may close the
// window or open a dialog.
void TestMainWindow::enterDoesNothing()
{
    QTest::keyClick(m_window, Qt::Key_Return);
    QTest::keyClick(m_window, Qt::Key_Enter);
    QVERIFY(m_window->isVisible());
    QVERIFY(m_prompts->dialogTitles.isEmpty());
}

// Escape and the Exit button both ask first. With no script the question is cancelled and the
// window stays; with an accepting script the window closes with the result Accepted.
void TestMainWindow::escapeAsksToExit()
{
    QTest::keyClick(m_window, Qt::Key_Escape);
    QCOMPARE(m_prompts->dialogTitles, QStringList{QStringLiteral("Exit Confirm")});
    QVERIFY(m_window->isVisible()); // cancelled

    m_prompts->onDialog = [](QDialog &) { return int(QDialog::Accepted); };
    qobject_cast<QPushButton *>(m_window->button(3))->click();
    QCOMPARE(m_prompts->dialogTitles.size(), 2);
    QVERIFY(!m_window->isVisible());
    QCOMPARE(m_window->result(), int(QDialog::Accepted));
}

void TestMainWindow::fifthDeviceGivesId05()
{
    OwnerDrawListBox *devices = m_window->deviceList();
    // The row is scrolled into view before its rectangle is taken, because the rectangle is in
    // viewport coordinates and a click outside the viewport would miss the row.
    devices->scrollToItem(devices->item(4));
    const QRect r = devices->visualItemRect(devices->item(4));
    m_device->id = "05";
    m_prompts->onDialog = [](QDialog &dialog) { return connectOnFirstPort(dialog); };
    // A real double click arrives as a press and release followed by the double-click event, so
    // both are sent. The dialog must open once, not once for each of them.
    QTest::mouseClick(devices->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(devices->viewport(), Qt::LeftButton, {}, r.center());
    QCOMPARE(m_prompts->dialogTitles, QStringList{QStringLiteral("Connect...")});
    QCOMPARE(m_window->session().deviceId, QByteArray("05"));
    QVERIFY(!m_link->writes().isEmpty());
    // Row index 4 is device 5, and its id goes out as two digits, so the first write on the link
    // is the greeting to "05".
    QCOMPARE(m_link->writes().first(), QByteArray("(05hello"));
}

void TestMainWindow::connectionStatusBeforeAndAfterConnect()
{
    // The image has another program id until the upload. Reading 17 both in the status line and in
    // m_image shows that the device's program has replaced the default one.
    m_device->programId = 17;
    connectDevice(3);
    QCOMPARE(m_window->connectionStatusText(),
             QStringLiteral(" Device ID: 03       Program ID: 17       Serial Port:  1------Connected"));
    QCOMPARE(m_window->commandStatusText(), QStringLiteral("Uploaded Program ok..."));
    QCOMPARE(m_image.programId(), 17);
}

// Loading a file would put the image out of step with the connected device, so File Open is
// disabled while File Save stays available. The meter timer starts with the session.
void TestMainWindow::connectedStateDisablesFileOpen()
{
    QVERIFY(m_window->button(1002)->isEnabled());
    connectDevice();
    QVERIFY(!m_window->button(1002)->isEnabled());
    QVERIFY(m_window->button(1003)->isEnabled());
    QVERIFY(m_window->meterTimer().isActive());
}

// The button must be enabled exactly while there is no session. Both ways out of a session are
// tried: the device going away by itself, and the operator pressing Disconnect in the dialog.
void TestMainWindow::customConfigurationFollowsTheSession()
{
    QWidget *button = m_window->button(1009);
    QVERIFY(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_COMPARE(m_prompts->dialogTitles,
                 QStringList{QStringLiteral("Custom configuration for application  usually...")});

    connectDevice();
    QVERIFY(!button->isEnabled());
    m_link->loseDevice();
    QVERIFY(button->isEnabled());
    QVERIFY(m_window->button(1002)->isEnabled());

    connectDevice();
    QVERIFY(!button->isEnabled());
    // The script does the operator's part: it shows the dialog, clicks in it and returns the
    // dialog's own result code. Any other dialog is rejected, so an unexpected one cannot be taken
    // for this one.
    m_prompts->onDialog = [](QDialog &dialog) {
        auto *connect = qobject_cast<ConnectDialog *>(&dialog);
        if (!connect)
            return int(QDialog::Rejected);
        connect->show();
        QTest::mouseClick(connect->disconnectButton(), Qt::LeftButton);
        return connect->result();
    };
    m_window->openConnectDialog(1);
    QVERIFY(!m_window->session().connected);
    QVERIFY(button->isEnabled());
}

// Scans the bus twice from the Connect dialog, first with one device answering and then with none,
// to check that marks are both set and removed. Closing the dialog without connecting must keep
// the scan's result in the list.
void TestMainWindow::busScanMarksTheDeviceList()
{
    m_device->id = "03";
    m_prompts->onDialog = [](QDialog &dialog) {
        auto *connect = qobject_cast<ConnectDialog *>(&dialog);
        if (!connect)
            return int(QDialog::Rejected);
        connect->show();
        // The scan needs a port, so the first entry is chosen before the scan button is clicked.
        connect->portList()->setCurrentRow(0);
        QTest::mouseClick(connect->scanBusButton(), Qt::LeftButton);
        connect->reject();
        return connect->result();
    };
    m_window->openConnectDialog(1);
    m_prompts->onDialog = nullptr;
    QVERIFY(!m_window->session().connected);
    QVERIFY(isMarkedAnswering(m_window->deviceList(), 3));
    QVERIFY(!isMarkedAnswering(m_window->deviceList(), 1));
    QCOMPARE(m_window->commandStatusText(), QStringLiteral("1 of 50 ids answer: 03"));

    // The next scan finds nobody: the mark goes.
    m_device->silent = true;
    m_prompts->onDialog = [](QDialog &dialog) {
        auto *connect = qobject_cast<ConnectDialog *>(&dialog);
        if (!connect)
            return int(QDialog::Rejected);
        connect->show();
        connect->portList()->setCurrentRow(0);
        QTest::mouseClick(connect->scanBusButton(), Qt::LeftButton);
        connect->reject();
        return connect->result();
    };
    m_window->openConnectDialog(1);
    m_prompts->onDialog = nullptr;
    QVERIFY(!isMarkedAnswering(m_window->deviceList(), 3));
}

void TestMainWindow::muteWhileConnectedSendsTheCommand()
{
    connectDevice(7);
    // Connecting has already written the greeting and the upload traffic, so the writes are
    // counted first and just the later ones are searched for the mute command.
    const int before = int(m_link->writes().size());
    clickPicture(m_window, 1049); // Output-D grey mute
    const QList<QByteArray> writes = m_link->writes().mid(before);
    QVERIFY(writes.contains(QByteArray("(07$0533000")));
    QCOMPARE(m_image.outputOn(3), 0);
    QCOMPARE(m_window->commandStatusText(), QStringLiteral("Responsion..................[ Ok ]"));
    // Once the answer has been taken in, the link must be idle again, since the second mute below
    // sends its own command over it.
    QVERIFY(m_window->session().linkIdle);

    clickPicture(m_window, 1093); // IN-1 grey mute
    QVERIFY(m_link->writes().contains(QByteArray("(07$0271001")));
}

// Sends one meter frame through the link and follows it to bars and lamps. In the frame the first
// two levels are the inputs, the next six outputs A to F, and the second list holds one flag for
// each output.
void TestMainWindow::meterFramesReachMetersAndLamps()
{
    // Set in the device's program and not in m_image, because connecting uploads the program.
    // Output C then has a limiter setting and output B has none, which makes the same level of 95
    // light B's lamp but not C's.
    m_device->program.setLimiterIndex(2, 10);
    connectDevice(1);
    m_window->meterTimer().stop(); // the test drives the ticks
    // IN-1 at 200, output C at 95 with its limiter at -2.5 dBFS, output B's flag set.
    m_link->arrive(FakeDevice::meterFrameText("01", {200, 40, 60, 95, 95, 30, 0, 20}, {0, 1, 0, 0, 0, 0}));
    // The frame has to have arrived before the tick, because the tick is what passes waiting bytes
    // on to the meters.
    m_window->device().meterTick();
    MeterDisplay &meters = m_window->meters();
    // The level 200 is above the meter's range and is held at 130, which still lights the whole
    // bar.
    QCOMPARE(meters.inputMeter()->bar(0).value, 130);
    QVERIFY(meters.inputMeter()->litLeds(0) >= 41); // every LED of the bar
    QVERIFY(meters.lowerLamp(0)->isLit());
    QVERIFY(!meters.lowerLamp(1)->isLit());
    // The lamps count the two inputs first, so output k is lamp 2 + k and output B is lamp 3.
    QVERIFY(meters.lowerLamp(2 + 1)->isLit());  // B at 95, limiter off
    QVERIFY(!meters.lowerLamp(2 + 2)->isLit()); // C at 95, limiter below 0 dBFS
    QVERIFY(meters.upperLamp(2 + 1)->isLit());
    QVERIFY(!meters.upperLamp(2 + 0)->isLit());
    QCOMPARE(meters.outputMeter()->bar(4).value, 15); // level 0 shows the floor
    QCOMPARE(meters.outputMeter()->litLeds(4), 6);
}

// Accepting the exit question ends the session in full: the goodbye goes to device 02, the port is
// closed, the meter timer stops and the window hides.
void TestMainWindow::exitWhileConnectedSaysBye()
{
    connectDevice(2);
    m_prompts->onDialog = [](QDialog &) { return int(QDialog::Accepted); };
    QTest::keyClick(m_window, Qt::Key_Escape);
    QVERIFY(m_link->writes().contains(QByteArray("(02bye")));
    QCOMPARE(m_window->commandStatusText(), QStringLiteral("Disconnect Success!"));
    QVERIFY(!m_link->isOpen());
    QVERIFY(!m_window->isVisible());
    QVERIFY(!m_window->meterTimer().isActive());
}

void TestMainWindow::exitWhileNotConnectedWritesNothing()
{
    // The answer is given in advance, so that closing through the window's own close() goes
    // through as well. Without a session there is no device to say goodbye to, and the link must
    // stay untouched.
    m_prompts->onDialog = [](QDialog &) { return int(QDialog::Accepted); };
    m_window->close();
    QVERIFY(!m_window->isVisible());
    QVERIFY(m_link->writes().isEmpty());
}

// Saves an image with changes at several places, the trailer included, resets it and loads it
// back. The bytes must be equal at each step, so a field that the file leaves out or alters shows
// up.
void TestMainWindow::fileSaveThenOpen()
{
    m_image.setProgramName("Front of house");
    m_image.setOutGain(4, 200);
    m_image.setByte(ImageOffset::imageTrailer + 3, 0x5A);
    m_image.setOutputOn(5, 0);
    const QByteArray saved = m_image.toByteArray();
    // The capital extension is deliberate input: both saving and opening must accept it as they
    // accept "kvr".
    const QString path = m_files.filePath(QStringLiteral("hall.KVR"));
    m_prompts->savePath = path;
    qobject_cast<QPushButton *>(m_window->button(1003))->click();
    QTRY_COMPARE(m_window->commandStatusText(), QStringLiteral("File Saved Success...!"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), saved);

    // Reset first, so that the image can equal the saved bytes only if the load really filled it.
    m_image.resetToDefaults();
    m_prompts->openPath = path;
    qobject_cast<QPushButton *>(m_window->button(1002))->click();
    QTRY_COMPARE(m_window->commandStatusText(), QStringLiteral("Program loaded from file...!"));
    QCOMPARE(m_image.toByteArray(), saved);
    QCOMPARE(m_prompts->messages.size(), 1);
    QCOMPARE(m_prompts->messages[0].title, QStringLiteral("Current loaded file"));
    QCOMPARE(m_prompts->messages[0].text, path);
    QVERIFY(m_window->matrix().outputMuted(5)); // mute cells follow the file
    // Saving and loading together ask for one tone, and the one message above is also from
    // loading. A successful save reports in the status line alone.
    QCOMPARE(m_window->tones().requested(), 1);
}

void TestMainWindow::shortFileIsRefused()
{
    const QString path = m_files.filePath(QStringLiteral("short.kvr"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // A program is 674 bytes long, so this file is one byte short.
    f.write(QByteArray(673, '\x01'));
    f.close();
    // Makes the image differ from the defaults. A refused file must leave even this value in
    // place, and a load that reset the image before refusing would be caught.
    m_image.setOutGain(1, 3);
    const QByteArray before = m_image.toByteArray();
    m_prompts->openPath = path;
    qobject_cast<QPushButton *>(m_window->button(1002))->click();
    QTRY_COMPARE(m_prompts->messages.size(), 1);
    QCOMPARE(m_prompts->messages[0].title, QStringLiteral("Warning"));
    QCOMPARE(m_prompts->messages[0].text, QStringLiteral("The File is invalid...!"));
    QCOMPARE(m_prompts->messages[0].icon, UserPrompts::Icon::Error);
    QCOMPARE(m_image.toByteArray(), before);
}

void TestMainWindow::outOfRangeFieldIsCorrectedWithWarning()
{
    ProgramImage bad;
    // An index of 60 is outside the limiter's range. The load sets that field to 0, keeps the rest
    // and warns after the usual message, so the file still counts as loaded.
    bad.setLimiterIndex(2, 60);
    const QString path = m_files.filePath(QStringLiteral("bad.kvr"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bad.toByteArray());
    f.close();
    m_prompts->openPath = path;
    qobject_cast<QPushButton *>(m_window->button(1002))->click();
    QTRY_COMPARE(m_prompts->messages.size(), 2);
    QCOMPARE(m_prompts->messages[0].title, QStringLiteral("Current loaded file"));
    QCOMPARE(m_prompts->messages[1].title, QStringLiteral("Warning"));
    QCOMPARE(m_prompts->messages[1].text, QStringLiteral("File Data Error...!"));
    QCOMPARE(m_prompts->messages[1].icon, UserPrompts::Icon::Warning);
    QCOMPARE(m_image.limiterIndex(2), 0);
    QCOMPARE(m_window->commandStatusText(), QStringLiteral("Program loaded from file...!"));
}

void TestMainWindow::wrongExtensions()
{
    // The file does not exist either, yet the message is about the extension: the name is checked
    // before the file is opened. The missing .kvr file below gets the open error instead.
    m_prompts->openPath = m_files.filePath(QStringLiteral("x.txt"));
    qobject_cast<QPushButton *>(m_window->button(1002))->click();
    QTRY_COMPARE(m_prompts->messages.size(), 1);
    QCOMPARE(m_prompts->messages[0].text, QStringLiteral("The file must be *.kvr...!"));
    QCOMPARE(m_prompts->messages[0].title, QStringLiteral("ERROR"));

    m_prompts->savePath = m_files.filePath(QStringLiteral("x.txt"));
    qobject_cast<QPushButton *>(m_window->button(1003))->click();
    // A wrong extension on saving is told in the status line and adds no message, which is why the
    // next open brings the count to 2 and not 3. No file may be created.
    QTRY_COMPARE(m_window->commandStatusText(), QStringLiteral("File ext Error...!"));
    QVERIFY(!QFile::exists(m_files.filePath(QStringLiteral("x.txt"))));

    m_prompts->openPath = m_files.filePath(QStringLiteral("missing.kvr"));
    qobject_cast<QPushButton *>(m_window->button(1002))->click();
    QTRY_COMPARE(m_prompts->messages.size(), 2);
    QCOMPARE(m_prompts->messages[1].text, QStringLiteral("File Open Error...!"));
}

void TestMainWindow::deferredRefreshDrawsThePage()
{
    // Output B's low-pass Off, high-pass Off: the crossover view is one
    // flat line at row 56 in white.
    m_image.setHpFreqIndex(1, HighPassOff);
    m_image.setLpFreqIndex(1, LowPassOff);
    clickPicture(m_window, 1014);
    // The click starts the refresh timer and the graph is drawn when it runs out, so the pixels
    // may be read only after the timer has stopped.
    QVERIFY(m_window->refreshTimer().isActive());
    QTRY_VERIFY(!m_window->refreshTimer().isActive());
    const QImage &g = m_window->graphImage();
    QCOMPARE(g.pixel(300, 56), qRgb(255, 255, 255));
    // The row just below is background, so the flat line does not reach past row 56.
    QCOMPARE(g.pixel(300, 57), qRgb(0, 0, 0));

    // The IN-1 gain view: a yellow line at row 23 for +12 dB.
    m_image.setInGain(0, 205);
    clickPicture(m_window, 1097);
    QTRY_VERIFY(!m_window->refreshTimer().isActive());
    QCOMPARE(m_window->graphImage().pixel(10, 23), qRgb(255, 255, 0));
}

// A link mask has one bit for each output, 0x20 for A, 0x10 for B and so on down. The value 0x30
// in both A and B links the two, and A leads. Clicking B keeps B as the picked output, but the
// settings edited are A's, and the letters of both turn red.
void TestMainWindow::linkedOutputShowsItsLead()
{
    m_image.setLinkMask(0, 0x30);
    m_image.setLinkMask(1, 0x30);
    clickPicture(m_window, 1020); // Output-B PEQ
    QCOMPARE(m_window->selection().pickedOutput, 1);
    QCOMPARE(m_window->selection().selectedOutput, 0);
    QVERIFY(m_window->linkStatus().isRed(0));
    QVERIFY(m_window->linkStatus().isRed(1));
    QVERIFY(!m_window->linkStatus().isRed(2));
}

void TestMainWindow::enterDoesNothingWhereverTheFocusIs_data()
{
    QTest::addColumn<QString>("focus");
    QTest::newRow("function cell") << QStringLiteral("cell1021");
    QTest::newRow("mute cell") << QStringLiteral("cell1047");
    QTest::newRow("device list") << QStringLiteral("list1005");
    QTest::newRow("Chn Source") << QStringLiteral("combo1205");
    QTest::newRow("File Open") << QStringLiteral("button1002");
    QTest::newRow("File Save") << QStringLiteral("button1003");
    QTest::newRow("Show  Desktop") << QStringLiteral("button1008");
    QTest::newRow("Exit") << QStringLiteral("button3");
}

void TestMainWindow::enterDoesNothingWhereverTheFocusIs()
{
    QFETCH(QString, focus);
    QWidget *w = child(m_window, focus);
    QVERIFY2(w, qPrintable(focus));
    // Gives the list a current row, so Enter there has something it could act on and the absence
    // of a dialog means something.
    m_window->deviceList()->setCurrentRow(2);
    // Both file choices have an answer ready. If Enter pressed File Open or File Save, a message,
    // a status text or a new file would show it.
    m_prompts->openPath = m_files.filePath(QStringLiteral("never.kvr"));
    m_prompts->savePath = m_files.filePath(QStringLiteral("never.kvr"));
    const QByteArray image = m_image.toByteArray();
    const int selected = m_window->matrix().selectedId();

    // The keys reach the control first, as they do when it has the focus.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter})
        QTest::keyClick(w, key);
    QTest::qWait(100); // past the 50 ms of the file actions

    QVERIFY(m_window->isVisible());
    QVERIFY(m_prompts->dialogTitles.isEmpty());
    QVERIFY(m_prompts->messages.isEmpty());
    QCOMPARE(m_window->commandStatusText(), QString());
    QCOMPARE(m_window->matrix().selectedId(), selected);
    QCOMPARE(m_image.toByteArray(), image);
    QVERIFY(!QFile::exists(m_prompts->savePath));
    QVERIFY(m_link->writes().isEmpty());
    QCOMPARE(m_window->sourceList()->currentIndex(), 1);
}

// After Disconnect the status line keeps the device and program ids and changes just its last word
// group. File Open comes back and the meter timer stops.
void TestMainWindow::disconnectShowsNotConnected()
{
    m_device->programId = 12;
    connectDevice(4);
    QCOMPARE(m_window->connectionStatusText(),
             QStringLiteral(" Device ID: 04       Program ID: 12       Serial Port:  1------Connected"));
    m_prompts->onDialog = [](QDialog &dialog) {
        auto *connect = qobject_cast<ConnectDialog *>(&dialog);
        if (!connect)
            return int(QDialog::Rejected);
        connect->show();
        QTest::mouseClick(connect->disconnectButton(), Qt::LeftButton);
        return connect->result();
    };
    m_window->openConnectDialog(4);
    QVERIFY(m_link->writes().contains(QByteArray("(04bye")));
    QVERIFY(!m_window->session().connected);
    QCOMPARE(m_window->commandStatusText(), QStringLiteral("Disconnectted Successful...!"));
    QCOMPARE(m_window->connectionStatusText(),
             QStringLiteral(" Device ID: 04       Program ID: 12       Serial Port:  1------No Connected"));
    QVERIFY(m_window->button(1002)->isEnabled());
    QVERIFY(!m_window->meterTimer().isActive());
}

// Lengths on both sides of the 674 bytes of a program, and an empty file. The length must match
// exactly; a longer file is not cut down to size.
void TestMainWindow::refusedLengthsLeaveTheImage_data()
{
    QTest::addColumn<int>("length");
    QTest::newRow("empty") << 0;
    QTest::newRow("673 bytes") << 673;
    QTest::newRow("675 bytes") << 675;
}

void TestMainWindow::refusedLengthsLeaveTheImage()
{
    QFETCH(int, length);
    const QString path = m_files.filePath(QStringLiteral("length%1.kvr").arg(length));
    {
        // The inner block closes the file, and so flushes it, before the window opens it by name.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // a whole program with its outputs muted, one byte short or long
        ProgramImage muted;
        for (int k = 0; k < ProgramImage::OutputCount; ++k)
            muted.setOutputOn(k, 0);
        // With truncation allowed this gives exactly the wanted length: 673 cuts off the last
        // byte, 675 adds a zero byte and 0 leaves nothing.
        f.write(muted.toByteArray().leftJustified(length, '\0', true));
    }
    m_image.setOutGain(1, 3);
    const QByteArray before = m_image.toByteArray();
    m_prompts->openPath = path;
    qobject_cast<QPushButton *>(m_window->button(1002))->click();
    QTRY_COMPARE(m_prompts->messages.size(), 1);
    QCOMPARE(m_prompts->messages[0].title, QStringLiteral("Warning"));
    QCOMPARE(m_prompts->messages[0].text, QStringLiteral("The File is invalid...!"));
    QCOMPARE(m_prompts->messages[0].icon, UserPrompts::Icon::Error);
    QCOMPARE(m_image.toByteArray(), before);
    QCOMPARE(m_window->commandStatusText(), QString()); // no "loaded"
    // The file held muted outputs, so any mute cell turned red would mean that part of the refused
    // file had reached the window.
    for (int k = 0; k < ProgramImage::OutputCount; ++k)
        QVERIFY(!m_window->matrix().outputMuted(k));
    QCOMPARE(m_window->tones().requested(), 1); // the failure signal only
}

void TestMainWindow::outOfRangeFileSoundsBothSignals()
{
    ProgramImage bad;
    bad.setLimiterIndex(2, 60);
    // A valid change next to the bad field. It must survive the correction of the limiter index
    // and show in output D's mute cell.
    bad.setOutputOn(3, 0);
    const QString path = m_files.filePath(QStringLiteral("bad-limiter.kvr"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bad.toByteArray());
    }
    m_prompts->openPath = path;
    qobject_cast<QPushButton *>(m_window->button(1002))->click();
    QTRY_COMPARE(m_prompts->messages.size(), 2);
    // the success tone with the loaded file, the failure signal with the warning
    QCOMPARE(m_window->tones().requested(), 2);
    // the rest of the file is loaded and shown
    QCOMPARE(m_image.limiterIndex(2), 0);
    QCOMPARE(m_image.outputOn(3), 0);
    QVERIFY(m_window->matrix().outputMuted(3));
}

void TestMainWindow::chnSourceChangesRoutingAndDevice()
{
    // Whether the routing picture has output A's pen (red) near a point.
    const auto redNear = [this](int x, int y) {
        // Looks at the 3 x 3 pixels around the point, because the rounding of a slanted line can
        // move it by a pixel. The coordinates are used as image pixels directly, which holds for a
        // routing picture of ratio 1.
        const QImage &r = m_window->routingImage();
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (r.pixel(x + dx, y + dy) == qRgb(255, 0, 0))
                    return true;
        return false;
    };
    connectDevice(1);
    // Output A starts on IN-1: its line runs from (200, 51) only.
    QVERIFY(redNear(231, 36));
    // The two points lie on the lines from IN-1 and IN-2. Carried on straight from (200, 51) and
    // (200, 141) through them, the lines meet at (262, 21), so each point is halfway.
    QVERIFY(!redNear(231, 81));

    QComboBox *source = m_window->sourceList();
    source->setFocus();
    // One step up from entry 1 reaches entry 0. This must change the image, send the command to
    // the device and redraw the routing, which for the mix draws both lines.
    QTest::keyClick(source, Qt::Key_Up); // "MIX"
    QCOMPARE(source->currentIndex(), 0);
    QCOMPARE(m_image.source(0), 0);
    QVERIFY(m_link->writes().contains(QByteArray("(01$0400000")));
    QCOMPARE(m_window->commandStatusText(), QStringLiteral("Responsion..................[ Ok ]"));
    // Now from IN-2 at (200, 141) as well.
    QVERIFY(redNear(231, 36));
    QVERIFY(redNear(231, 81));
}

// Only the panel of the page at start is made with the window; the others
// when their page is first shown. A program loaded meanwhile does not make
// them, and each shows that program when it comes.
void TestMainWindow::panelsAreMadeWhenFirstShown()
{
    // builtPanel() tells whether a panel exists and gives null if not, while panel() makes it on
    // demand. The checks for absence must use the first, or they would create what they look for.
    QVERIFY(m_window->builtPanel(Kind::Crossover));
    for (Kind k : {Kind::InputPeq, Kind::Gain, Kind::OutputPeq, Kind::MasterDelay, Kind::OutputDelay, Kind::Limiter})
        QVERIFY(!m_window->builtPanel(k));

    ProgramImage file;
    file.setLimiterIndex(3, 12);
    file.setHpType(0, 2);
    file.setOutGain(1, 150);
    const QString path = m_files.filePath(QStringLiteral("lazy.kvr"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(file.toByteArray());
    f.close();
    m_prompts->openPath = path;
    qobject_cast<QPushButton *>(m_window->button(1002))->click();
    QTRY_COMPARE(m_window->commandStatusText(), QStringLiteral("Program loaded from file...!"));
    QCOMPARE(m_image.limiterIndex(3), 12);
    // Checked again after the load, because a refresh of the whole program must pass over panels
    // that do not exist yet.
    for (Kind k : {Kind::InputPeq, Kind::Gain, Kind::OutputPeq, Kind::MasterDelay, Kind::OutputDelay, Kind::Limiter})
        QVERIFY(!m_window->builtPanel(k));
    // The panel that was there shows the file.
    auto *hpType = m_window->builtPanel(Kind::Crossover)->findChild<QComboBox *>(QStringLiteral("combo1228"));
    QVERIFY(hpType);
    QCOMPARE(hpType->currentIndex(), 2);

    clickPicture(m_window, 1028); // Output-D limiter
    EditorPanel *limiter = m_window->builtPanel(Kind::Limiter);
    QVERIFY(limiter && limiter->isVisible());
    QCOMPARE(limiter->titles(), QStringList{QStringLiteral("Output-D Limiter")});
    auto *list = limiter->findChild<OwnerDrawListBox *>(QStringLiteral("list1250"));
    QVERIFY(list);
    // The panel did not exist when the file was loaded, so row 12 shows that a new panel is filled
    // from the present image when it is made.
    QCOMPARE(list->currentRow(), 12);
    QVERIFY(!m_window->builtPanel(Kind::Gain));

    // Asked for by name, a panel is made at once and shows the program too.
    clickPicture(m_window, 1041); // Output-B gain
    EditorPanel *gain = m_window->panel(Kind::Gain);
    QVERIFY(gain->isVisible());
    auto *level = gain->findChild<QSlider *>(QStringLiteral("slider1099"));
    QVERIFY(level);
    QCOMPARE(level->isVisible(), true);
    QVERIFY(m_window->builtPanel(Kind::Gain));
}

// A whole program replaced while only some panels exist: the crossover page
// follows the picked output into the groups of the new program.
void TestMainWindow::wholeProgramRefreshFollowsThePickedOutput()
{
    // Bits 0x20 and 0x08 are outputs A and C. Picking C therefore edits A, until a program without
    // links replaces this one.
    m_image.setLinkMask(0, 0x28); // A and C linked, A leads
    m_image.setLinkMask(2, 0x28);
    clickPicture(m_window, 1015); // Output-C crossover
    QCOMPARE(m_window->selection().pickedOutput, 2);
    QCOMPARE(m_window->selection().selectedOutput, 0);

    ProgramImage file; // no links; C high-pass Bessel
    file.setHpType(2, 1);
    const QString path = m_files.filePath(QStringLiteral("unlinked.kvr"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(file.toByteArray());
    f.close();
    m_prompts->openPath = path;
    qobject_cast<QPushButton *>(m_window->button(1002))->click();
    QTRY_COMPARE(m_window->commandStatusText(), QStringLiteral("Program loaded from file...!"));

    // The picked output was C all along. With the group gone it becomes the edited one again, and
    // the page must change from A's settings to C's, whose high-pass type is entry 1.
    QCOMPARE(m_window->selection().selectedOutput, 2);
    QVERIFY(m_window->linkStatus().isRed(2));
    QVERIFY(!m_window->linkStatus().isRed(0));
    auto *hpType = m_window->builtPanel(Kind::Crossover)->findChild<QComboBox *>(QStringLiteral("combo1228"));
    QCOMPARE(hpType->currentIndex(), 1);
}

// Without frames the meters come to rest and their falloff timers stop;
// a frame starts both again, and their next tick shows it.
void TestMainWindow::metersRestAndWakeWithFrames()
{
    MeterDisplay &meters = m_window->meters();
    LevelMeter *input = meters.inputMeter();
    LevelMeter *output = meters.outputMeter();
    for (LevelMeter *m : {input, output}) {
        QVERIFY(m->isFalloffRunning());
        // falloffTick() returns false once the meter has nothing left to lower. The limit of 1000
        // ends the loop for a meter that never comes to rest, and the next check then fails
        // instead of the test hanging.
        for (int i = 0; i < 1000 && m->falloffTick(); ++i) {
        }
        QVERIFY(!m->isFalloffRunning());
        QCOMPARE(m->shownBar(0).value, 0);
        QCOMPARE(m->shownBar(0).peak, 0);
    }

    connectDevice(1);
    m_window->meterTimer().stop(); // the test drives the ticks
    // Connecting alone must not wake the meters; it takes a frame.
    QVERIFY(!input->isFalloffRunning());
    QVERIFY(!output->isFalloffRunning());
    m_link->arrive(FakeDevice::meterFrameText("01", {60, 40, 50, 50, 50, 50, 50, 70}, {0, 0, 0, 0, 0, 0}));
    m_window->device().meterTick();
    QVERIFY(input->isFalloffRunning());
    QVERIFY(output->isFalloffRunning());
    QCOMPARE(input->bar(0).value, 60);
    // bar() holds the level just received, shownBar() what was last drawn. The frame changes the
    // first at once and the second waits for the next tick.
    QCOMPARE(input->shownBar(0).value, 0); // the tick shows it
    input->falloffTick();
    output->falloffTick();
    QCOMPARE(input->shownBar(0).value, 60);
    QCOMPARE(output->shownBar(5).value, 70);
    // The tick first shows the 60 and then lowers the bar by 2 for the next one, so the shown
    // value is 60 while the held one is already 58.
    QCOMPARE(input->bar(0).value, 58);
}

// Supplies main() with the application object the widgets need. The moc file is included after it
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
