#pragma once

#include "CommandExchange.h"
#include "ConnectSequence.h"
#include "DeviceConnection.h"
#include "DisconnectSequence.h"
#include "LinkContext.h"
#include "MeterFrame.h"
#include "MeterPoller.h"
#include "ProgramApply.h"
#include "ReceivePath.h"

#include <QObject>

class ProgramImage;

// Puts the link together for the main window: the exchanges, the connect and
// disconnect sequences, the receive path and the meter poll, on one
// SerialLink. It listens to the link itself: arriving data goes to the
// receive path, and a vanished device ends the session (endLostSession:
// "Serial Port Lost...", failure tone, connectedChanged(false)). Everything
// runs on the user-interface thread.
//
// The main window owns the link (SerialPortLink), waiter (BlockingWaiter),
// session, image and observer, and:
// - Connect dialog: every PortScan::IntervalMs calls PortScan::scan() on
//   PortMap::fromSystem().paths() (passing link.portName() while the link is
//   open); on "Connect" sets session.portIndex and calls connectDevice() with
//   the device number, that entry's path and the Download choice; on
//   "Disconnect" and at exit (when connected) calls disconnectDevice();
// - for every edit: stores the value in the image and calls sendParameter()
//   with a body from CommandBody;
// - runs a 100 ms QTimer from connectedChanged(true) to
//   connectedChanged(false) and calls meterTick() on each timeout.
class DeviceController : public QObject, public DeviceConnection
{
    Q_OBJECT

public:
    DeviceController(SerialLink &link, Waiter &waiter, DeviceSession &session, ProgramImage &image,
                     LinkObserver &observer, QObject *parent = nullptr);

    // The most reads one arrival of data is taken in.
    static constexpr int MaxReadsPerArrival = 64;

    LinkContext context() const { return m_context; }

    // DeviceConnection
    const DeviceSession &session() const override;
    QList<PortScan::PortState> surveyPorts(const QStringList &paths, const PortScan::Inspect &inspect) override;
    void choosePort(int index) override;
    ConnectSequence::Result connectDevice(const ConnectRequest &request) override;
    DisconnectSequence::Outcome disconnectDevice() override;
    BusScan::Result scanBus(const QString &path, const QList<int> &ids, const BusScan::Progress &progress) override;
    void watchDeviceLost(QObject *receiver, std::function<void()> onLost) override;

    // The parameter sender's pattern (link-idle flag, 50 ms, exchange).
    // parameterSending() comes first, also while no port is open.
    CommandExchange::Outcome sendParameter(const QByteArray &body);
    // The bare exchange, for senders that manage the link-idle flag themselves.
    CommandExchange::Outcome sendCommand(const QByteArray &body);

    // Brings the connected device from `deviceHolds` (the program it holds)
    // to `target` by the cheaper way, then reads it back and compares
    // (ProgramApply). The window's image is not touched.
    ProgramApply::Result applyProgram(const ProgramImage &deviceHolds, const ProgramImage &target);

    // One meter tick; a decoded frame goes to the observer's meterUpdate().
    void meterTick();

    const MeterLamps &lamps() const { return m_lamps; }
    ReceivePath &receivePath() { return m_receive; }
    MeterPoller &poller() { return m_poller; }

signals:
    // A parameter command is about to go out: its sender has stored the
    // edit in the image (the window's edit history takes it from here).
    void parameterSending();

private:
    void onDataReceived();
    void onDeviceLost(const QString &reason);

    LinkContext m_context;
    ProgramImage &m_image;
    CommandExchange m_exchange;
    ReceivePath m_receive;
    MeterPoller m_poller;
    MeterLamps m_lamps;
};
