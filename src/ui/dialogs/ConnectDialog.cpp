/*
 * Lets the operator choose a serial or network port and a transfer direction, then connects,
 * disconnects, scans the bus or toggles a line record. The chosen port and the connected state
 * live in the connection's session; the widgets only mirror them through showSessionPort() and
 * updateControls(). While the dialog is shown, a timer runs scanPorts(), which refreshes texts,
 * tooltips and usability. Connecting, disconnecting and bus scanning stop that timer first. List
 * row, session port index and position in m_paths are the same number throughout.
 */
#include "ui/dialogs/ConnectDialog.h"

#include "link/DeviceSession.h"
#include "link/LinkTexts.h"
#include "link/PortMap.h"
#include "link/TcpLink.h"
#include "ui/controls/DialogUnits.h"
#include "ui/controls/HandCursorButton.h"
#include "ui/controls/OwnerDrawButton.h"
#include "ui/controls/OwnerDrawListBox.h"
#include "ui/controls/OwnerDrawListDelegate.h"

#include <QButtonGroup>
#include <QShowEvent>

namespace {

// Layout in dialog units of the dialog font: the port list on the left with
// the two buttons beside it, the transfer direction below.
constexpr int Width = 199;
constexpr int Height = 132;
constexpr QRect ListRect(7, 7, 122, 88);
constexpr QRect ConnectRect(137, 7, 55, 14);
constexpr QRect DisconnectRect(137, 25, 55, 14);
constexpr QRect CancelRect(137, 43, 55, 14);
constexpr QRect ScanBusRect(137, 61, 55, 14);
constexpr QRect RecordRect(137, 79, 55, 14);
constexpr QRect DownloadRect(7, 102, 170, 11);
constexpr QRect UploadRect(7, 115, 170, 11);

} // namespace

ConnectDialog::ConnectDialog(DeviceConnection &connection, int deviceNumber, QWidget *mainWindow, ConnectPorts ports)
    : QDialog(mainWindow)
    , m_connection(connection)
    , m_deviceNumber(deviceNumber)
    , m_mainWindow(mainWindow)
    , m_ports(std::move(ports))
{
    // Functions the caller left out are filled in here, so the rest of the code can call paths and
    // inspect without checking them.
    if (!m_ports.paths)
        m_ports.paths = [] { return PortMap::fromSystem().paths(); };
    // A given inspect function wins over a probe. A probe only answers yes or no, so it is wrapped
    // into the two states Usable and Unusable; the wrapper holds its own copy of it.
    if (!m_ports.inspect && m_ports.probe) {
        m_ports.inspect = [probe = m_ports.probe](const QString &path) {
            return probe(path) ? PortScan::PortState::Usable : PortScan::PortState::Unusable;
        };
    }
    if (!m_ports.inspect)
        m_ports.inspect = PortScan::inspect;

    setWindowTitle(QStringLiteral("Connect..."));
    setFont(DialogUnits::dialogFont());
    const DialogUnits &u = DialogUnits::standard();

    m_list = new OwnerDrawListBox(this);
    m_list->setObjectName(QStringLiteral("portList"));
    m_list->setGeometry(u.rect(ListRect));
    // The rows are created once and start disabled. scanPorts() later changes only their text and
    // state, so a row's index stays its port index.
    for (int i = 0; i < DeviceSession::PortCount; ++i) {
        m_list->addText(LinkText::portEntryText(i, false));
        m_list->enableItem(i, false);
    }
    // The five entries show without scrolling whichever face stands in for
    // the list's Arial: where its rows come out taller, the list grows and
    // what lies below it moves down.
    const int grow = qMax(0, entriesHeight() - m_list->height());
    m_list->resize(m_list->width(), m_list->height() + grow);
    setFixedSize(u.size(Width, Height) + QSize(0, grow));

    m_download
        = new OwnerDrawButton(OwnerDrawButton::RadioButton, QStringLiteral("Download data from PC to DEVICE"), this);
    m_download->setObjectName(QStringLiteral("downloadButton"));
    m_download->setGeometry(u.rect(DownloadRect).translated(0, grow));
    m_upload
        = new OwnerDrawButton(OwnerDrawButton::RadioButton, QStringLiteral("  Upload data from DEVICE to PC"), this);
    m_upload->setObjectName(QStringLiteral("uploadButton"));
    m_upload->setGeometry(u.rect(UploadRect).translated(0, grow));
    // The group makes the two directions exclude each other; connectToDevice() therefore only has
    // to read the download button.
    auto *direction = new QButtonGroup(this);
    direction->addButton(m_download);
    direction->addButton(m_upload);

    m_connect = new HandCursorButton(QStringLiteral("Connect"), this);
    m_connect->setObjectName(QStringLiteral("connectButton"));
    m_connect->setGeometry(u.rect(ConnectRect));
    m_connect->setDefault(true);

    m_disconnect = new HandCursorButton(QStringLiteral("Disconnect"), this);
    m_disconnect->setObjectName(QStringLiteral("disconnectButton"));
    m_disconnect->setGeometry(u.rect(DisconnectRect));

    m_cancel = new HandCursorButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_cancel->setGeometry(u.rect(CancelRect));
    m_cancel->hide();

    m_scanBus = new HandCursorButton(QStringLiteral("Scan bus"), this);
    m_scanBus->setObjectName(QStringLiteral("scanBusButton"));
    m_scanBus->setGeometry(u.rect(ScanBusRect));
    m_scanBus->setToolTip(tr("Greets device ids 01 to 50 on the chosen port and marks those that answer"));

    m_record = new HandCursorButton(QStringLiteral("Record..."), this);
    m_record->setObjectName(QStringLiteral("recordButton"));
    m_record->setGeometry(u.rect(RecordRect));
    m_record->hide();

    setTabOrder(m_list, m_connect);
    setTabOrder(m_connect, m_disconnect);
    setTabOrder(m_disconnect, m_scanBus);
    setTabOrder(m_scanBus, m_record);
    setTabOrder(m_record, m_download);
    setTabOrder(m_download, m_upload);

    connect(m_list, &QListWidget::itemSelectionChanged, this, &ConnectDialog::onSelectionChanged);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &ConnectDialog::onEntryDoubleClicked);
    connect(m_connect, &QPushButton::clicked, this, &ConnectDialog::connectToDevice);
    connect(m_disconnect, &QPushButton::clicked, this, &ConnectDialog::disconnectFromDevice);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_scanBus, &QPushButton::clicked, this, &ConnectDialog::scanBus);
    connect(m_record, &QPushButton::clicked, this, &ConnectDialog::toggleRecord);

    // A device that vanishes ends the session (the controller hears it
    // first): the entries and buttons follow at once, not at the next scan.
    m_connection.watchDeviceLost(this, [this] {
        if (isVisible())
            scanPorts();
    });

    // Only configured here; showEvent() starts the timer and hideEvent() stops it.
    m_scanTimer.setInterval(m_ports.scanIntervalMs);
    connect(&m_scanTimer, &QTimer::timeout, this, &ConnectDialog::scanPorts);
}

ConnectDialog::~ConnectDialog() = default;

void ConnectDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, for example when a minimised window is
    // restored. They must not reset the direction the operator has chosen or move the dialog.
    if (event->spontaneous())
        return;
    m_download->setCheck(OwnerDrawButton::Unchecked);
    m_upload->setCheck(OwnerDrawButton::Checked);
    placeBesideMainWindow();
    scanPorts();
    m_scanTimer.start();
    m_list->setFocus();
}

void ConnectDialog::hideEvent(QHideEvent *event)
{
    if (!event->spontaneous())
        m_scanTimer.stop();
    QDialog::hideEvent(event);
}

void ConnectDialog::scanPorts()
{
    m_paths = m_ports.paths();
    // Padding with empty paths gives every row an entry; an empty path is later shown as "no
    // serial device".
    while (m_paths.size() < DeviceSession::PortCount)
        m_paths.append(QString());
    const QList<PortScan::PortState> states = m_connection.surveyPorts(m_paths, m_ports.inspect);
    const QStringList texts = PortScan::entryTexts(states);

    // Disabling a selected entry takes its selection away, which would reach onSelectionChanged()
    // as if the operator had done it. The flag makes that handler return at once. It is a plain
    // bool, not a counter: showSessionPort() clears it on leaving, so it must not be called inside
    // this loop.
    m_showingSelection = true;
    for (int i = 0; i < DeviceSession::PortCount; ++i) {
        // Whether a row can be chosen comes from the session, read after the survey; the surveyed
        // states feed only the text and the tooltip.
        const bool usable = m_connection.session().portUsable[size_t(i)];
        QListWidgetItem *entry = m_list->item(i);
        entry->setText(texts.value(i));
        entry->setToolTip(entryToolTip(i, m_paths.value(i), states.value(i)));
        m_list->enableItem(i, usable);
    }
    m_showingSelection = false;
    // Needs the enabled states set above, since it selects the session's port only if its row is
    // enabled.
    showSessionPort();
    updateControls();
}

int ConnectDialog::entriesHeight() const
{
    // The cast is unchecked, so the list must keep an OwnerDrawListDelegate as its delegate.
    const auto *rows = static_cast<const OwnerDrawListDelegate *>(m_list->itemDelegate());
    const int rowWidth = m_list->width() - 2 * m_list->frameWidth();
    int height = 2 * m_list->frameWidth();
    // Each row counts with the taller of its two possible texts, so a port that changes state
    // later cannot outgrow the list. Five rows of 24 pixels in a frame of 1 need 2 + 5 * 24 = 122.
    for (int i = 0; i < DeviceSession::PortCount; ++i)
        height += qMax(rows->itemHeight(LinkText::portEntryText(i, true), rowWidth),
                       rows->itemHeight(LinkText::portEntryText(i, false), rowWidth));
    return height;
}

QString ConnectDialog::entryToolTip(int index, const QString &path, PortScan::PortState state)
{
    using State = PortScan::PortState;
    // The order matters: an empty path has nothing to parse or name, and a network path must leave
    // before the serial texts. Index 0 is shown as COM1.
    if (path.isEmpty())
        return tr("COM%1: no serial device").arg(index + 1);
    if (TcpLink::isNetworkPath(path))
        return networkToolTip(path, state);
    switch (state) {
    case State::Usable:
        return path;
    case State::Busy:
        return tr("%1: busy, another program has the device open").arg(path);
    case State::NoPermission:
        return tr("%1: permission denied; the user must be a member of the dialout group "
                  "(sudo adduser $USER dialout, then log in again)")
            .arg(path);
    case State::Missing:
        return tr("%1: missing, the device is not there (unplugged?)").arg(path);
    // These states have no wording of their own for a serial path and share the general text
    // below. With no default label, a compiler can warn when a new state is not handled here.
    case State::Unusable:
    case State::Refused:
    case State::Unreachable:
    case State::TimedOut:
        break;
    }
    return tr("%1 (cannot be opened)").arg(path);
}

// A port on the network shows its host and port, and when it cannot be
// used, what the connection attempt met.
QString ConnectDialog::networkToolTip(const QString &path, PortScan::PortState state)
{
    using State = PortScan::PortState;
    QString why;
    const std::optional<TcpLink::Address> address = TcpLink::parse(path, &why);
    // Without a parsed address there is no host or port to show, so the raw path and the parser's
    // reason are given instead.
    if (!address)
        return tr("%1: not a network port: %2").arg(path, why);
    const QString where = tr("host %1, port %2").arg(address->host).arg(address->port);
    switch (state) {
    case State::Usable:
        return tr("%1 (serial device server on the network)").arg(where);
    case State::Refused:
        return tr("%1: refused, nothing listens on that port or the device server is busy").arg(where);
    case State::Unreachable:
        return tr("%1: unreachable, host not found or no route to it").arg(where);
    case State::TimedOut:
        return tr("%1: timed out, the host does not answer").arg(where);
    default:
        break;
    }
    return tr("%1 (cannot be connected to)").arg(where);
}

// The list shows the session's port as the selected entry, or none.
void ConnectDialog::showSessionPort()
{
    m_showingSelection = true;
    // A port that has become unusable is not shown as selected, but the session's port index is
    // left as it is, so the entry is selected again once a scan enables it.
    if (m_connection.session().hasPort() && m_list->isItemEnabled(m_connection.session().portIndex))
        m_list->setCurrentRow(m_connection.session().portIndex);
    else
        m_list->clearSelection();
    m_showingSelection = false;
}

// A usable entry that becomes selected (click, double click, keys) is the
// session's port. Anything else (a click on an unusable entry, a selection
// taken away) puts the session's port back on show.
void ConnectDialog::onSelectionChanged()
{
    if (m_showingSelection)
        return;
    const QList<QListWidgetItem *> selected = m_list->selectedItems();
    if (!selected.isEmpty()) {
        const int row = m_list->row(selected.first());
        if (m_list->isItemEnabled(row)) {
            m_connection.choosePort(row);
            // "Scan bus" depends on the session having a port, so the buttons are refreshed after
            // the choice.
            updateControls();
            return;
        }
    }
    showSessionPort();
}

void ConnectDialog::onEntryDoubleClicked(QListWidgetItem *item)
{
    const int row = m_list->row(item);
    // An unusable entry is no port to connect to, whichever port was chosen before.
    if (row < 0 || !m_list->isItemEnabled(row))
        return;
    m_connection.choosePort(row);
    showSessionPort();
    // click() does nothing on a disabled button, so a double click obeys the same rule as the
    // button itself.
    m_connect->click();
}

// The one place that decides what can be used: while a session is open
// only "Disconnect".
void ConnectDialog::updateControls()
{
    // True when no session is connected: it says that the controls are open for use, not that a
    // session is open.
    const bool open = !m_connection.session().connected;
    m_connect->setEnabled(open);
    m_list->setEnabled(open);
    m_download->setEnabled(open);
    m_upload->setEnabled(open);
    m_disconnect->setEnabled(true);
    m_scanBus->setEnabled(open && m_connection.session().hasPort());
}

void ConnectDialog::placeBesideMainWindow()
{
    if (!m_mainWindow)
        return;
    move(m_mainWindow->window()->pos() + OffsetFromMainWindow);
}

void ConnectDialog::connectToDevice()
{
    if (m_connection.session().connected)
        return;
    // Keeps the periodic scan from inspecting the ports while one of them is being connected.
    m_scanTimer.stop();
    // Without a port or path no attempt is made and m_connectResult is not touched, yet the dialog
    // still closes as accepted. Accepted alone therefore does not mean connected.
    const QString path = m_connection.session().hasPort() ? m_paths.value(m_connection.session().portIndex) : QString();
    if (!path.isEmpty()) {
        ConnectRequest request;
        request.deviceNumber = m_deviceNumber;
        request.portPath = path;
        // Read before the two buttons are set back to upload below.
        request.download = m_download->isChecked();
        m_connectResult = m_connection.connectDevice(request);
        // An upload always follows a download.
        m_download->setCheck(OwnerDrawButton::Unchecked);
        m_upload->setCheck(OwnerDrawButton::Checked);
    }
    accept();
}

void ConnectDialog::disconnectFromDevice()
{
    m_scanTimer.stop();
    m_disconnectOutcome = m_connection.disconnectDevice();
    accept();
}

void ConnectDialog::scanBus()
{
    // The same conditions under which updateControls() enables the button, checked again for calls
    // that come another way.
    if (m_connection.session().connected || !m_connection.session().hasPort())
        return;
    const QString path = m_paths.value(m_connection.session().portIndex);
    if (path.isEmpty())
        return;
    // From here on there is no early return, so the timer is started again at the end whatever the
    // scan finds.
    m_scanTimer.stop();
    QList<int> ids;
    for (int id = BusScan::FirstId; id <= BusScan::LastId; ++id)
        ids.append(id);
    QList<int> found;
    // The scan blocks the event loop; the button shows how far it got.
    const QString caption = m_scanBus->text();
    const BusScan::Result result
        = m_connection.scanBus(path, ids, [this, &found, &ids](int id, bool answers, bool) {
              // Appended before the progress text is built, so that the number of answers already
              // includes this id.
              if (answers)
                  found.append(id);
              // Ids are padded to two digits: id 7 of 50 reads "07 / 50".
              m_scanBus->setText(QStringLiteral("%1 / %2").arg(id, 2, 10, QLatin1Char('0')).arg(ids.size()));
              // repaint() draws at once; update() would wait for the event loop, which is blocked
              // until the scan ends.
              m_scanBus->repaint();
              Q_EMIT busScanProgress(tr("Scanning the bus: id %1 of %2, %3 answer")
                                         .arg(id, 2, 10, QLatin1Char('0'))
                                         .arg(ids.size())
                                         .arg(found.size()));
          });
    m_scanBus->setText(caption);
    QString summary = BusScan::summary(result.ids(), ids.size());
    // A port lost before the first id replaces the summary, as there is nothing to sum up. Lost
    // after 12 ids, the results so far stay and the count of 12 is added.
    if (result.portLost)
        summary = result.scanned == 0 ? tr("Scan bus: %1 cannot be opened").arg(path)
                                      : summary + tr(" (the port went away after %1 ids)").arg(result.scanned);
    m_scanBus->setToolTip(summary);
    Q_EMIT busScanned(result.ids(), summary);
    scanPorts();
    m_scanTimer.start();
}

void ConnectDialog::setRecording(ConnectRecording recording)
{
    m_recording = std::move(recording);
    // The start function alone decides whether the button appears; the other functions are
    // optional and are tested before each call.
    m_record->setVisible(bool(m_recording.start));
    showRecordState();
}

void ConnectDialog::showRecordState()
{
    // A non-empty path means that a record is running. It is asked for each time and not
    // remembered here, so the button cannot drift from the recorder's real state.
    const QString path = m_recording.path ? m_recording.path() : QString();
    m_record->setText(path.isEmpty() ? QStringLiteral("Record...") : QStringLiteral("Stop record"));
    m_record->setToolTip(path.isEmpty() ? tr("Writes every frame both ways into a new file, with times, for support")
                                        : tr("Recording the line into %1").arg(path));
}

// A record runs across connects and disconnects; it can start and stop
// whether or not a session is open.
void ConnectDialog::toggleRecord()
{
    if (!m_recording.start)
        return;
    if (m_recording.path && !m_recording.path().isEmpty()) {
        if (m_recording.stop)
            m_recording.stop();
    } else {
        const QString path = m_recording.choosePath ? m_recording.choosePath() : QString();
        // An empty path means that no file was chosen, and nothing is started.
        if (!path.isEmpty()) {
            const QString problem = m_recording.start(path);
            // start() returns the problem as text; an empty text leaves nothing to tell.
            if (!problem.isEmpty() && m_recording.tell)
                m_recording.tell(problem);
        }
    }
    // Runs after each outcome, a failed start included, so the caption follows what path() reports
    // and not what was attempted.
    showRecordState();
}
