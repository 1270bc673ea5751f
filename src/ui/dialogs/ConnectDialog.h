#pragma once

#include "link/DeviceConnection.h"

#include <QDialog>
#include <QPoint>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <optional>

class OwnerDrawButton;
class OwnerDrawListBox;
class QListWidgetItem;
class QPushButton;

// Where the Connect dialog finds its ports. Empty members take the system's:
// the entries' device paths from PortMap::fromSystem() and PortScan::inspect.
struct ConnectPorts {
    // The device paths of the five entries "COM1" .. "COM5" ("" for an entry
    // without a device); asked again before every scan.
    std::function<QStringList()> paths;
    // Whether a device can be opened now, and if not, why.
    PortScan::Inspect inspect;
    // Only whether a device can be opened now, when no `inspect` is given; a
    // refused entry then gives no reason.
    PortScan::Probe probe;
    int scanIntervalMs = PortScan::IntervalMs;
};

// The record of the line as the main window runs it, for the dialog's
// record button (no `start`: no button).
struct ConnectRecording {
    std::function<QString()> choosePath;           // "" when cancelled
    std::function<QString(const QString &)> start; // why it could not start, or ""
    std::function<void()> stop;
    std::function<QString()> path;             // the running record's file, "" when none runs
    std::function<void(const QString &)> tell; // shows why a record could not start
};

// "Connect...": the five port entries, the transfer direction and the
// buttons that open and end the session with the device. The ports are
// scanned when the dialog opens and every 3000 ms while it is open. A click
// on a usable entry makes it the session's port; "Connect" runs the connect
// sequence on it, "Disconnect" the disconnect sequence, and either closes the
// dialog (accepted). While a session is open only "Disconnect" can be used.
//
//     ConnectDialog dialog(controller, deviceList->currentRow() + 1, this);
//     dialog.exec();
//
// Both sequences block the user-interface thread with their waits and report
// through the link's LinkObserver (status lines, tones, the data-error
// warning, connectedChanged).
class ConnectDialog : public QDialog
{
    Q_OBJECT

public:
    // The dialog's top-left corner relative to the main window's.
    static constexpr QPoint OffsetFromMainWindow{358, 65};

    // `deviceNumber` is the device chosen on the main window (1 .. 50).
    ConnectDialog(DeviceConnection &connection, int deviceNumber, QWidget *mainWindow, ConnectPorts ports = {});
    ~ConnectDialog() override;

    // One port scan, as the timer runs it: entry texts, enabled entries,
    // tooltips with the device paths (and for an entry that cannot be used,
    // why: busy, permission denied, missing; for a port on the network its
    // host and port, and refused, unreachable, timed out), the session's usable ports,
    // and the session's port shown selected.
    void scanPorts();

    // The tooltip of an entry with the given device path and state.
    static QString entryToolTip(int index, const QString &path, PortScan::PortState state);
    // The tooltip of an entry pinned to a port on the network (tcp:HOST:PORT).
    static QString networkToolTip(const QString &path, PortScan::PortState state);

    // The device paths of the entries at the last scan.
    QStringList entryPaths() const { return m_paths; }

    // What the dialog ran before it closed (nothing: no value).
    std::optional<ConnectSequence::Result> connectResult() const { return m_connectResult; }
    std::optional<DisconnectSequence::Outcome> disconnectOutcome() const { return m_disconnectOutcome; }

    // "Scan bus": greets device ids 01 .. 50 on the chosen port (no session
    // may be open) and tells who answered. Blocks like a connect does.
    void scanBus();

    // Gives the dialog its record button ("Record..." / "Stop record").
    void setRecording(ConnectRecording recording);

Q_SIGNALS:
    // During a bus scan, after each id: a line for the status display.
    void busScanProgress(const QString &text);
    // After a bus scan: the ids that answered, and the summary line.
    void busScanned(const QList<int> &answering, const QString &summary);

public:

    OwnerDrawListBox *portList() const { return m_list; }
    QPushButton *connectButton() const { return m_connect; }
    QPushButton *disconnectButton() const { return m_disconnect; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *scanBusButton() const { return m_scanBus; }
    QPushButton *recordButton() const { return m_record; }
    OwnerDrawButton *downloadButton() const { return m_download; }
    OwnerDrawButton *uploadButton() const { return m_upload; }
    const QTimer &scanTimer() const { return m_scanTimer; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void connectToDevice();
    void disconnectFromDevice();
    void onSelectionChanged();
    void onEntryDoubleClicked(QListWidgetItem *item);
    void showSessionPort();
    void updateControls();
    void toggleRecord();
    void showRecordState();
    void placeBesideMainWindow();
    int entriesHeight() const;

    DeviceConnection &m_connection;
    int m_deviceNumber;
    QWidget *m_mainWindow;
    ConnectPorts m_ports;
    ConnectRecording m_recording;

    OwnerDrawListBox *m_list;
    QPushButton *m_connect;
    QPushButton *m_disconnect;
    QPushButton *m_cancel;
    QPushButton *m_scanBus;
    QPushButton *m_record;
    OwnerDrawButton *m_download;
    OwnerDrawButton *m_upload;
    QTimer m_scanTimer;

    QStringList m_paths;
    bool m_showingSelection = false;
    std::optional<ConnectSequence::Result> m_connectResult;
    std::optional<DisconnectSequence::Outcome> m_disconnectOutcome;
};
