#include "LinkGuard.h"

#include "DeviceSession.h"
#include "SerialLink.h"

LinkGuard::LinkGuard(const LinkContext &context, Idle idle)
    : m_context(context)
    , m_idle(idle)
{
    if (m_idle != Idle::Untouched)
        m_context.session.linkIdle = false;
}

LinkGuard::~LinkGuard()
{
    endReads();
    endIdle();
}

void LinkGuard::limitReads(int length, When when)
{
    SerialLink &link = m_context.link;
    if (when == When::PortOpen && !link.isOpen())
        return;
    if (!m_restoreArmed && !m_restoreNamed) {
        m_restoreLength = link.readLength();
        m_restoreWhen = When::Always;
    }
    m_restoreArmed = true;
    link.setReadLength(length);
}

void LinkGuard::restoreReadsTo(int length, When when)
{
    m_restoreArmed = true;
    m_restoreNamed = true;
    m_restoreLength = length;
    m_restoreWhen = when;
}

void LinkGuard::endReads()
{
    if (!m_restoreArmed)
        return;
    m_restoreArmed = false;
    SerialLink &link = m_context.link;
    if (m_restoreWhen == When::PortOpen && !link.isOpen())
        return;
    link.setReadLength(m_restoreLength);
}

void LinkGuard::endIdle()
{
    if (m_idleEnded || m_idle == Idle::Untouched)
        return;
    m_idleEnded = true;
    m_context.session.linkIdle = m_idle == Idle::SetAgain;
}

void LinkGuard::setIdleAtEnd(bool idle)
{
    if (m_idle != Idle::Untouched)
        m_idle = idle ? Idle::SetAgain : Idle::StaysCleared;
}

QByteArray deviceFrame(const QByteArray &deviceId, const QByteArray &body)
{
    QByteArray frame;
    frame.reserve(1 + deviceId.size() + body.size());
    frame += '(';
    frame += deviceId;
    frame += body;
    return frame;
}
