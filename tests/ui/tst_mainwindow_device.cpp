#include "DeviceWindowRig.h"
#include "WindowDriving.h"

#include "link/LinkTexts.h"
#include "link/MeterFrame.h"
#include "link/SerialLink.h"
#include "model/ProgramImage.h"
#include "ui/controls/HandCursorPicture.h"
#include "ui/controls/LevelMeter.h"
#include "ui/controls/OwnerDrawButton.h"
#include "ui/controls/OwnerDrawListBox.h"
#include "ui/dialogs/ChannelLinkDialog.h"
#include "ui/dialogs/ConnectDialog.h"
#include "ui/dialogs/InputSelectDialog.h"
#include "ui/dialogs/PanelLockDialog.h"
#include "ui/dialogs/ProgramListDialog.h"
#include "ui/main/ChannelMatrix.h"
#include "ui/main/LinkStatusDisplay.h"
#include "ui/main/MainMenus.h"
#include "ui/main/MainWindow.h"
#include "ui/main/MeterDisplay.h"

#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

#include <array>

namespace {

constexpr int DeviceNumber = 1;
const QByteArray Id = "01";
constexpr int ProgramNumber = 37;
constexpr int LimitedOutput = 2; // C
constexpr int MutedOutput = 1;   // B
// Upper bounds of the waiting loops, far above what the exchanges need: a
// busy machine makes the test slower, never wrong.
constexpr int LongWaitMs = 20000;

// What the meters and lamps of the window showed right after one meter frame.
struct Shown {
    MeterReading reading;
    std::array<int, 2> inputBars{};
    std::array<int, 6> outputBars{};
    std::array<bool, 8> lowerLamps{};
    std::array<bool, 8> upperLamps{};
};

// The real main window, watched: each frame the link decodes is kept with
// what the window's meters and lamps show once it has been handled.
class WatchedMainWindow : public MainWindow
{
public:
    using MainWindow::MainWindow;

    void meterUpdate(const MeterReading &reading, const MeterLamps &lamps) override
    {
        MainWindow::meterUpdate(reading, lamps);
        Shown s;
        s.reading = reading;
        MeterDisplay &m = meters();
        for (int i = 0; i < 2; ++i)
            s.inputBars[size_t(i)] = m.inputMeter()->bar(i).value;
        for (int k = 0; k < 6; ++k)
            s.outputBars[size_t(k)] = m.outputMeter()->bar(k).value;
        for (int bar = 0; bar < 8; ++bar) {
            s.lowerLamps[size_t(bar)] = m.lowerLamp(bar)->isLit();
            s.upperLamps[size_t(bar)] = m.upperLamp(bar)->isLit();
        }
        shown << s;
    }

    QList<Shown> shown;
};

QWidget *child(QWidget *window, const QString &name)
{
    return window->findChild<QWidget *>(name);
}

// Whether every reading shown was decoded from a meter frame the device
// sent. The device logs a frame just after it has gone out, so the last one
// may be logged a moment after the window has shown it.
bool allSent(const QList<Shown> &shown, const DeviceLog &log)
{
    QList<MeterReading> sent;
    const QString prefix = QLatin1String("-> (") + QLatin1String(Id) + QLatin1Char('M');
    for (const QString &line : log.lines())
        if (line.startsWith(prefix))
            sent << decodeMeterFrame(line.mid(3).toLatin1());
    for (const Shown &s : shown)
        if (!sent.contains(s.reading))
            return false;
    return true;
}

} // namespace

// The program's main window as the operator uses it, on the real serial
// adapter and real waits, with the virtual device on a pseudo-terminal as
// COM1: connect through the device list and the Connect dialog, meters and
// lamps driven by the window's own meter timer, a mute cell, and the exit.
// A connect waits about 2.5 s, as it does with a device.
class TestMainWindowDevice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void connectMeterMuteAndExit();
    void lostLineReconnectAndDisconnect();
    void routingAndPanelLockFromTheWindow();
    void vanishingDeviceInADialogEndsTheSession_data();
    void vanishingDeviceInADialogEndsTheSession();

private:
    void connectThroughTheDeviceList();
    void disconnectThroughTheDeviceList();
    WatchedMainWindow &watched() { return static_cast<WatchedMainWindow &>(m_rig.window()); }

    DeviceWindowRig m_rig{DeviceNumber};
    int m_runs = 0;
};

void TestMainWindowDevice::initTestCase()
{
    m_rig.setUp();
}

void TestMainWindowDevice::init()
{
    // Output C: +12 dB into a limiter at -24 dBFS, so it is always limiting.
    DeviceState device = DeviceState::factory();
    device.current.setProgramId(ProgramNumber);
    device.current.setOutGain(LimitedOutput, 205);
    device.current.setLimiterIndex(LimitedOutput, 53);
    m_rig.start<WatchedMainWindow>(device, {.linkName = QStringLiteral("com1-%1").arg(++m_runs), .activate = false});
}

void TestMainWindowDevice::cleanup()
{
    m_rig.stop();
}

// Double-clicks the first device of the list; the Connect dialog gets a
// click on COM1 and on "Connect".
void TestMainWindowDevice::connectThroughTheDeviceList()
{
    QStringList entries;
    m_rig.connectThroughTheDeviceList([&entries](QDialog &dialog) { return connectOnFirstPort(dialog, &entries); });
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(m_rig.prompts().dialogTitles, QStringList{QStringLiteral("Connect...")});
    QCOMPARE(entries.value(0), QStringLiteral("COM 1 ....Useable"));
}

// Double-clicks the first device; the Connect dialog gets a click on "Disconnect".
void TestMainWindowDevice::disconnectThroughTheDeviceList()
{
    bool listUsable = true;
    bool connectUsable = true;
    m_rig.disconnectThroughTheDeviceList([&](QDialog &dialog) {
        auto *connect = qobject_cast<ConnectDialog *>(&dialog);
        if (!connect)
            return int(QDialog::Rejected);
        connect->show();
        listUsable = connect->portList()->isEnabled();
        connectUsable = connect->connectButton()->isEnabled();
        QTest::mouseClick(connect->disconnectButton(), Qt::LeftButton);
        return connect->result();
    });
    // While connected only "Disconnect" can be used.
    QVERIFY(!listUsable);
    QVERIFY(!connectUsable);
}

void TestMainWindowDevice::connectMeterMuteAndExit()
{
    QCOMPARE(watched().connectionStatusText(),
             QStringLiteral(" Device ID: 00       Program ID: 00       Serial Port: 1------No Connected"));
    QVERIFY(watched().button(1002)->isEnabled());

    connectThroughTheDeviceList();
    if (QTest::currentTestFailed())
        return;

    QCOMPARE(watched().connectionStatusText(),
             QStringLiteral(" Device ID: 01       Program ID: 37       Serial Port:  1------Connected"));
    QCOMPARE(watched().commandStatusText(), QStringLiteral("Uploaded Program ok..."));
    QVERIFY(m_rig.prompts().messages.isEmpty());
    QCOMPARE(m_rig.image.programId(), ProgramNumber);
    QCOMPARE(m_rig.image.limiterIndex(LimitedOutput), 53);
    QVERIFY(!watched().button(1002)->isEnabled()); // no "File Open" while connected
    QVERIFY(watched().meterTimer().isActive());
    QCOMPARE(m_rig.log().received("(01hello"), 1);

    // Meters and lamps: the window's own timer asks, the port's data signal
    // brings the frames.
    QTRY_VERIFY_WITH_TIMEOUT(watched().shown.size() >= 10, LongWaitMs);
    const QList<Shown> shown = watched().shown;
    QTRY_VERIFY2(allSent(shown, m_rig.log()), "a reading the device never sent");
    for (const Shown &s : shown) {
        const MeterReading &r = s.reading;
        for (int i = 0; i < 2; ++i) {
            QVERIFY(r.inputLevels[size_t(i)] > MeterFrame::MinLevel);
            QCOMPARE(s.inputBars[size_t(i)], r.inputLevels[size_t(i)]);
            QCOMPARE(s.lowerLamps[size_t(i)], r.inputLevels[size_t(i)] >= MeterFrame::LampLevel);
            QVERIFY(!s.upperLamps[size_t(i)]);
        }
        for (int k = 0; k < 6; ++k) {
            QVERIFY(r.outputLevels[size_t(k)] > MeterFrame::MinLevel);
            QVERIFY(r.outputLevels[size_t(k)] < 100); // below the bars' start value
            QCOMPARE(s.outputBars[size_t(k)], r.outputLevels[size_t(k)]);
            QCOMPARE(s.upperLamps[size_t(2 + k)], k == LimitedOutput); // the limiter acts on C only
        }
        QVERIFY(!s.lowerLamps[size_t(2 + LimitedOutput)]); // held at -24 dBFS
    }
    QVERIFY(watched().meters().upperLamp(2 + LimitedOutput)->isLit());
    QVERIFY(m_rig.log().received("(01ME") >= shown.size());

    // Output B's mute cell: the command goes out, the device applies it and
    // its level falls to the floor of the scale.
    QWidget *mute = child(&watched(), QStringLiteral("cell1047"));
    QVERIFY(mute);
    const qsizetype mark = watched().shown.size();
    QTest::mouseClick(mute, Qt::LeftButton, {}, mute->rect().center());
    QCOMPARE(watched().commandStatusText(), QLatin1String(LinkText::ResponseOk));
    QCOMPARE(m_rig.image.outputOn(MutedOutput), 0);
    QVERIFY(watched().matrix().outputMuted(MutedOutput));
    QVERIFY(watched().matrix().outputMuteImage(MutedOutput, true)->isVisible());
    QCOMPARE(m_rig.host().state().current.outputOn(MutedOutput), 0);
    QCOMPARE(m_rig.host().state().current.outputOn(0), 1);
    QTRY_COMPARE(m_rig.log().received("(01$0531000"), 1);
    QVERIFY(watched().session().linkIdle);

    QTRY_VERIFY_WITH_TIMEOUT(watched().shown.size() >= mark + 6, LongWaitMs);
    // The first frame after the click may have been asked for before it.
    for (qsizetype i = mark + 1; i < watched().shown.size(); ++i) {
        const Shown &s = watched().shown[i];
        QCOMPARE(s.reading.outputLevels[size_t(MutedOutput)], MeterFrame::MinLevel);
        QCOMPARE(s.outputBars[size_t(MutedOutput)], MeterFrame::MinLevel);
        QVERIFY(!s.lowerLamps[size_t(2 + MutedOutput)]);
        QVERIFY(s.reading.outputLevels[0] > MeterFrame::MinLevel);
    }
    QCOMPARE(m_rig.log().received("(01$0531000"), 1); // answered at the first write

    // Escape, "Exit Confirm" accepted: the device hears "bye".
    m_rig.prompts().onDialog = [](QDialog &dialog) {
        return dialog.windowTitle() == QLatin1String("Exit Confirm") ? int(QDialog::Accepted) : int(QDialog::Rejected);
    };
    QTest::keyClick(&watched(), Qt::Key_Escape);
    QCOMPARE(m_rig.prompts().dialogTitles.last(), QStringLiteral("Exit Confirm"));
    QTRY_COMPARE(m_rig.log().received("(01bye"), 1);
    QCOMPARE(watched().commandStatusText(), QStringLiteral("Disconnect Success!"));
    QVERIFY(!watched().link().isOpen());
    QVERIFY(!watched().session().connected);
    QVERIFY(!watched().meterTimer().isActive());
    QVERIFY(!watched().isVisible());
    QCOMPARE(watched().result(), int(QDialog::Accepted));

    // Nothing more goes to the device once it has said goodbye.
    const int meterRequests = m_rig.log().received("(01ME");
    QTest::qWait(400);
    QCOMPARE(m_rig.log().received("(01ME"), meterRequests);
}

void TestMainWindowDevice::lostLineReconnectAndDisconnect()
{
    connectThroughTheDeviceList();
    if (QTest::currentTestFailed())
        return;
    QTRY_VERIFY_WITH_TIMEOUT(watched().shown.size() >= 2, LongWaitMs);

    // The cable is pulled: the window drops the session on its own.
    m_rig.host().hangUp();
    QTRY_VERIFY_WITH_TIMEOUT(!watched().session().connected, LongWaitMs);
    QCOMPARE(watched().commandStatusText(), QStringLiteral("Serial Port Lost..."));
    QCOMPARE(watched().connectionStatusText(),
             QStringLiteral(" Device ID: 01       Program ID: 37       Serial Port:  1------No Connected"));
    QVERIFY(!watched().meterTimer().isActive());
    QVERIFY(!watched().link().isOpen());
    QVERIFY(watched().button(1002)->isEnabled());
    QVERIFY(m_rig.prompts().messages.isEmpty());
    // Editing goes on offline.
    const qsizetype frames = watched().shown.size();
    QWidget *mute = child(&watched(), QStringLiteral("cell1047"));
    QTest::mouseClick(mute, Qt::LeftButton, {}, mute->rect().center());
    QCOMPARE(m_rig.image.outputOn(MutedOutput), 0);
    QCOMPARE(watched().commandStatusText(), QStringLiteral("Serial Port Lost..."));

    // The device comes back on the same path: connecting again works, and
    // the device runs its own program again (the offline mute is not sent).
    QString error;
    QVERIFY2(m_rig.host().comeBack(&error), qPrintable(error));
    m_rig.prompts().dialogTitles.clear();
    connectThroughTheDeviceList();
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(watched().connectionStatusText(),
             QStringLiteral(" Device ID: 01       Program ID: 37       Serial Port:  1------Connected"));
    QCOMPARE(m_rig.image.outputOn(MutedOutput), 1);
    QVERIFY(!watched().matrix().outputMuted(MutedOutput));
    QVERIFY(!watched().button(1002)->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(watched().shown.size() >= frames + 2, LongWaitMs);
    QCOMPARE(m_rig.log().received("(01hello"), 2);

    // "Disconnect" in the Connect dialog says bye and ends the polling.
    disconnectThroughTheDeviceList();
    QCOMPARE(watched().commandStatusText(), QStringLiteral("Disconnectted Successful...!"));
    QTRY_COMPARE(m_rig.log().received("(01bye"), 1);
    QVERIFY(!watched().session().connected);
    QVERIFY(!watched().meterTimer().isActive());
    QVERIFY(!watched().link().isOpen());
    QVERIFY(watched().button(1002)->isEnabled());
    QCOMPARE(watched().connectionStatusText(),
             QStringLiteral(" Device ID: 01       Program ID: 37       Serial Port:  1------No Connected"));
    const int meterRequests = m_rig.log().received("(01ME");
    QTest::qWait(400);
    QCOMPARE(m_rig.log().received("(01ME"), meterRequests);

    // Leaving now writes nothing more.
    m_rig.prompts().onDialog = [](QDialog &) { return int(QDialog::Accepted); };
    watched().close();
    QVERIFY(!watched().isVisible());
    QCOMPARE(m_rig.log().received("(01bye"), 1);
}

void TestMainWindowDevice::vanishingDeviceInADialogEndsTheSession_data()
{
    QTest::addColumn<int>("menuCommand");
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<int>("rows"); // rows the program list shows
    // The program list reads the slots on a port of its own.
    QTest::newRow("program list, at slot 010") << int(MainMenus::ProgramList) << QByteArray("I010") << 10;
    QTest::newRow("device information") << int(MainMenus::DeviceInformation) << QByteArray("X") << -1;
    QTest::newRow("restore program") << int(MainMenus::ProgramRestore) << QByteArray("I037") << -1;
}

// The device hangs up as a dialog's command reaches it. The window ends the
// session as it does for a pulled cable: disconnected, the lost device's
// texts, and nothing in the Program and Device menus usable.
void TestMainWindowDevice::vanishingDeviceInADialogEndsTheSession()
{
    QFETCH(int, menuCommand);
    QFETCH(QByteArray, command);
    QFETCH(int, rows);
    connectThroughTheDeviceList();
    if (QTest::currentTestFailed())
        return;
    m_rig.host().setFaults(Faults{.hangUpOn = command});

    int listed = -1;
    m_rig.prompts().dialogTitles.clear();
    m_rig.prompts().onDialog = [&listed](QDialog &dialog) {
        if (auto *list = qobject_cast<ProgramListDialog *>(&dialog)) {
            if (QTest::qWaitFor([list] { return !list->listTimer().isActive(); }, LongWaitMs))
                listed = list->list()->topLevelItemCount();
        }
        return int(QDialog::Rejected);
    };
    watched().menuCommand(menuCommand);
    m_rig.prompts().onDialog = nullptr;
    QCOMPARE(m_rig.prompts().dialogTitles.size(), 1);
    QCOMPARE(listed, rows);

    QTRY_VERIFY_WITH_TIMEOUT(!watched().session().connected, LongWaitMs);
    QCOMPARE(m_rig.host().hangUpCount(), 1);
    QCOMPARE(m_rig.log().received("(01" + command), 1);
    QCOMPARE(watched().commandStatusText(), QStringLiteral("Serial Port Lost..."));
    QCOMPARE(watched().connectionStatusText(),
             QStringLiteral(" Device ID: 01       Program ID: 37       Serial Port:  1------No Connected"));
    QVERIFY(m_rig.prompts().messages.isEmpty()); // no "Transfer Failed!"
    QVERIFY(!watched().meterTimer().isActive());
    QVERIFY(!watched().link().isOpen());
    QVERIFY(watched().button(1002)->isEnabled());
    QCOMPARE(throughMenu(watched(), 1006).enabled, (QList<bool>{false, false}));
    QCOMPARE(throughMenu(watched(), 1007).enabled, (QList<bool>{false, false, false}));
    // Nor does a command that comes anyway open an empty dialog.
    watched().menuCommand(MainMenus::DeviceInformation);
    QCOMPARE(m_rig.prompts().dialogTitles.size(), 1);
}

void TestMainWindowDevice::routingAndPanelLockFromTheWindow()
{
    connectThroughTheDeviceList();
    if (QTest::currentTestFailed())
        return;
    QTRY_VERIFY_WITH_TIMEOUT(watched().shown.size() >= 2, LongWaitMs);

    // Channel Link Setting: no meter request while it is open; C into
    // "1 Group" with A, OK.
    int requestsWhileOpen = -1;
    m_rig.prompts().onDialog = [&](QDialog &dialog) {
        auto *link = qobject_cast<ChannelLinkDialog *>(&dialog);
        if (!link)
            return int(QDialog::Rejected);
        link->show();
        QTest::qWait(150); // a meter frame already asked for comes in
        const int before = m_rig.log().received("(01ME");
        QTest::qWait(400);
        requestsWhileOpen = m_rig.log().received("(01ME") - before;
        OwnerDrawButton *c = link->cell(2, 0);
        QTest::mouseClick(c, Qt::LeftButton, {}, c->rect().center());
        QTest::mouseClick(link->okButton(), Qt::LeftButton);
        return link->result();
    };
    HandCursorPicture *letter = watched().linkStatus().letter(3, false);
    QTest::mouseClick(letter, Qt::LeftButton, {}, letter->rect().center());
    QCOMPARE(requestsWhileOpen, 0);
    QCOMPARE(watched().commandStatusText(), QLatin1String(LinkText::ResponseOk));
    QCOMPARE(m_rig.log().received("(01$054040016040004002"), 1);
    const int masks[6] = {40, 16, 40, 4, 2, 1};
    for (int k = 0; k < 6; ++k)
        QCOMPARE(m_rig.host().state().current.linkMask(k), masks[k]);

    // Input Select: each click goes to the device at once; the meters go on
    // while the dialog is open.
    qsizetype framesWhileOpen = 0;
    m_rig.prompts().onDialog = [&](QDialog &dialog) {
        auto *select = qobject_cast<InputSelectDialog *>(&dialog);
        if (!select)
            return int(QDialog::Rejected);
        select->show();
        QTest::mouseClick(select->modeButton(3), Qt::LeftButton);
        const qsizetype mark = watched().shown.size();
        QTest::qWait(1000);
        framesWhileOpen = watched().shown.size() - mark;
        QTest::mouseClick(select->modeButton(2), Qt::LeftButton);
        QTest::mouseClick(select->okButton(), Qt::LeftButton);
        return select->result();
    };
    QTest::mouseClick(watched().button(1255), Qt::LeftButton);
    QCOMPARE(m_rig.log().received("(01$007003"), 1);
    QCOMPARE(m_rig.log().received("(01$007002"), 1);
    QCOMPARE(m_rig.host().state().current.inputSelectMode(), 2);
    QCOMPARE(m_rig.image.inputSelectMode(), 2);
    QVERIFY2(framesWhileOpen >= 3, qPrintable(QString::number(framesWhileOpen)));
    QCOMPARE(watched().link().readLength(), 0);

    // Panel Lock: the dialog starts from the device's answer; lock it.
    int startedWith = -2;
    m_rig.prompts().onDialog = [&](QDialog &dialog) {
        auto *lock = qobject_cast<PanelLockDialog *>(&dialog);
        if (!lock)
            return int(QDialog::Rejected);
        startedWith = lock->value();
        lock->show();
        QTest::mouseClick(lock->lockButton(), Qt::LeftButton);
        QTest::mouseClick(lock->okButton(), Qt::LeftButton);
        return lock->result();
    };
    watched().menuCommand(MainMenus::PanelLock);
    QCOMPARE(startedWith, int(PanelLockDialog::Unlock));
    QCOMPARE(watched().commandStatusText(), QStringLiteral("Panel Locked...OK!"));
    QVERIFY(m_rig.host().state().panelLocked);
    QVERIFY(m_rig.prompts().messages.isEmpty());
    QVERIFY(watched().session().linkIdle);
    const qsizetype frames = watched().shown.size();
    QTRY_VERIFY_WITH_TIMEOUT(watched().shown.size() >= frames + 3, LongWaitMs); // polling goes on
}

QTEST_MAIN(TestMainWindowDevice)
#include "tst_mainwindow_device.moc"
