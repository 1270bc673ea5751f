#include "CommandExchange.h"

#include "DeviceSession.h"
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

    const QByteArray frame = '(' + m_context.session.deviceId + body;
    const QByteArray expected = '(' + m_context.session.deviceId + body.left(4);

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
    DeviceSession &session = m_context.session;
    session.linkIdle = false;
    Outcome outcome = Outcome::NotSent;
    if (m_context.link.isOpen()) {
        m_context.waiter.wait(SettleWaitMs);
        outcome = sendCommand(body);
    }
    session.linkIdle = true;
    return outcome;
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
