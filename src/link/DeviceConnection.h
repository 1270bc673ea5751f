#pragma once

#include "BusScan.h"
#include "ConnectSequence.h"
#include "DisconnectSequence.h"
#include "PortScan.h"

#include <QList>
#include <QStringList>

#include <functional>

class QObject;
struct DeviceSession;

// What the Connect dialog may do with the link: survey the port entries,
// choose the session's port, connect and disconnect, and hear of a device
// that vanished. DeviceController implements it for the main window; the
// dialog never holds the link or the session itself.
class DeviceConnection
{
public:
    virtual ~DeviceConnection();

    // The session as it stands (port entries, chosen port, connected).
    virtual const DeviceSession &session() const = 0;
    // One survey of the entries' device paths; the session's usable ports
    // follow it. The port the link holds open counts as usable.
    virtual QList<PortScan::PortState> surveyPorts(const QStringList &paths, const PortScan::Inspect &inspect) = 0;
    // Makes entry `index` (0 .. 4) the session's port.
    virtual void choosePort(int index) = 0;

    virtual ConnectSequence::Result connectDevice(const ConnectRequest &request) = 0;
    virtual DisconnectSequence::Outcome disconnectDevice() = 0;

    // Greets each of `ids` on the port at `path` and says goodbye to those
    // that answer (BusScan); the port is opened for the scan and closed
    // again. Refused (nothing scanned, portLost) while a session is open or
    // when the port cannot be opened.
    virtual BusScan::Result scanBus(const QString &path, const QList<int> &ids, const BusScan::Progress &progress) = 0;

    // Calls `onLost` each time the device vanishes from the link's port
    // (after the session has ended), for as long as `receiver` lives.
    virtual void watchDeviceLost(QObject *receiver, std::function<void()> onLost) = 0;
};
