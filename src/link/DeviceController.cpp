#include "DeviceController.h"

#include "DeviceSession.h"
#include "LinkObserver.h"
#include "ProgramTransfer.h"
#include "SerialLink.h"
#include "SessionLoss.h"

#include "model/ProgramImage.h"

DeviceController::DeviceController(SerialLink &link, Waiter &waiter, DeviceSession &session, ProgramImage &image,
                                   LinkObserver &observer, QObject *parent)
    : QObject(parent)
    , m_context{link, waiter, session, observer}
    , m_image(image)
    , m_exchange(m_context)
    , m_receive(session)
    , m_poller(m_context, m_receive)
{
    connect(&link, &SerialLink::dataReceived, this, &DeviceController::onDataReceived);
    connect(&link, &SerialLink::deviceLost, this, &DeviceController::onDeviceLost);
}

DeviceConnection::~DeviceConnection() = default;

const DeviceSession &DeviceController::session() const
{
    return m_context.session;
}

QList<PortScan::PortState> DeviceController::surveyPorts(const QStringList &paths, const PortScan::Inspect &inspect)
{
    // The port our own link holds cannot be opened a second time.
    const SerialLink &link = m_context.link;
    const QString held = link.isOpen() ? link.portName() : QString();
    return PortScan::survey(paths, m_context.session, inspect, held);
}

void DeviceController::choosePort(int index)
{
    m_context.session.portIndex = index;
}

void DeviceController::watchDeviceLost(QObject *receiver, std::function<void()> onLost)
{
    connect(&m_context.link, &SerialLink::deviceLost, receiver, [onLost = std::move(onLost)] { onLost(); });
}

ConnectSequence::Result DeviceController::connectDevice(const ConnectRequest &request)
{
    m_receive.reset();
    m_poller.resetCounters();
    m_lamps.reset();
    return ConnectSequence(m_context, m_image).run(request);
}

DisconnectSequence::Outcome DeviceController::disconnectDevice()
{
    const DisconnectSequence::Outcome outcome = DisconnectSequence(m_context).run();
    m_receive.reset();
    m_poller.resetCounters();
    return outcome;
}

BusScan::Result DeviceController::scanBus(const QString &path, const QList<int> &ids, const BusScan::Progress &progress)
{
    if (m_context.session.connected || path.isEmpty())
        return BusScan::Result{{}, 0, true};
    SerialLink &link = m_context.link;
    if (!openPort(link, path, ProgramTransfer::HandshakeReadLength))
        return BusScan::Result{{}, 0, true};
    BusScan::Result result = BusScan(m_context).run(ids, progress);
    link.close();
    return result;
}

CommandExchange::Outcome DeviceController::sendParameter(const QByteArray &body)
{
    emit parameterSending();
    return m_exchange.sendParameter(body);
}

ProgramApply::Result DeviceController::applyProgram(const ProgramImage &deviceHolds, const ProgramImage &target)
{
    ProgramImage readBack;
    return ProgramApply(m_context).run(deviceHolds, target, readBack);
}

CommandExchange::Outcome DeviceController::sendCommand(const QByteArray &body)
{
    return m_exchange.sendCommand(body);
}

void DeviceController::meterTick()
{
    // What has come since the last announcement first: the port may gather
    // arrivals for a while, and the frame belongs to this tick.
    if (m_context.link.isOpen())
        onDataReceived();
    if (const std::optional<MeterReading> reading = m_poller.tick()) {
        m_lamps.update(*reading, m_image);
        m_context.observer.meterUpdate(*reading, m_lamps);
    }
}

void DeviceController::onDataReceived()
{
    // Everything that has arrived, also while reads are limited (the input
    // select dialog limits them to ten characters): a meter frame left half
    // in the buffer would wait for the next arrival.
    // An unlimited read takes everything at once.
    SerialLink &link = m_context.link;
    m_receive.feed(link.read());
    for (int i = 1; i < MaxReadsPerArrival && link.readLength() > 0 && link.bytesAvailable() > 0; ++i)
        m_receive.feed(link.read());
}

void DeviceController::onDeviceLost(const QString &)
{
    endLostSession(m_context, m_image);
    m_receive.reset();
    m_poller.resetCounters();
}
