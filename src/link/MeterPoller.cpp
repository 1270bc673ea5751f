#include "MeterPoller.h"

#include "CommandBodies.h"
#include "DeviceSession.h"
#include "LinkGuard.h"
#include "ReceivePath.h"
#include "SerialLink.h"
#include "Waiter.h"

MeterPoller::MeterPoller(LinkContext context, ReceivePath &receive)
    : m_context(context)
    , m_receive(receive)
{ }

void MeterPoller::requestMeters()
{
    const DeviceSession &session = m_context.session;
    if (session.connected && session.linkIdle)
        m_context.link.write(deviceFrame(session.deviceId, CommandBody::meterRequest()));
}

std::optional<MeterReading> MeterPoller::tick()
{
    const DeviceSession &session = m_context.session;
    if (m_receive.meterFrameReady()) {
        const MeterReading reading = decodeMeterFrame(m_receive.meterFrame());
        m_receive.clearMeterFrame();
        requestMeters();
        resetCounters();
        return reading;
    }

    if (session.linkIdle) {
        ++m_requests;
        ++m_silence;
    } else {
        resetCounters();
    }
    if (m_requests > RepeatAfterTicks) {
        m_requests = 0;
        requestMeters();
    }
    if (m_silence > ReopenAfterTicks && session.connected) {
        m_silence = 0;
        SerialLink &link = m_context.link;
        if (link.isOpen()) {
            link.close();
            m_context.waiter.wait(ReopenWaitMs);
            link.open();
        }
    }
    return std::nullopt;
}

void MeterPoller::resetCounters()
{
    m_requests = 0;
    m_silence = 0;
}
