#include "DisconnectSequence.h"

#include "CommandBodies.h"
#include "DeviceSession.h"
#include "LinkGuard.h"
#include "LinkObserver.h"
#include "LinkTexts.h"
#include "SerialLink.h"
#include "Waiter.h"

DisconnectSequence::DisconnectSequence(LinkContext context)
    : m_context(context)
{ }

DisconnectSequence::Outcome DisconnectSequence::run()
{
    SerialLink &link = m_context.link;
    DeviceSession &session = m_context.session;
    LinkObserver &observer = m_context.observer;

    // The session ends here: the meter poll stays held off.
    const LinkGuard busy(m_context, LinkGuard::Idle::StaysCleared);
    m_context.waiter.wait(SettleWaitMs);

    if (!link.isOpen()) {
        session.connected = false;
        observer.connectedChanged(false);
        return Outcome::PortClosed;
    }

    const QByteArray farewell = deviceFrame(session.deviceId, CommandBody::bye());
    observer.statusMessage(QString::fromLatin1(LinkText::Disconnecting));
    link.discard();
    link.write(farewell);
    if (awaitReply(m_context, farewell, ReplyReads, ReplyWaitMs)) {
        observer.statusMessage(QString::fromLatin1(LinkText::DisconnectSuccessful));
        observer.tone(LinkObserver::Tone::Success);
        session.connected = false;
        observer.connectedChanged(false);
        link.close();
        return Outcome::SaidBye;
    }
    observer.tone(LinkObserver::Tone::Failure);
    observer.statusMessage(QString::fromLatin1(LinkText::DisconnectFails));
    link.close();
    session.connected = false;
    observer.connectedChanged(false);
    observer.statusMessage(QString::fromLatin1(LinkText::DisconnectIgnored));
    return Outcome::NoAnswer;
}
