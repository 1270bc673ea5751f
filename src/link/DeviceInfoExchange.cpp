#include "DeviceInfoExchange.h"

#include "CommandBodies.h"
#include "DeviceSession.h"
#include "LinkGuard.h"
#include "LinkObserver.h"
#include "ProgramMemoryTexts.h"
#include "SerialLink.h"
#include "SlotDescription.h"
#include "Waiter.h"

DeviceInfoExchange::DeviceInfoExchange(LinkContext context)
    : m_context(context)
{ }

std::optional<QByteArray> DeviceInfoExchange::read()
{
    const QByteArray start = deviceFrame(m_context.session.deviceId, 'X');
    m_context.waiter.wait(SettleWaitMs);
    if (!m_context.link.isOpen())
        return std::nullopt;
    m_context.link.discard();
    m_context.link.write(deviceFrame(m_context.session.deviceId, CommandBody::readDeviceInfo()));
    if (await(start, ReplyLength) != Wait::Complete)
        return std::nullopt;
    m_context.observer.statusMessage(QString::fromLatin1(MemoryText::DeviceInfoListed));
    return m_reply.mid(TextAt, CommandBody::DeviceInfoLength);
}

DeviceInfoExchange::Outcome DeviceInfoExchange::write(const QByteArray &text)
{
    const QByteArray start = deviceFrame(m_context.session.deviceId, 'Y');
    m_context.waiter.wait(SettleWaitMs);
    if (!m_context.link.isOpen())
        return Outcome::NotSent;
    m_context.link.discard();
    m_context.link.write(deviceFrame(m_context.session.deviceId, CommandBody::writeDeviceInfo(text)));
    switch (await(start, 0)) {
    case Wait::Complete:
        break;
    case Wait::NoReply:
        return Outcome::NoReply;
    case Wait::Lost:
        return Outcome::Lost;
    }
    m_context.observer.tone(LinkObserver::Tone::Success);
    m_context.observer.statusMessage(QString::fromLatin1(MemoryText::DeviceInfoModified));
    return Outcome::Confirmed;
}

// Reads until the collected reply begins with `start` and, with a length,
// is exactly that long.
DeviceInfoExchange::Wait DeviceInfoExchange::await(const QByteArray &start, int length)
{
    SerialLink &link = m_context.link;
    ReplyText reply;
    const auto complete = [&start, length](const QByteArray &text) {
        return text.startsWith(start) && (length == 0 || text.size() == length);
    };
    for (int i = 0; i < Reads && link.isOpen(); ++i) {
        if (i > 0)
            m_context.waiter.wait(ReadWaitMs);
        if (reply.feed(link.read(), complete)) {
            m_reply = reply.text();
            return Wait::Complete;
        }
    }
    if (!link.isOpen())
        return Wait::Lost; // its loss has been reported
    m_context.observer.tone(LinkObserver::Tone::Failure);
    m_context.observer.statusMessage(QString::fromLatin1(MemoryText::ResponseError));
    return Wait::NoReply;
}
