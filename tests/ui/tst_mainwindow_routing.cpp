/*
 * Drives the main window with mouse and keys against a fake serial link, device, clock and
 * prompts, and checks channel linking, input selection, the popup menus, the panel lock and
 * keyboard focus. Every test gets a new window and new fakes, all working on one program image
 * that is reset first. A test usually puts a handler into the prompts, clicks something that opens
 * a dialog, and lets the handler act on the dialog and return its result. Afterwards it compares
 * the image, the bytes written to the link and the status text. Tests that need a device connect
 * first and count writes from that point.
 */
#include "RecordingPrompts.h"
#include "TestSettings.h"
#include "WindowDriving.h"

#include "FakeDevice.h"
#include "FakeSerialLink.h"
#include "FakeWaiter.h"

#include "model/ProgramImage.h"
#include "ui/controls/CBmpMenu.h"
#include "ui/controls/HandCursorPicture.h"
#include "ui/controls/OwnerDrawButton.h"
#include "ui/dialogs/ChannelLinkDialog.h"
#include "ui/dialogs/InputSelectDialog.h"
#include "ui/dialogs/PanelLockDialog.h"
#include "ui/main/ChannelMatrix.h"
#include "ui/main/LinkStatusDisplay.h"
#include "ui/main/MainMenus.h"
#include "ui/main/MainWindow.h"
#include "ui/main/RoutingDialogs.h"
#include "ui/panels/EditorPanel.h"

#include <QApplication>
#include <QCursor>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

using Groups = LinkGroups::GroupIndices;

// Searches all descendants by object name and gives null when there is none; clickWidget turns
// that null into a test failure.
QWidget *child(QWidget *window, const QString &name)
{
    return window->findChild<QWidget *>(name);
}

// A null widget is recorded as a failure, but QVERIFY leaves only this function, so the calling
// test still runs on.
void clickWidget(QWidget *w)
{
    QVERIFY(w);
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

// The rows checked in the link dialog, column by column.
Groups checkedRows(ChannelLinkDialog &dialog)
{
    // The index is the column, one for each channel A to F, and the value is the checked row
    // counted from 0. A column with nothing checked keeps -1, which no expected result contains.
    Groups rows{-1, -1, -1, -1, -1, -1};
    for (int c = 0; c < 6; ++c)
        for (int r = 0; r < 6; ++r)
            if (dialog.cell(c, r)->isChecked())
                rows[size_t(c)] = r;
    return rows;
}

} // namespace

// Owns the fakes and the window between init and cleanup. The image and the settings directory are
// members and stay in place from test to test.
class TestMainWindowRouting : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void buttonsUsableOffline();
    void linkDialogOpensWithTheRowsOfTheMasks();
    void linkDialogPausesTheMeterPollAndCancelKeepsAll();
    void movingCIntoRowOneSendsTheMasks();
    void linkOfflineStoresAndSendsNothing();
    void rowsAreKeptForTheRun();
    void outputPanelsEditTheLeadAfterLinking();
    void inputSelectCorrectsAModeAboveFour();
    void inputSelectOfflineStoresAndSendsNothing();
    void inputSelectConnectedSendsEachClick();
    void inputSelectSilentDevice();
    void menusOffline_data();
    void menusOffline();
    void menusConnected_data();
    void menusConnected();
    void menuNearTheScreenCornerStaysOnTheScreen();
    void menuCommandsReachTheirActions();
    void panelLockPreselectsTheDeviceState_data();
    void panelLockPreselectsTheDeviceState();
    void panelLockWithNothingCheckedUnlocks();
    void panelLockQueryWithoutAnswer();
    void panelLockCommandWithoutAnswer();
    void cellClickKeepsKeysFromTheButtons_data();
    void cellClickKeepsKeysFromTheButtons();
    void cellClickCommitsAnEditInProgress();

private:
    // Connects through the real Connect dialog and then stops the meter timer, so polling does not
    // mix into the writes a test counts.
    void connectDevice(int deviceNumber = 1);
    // Clicks a command button and runs `act` on its menu once it is open;
    // returns what the menu showed.
    MenuSeen throughMenu(int buttonId, const std::function<void(CBmpMenu &)> &act);

    // Has to live as long as the test object, because the settings of every window in the run go
    // into it.
    QTemporaryDir m_config;
    // The window works on this very object, so tests prepare a program here and read back what a
    // dialog stored.
    ProgramImage m_image;
    // This and the pointers below are created in init and deleted in cleanup; the window uses the
    // fakes but does not own them.
    FakeWaiter *m_clock = nullptr;
    FakeSerialLink *m_link = nullptr;
    FakeDevice *m_device = nullptr;
    RecordingPrompts *m_prompts = nullptr;
    MainWindow *m_window = nullptr;
    int m_listLinks = 0; // ports the program list made for itself
};

void TestMainWindowRouting::initTestCase()
{
    // Done before the first window is built, so that none of them touches the user's own settings.
    keepSettingsIn(m_config.path());
}

void TestMainWindowRouting::init()
{
    // The image survives from test to test; without the reset, masks or modes stored by one would
    // leak into the next.
    m_image.resetToDefaults();
    // The order follows the dependencies: the link takes the clock and the device takes the link.
    m_clock = new FakeWaiter;
    m_link = new FakeSerialLink(m_clock);
    m_device = new FakeDevice(*m_link, "01");
    m_prompts = new RecordingPrompts;
    MainWindow::Parts parts;
    parts.link = m_link;
    parts.waiter = m_clock;
    parts.prompts = m_prompts;
    parts.backdrop = false;
    parts.ports.paths = [] {
        // Five port slots with a path in the first alone. Together with the probe below, which
        // accepts any path that is not empty, this leaves one usable port.
        return QStringList{QStringLiteral("/dev/fake0"), QString(), QString(), QString(), QString()};
    };
    parts.ports.probe = [](const QString &path) { return !path.isEmpty(); };
    m_listLinks = 0;
    // Runs when the program list asks for a port of its own. The new link shares the clock with
    // the main one, and the counter lets a test see how many were made.
    parts.makeListLink = [this] {
        ++m_listLinks;
        auto link = std::make_unique<FakeSerialLink>(m_clock);
        return std::unique_ptr<SerialLink>(std::move(link));
    };
    m_window = new MainWindow(m_image, parts);
    // Tests compare dialog positions with the window's own, so the window is put at a definite
    // place. With (100, 80), an offset of (400, 75) means (500, 155).
    m_window->move(100, 80);
    m_window->show();
    // Clicks and focus need a window that is really on the screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void TestMainWindowRouting::cleanup()
{
    // The reverse of the order in init: the window goes first because it holds pointers to the
    // prompts, the link and the clock, and the clock goes last because the link uses it.
    delete m_window;
    delete m_prompts;
    delete m_device;
    delete m_link;
    delete m_clock;
}

void TestMainWindowRouting::connectDevice(int deviceNumber)
{
    // The id must be set before the dialog opens, since the device is addressed by it during the
    // connection. Device 4, for example, is reached with frames that start with "(04".
    m_device->id = DeviceSession::deviceIdText(deviceNumber);
    // Gives the device the same program as the image, so both ends agree when the connection is
    // made.
    m_device->program = m_image;
    m_prompts->onDialog = [](QDialog &dialog) { return connectOnFirstPort(dialog); };
    m_window->openConnectDialog(deviceNumber);
    // The handler knows only the Connect dialog; left in place it would also receive the dialogs
    // the test opens later.
    m_prompts->onDialog = nullptr;
    // On failure this leaves connectDevice alone, not the test that called it, and the meter timer
    // is then not stopped.
    QVERIFY(m_window->session().connected);
    m_window->meterTimer().stop(); // the tests watch the link alone
}

MenuSeen TestMainWindowRouting::throughMenu(int buttonId, const std::function<void(CBmpMenu &)> &act)
{
    // The leading :: picks the free helper; inside the class the member of the same name would
    // hide it.
    return ::throughMenu(*m_window, buttonId, act);
}

void TestMainWindowRouting::buttonsUsableOffline()
{
    // Offline all eight buttons are enabled. Once connected, 1002 and 1009 must be disabled while
    // the other six stay as they are.
    for (int id : {1002, 1003, 1006, 1007, 1009, 1255, 1008, 3})
        QVERIFY2(m_window->button(id)->isEnabled(), qPrintable(QString::number(id)));
    connectDevice();
    QVERIFY(!m_window->button(1002)->isEnabled());
    QVERIFY(!m_window->button(1009)->isEnabled());
    for (int id : {1003, 1006, 1007, 1255, 1008, 3})
        QVERIFY(m_window->button(id)->isEnabled());
}

void TestMainWindowRouting::linkDialogOpensWithTheRowsOfTheMasks()
{
    // A and B linked, the others alone.
    m_image.setLinkMask(0, 48);
    // A mask has one bit for each channel, from 32 for A down to 1 for F, so 48 is 32 + 16: A and
    // B. Both members of a group carry the same mask.
    m_image.setLinkMask(1, 48);
    Groups rows{};
    QPoint at;
    // Rejecting the dialog keeps this a pure look at its first state. `rows` starts as all zeros,
    // which differs from the expected rows, so a handler that never ran would fail the test.
    m_prompts->onDialog = [&](QDialog &dialog) {
        auto *link = qobject_cast<ChannelLinkDialog *>(&dialog);
        if (!link)
            return int(QDialog::Rejected);
        link->show();
        at = link->pos();
        rows = checkedRows(*link);
        return int(QDialog::Rejected);
    };
    clickWidget(m_window->linkStatus().letter(3, false)); // any letter opens it
    QCOMPARE(m_prompts->dialogTitles, QStringList{QStringLiteral("Channel Link Setting")});
    // A and B share row index 1, B's own row, not row 0; the channels without a link stand in
    // their own rows.
    QCOMPARE(rows, (Groups{1, 1, 2, 3, 4, 5}));
    QCOMPARE(at, m_window->pos() + QPoint(400, 75));
}

void TestMainWindowRouting::linkDialogPausesTheMeterPollAndCancelKeepsAll()
{
    connectDevice();
    // The whole image as bytes, so a change anywhere in the program would be noticed, not just one
    // in the masks.
    const QByteArray image = m_image.toByteArray();
    const qsizetype writes = m_link->writes().size();
    // Starts as true, the opposite of what is expected, so the check below also proves that the
    // handler ran.
    bool idleWhileOpen = true;
    m_prompts->onDialog = [&](QDialog &dialog) {
        idleWhileOpen = m_window->session().linkIdle;
        auto *link = qobject_cast<ChannelLinkDialog *>(&dialog);
        link->show();
        // The click moves E inside the dialog only; the image must not change until OK.
        clickWidget(link->cell(4, 0)); // E into row 1, then Cancel
        clickWidget(link->cancelButton());
        return link->result();
    };
    const qint64 before = m_clock->now();
    clickWidget(m_window->linkStatus().letter(0, true));
    QVERIFY(!idleWhileOpen);
    // Measured on the fake clock from the click to the return of the dialog: opening and
    // cancelling together cost exactly 50, with no real waiting.
    QCOMPARE(m_clock->now() - before, 50);
    QVERIFY(m_window->session().linkIdle); // set again after Cancel
    QCOMPARE(m_image.toByteArray(), image);
    QCOMPARE(m_link->writes().size(), writes);
}

void TestMainWindowRouting::movingCIntoRowOneSendsTheMasks()
{
    connectDevice();
    m_prompts->onDialog = [](QDialog &dialog) {
        auto *link = qobject_cast<ChannelLinkDialog *>(&dialog);
        link->show();
        // Found by object name here instead of by cell(column, row), which ties that name to
        // channel C in the first row.
        clickWidget(link->findChild<QWidget *>(QStringLiteral("radio1521"))); // C, "1 Group"
        clickWidget(link->okButton());
        return link->result();
    };
    clickWidget(m_window->linkStatus().letter(2, false));
    // A and C together give 32 + 8 = 40, stored for both; B, D, E and F keep only their own bits
    // 16, 4, 2 and 1.
    const int expected[6] = {40, 16, 40, 4, 2, 1};
    for (int k = 0; k < 6; ++k)
        QCOMPARE(m_image.linkMask(k), expected[k]);
    // After "(01$054" come the masks of A to E, three decimal digits apiece: 040, 016, 040, 004,
    // 002.
    QCOMPARE(m_link->writes().constLast(), QByteArray("(01$054040016040004002"));
    QCOMPARE(m_window->commandStatusText(), QStringLiteral("Responsion..................[ Ok ]"));
    QVERIFY(m_window->session().linkIdle);
    // The views follow: A is picked, its group is A and C.
    QVERIFY(m_window->linkStatus().isRed(0));
    QVERIFY(!m_window->linkStatus().isRed(1));
    QVERIFY(m_window->linkStatus().isRed(2));
    // Each entry names the first channel of its group, so C now holds 0, the index of A, and the
    // others hold their own index.
    QCOMPARE(m_window->routing().groups(), (Groups{0, 1, 0, 3, 4, 5}));
}

void TestMainWindowRouting::linkOfflineStoresAndSendsNothing()
{
    m_prompts->onDialog = [](QDialog &dialog) {
        auto *link = qobject_cast<ChannelLinkDialog *>(&dialog);
        link->show();
        for (int c = 0; c < 6; ++c)
            clickWidget(link->cell(c, 3)); // everybody into row 4
        clickWidget(link->okButton());
        return link->result();
    };
    clickWidget(m_window->linkStatus().letter(0, true));
    // With all six in one row every mask is 32 + 16 + 8 + 4 + 2 + 1 = 63, whichever row was used.
    for (int k = 0; k < 6; ++k)
        QCOMPARE(m_image.linkMask(k), 63);
    // No connection is made in this test, so the list of writes must be empty as a whole.
    QVERIFY(m_link->writes().isEmpty());
    QCOMPARE(m_window->commandStatusText(), QString());
    for (int k = 0; k < 6; ++k)
        QVERIFY(m_window->linkStatus().isRed(k));
}

void TestMainWindowRouting::rowsAreKeptForTheRun()
{
    // F into row 3 with C.
    m_prompts->onDialog = [](QDialog &dialog) {
        auto *link = qobject_cast<ChannelLinkDialog *>(&dialog);
        link->show();
        // Column 5 is F and row 2 is C's own row, so joining it means clicking F alone.
        clickWidget(link->cell(5, 2));
        clickWidget(link->okButton());
        return link->result();
    };
    clickWidget(m_window->linkStatus().letter(0, true));
    QCOMPARE(m_image.linkMask(2), 8 | 1);
    // A program whose masks hold nobody (masks of 0) leaves the rows as
    // they were.
    for (int k = 0; k < 6; ++k)
        m_image.setLinkMask(k, 0);
    // After the masks are cleared the image says nothing about rows; whatever the dialog shows now
    // comes from what the window remembers.
    Groups rows{};
    m_prompts->onDialog = [&](QDialog &dialog) {
        auto *link = qobject_cast<ChannelLinkDialog *>(&dialog);
        rows = checkedRows(*link);
        return int(QDialog::Rejected);
    };
    clickWidget(m_window->linkStatus().letter(1, false));
    // F is still in row 2. Rows made afresh from nothing would put it back into row 5.
    QCOMPARE(rows, (Groups{0, 1, 2, 3, 4, 2}));
}

void TestMainWindowRouting::outputPanelsEditTheLeadAfterLinking()
{
    // B into row 1 with A.
    m_prompts->onDialog = [](QDialog &dialog) {
        auto *link = qobject_cast<ChannelLinkDialog *>(&dialog);
        link->show();
        clickWidget(link->cell(1, 0));
        clickWidget(link->okButton());
        return link->result();
    };
    clickWidget(m_window->linkStatus().letter(0, true));
    clickWidget(child(m_window, QStringLiteral("cell1020"))); // Output-B PEQ
    // Two indices differ on purpose: the picked output is the one clicked, B (1), while the
    // selected one is the lead of its group, A (0).
    QCOMPARE(m_window->selection().pickedOutput, 1);
    QCOMPARE(m_window->selection().selectedOutput, 0);
    QVERIFY(m_window->linkStatus().isRed(0));
    QVERIFY(m_window->linkStatus().isRed(1));
    // The title names the clicked output, although the selection stands on the lead.
    QCOMPARE(m_window->panel(EditorPanel::Kind::OutputPeq)->titles(),
             QStringList{QStringLiteral("Output-B PEQ  (3 Bands)")});
}

void TestMainWindowRouting::inputSelectCorrectsAModeAboveFour()
{
    // The modes end at 4, so 7 cannot be matched to a choice in the dialog.
    m_image.setInputSelectMode(7);
    bool analogChecked = false;
    QPoint at;
    m_prompts->onDialog = [&](QDialog &dialog) {
        auto *select = qobject_cast<InputSelectDialog *>(&dialog);
        if (!select)
            return int(QDialog::Rejected);
        select->show();
        at = select->pos();
        // Read before OK is clicked: the dialog must already open with the choice for mode 0
        // checked.
        analogChecked = select->findChild<QRadioButton *>(QStringLiteral("radio1575"))->isChecked();
        clickWidget(select->okButton());
        return select->result();
    };
    clickWidget(m_window->button(1255));
    QCOMPARE(m_prompts->dialogTitles, QStringList{QStringLiteral("Input Select")});
    QCOMPARE(m_image.inputSelectMode(), 0);
    QVERIFY(analogChecked);
    // The offset is taken from the window's position, so the check holds wherever the window
    // stands.
    QCOMPARE(at, m_window->pos() + QPoint(125, 355));
    QVERIFY(m_link->writes().isEmpty()); // the correction alone is not sent
}

void TestMainWindowRouting::inputSelectOfflineStoresAndSendsNothing()
{
    m_prompts->onDialog = [](QDialog &dialog) {
        auto *select = qobject_cast<InputSelectDialog *>(&dialog);
        select->show();
        // Offline the mode goes into the image, and neither the click nor OK writes to the link or
        // sets a status text.
        clickWidget(select->modeButton(3));
        clickWidget(select->okButton());
        return select->result();
    };
    clickWidget(m_window->button(1255));
    QCOMPARE(m_image.inputSelectMode(), 3);
    QVERIFY(m_link->writes().isEmpty());
    QCOMPARE(m_window->commandStatusText(), QString());
}

void TestMainWindowRouting::inputSelectConnectedSendsEachClick()
{
    connectDevice(4);
    // Taken after connecting, so the frames of the connection are left out of the comparison
    // below.
    const qsizetype before = m_link->writes().size();
    QList<int> readLengths;
    QList<bool> idle;
    int modeWhileOpen = -1;
    m_prompts->onDialog = [&](QDialog &dialog) {
        auto *select = qobject_cast<InputSelectDialog *>(&dialog);
        select->show();
        // The link's read length is 10 while this dialog is open and must be back at 0 once it has
        // closed.
        readLengths << m_link->readLength();
        clickWidget(select->modeButton(2));
        idle << m_window->session().linkIdle;
        clickWidget(select->modeButton(4));
        // Read before OK is clicked: a mode is stored at the moment of its click, not when the
        // dialog is accepted.
        modeWhileOpen = m_image.inputSelectMode();
        clickWidget(select->okButton());
        return select->result();
    };
    clickWidget(m_window->button(1255));
    QCOMPARE(readLengths, QList<int>{10});
    QCOMPARE(m_link->readLength(), 0);
    QCOMPARE(idle, QList<bool>{true}); // held off only during each exchange
    // One frame for each click and none for OK. The mode follows "(04$007" as three digits, so
    // mode 2 gives 002 and mode 4 gives 004.
    QCOMPARE(m_link->writes().mid(before), (QList<QByteArray>{"(04$007002", "(04$007004"}));
    QCOMPARE(modeWhileOpen, 4);
    QCOMPARE(m_image.inputSelectMode(), 4);
}

void TestMainWindowRouting::inputSelectSilentDevice()
{
    connectDevice();
    // Silenced only after the connection is up, because connecting needs the device's answers.
    m_device->silent = true;
    const qsizetype before = m_link->writes().size();
    bool stillOpen = false;
    m_prompts->onDialog = [&](QDialog &dialog) {
        auto *select = qobject_cast<InputSelectDialog *>(&dialog);
        select->show();
        clickWidget(select->modeButton(1));
        // A failed command must leave the dialog on the screen, so that the operator can choose
        // again or close it.
        stillOpen = select->isVisible();
        clickWidget(select->okButton());
        return select->result();
    };
    clickWidget(m_window->button(1255));
    QVERIFY(stillOpen);
    QCOMPARE(m_window->commandStatusText(), QStringLiteral("Responsion Error...!"));
    QCOMPARE(m_image.inputSelectMode(), 1); // stays stored
    // One click leads to 17 writes here, against a single write when the device answers; a change
    // to the repeats has to change this number too.
    QCOMPARE(m_link->writes().size() - before, 17);
    // Giving up on the command does not drop the connection: the port stays open and the link is
    // marked idle again for the poll.
    QVERIFY(m_link->isOpen());
    QCOMPARE(m_link->readLength(), 0);
    QVERIFY(m_window->session().linkIdle);
}

void TestMainWindowRouting::menusOffline_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QList<bool>>("enabled");
    QTest::addColumn<QPoint>("offset");
    // Texts are compared exactly, including '&' and the trailing space. The offset fits 20 for
    // each item plus 10: two items give -50, three give -70.
    QTest::newRow("Program") << 1006 << QStringList{"&Program Restore", "&Program List "} << QList<bool>{false, false}
                             << QPoint(-10, -50);
    QTest::newRow("Device") << 1007 << QStringList{"Device Information", "Panel Lock", "Externtion Devices"}
                            << QList<bool>{false, false, false} << QPoint(-10, -70);
}

void TestMainWindowRouting::menusOffline()
{
    QFETCH(int, button);
    QFETCH(QStringList, texts);
    QFETCH(QList<bool>, enabled);
    QFETCH(QPoint, offset);
    const QPoint mouse(400, 500);
    // A fixed pointer makes the place of the menu independent of the real cursor. From (400, 500)
    // the Program menu must open at (390, 450) and the Device menu at (390, 430).
    m_window->menus().setPointerSource([mouse] { return mouse; });
    QList<int> chosen;
    const MenuSeen seen = throughMenu(button, [&](CBmpMenu &menu) {
        // A grayed item cannot be chosen.
        QTest::mouseClick(menu.popupWidget(), Qt::LeftButton, {}, menu.itemRect(0).center());
        // A click that was accepted would close the menu, so a closed menu here means the grayed
        // item was chosen.
        if (!menu.isOpen())
            chosen << 1;
    });
    QCOMPARE(seen.texts, texts);
    QCOMPARE(seen.enabled, enabled);
    QCOMPARE(seen.at, mouse + offset);
    QVERIFY(chosen.isEmpty());
    // Gives an action that is started late a chance to run before the check that no dialog came
    // up.
    QTest::qWait(20);
    QVERIFY(m_prompts->dialogTitles.isEmpty());
}

void TestMainWindowRouting::menusConnected_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QList<bool>>("enabled");
    QTest::addColumn<QList<bool>>("pictures");
    QTest::newRow("Program") << 1006 << QList<bool>{true, true} << QList<bool>{true, true};
    // The third Device item stays grayed even with a connection, and a grayed item has no picture.
    QTest::newRow("Device") << 1007 << QList<bool>{true, true, false} << QList<bool>{true, true, false};
}

void TestMainWindowRouting::menusConnected()
{
    QFETCH(int, button);
    QFETCH(QList<bool>, enabled);
    QFETCH(QList<bool>, pictures);
    connectDevice();
    const MenuSeen seen
        = throughMenu(button, [](CBmpMenu &menu) { QTest::keyClick(menu.popupWidget(), Qt::Key_Escape); });
    QCOMPARE(seen.enabled, enabled);
    QCOMPARE(seen.pictures, pictures);
}

void TestMainWindowRouting::menuNearTheScreenCornerStaysOnTheScreen()
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Two pixels inside the corner leaves no room to the right or below, so the menu has to be
    // moved to fit.
    const QPoint mouse = screen.bottomRight() - QPoint(2, 2);
    m_window->menus().setPointerSource([mouse] { return mouse; });
    QRect placed;
    throughMenu(1007, [&](CBmpMenu &menu) {
        // The geometry has to be read while the menu is open, before cancel() closes it.
        placed = menu.popupWidget()->geometry();
        menu.cancel();
    });
    QVERIFY(screen.contains(placed));
    // Being on the screen is not enough: the menu must end to the left of the pointer, not lie
    // under it.
    QVERIFY(placed.right() < mouse.x());
}

void TestMainWindowRouting::menuCommandsReachTheirActions()
{
    connectDevice();
    // Connecting has already logged the title of its own dialog, which would upset the exact lists
    // below.
    m_prompts->dialogTitles.clear();
    // The program list works on a port of its own; the main window's port is
    // closed while it is open and open again afterwards.
    bool mainPortOpenDuringList = true;
    m_prompts->onDialog = [&](QDialog &) {
        // Starts as true and is overwritten from inside the dialog, so a list that never opened
        // would fail as well.
        mainPortOpenDuringList = m_link->isOpen();
        return int(QDialog::Rejected);
    };
    m_window->menuCommand(MainMenus::ProgramList);
    QVERIFY(!mainPortOpenDuringList);
    QVERIFY(m_link->isOpen());
    // One opening of the list asks for exactly one port of its own.
    QCOMPARE(m_listLinks, 1);
    m_prompts->onDialog = nullptr;
    // Restore and device information ask the device on the main port.
    const qsizetype before = m_link->writes().size();
    m_window->menuCommand(MainMenus::ProgramRestore);
    m_window->menuCommand(MainMenus::DeviceInformation);
    // Titles are logged in the order of the three commands, so this also checks that each command
    // reached its own dialog.
    QCOMPARE(m_prompts->dialogTitles, (QStringList{QStringLiteral("Program List"), QStringLiteral("Restore Program"),
                                                   QStringLiteral("Device Information Modify")}));
    QVERIFY(m_link->writes().size() > before);
    // Device information was asked for last, so the last write belongs to it.
    QVERIFY(m_link->writes().last().startsWith("(01X"));
    m_prompts->dialogTitles.clear();

    // "Panel Lock" chosen with the mouse opens the panel lock dialog.
    m_link->addRule("(01K", "(01KE", 10);
    // Goes through the real menu this time: item 1 is "Panel Lock", and the answer rule above has
    // to be in place before the click because the device is asked for its state.
    throughMenu(1007, [](CBmpMenu &menu) {
        QTest::mouseClick(menu.popupWidget(), Qt::LeftButton, {}, menu.itemRect(1).center());
    });
    // Polled, because the action of a menu item may run only after the menu has closed.
    QTRY_COMPARE(m_prompts->dialogTitles, QStringList{QStringLiteral("Panel Lock Operation")});
}

void TestMainWindowRouting::panelLockPreselectsTheDeviceState_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("checked");
    // The last letter of the answer decides the choice: D stands for locked and E for unlocked.
    QTest::newRow("KD: locked") << QByteArray("(01KD") << int(PanelLockDialog::Lock);
    QTest::newRow("KE: unlocked") << QByteArray("(01KE") << int(PanelLockDialog::Unlock);
}

void TestMainWindowRouting::panelLockPreselectsTheDeviceState()
{
    QFETCH(QByteArray, answer);
    QFETCH(int, checked);
    connectDevice();
    m_link->addRule("(01K", answer, 10);
    // Neither row expects -2, so the test fails if the dialog never opens.
    int value = -2;
    m_prompts->onDialog = [&](QDialog &dialog) {
        auto *lock = qobject_cast<PanelLockDialog *>(&dialog);
        value = lock->value();
        return int(QDialog::Rejected);
    };
    const qsizetype before = m_link->writes().size();
    m_window->menuCommand(MainMenus::PanelLock);
    QCOMPARE(value, checked);
    QCOMPARE(m_link->writes().mid(before), QList<QByteArray>{"(01K"}); // Cancel sends nothing
    QVERIFY(m_prompts->messages.isEmpty());
    QVERIFY(m_window->session().linkIdle);
}

// OK without a choice counts as unlock: the frame sent is the "CE" one, and the status text says
// so.
void TestMainWindowRouting::panelLockWithNothingCheckedUnlocks()
{
    connectDevice(9);
    m_link->addRule("(09K", "(09KX", 10); // an answer that says neither
    m_prompts->onDialog = [](QDialog &dialog) {
        auto *lock = qobject_cast<PanelLockDialog *>(&dialog);
        lock->show();
        // Nothing is clicked before OK, and the answer "(09KX" has preselected nothing.
        clickWidget(lock->okButton());
        return lock->result();
    };
    const qsizetype before = m_link->writes().size();
    m_window->menuCommand(MainMenus::PanelLock);
    QCOMPARE(m_link->writes().mid(before), (QList<QByteArray>{"(09K", "(09CE"}));
    QCOMPARE(m_window->commandStatusText(), QStringLiteral("Panel UnLocked...OK!"));
}

void TestMainWindowRouting::panelLockQueryWithoutAnswer()
{
    connectDevice();
    // A rule with empty bytes is how the fake link is told to stay quiet for one command while the
    // others still work.
    m_link->addRule("(01K", QByteArray(), 10); // no answer to the question
    m_link->addRule("(01CD", "(01CD", 10);
    int shownWith = -2;
    m_prompts->onDialog = [&](QDialog &dialog) {
        auto *lock = qobject_cast<PanelLockDialog *>(&dialog);
        // Read before the lock button is clicked, so it shows what the unanswered question left
        // preselected.
        shownWith = lock->value();
        lock->show();
        clickWidget(lock->lockButton());
        clickWidget(lock->okButton());
        return lock->result();
    };
    // Connecting may have asked for tones already, so only the difference is compared.
    const int tonesBefore = m_window->tones().requested();
    m_window->menuCommand(MainMenus::PanelLock);
    // The failed question gives one message and one tone but does not stop the operation: the
    // dialog still opens, with no choice made, and the lock can be sent.
    QCOMPARE(m_prompts->messages.size(), 1);
    QCOMPARE(m_prompts->messages[0].title, QStringLiteral("Error"));
    QCOMPARE(m_prompts->messages[0].text, QStringLiteral("Responsion Error...!"));
    QCOMPARE(m_prompts->messages[0].icon, UserPrompts::Icon::Error);
    QCOMPARE(m_window->tones().requested() - tonesBefore, 1); // the failure signal
    QCOMPARE(shownWith, int(PanelLockDialog::None));
    QCOMPARE(m_window->commandStatusText(), QStringLiteral("Panel Locked...OK!"));
}

void TestMainWindowRouting::panelLockCommandWithoutAnswer()
{
    connectDevice();
    m_link->addRule("(01K", "(01KE", 10);
    m_link->addRule("(01CD", QByteArray(), 10);
    m_prompts->onDialog = [](QDialog &dialog) {
        auto *lock = qobject_cast<PanelLockDialog *>(&dialog);
        lock->show();
        clickWidget(lock->lockButton());
        clickWidget(lock->okButton());
        return lock->result();
    };
    // Connecting may have left a text there; a failed lock command must keep it and report through
    // a message alone.
    const QString status = m_window->commandStatusText();
    const qsizetype before = m_link->writes().size();
    m_window->menuCommand(MainMenus::PanelLock);
    // Unlike the input mode, which is written again when no answer comes, the lock command goes
    // out once.
    QCOMPARE(m_link->writes().mid(before), (QList<QByteArray>{"(01K", "(01CD"})); // not repeated
    QCOMPARE(m_prompts->messages.size(), 1);
    QCOMPARE(m_prompts->messages[0].text, QStringLiteral("Responsion Error...!"));
    QCOMPARE(m_window->commandStatusText(), status);
    QVERIFY(m_window->session().linkIdle);
}

void TestMainWindowRouting::cellClickKeepsKeysFromTheButtons_data()
{
    // Space presses a focused button in Qt, so these keys would set off an action if a click on a
    // cell left the focus on one.
    QTest::addColumn<int>("key");
    QTest::newRow("Space") << int(Qt::Key_Space);
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Enter") << int(Qt::Key_Enter);
    QTest::newRow("P") << int(Qt::Key_P);
}

void TestMainWindowRouting::cellClickKeepsKeysFromTheButtons()
{
    QFETCH(int, key);
    QTemporaryDir files;
    // Ready answers for a question about a file, in a directory that goes away with the test; the
    // checks below expect that no such question comes.
    m_prompts->openPath = files.filePath(QStringLiteral("never.kvr"));
    m_prompts->savePath = files.filePath(QStringLiteral("never.kvr"));
    for (int id : {1021, 1097, 1105}) { // Output-C PEQ, IN-1 gain, IN-2 delay
        clickWidget(child(m_window, QStringLiteral("cell%1").arg(id)));
        // Keys go to the widget with the focus, so it is looked up after each click and the key is
        // sent exactly there.
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus);
        // Prints the name of the button on failure, which tells where the focus went.
        QVERIFY2(!qobject_cast<QPushButton *>(focus), qPrintable(focus->objectName()));
        QTest::keyClick(focus, Qt::Key(key));
        QTest::qWait(80); // past the 50 ms of the deferred actions
        QVERIFY(m_window->isVisible());
        QVERIFY(m_prompts->dialogTitles.isEmpty());
        QVERIFY(m_prompts->messages.isEmpty());
        QVERIFY(!m_window->menus().openMenu());
        QVERIFY(!m_window->programMenuTimer().isActive());
        // The key must not move the selection away from the clicked cell either.
        QCOMPARE(m_window->matrix().selectedId(), id);
    }
}

void TestMainWindowRouting::cellClickCommitsAnEditInProgress()
{
    clickWidget(child(m_window, QStringLiteral("cell1019"))); // Output-A PEQ
    // An edit of the shown panel has the focus, as while typing a value.
    auto *edit = new QLineEdit(m_window->panel(EditorPanel::Kind::OutputPeq));
    // A child added to a panel that is already visible stays hidden until it is shown, and a
    // hidden widget cannot take the focus. The panel owns the edit and deletes it along with the
    // window.
    edit->show();
    edit->setFocus();
    // A precondition: without the focus there would be nothing to lose, and the click below would
    // prove nothing.
    QVERIFY(edit->hasFocus());
    QTest::keyClicks(edit, QStringLiteral("12"));
    QSignalSpy finished(edit, &QLineEdit::editingFinished);
    // QLineEdit signals editingFinished when it loses the focus, so clicking another cell has to
    // take the focus away for the typed value to be committed.
    clickWidget(child(m_window, QStringLiteral("cell1013"))); // Output-A crossover
    // Exactly once: a second signal would commit the same value twice.
    QCOMPARE(finished.size(), 1);
    QVERIFY(!edit->hasFocus());
}

QTEST_MAIN(TestMainWindowRouting)
#include "tst_mainwindow_routing.moc"
