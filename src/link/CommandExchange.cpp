#include "CommandExchange.h"

#include "DeviceSession.h"
#include "LinkGuard.h"
#include "LinkObserver.h"
#include "LinkTexts.h"
#include "SerialLink.h"
#include "Waiter.h"

CommandExchange::CommandExchange(LinkContext context)
    : m_context(context)
{ }

CommandExchange::Outcome CommandExchange::sendCommand(const QByteArray &body)
{
    SerialLink &link = m_context.link;
    Waiter &waiter = m_context.waiter;
    if (!link.isOpen())
        return Outcome::NotSent;

    const QByteArray frame = deviceFrame(m_context.session.deviceId, body);
    const QByteArray expected = deviceFrame(m_context.session.deviceId, body.left(4));

    link.discard();
    link.write(frame);
    int resends = 0;
    for (;;) {
        waiter.wait(ReplyWaitMs);
        const QByteArray reply = link.read();
        if (reply.left(EchoLength) == expected) {
            m_context.observer.statusMessage(QLatin1String(LinkText::ResponseOk));
            return Outcome::Accepted;
        }
        if (!link.isOpen())
            return Outcome::PortLost;
        waiter.wait(ResendWaitMs);
        link.discard();
        link.write(frame);
        if (++resends >= MaxResends)
            break;
    }
    m_context.observer.statusMessage(QLatin1String(LinkText::ResponseError));
    link.close();
    waiter.wait(ReopenWaitMs);
    link.open();
    return Outcome::Failed;
}

CommandExchange::Outcome CommandExchange::sendParameter(const QByteArray &body)
{
    const LinkGuard busy(m_context);
    if (!m_context.link.isOpen())
        return Outcome::NotSent;
    m_context.waiter.wait(SettleWaitMs);
    return sendCommand(body);
}

bool awaitReply(const LinkContext &context, const QByteArray &expected, int reads, int waitMs)
{
    for (int i = 0; i < reads && context.link.isOpen(); ++i) {
        context.waiter.wait(waitMs);
        if (context.link.read().left(expected.size()) == expected)
            return true;
    }
    return false;
}
