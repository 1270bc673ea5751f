#include "ProgramListPort.h"

#include "DeviceSession.h"
#include "SerialLink.h"
#include "SessionLoss.h"

ProgramListPort::ProgramListPort(LinkContext main, ProgramImage &image, SlotStatusTable &status,
                                 std::unique_ptr<SerialLink> own, QObject *parent)
    : QObject(parent)
    , m_main(main)
    , m_image(image)
    , m_hold(main)
    , m_own(std::move(own))
{
    if (m_main.link.isOpen()) {
        m_main.link.close();
        m_closedMainPort = true;
    }
    m_listing = std::make_unique<ProgramListing>(ownContext(), status);
    connect(m_own.get(), &SerialLink::dataReceived, this, &ProgramListPort::onDataReceived);
    connect(m_own.get(), &SerialLink::deviceLost, this, &ProgramListPort::onOwnPortLost);
}

ProgramListPort::~ProgramListPort()
{
    m_own->disconnect(this);
    m_own->close();
    if (m_closedMainPort)
        reopenMainPort();
}

// A session that ended while the list was open leaves the main port closed.
void ProgramListPort::reopenMainPort()
{
    SerialLink &main = m_main.link;
    if (main.isOpen() || !m_main.session.connected)
        return;
    if (!main.open()) {
        endLostSession(m_main, m_image);
        return;
    }
    discardPending(main);
}

bool ProgramListPort::open(const QString &path)
{
    return openPort(*m_own, path, 0);
}

bool ProgramListPort::isOpen() const
{
    return m_own->isOpen();
}

LinkContext ProgramListPort::ownContext() const
{
    return {*m_own, m_main.waiter, m_main.session, m_main.observer};
}

void ProgramListPort::start()
{
    m_listing->start();
}

void ProgramListPort::restart()
{
    m_own->discard();
    m_listing->start();
}

SlotRecall::Outcome ProgramListPort::recall(int slot)
{
    return SlotRecall(ownContext(), m_image).run(slot);
}

SlotChange::Outcome ProgramListPort::protect(int slot, bool on)
{
    return SlotChange(ownContext()).protect(slot, on);
}

SlotChange::Outcome ProgramListPort::recallLock(int slot, bool on)
{
    return SlotChange(ownContext()).recallLock(slot, on);
}

SlotChange::Outcome ProgramListPort::remove(int slot)
{
    return SlotChange(ownContext()).remove(slot);
}

void ProgramListPort::onDataReceived()
{
    const QByteArray bytes = m_own->read();
    Q_EMIT stepped(m_listing->receive(bytes));
}

// The port has closed itself; the session ends once, here.
void ProgramListPort::onOwnPortLost()
{
    m_listing->abandon();
    Q_EMIT deviceLost();
    endLostSession(m_main, m_image);
}
