#include "ProgramMemory.h"

#include "DeviceSession.h"
#include "LinkObserver.h"
#include "LinkTexts.h"
#include "SerialLink.h"
#include "SessionLoss.h"
#include "SlotDescribe.h"

ProgramMemory::ProgramMemory(LinkContext main, ProgramImage &image)
    : m_main(main)
    , m_image(image)
{ }

std::unique_ptr<LinkGuard> ProgramMemory::hold(Reads reads) const
{
    auto guard = std::make_unique<LinkGuard>(m_main);
    if (reads == Reads::Whole) {
        guard->limitReads(0, LinkGuard::When::PortOpen);
        guard->restoreReadsTo(0, LinkGuard::When::PortOpen);
    }
    return guard;
}

std::optional<SlotDescription> ProgramMemory::describe(int slot) const
{
    return SlotDescribe(m_main).describe(slot);
}

SlotStore::Result ProgramMemory::store(int slot) const
{
    return SlotStore(m_main).store(slot);
}

ProgramTextWrite::Outcome ProgramMemory::rename(const QByteArray &name) const
{
    return ProgramTextWrite(m_main).rename(name);
}

ProgramTextWrite::Outcome ProgramMemory::describeCurrent(const QByteArray &info) const
{
    return ProgramTextWrite(m_main).describe(info);
}

std::optional<QByteArray> ProgramMemory::readDeviceInfo() const
{
    const LinkGuard busy(m_main);
    return DeviceInfoExchange(m_main).read();
}

DeviceInfoExchange::Outcome ProgramMemory::writeDeviceInfo(const QByteArray &text) const
{
    const LinkGuard busy(m_main);
    return DeviceInfoExchange(m_main).write(text);
}

void ProgramMemory::showCurrentProgram(const QString &program) const
{
    if (!m_main.link.isOpen())
        return;
    const DeviceSession &session = m_main.session;
    m_main.observer.connectionStatus(connectionStatusLine(session.deviceId, program, session.portIndex, true));
}

void ProgramMemory::reportDeviceLost() const
{
    endLostSession(m_main, m_image);
}
