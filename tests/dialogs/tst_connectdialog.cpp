/*
 * Drives ConnectDialog with synthetic mouse and key events and checks what each action leaves in
 * the controls, the session, the program image, the fake link and the observer. Rig wires the link
 * layer to fakes and hands the dialog a port list and probe that tests can alter between scans. A
 * typical test sets the rig's state, calls open(), which shows the dialog and so runs the first
 * scan, then clicks and compares. Chosen port and connection state live in the session, so the
 * tests read them there and compare them with the selected row. A few tests at the end leave the
 * fakes and look at real sockets and pseudo-terminals.
 */
#include "FakeDevice.h"
#include "FakeSerialLink.h"
#include "FakeWaiter.h"
#include "RecordingObserver.h"
#include "TestPty.h"

#include "link/DeviceController.h"
#include "link/DeviceSession.h"
#include "link/LinkTexts.h"
#include "link/ProgramFrameLayout.h"
#include "link/SerialPortLink.h"
#include "ui/controls/OwnerDrawButton.h"
#include "ui/controls/OwnerDrawListBox.h"
#include "ui/dialogs/ConnectDialog.h"

#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

namespace {

// The text of an entry that cannot be used is blank, so on screen nothing but the disabled state
// and the tooltip tells such rows apart.
const QString Unusable(18, QLatin1Char(' '));

// The link layer on fakes, five port entries of which the first and the
// fourth can be opened, and a main window the dialog places itself by.
struct Rig {
    // Members are built in this order and destroyed in reverse. The link takes the waiter, the
    // device takes the link, and the controller takes nearly all of them, so the controller has to
    // stay below everything it refers to.
    FakeWaiter waiter;
    FakeSerialLink link{&waiter};
    FakeDevice device{link, "07"};
    RecordingObserver observer;
    DeviceSession session;
    ProgramImage image;
    DeviceController controller{link, waiter, session, image, observer};

    // The empty third path stands for an entry with no port behind it. Row i shows as COM i+1, so
    // paths[3] is "COM 4".
    QStringList paths = {QStringLiteral("/dev/ttyUSB0"), QStringLiteral("/dev/ttyUSB1"), QString(),
                         QStringLiteral("/dev/pts/7"), QStringLiteral("/dev/ttyS0")};
    // Replacing or editing this set between two scans makes ports come and go without touching any
    // device.
    QSet<QString> openable = {QStringLiteral("/dev/ttyUSB0"), QStringLiteral("/dev/pts/7")};
    // Each probed path in order, repeats included. One scan of the default list adds four, which
    // lets tests count scans as well as see which ports were left alone.
    QStringList probed;
    // The dialog gets a pointer to this window, so it must be destroyed before the rig. Declaring
    // it after the rig in the same scope ensures that.
    QWidget mainWindow;

    Rig()
    {
        // Written to the fake device's own program, not to image, which is the PC's copy that a
        // connect fills from the device.
        device.program.setByte(ImageOffset::programValid, 1);
        mainWindow.setGeometry(100, 80, 800, 600);
    }

    // The callbacks capture this rig by pointer, so the rig must outlive the dialog and must not
    // be copied or moved once ports() has been called.
    ConnectPorts ports(int intervalMs = PortScan::IntervalMs)
    {
        ConnectPorts p;
        // Reads the list anew on each call, so a path changed by a test shows up at the next scan.
        p.paths = [this] { return paths; };
        // Records the path before answering, so refused probes count too.
        p.probe = [this](const QString &path) {
            probed.append(path);
            return openable.contains(path);
        };
        p.scanIntervalMs = intervalMs;
        return p;
    }

    // A dialog for device 7, shown.
    std::unique_ptr<ConnectDialog> open(int intervalMs = PortScan::IntervalMs)
    {
        auto dialog = std::make_unique<ConnectDialog>(controller, 7, &mainWindow, ports(intervalMs));
        // Showing starts the scanning, and waiting for exposure ensures that the rows have their
        // final places before a test clicks on them. A window that never appears yields null,
        // which is why callers check the pointer first.
        dialog->show();
        if (!QTest::qWaitForWindowExposed(dialog.get()))
            return nullptr;
        return dialog;
    }

    // Connected to device 7 on the fourth entry.
    void connectOnFourth()
    {
        // No dialog has chosen a port here, so the index is set by hand. It must name the same
        // entry as the request's path, because the dialog takes its selected row from the session.
        session.portIndex = 3;
        ConnectRequest request;
        request.deviceNumber = 7;
        request.portPath = paths[3];
        controller.connectDevice(request);
    }

    // Matches by prefix because a frame may carry data after its command. "(07P000" counts
    // downloads to device 7, while a bare "(" counts every frame that opens with a bracket.
    int writesStartingWith(const QByteArray &start) const
    {
        int n = 0;
        for (const QByteArray &w : link.writes())
            n += w.startsWith(start) ? 1 : 0;
        return n;
    }
};

// The rectangle is in viewport coordinates, so the point is valid for events sent to the list's
// viewport, not to the list or the dialog.
QPoint entryCentre(const ConnectDialog &dialog, int row)
{
    return dialog.portList()->visualItemRect(dialog.portList()->item(row)).center();
}

void clickEntry(const ConnectDialog &dialog, int row)
{
    QTest::mouseClick(dialog.portList()->viewport(), Qt::LeftButton, {}, entryCentre(dialog, row));
}

void doubleClickEntry(const ConnectDialog &dialog, int row)
{
    // A double click is a press, a release, and a second press the system
    // reports as a double click, then its release.
    QTest::mouseClick(dialog.portList()->viewport(), Qt::LeftButton, {}, entryCentre(dialog, row));
    QTest::mouseDClick(dialog.portList()->viewport(), Qt::LeftButton, {}, entryCentre(dialog, row));
}

// Gives -1 when nothing is selected. It asks for the selection rather than the current row, since
// a list can have a current row that is not selected.
int selectedRow(const ConnectDialog &dialog)
{
    const auto selected = dialog.portList()->selectedItems();
    return selected.isEmpty() ? -1 : dialog.portList()->row(selected.first());
}

} // namespace

// Each slot builds its own Rig, so no state passes from one test to the next and no init() is
// needed. A slot ending in _data supplies the rows for the test of the same name.
class TestConnectDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void controlsWhenItOpens()
    {
        Rig rig;
        auto dialog = rig.open();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Connect..."));
        QCOMPARE(dialog->connectButton()->text(), QStringLiteral("Connect"));
        // Return reaches the connect action through this default button, even when the list has
        // the focus; enterConnects() relies on it.
        QVERIFY(dialog->connectButton()->isDefault());
        QCOMPARE(dialog->disconnectButton()->text(), QStringLiteral("Disconnect"));
        QCOMPARE(dialog->downloadButton()->text(), QStringLiteral("Download data from PC to DEVICE"));
        // The two leading spaces are part of the expected label.
        QCOMPARE(dialog->uploadButton()->text(), QStringLiteral("  Upload data from DEVICE to PC"));
        QVERIFY(dialog->uploadButton()->isChecked());
        QVERIFY(!dialog->downloadButton()->isChecked());
        QCOMPARE(dialog->cancelButton()->text(), QStringLiteral("Cancel"));
        // The dialog is on screen by now, so a false answer means that the button itself is
        // hidden, not that its window has yet to be shown.
        QVERIFY(!dialog->cancelButton()->isVisible());
        QCOMPARE(dialog->portList()->count(), 5);
        // The casts give the list one element type; without them the compiler could not deduce it
        // from the different widget classes.
        for (QWidget *w :
             {static_cast<QWidget *>(dialog->portList()), static_cast<QWidget *>(dialog->connectButton()),
              static_cast<QWidget *>(dialog->disconnectButton()), static_cast<QWidget *>(dialog->downloadButton()),
              static_cast<QWidget *>(dialog->uploadButton())}) {
            QVERIFY2(w->isEnabled(), qPrintable(w->objectName()));
            // Geometry is relative to the parent, here compared with the dialog's own rectangle,
            // so a control that is partly cut off fails.
            QVERIFY2(dialog->rect().contains(w->geometry()), qPrintable(w->objectName()));
        }
        // Five entries fit without scrolling.
        QVERIFY(dialog->portList()->viewport()->rect().contains(
            dialog->portList()->visualItemRect(dialog->portList()->item(4))));
    }

    void entriesFromTheScan()
    {
        Rig rig;
        auto dialog = rig.open();
        QVERIFY(dialog);
        // The third path is empty and must not be probed. The exact list also shows that opening
        // ran a single scan, as a second one would have repeated the four paths.
        QCOMPARE(rig.probed, (QStringList{rig.paths[0], rig.paths[1], rig.paths[3], rig.paths[4]}));

        // The number in the text is the row plus one: row 0 reads "COM 1" and row 3 reads "COM 4".
        // The numbering does not close up over unusable rows.
        const QStringList texts
            = {QStringLiteral("COM 1 ....Useable"), Unusable, Unusable, QStringLiteral("COM 4 ....Useable"), Unusable};
        const QList<bool> enabled = {true, false, false, true, false};
        OwnerDrawListBox *list = dialog->portList();
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(list->item(i)->text(), texts[i]);
            QCOMPARE(list->isItemEnabled(i), enabled[i]);
            // The scan writes its findings to the session too, and these flags must agree with the
            // enabled state of the rows.
            QCOMPARE(rig.session.portUsable[size_t(i)], enabled[i]);
            if (!rig.paths[i].isEmpty())
                QVERIFY2(list->item(i)->toolTip().contains(rig.paths[i]), qPrintable(list->item(i)->toolTip()));
        }
        // A usable entry's tooltip is the bare path. The loop above accepts more text around it,
        // because unusable entries add a reason.
        QCOMPARE(list->item(0)->toolTip(), rig.paths[0]);
        QVERIFY(!list->item(2)->toolTip().isEmpty());
        QCOMPARE(dialog->entryPaths(), rig.paths);
        // The session starts without a port, and finding usable ones does not choose any of them.
        QCOMPARE(selectedRow(*dialog), -1);
    }

    void clicksChooseUsableEntriesOnly()
    {
        Rig rig;
        auto dialog = rig.open();
        QVERIFY(dialog);

        clickEntry(*dialog, 3);
        QCOMPARE(rig.session.portIndex, 3);
        QCOMPARE(selectedRow(*dialog), 3);

        // Row 1 is disabled, so the click must neither select it nor clear the earlier choice of
        // row 3.
        clickEntry(*dialog, 1);
        QCOMPARE(rig.session.portIndex, 3);
        QCOMPARE(selectedRow(*dialog), 3);

        clickEntry(*dialog, 0);
        QCOMPARE(rig.session.portIndex, 0);
        QCOMPARE(selectedRow(*dialog), 0);

        // Ctrl-click on the selected entry would take the selection away.
        QTest::mouseClick(dialog->portList()->viewport(), Qt::LeftButton, Qt::ControlModifier, entryCentre(*dialog, 0));
        QCOMPARE(rig.session.portIndex, 0);
        QCOMPARE(selectedRow(*dialog), 0);
        // Choosing a port changes the session alone; nothing is sent until the operator connects
        // or scans the bus.
        QVERIFY(rig.link.writes().isEmpty());
    }

    void keysChooseUsableEntries()
    {
        Rig rig;
        auto dialog = rig.open();
        QVERIFY(dialog);
        clickEntry(*dialog, 0);
        // Rows 1 and 2 are disabled, so one step down from row 0 lands on row 3, and the session
        // must follow the keyboard as it follows the mouse.
        QTest::keyClick(dialog->portList(), Qt::Key_Down);
        QCOMPARE(rig.session.portIndex, 3);
        QCOMPARE(selectedRow(*dialog), 3);
    }

    void rescanFollowsThePorts()
    {
        Rig rig;
        auto dialog = rig.open();
        QVERIFY(dialog);
        clickEntry(*dialog, 3);

        // The chosen port goes away: no port is chosen any more.
        rig.openable = {rig.paths[0], rig.paths[4]};
        // Scans by direct call, so the test need not wait for the timer.
        dialog->scanPorts();
        QCOMPARE(rig.session.portIndex, int(DeviceSession::NoPort));
        QCOMPARE(selectedRow(*dialog), -1);
        QCOMPARE(dialog->portList()->item(3)->text(), Unusable);
        QVERIFY(!dialog->portList()->isItemEnabled(3));
        // The new set also contains the fifth path, so one scan has to drop row 3 and enable row 4
        // together.
        QCOMPARE(dialog->portList()->item(4)->text(), QStringLiteral("COM 5 ....Useable"));
        QVERIFY(dialog->portList()->isItemEnabled(4));

        // It comes back, but stays unchosen until clicked.
        rig.openable.insert(rig.paths[3]);
        dialog->scanPorts();
        QVERIFY(dialog->portList()->isItemEnabled(3));
        // The earlier scan reset the session's port, and a scan restores a selection from the
        // session alone, so nothing brings the old choice back.
        QCOMPARE(selectedRow(*dialog), -1);

        // A new device behind an empty entry shows with its path.
        rig.paths[2] = QStringLiteral("/dev/ttyACM0");
        rig.openable.insert(rig.paths[2]);
        dialog->scanPorts();
        QCOMPARE(dialog->portList()->item(2)->text(), QStringLiteral("COM 3 ....Useable"));
        QCOMPARE(dialog->portList()->item(2)->toolTip(), rig.paths[2]);
    }

    void sessionPortShownSelected()
    {
        Rig rig;
        // Set before the dialog exists, as when a port was chosen in an earlier dialog.
        rig.session.portIndex = 3;
        auto dialog = rig.open();
        QVERIFY(dialog);
        QCOMPARE(selectedRow(*dialog), 3);
        // The first scan must leave the chosen index alone as long as its port is usable.
        QCOMPARE(rig.session.portIndex, 3);
        // Chosen from elsewhere meanwhile: shown after the next scan.
        rig.session.portIndex = 0;
        dialog->scanPorts();
        QCOMPARE(selectedRow(*dialog), 0);
    }

    void connectWithoutAPortChangesNothing()
    {
        Rig rig;
        // A full copy, so that a change to any byte of the image shows up at the end.
        const ProgramImage before = rig.image;
        auto dialog = rig.open();
        QVERIFY(dialog);
        clickEntry(*dialog, 1); // unusable
        QTest::mouseClick(dialog->connectButton(), Qt::LeftButton);
        QVERIFY(!dialog->isVisible());
        // The dialog closes as accepted even though no connect was tried, so the result code
        // cannot tell whether a connection exists. The empty connectResult() below does.
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QVERIFY(!dialog->connectResult());
        QCOMPARE(rig.link.openCount(), 0);
        QVERIFY(rig.link.writes().isEmpty());
        QVERIFY(rig.observer.messages.isEmpty());
        QVERIFY(rig.observer.lines.isEmpty());
        // The id stays "00" rather than "07": the device number given to the dialog does not reach
        // the session without a connect.
        QCOMPARE(rig.session.deviceId, QByteArray("00"));
        QCOMPARE(rig.session.portIndex, int(DeviceSession::NoPort));
        QVERIFY(!rig.session.connected);
        QCOMPARE(rig.image, before);
    }

    // Both directions run through the same checks. The upload row leaves the preset choice
    // untouched, so it also tests the default.
    void connectRunsTheSequence_data()
    {
        QTest::addColumn<bool>("download");
        QTest::newRow("upload") << false;
        QTest::newRow("download") << true;
    }

    void connectRunsTheSequence()
    {
        QFETCH(bool, download);
        Rig rig;
        // Set on the device alone, so finding 12 in rig.image later proves that the program was
        // really read from the device.
        rig.device.programId = 12;
        auto dialog = rig.open();
        QVERIFY(dialog);
        clickEntry(*dialog, 3);
        if (download) {
            QTest::mouseClick(dialog->downloadButton(), Qt::LeftButton);
            QVERIFY(dialog->downloadButton()->isChecked());
            // The two buttons exclude each other, so checking one must uncheck the other.
            QVERIFY(!dialog->uploadButton()->isChecked());
        }
        QTest::mouseClick(dialog->connectButton(), Qt::LeftButton);

        QVERIFY(!dialog->isVisible());
        QVERIFY(!dialog->scanTimer().isActive());
        QVERIFY(dialog->connectResult());
        QCOMPARE(dialog->connectResult()->outcome, ConnectSequence::Outcome::Connected);
        QVERIFY(rig.session.connected);
        // Device number 7 becomes the two-digit text "07", the same form that opens the frames
        // after the bracket.
        QCOMPARE(rig.session.deviceId, QByteArray("07"));
        QCOMPARE(rig.link.portName(), rig.paths[3]);
        QVERIFY(rig.link.isOpen());
        QCOMPARE(rig.link.writes().first(), QByteArray("(07hello"));
        // "P000" marks a download and "Q000" an upload request. Upload mode sends no P frame;
        // download mode sends one P frame and still one Q frame to read the program back.
        QCOMPARE(rig.writesStartingWith("(07P000"), download ? 1 : 0);
        QCOMPARE(rig.device.downloads, download ? 1 : 0);
        if (download) {
            // Index 0 is the hello, so the program frame has to follow the handshake directly.
            const QByteArray frame = rig.link.writes().at(1);
            QCOMPARE(frame.size(), qsizetype(ProgramFrameLayout::DownloadLength));
        }
        QCOMPARE(rig.writesStartingWith("(07Q000"), 1);
        QCOMPARE(rig.image.programId(), 12);
        // Exactly one change is reported; a second notification would make the list longer and
        // fail.
        QCOMPARE(rig.observer.connectedChanges, QList<bool>{true});
        QVERIFY(rig.observer.lines.last().endsWith(QLatin1String(LinkText::SuffixConnected)));
        // The log line counts ports from one as well, so session index 3 appears as 4.
        QVERIFY(rig.observer.lines.last().contains(QLatin1String("Serial Port:  4")));
        // An upload always follows a download; the choice shows it.
        QVERIFY(dialog->uploadButton()->isChecked());
    }

    void failedConnectClosesTheDialog()
    {
        Rig rig;
        // The port itself opens, but the device never answers, so the failure comes from the
        // handshake and not from opening the port.
        rig.device.silent = true;
        auto dialog = rig.open();
        QVERIFY(dialog);
        clickEntry(*dialog, 0);
        QTest::mouseClick(dialog->connectButton(), Qt::LeftButton);
        QVERIFY(!dialog->isVisible());
        // A failed attempt leaves a result as well, unlike pressing Connect without a port, where
        // connectResult() stays empty.
        QCOMPARE(dialog->connectResult()->outcome, ConnectSequence::Outcome::HandshakeFailed);
        QVERIFY(!rig.session.connected);
        // The sequence has to close the port it opened, or a later attempt would find it still
        // held.
        QVERIFY(!rig.link.isOpen());
        QCOMPARE(rig.observer.messages.last(), QString::fromLatin1(LinkText::ConnectionFailed));
    }

    void doubleClickOnAPortConnects()
    {
        Rig rig;
        auto dialog = rig.open();
        QVERIFY(dialog);
        doubleClickEntry(*dialog, 0);
        QVERIFY(!dialog->isVisible());
        QCOMPARE(rig.session.portIndex, 0);
        QVERIFY(rig.session.connected);
        QCOMPARE(rig.link.portName(), rig.paths[0]);
        // The direction was not touched, so a double click connects in the preset upload mode and
        // sends no program to the device.
        QCOMPARE(rig.writesStartingWith("(07P000"), 0);
    }

    void doubleClickOnAnUnusableEntryDoesNothing()
    {
        Rig rig;
        auto dialog = rig.open();
        QVERIFY(dialog);
        // Chooses a usable port first. Had the double click on row 4 fallen back to this choice,
        // the open count would show it.
        clickEntry(*dialog, 3);
        doubleClickEntry(*dialog, 4);
        QVERIFY(dialog->isVisible());
        QCOMPARE(rig.session.portIndex, 3);
        QCOMPARE(selectedRow(*dialog), 3);
        QCOMPARE(rig.link.openCount(), 0);
        QVERIFY(!rig.session.connected);
    }

    void whileConnectedOnlyDisconnect()
    {
        Rig rig;
        rig.connectOnFourth();
        QVERIFY(rig.session.connected);
        // Our own link holds the port: it cannot be probed, yet it is usable.
        rig.openable.remove(rig.paths[3]);
        rig.probed.clear();

        auto dialog = rig.open();
        QVERIFY(dialog);
        // A probe of the port would fail while the link holds it, so the scan must leave it out
        // and count it as usable instead.
        QVERIFY(!rig.probed.contains(rig.paths[3]));
        QCOMPARE(dialog->portList()->item(3)->text(), QStringLiteral("COM 4 ....Useable"));
        QCOMPARE(selectedRow(*dialog), 3);
        QVERIFY(!dialog->connectButton()->isEnabled());
        QVERIFY(!dialog->portList()->isEnabled());
        QVERIFY(!dialog->downloadButton()->isEnabled());
        QVERIFY(!dialog->uploadButton()->isEnabled());
        QVERIFY(dialog->disconnectButton()->isEnabled());

        // Taken as a baseline because the connect above has already written frames.
        const int writes = int(rig.link.writes().size());
        // The connect button, the list and the direction buttons are all disabled, so these events
        // must change neither the port, the direction nor the traffic.
        QTest::mouseClick(dialog->connectButton(), Qt::LeftButton);
        doubleClickEntry(*dialog, 0);
        QTest::mouseClick(dialog->downloadButton(), Qt::LeftButton);
        QVERIFY(dialog->isVisible());
        QCOMPARE(rig.link.writes().size(), writes);
        QCOMPARE(rig.session.portIndex, 3);
        QVERIFY(dialog->uploadButton()->isChecked());
    }

    void deviceLostWhileOpen()
    {
        Rig rig;
        rig.connectOnFourth();
        auto dialog = rig.open();
        QVERIFY(dialog);
        QVERIFY(!dialog->connectButton()->isEnabled());

        // Row 3 is taken out of the set so that the scan after the loss finds its port gone.
        rig.openable = {rig.paths[0]};
        // No scan is called and no events are awaited before the checks, so the dialog must react
        // to the loss within this call, not at the next timer tick.
        rig.link.loseDevice();
        QVERIFY(!rig.session.connected);
        QVERIFY(dialog->connectButton()->isEnabled());
        QVERIFY(dialog->portList()->isEnabled());
        QVERIFY(dialog->downloadButton()->isEnabled());
        QVERIFY(!dialog->portList()->isItemEnabled(3));
        // The port that carried the session is no longer usable, so the choice falls back to none,
        // just as after an ordinary rescan.
        QCOMPARE(rig.session.portIndex, int(DeviceSession::NoPort));
        QCOMPARE(selectedRow(*dialog), -1);
    }

    void disconnectSaysBye()
    {
        Rig rig;
        rig.connectOnFourth();
        auto dialog = rig.open();
        QVERIFY(dialog);
        QTest::mouseClick(dialog->disconnectButton(), Qt::LeftButton);
        QVERIFY(!dialog->isVisible());
        // Disconnect closes the dialog as accepted, like Connect; disconnectOutcome() tells the
        // two apart.
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QCOMPARE(dialog->disconnectOutcome(), DisconnectSequence::Outcome::SaidBye);
        QCOMPARE(rig.link.writes().last(), QByteArray("(07bye"));
        QCOMPARE(rig.observer.messages.last(), QString::fromLatin1(LinkText::DisconnectSuccessful));
        QVERIFY(!rig.session.connected);
        QVERIFY(!rig.link.isOpen());
        // The first recorded change is the true from connectOnFourth(), so the last one is what
        // the disconnect reported.
        QCOMPARE(rig.observer.connectedChanges.last(), false);
    }

    // The scan greets every id once, says bye only to the one that answers,
    // leaves no session and closes the port again.
    void scanBusFindsTheAnsweringId()
    {
        Rig rig;
        auto dialog = rig.open();
        QVERIFY(dialog);
        QVERIFY(!dialog->scanBusButton()->isEnabled()); // no port chosen yet
        clickEntry(*dialog, 3);
        QVERIFY(dialog->scanBusButton()->isEnabled());
        QSignalSpy scanned(dialog.get(), &ConnectDialog::busScanned);
        QSignalSpy progress(dialog.get(), &ConnectDialog::busScanProgress);
        // The whole scan runs inside this click: the spies must be in place before it, and the
        // results can be read right after it.
        QTest::mouseClick(dialog->scanBusButton(), Qt::LeftButton);

        QCOMPARE(scanned.size(), 1);
        QCOMPARE(scanned.first().at(0).value<QList<int>>(), QList<int>{7});
        QCOMPARE(scanned.first().at(1).toString(), QStringLiteral("1 of 50 ids answer: 07"));
        // One progress signal for each id from 1 to 50, whether it answers or not.
        QCOMPARE(progress.size(), 50);
        // Fifty hellos plus one bye make 51 frames.
        QCOMPARE(rig.writesStartingWith("("), 51);
        // Counts whole frames, so each id must be greeted exactly once; id 7 gives "(07hello".
        for (int id = 1; id <= 50; ++id)
            QCOMPARE(rig.link.writes().count(QByteArray("(") + DeviceSession::deviceIdText(id) + "hello"), 1);
        QCOMPARE(rig.link.writes().count(QByteArray("(07bye")), 1);
        QVERIFY(!rig.link.isOpen());
        QVERIFY(!rig.session.connected);
        QVERIFY(dialog->isVisible()); // the operator can connect next
        QCOMPARE(dialog->scanBusButton()->text(), QStringLiteral("Scan bus"));
    }

    void scanBusOnlyWithoutASession()
    {
        Rig rig;
        rig.connectOnFourth();
        auto dialog = rig.open();
        QVERIFY(dialog);
        QVERIFY(!dialog->scanBusButton()->isEnabled());
        const qsizetype before = rig.link.writes().size();
        // Calls the function directly, past the disabled button, so it must refuse by itself and
        // leave the running session's traffic undisturbed.
        dialog->scanBus();
        QCOMPARE(rig.link.writes().size(), before);
        QVERIFY(rig.session.connected);
    }

    void escapeClosesAndChangesNothing()
    {
        Rig rig;
        auto dialog = rig.open();
        QVERIFY(dialog);
        clickEntry(*dialog, 0);
        QTest::keyClick(dialog.get(), Qt::Key_Escape);
        QVERIFY(!dialog->isVisible());
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        // Leaving by Escape must stop the timer too, or the closed dialog would go on probing
        // ports.
        QVERIFY(!dialog->scanTimer().isActive());
        QCOMPARE(rig.link.openCount(), 0);
        QVERIFY(rig.link.writes().isEmpty());
    }

    void enterConnects()
    {
        Rig rig;
        auto dialog = rig.open();
        QVERIFY(dialog);
        clickEntry(*dialog, 0);
        // Sent to the list, not to the button: the list has to let Return through to the dialog's
        // default button.
        QTest::keyClick(dialog->portList(), Qt::Key_Return);
        QVERIFY(!dialog->isVisible());
        QVERIFY(rig.session.connected);
    }

    void rescanTimer()
    {
        Rig rig;
        {
            // Built without port callbacks or an interval, to check the default of 3000 ms. It is
            // never shown, and the timer must not run before the dialog is shown.
            auto dialog = std::make_unique<ConnectDialog>(rig.controller, 7, &rig.mainWindow);
            QCOMPARE(dialog->scanTimer().interval(), 3000);
            QVERIFY(!dialog->scanTimer().isActive());
        }
        // A 20 ms interval keeps the wait for real timer scans short.
        auto dialog = rig.open(20);
        QVERIFY(dialog);
        QVERIFY(dialog->scanTimer().isActive());
        const qsizetype afterOpen = rig.probed.size();
        // One scan probes the four paths that are not empty.
        QCOMPARE(afterOpen, 4);

        // The scans that follow pick up a port that appears.
        rig.openable.insert(rig.paths[4]);
        // Runs the event loop until the condition holds or a time limit passes, which lets the
        // dialog's timer fire.
        QTRY_VERIFY(dialog->portList()->isItemEnabled(4));
        QVERIFY(rig.probed.size() > afterOpen);

        dialog->reject();
        QVERIFY(!dialog->scanTimer().isActive());
        const qsizetype afterClose = rig.probed.size();
        // 100 ms spans five intervals of 20 ms, so a timer left running would have added probes by
        // then.
        QTest::qWait(100);
        QCOMPARE(rig.probed.size(), afterClose);
    }

    void placedBesideTheMainWindow()
    {
        Rig rig;
        rig.mainWindow.show();
        QVERIFY(QTest::qWaitForWindowExposed(&rig.mainWindow));
        // Moves the window away from its initial place, so the dialog has to use the position at
        // opening time. With the window at (140, 90) the dialog belongs at (498, 155).
        rig.mainWindow.move(140, 90);
        auto dialog = rig.open();
        QVERIFY(dialog);
        QCOMPARE(dialog->pos(), rig.mainWindow.pos() + QPoint(358, 65));
        QCOMPARE(ConnectDialog::OffsetFromMainWindow, QPoint(358, 65));
    }

    // A grey entry's tooltip says why its port cannot be used; the entry
    // texts stay as they are.
    void toolTipSaysWhyAnEntryIsGrey()
    {
        using State = PortScan::PortState;
        Rig rig;
        // The third path has no state here because it is empty; its tooltip comes from the entry
        // number instead.
        const QHash<QString, State> states = {{rig.paths[0], State::Usable},
                                              {rig.paths[1], State::Busy},
                                              {rig.paths[3], State::NoPermission},
                                              {rig.paths[4], State::Missing}};
        ConnectPorts ports = rig.ports();
        // ports() also sets a probe, which would accept the fourth path. The row must still be
        // disabled, so the state from inspect takes precedence. The table is captured by reference
        // and has to outlive the dialog.
        ports.inspect = [&states](const QString &path) { return states.value(path, State::Unusable); };
        ConnectDialog dialog(rig.controller, 7, &rig.mainWindow, ports);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));

        OwnerDrawListBox *list = dialog.portList();
        QCOMPARE(list->item(0)->text(), QStringLiteral("COM 1 ....Useable"));
        QCOMPARE(list->item(0)->toolTip(), rig.paths[0]);
        for (int i : {1, 2, 3, 4}) {
            QCOMPARE(list->item(i)->text(), Unusable);
            QVERIFY(!list->isItemEnabled(i));
        }
        const QString busy = list->item(1)->toolTip();
        QVERIFY2(busy.startsWith(rig.paths[1]) && busy.contains(QLatin1String("busy")), qPrintable(busy));
        const QString denied = list->item(3)->toolTip();
        QVERIFY2(denied.startsWith(rig.paths[3]) && denied.contains(QLatin1String("permission denied"))
                     && denied.contains(QLatin1String("dialout")),
                 qPrintable(denied));
        const QString missing = list->item(4)->toolTip();
        QVERIFY2(missing.startsWith(rig.paths[4]) && missing.contains(QLatin1String("missing")), qPrintable(missing));
        // With no path to show, the tooltip names the entry, written "COM3" without the space that
        // the entry text has.
        QCOMPARE(list->item(2)->toolTip(), QStringLiteral("COM3: no serial device"));
        QCOMPARE(ConnectDialog::entryToolTip(1, rig.paths[1], State::Unusable), rig.paths[1] + " (cannot be opened)");
    }

    // An entry pinned to a device server on the network shows its host and
    // port, and when it cannot be used, what connecting to it met.
    void networkEntrySaysHostPortAndWhyNot_data()
    {
        using State = PortScan::PortState;
        QTest::addColumn<QString>("path");
        // The state travels as a plain int and is cast back in the test.
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("tip");
        const QString at = QStringLiteral("tcp:10.0.0.5:4001");
        QTest::newRow("usable") << at << int(State::Usable)
                                << "host 10.0.0.5, port 4001 (serial device server on the network)";
        QTest::newRow("refused") << at << int(State::Refused)
                                 << "host 10.0.0.5, port 4001: refused, nothing listens on that port or the device "
                                    "server is busy";
        QTest::newRow("unreachable") << at << int(State::Unreachable)
                                     << "host 10.0.0.5, port 4001: unreachable, host not found or no route to it";
        QTest::newRow("timed out") << at << int(State::TimedOut)
                                   << "host 10.0.0.5, port 4001: timed out, the host does not answer";
        // The brackets keep the colons of the address apart from the one before the port, and the
        // tooltip drops them: "[fe80::1]:2000" becomes host fe80::1, port 2000.
        QTest::newRow("IPv6") << QStringLiteral("tcp:[fe80::1]:2000") << int(State::Refused)
                              << "host fe80::1, port 2000: refused, nothing listens on that port or the device "
                                 "server is busy";
        // Without a port there is no host and port to show, so the tooltip repeats the path and
        // names the expected form.
        QTest::newRow("bad path") << QStringLiteral("tcp:10.0.0.5") << int(State::Unusable)
                                  << "tcp:10.0.0.5: not a network port: no port number (tcp:HOST:PORT)";
    }

    void networkEntrySaysHostPortAndWhyNot()
    {
        QFETCH(QString, path);
        QFETCH(int, state);
        QFETCH(QString, tip);
        Rig rig;
        rig.paths = {QStringLiteral("/dev/ttyUSB0"), path, QString(), QString(), QString()};
        ConnectPorts ports = rig.ports();
        // Answers for the network path without opening any connection, so the test does not depend
        // on a network. The lambda holds locals by reference, which is sound as the dialog is
        // destroyed before them.
        ports.inspect
            = [&](const QString &p) { return p == path ? PortScan::PortState(state) : PortScan::PortState::Usable; };
        ConnectDialog dialog(rig.controller, 7, &rig.mainWindow, ports);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const bool usable = PortScan::PortState(state) == PortScan::PortState::Usable;
        QCOMPARE(dialog.portList()->isItemEnabled(1), usable);
        QCOMPARE(dialog.portList()->item(1)->text(), usable ? QStringLiteral("COM 2 ....Useable") : Unusable);
        QCOMPARE(dialog.portList()->item(1)->toolTip(), tip);
    }

    // The system's own look at network ports: one that listens is usable,
    // a closed one refuses, a path without a port is no port.
    void realNetworkPortsTellUsableAndRefused()
    {
        QTcpServer listening;
        // No port number is given, so the system picks a free one, and the path below is built
        // from it.
        QVERIFY(listening.listen(QHostAddress::LocalHost));
        const QString open = QStringLiteral("tcp:127.0.0.1:%1").arg(listening.serverPort());
        QCOMPARE(PortScan::inspect(open), PortScan::PortState::Usable);
        listening.close();
        // The same port number, now without a listener, so the local host turns the connection
        // down at once instead of letting it time out.
        QCOMPARE(PortScan::inspect(open), PortScan::PortState::Refused);
        QCOMPARE(PortScan::inspect(QStringLiteral("tcp:127.0.0.1")), PortScan::PortState::Unusable);
    }

    void reasonOfAFailedOpen_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<bool>("notFound");
        QTest::addColumn<bool>("permissionError");
        QTest::addColumn<bool>("accessAllowed");
        QTest::addColumn<int>("state");
        using State = PortScan::PortState;
        // The rows fix the order of the reasons. A path that does not exist or vanished is
        // missing. A permission error means no permission if access is denied, but busy if access
        // is allowed, since then another holder is the cause. Anything else is unusable.
        QTest::newRow("gone") << false << false << false << true << int(State::Missing);
        QTest::newRow("gone while opening") << true << true << false << true << int(State::Missing);
        QTest::newRow("not in the dialout group") << true << false << true << false << int(State::NoPermission);
        QTest::newRow("locked by another program") << true << false << true << true << int(State::Busy);
        QTest::newRow("no serial port") << true << false << false << true << int(State::Unusable);
    }

    void reasonOfAFailedOpen()
    {
        QFETCH(bool, exists);
        QFETCH(bool, notFound);
        QFETCH(bool, permissionError);
        QFETCH(bool, accessAllowed);
        QFETCH(int, state);
        PortScan::OpenFailure f;
        f.exists = exists;
        f.deviceNotFound = notFound;
        f.permissionError = permissionError;
        f.accessAllowed = accessAllowed;
        QCOMPARE(int(PortScan::classify(f)), state);
    }

    // The system's own look at real devices: a pseudo-terminal another
    // program holds is busy, a path that is gone is missing.
    void realPortsTellBusyAndMissing()
    {
        TestPty pty;
        QVERIFY(pty.isValid());
        const QString gone = QStringLiteral("/dev/corvane-no-such-port");
        // The look must also release the port again, because another link opens the same path
        // below.
        QCOMPARE(PortScan::inspect(pty.slavePath()), PortScan::PortState::Usable);
        QCOMPARE(PortScan::inspect(gone), PortScan::PortState::Missing);
        QCOMPARE(PortScan::inspect(QString()), PortScan::PortState::Missing);

        SerialPortLink other;
        other.setPortName(pty.slavePath());
        QVERIFY(other.open());
        QCOMPARE(PortScan::inspect(pty.slavePath()), PortScan::PortState::Busy);

        Rig rig;
        rig.paths = {pty.slavePath(), gone, QString(), QString(), QString()};
        // Sets the paths alone and leaves the probing to the defaults, so this dialog examines the
        // real ports.
        ConnectPorts ports;
        ports.paths = [&rig] { return rig.paths; };
        ConnectDialog dialog(rig.controller, 7, &rig.mainWindow, ports);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(!dialog.portList()->isItemEnabled(0));
        QVERIFY2(dialog.portList()->item(0)->toolTip().contains(QLatin1String("busy")),
                 qPrintable(dialog.portList()->item(0)->toolTip()));
        QVERIFY2(dialog.portList()->item(1)->toolTip().contains(QLatin1String("missing")),
                 qPrintable(dialog.portList()->item(1)->toolTip()));

        other.close();
        // The holder has let go, so the next scan must enable the row and drop the reason from its
        // tooltip.
        dialog.scanPorts();
        QVERIFY(dialog.portList()->isItemEnabled(0));
        QCOMPARE(dialog.portList()->item(0)->toolTip(), pty.slavePath());
    }
};

// Supplies main() with an application object, which widgets need. The include after it brings in
// the generated meta-object code, necessary because the Q_OBJECT class is defined in a source
// file.
QTEST_MAIN(TestConnectDialog)
#include "tst_connectdialog.moc"
