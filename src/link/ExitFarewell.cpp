#include "ExitFarewell.h"

#include "CommandBodies.h"
#include "DeviceSession.h"
#include "LinkGuard.h"
#include "LinkObserver.h"
#include "LinkTexts.h"
#include "SerialLink.h"
#include "Waiter.h"

ExitFarewell::ExitFarewell(LinkContext context)
    : m_context(context)
{ }

bool ExitFarewell::run()
{
    SerialLink &link = m_context.link;
    DeviceSession &session = m_context.session;
    LinkObserver &observer = m_context.observer;

    // The session ends here: the meter poll stays held off.
    const LinkGuard busy(m_context, LinkGuard::Idle::StaysCleared);
    m_context.waiter.wait(SettleWaitMs);

    bool answered = false;
    if (link.isOpen()) {
        const QByteArray farewell = deviceFrame(session.deviceId, CommandBody::bye());
        observer.statusMessage(QString::fromLatin1(LinkText::Disconnecting));
        // Whatever is still in the buffer (a late meter frame) would stand in
        // front of the answer: empty it, whatever the read length is.
        link.discard();
        for (int i = 1; i < MaxDiscards && link.bytesAvailable() > 0; ++i)
            link.discard();
        link.write(farewell);
        answered = awaitReply(m_context, farewell, ReplyReads, ReplyWaitMs);
        if (answered)
            observer.statusMessage(QString::fromLatin1(Success));
        link.close();
    }

    if (session.connected) {
        session.connected = false;
        observer.connectedChanged(false);
    }
    return answered;
}
