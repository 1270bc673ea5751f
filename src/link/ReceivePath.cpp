#include "ReceivePath.h"

#include "DeviceSession.h"
#include "LinkGuard.h"
#include "MeterFrame.h"

ReceivePath::ReceivePath(const DeviceSession &session)
    : m_session(session)
{
    m_accumulator.reserve(AccumulatorLimit);
}

void ReceivePath::feed(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    for (const char c : bytes) {
        if (c == '(')
            m_accumulator.clear();
        else if (c == '\0')
            continue;
        if (m_accumulator.size() < AccumulatorLimit)
            m_accumulator += c;
    }
    if (m_accumulator.size() == MeterFrame::Length && m_accumulator.startsWith(deviceFrame(m_session.deviceId, 'M'))) {
        m_frame = m_accumulator;
        m_ready = true;
    }
}

void ReceivePath::clearMeterFrame()
{
    m_ready = false;
    m_frame.clear();
}

void ReceivePath::reset()
{
    m_accumulator.clear();
    clearMeterFrame();
}
