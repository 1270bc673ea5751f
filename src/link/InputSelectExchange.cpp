#include "InputSelectExchange.h"

#include "CommandBodies.h"
#include "DeviceSession.h"
#include "LinkGuard.h"
#include "LinkObserver.h"
#include "SerialLink.h"
#include "Waiter.h"

namespace {

// Empties the receive buffer whatever the read length is: with reads of ten
// characters a late meter frame would otherwise stand in front of the echo
// for several rounds.
void emptyBuffer(SerialLink &link)
{
    link.discard();
    for (int i = 1; i < InputSelectExchange::MaxDiscards && link.bytesAvailable() > 0; ++i)
        link.discard();
}

} // namespace

InputSelectExchange::InputSelectExchange(LinkContext context)
    : m_context(context)
{ }

InputSelectExchange::Outcome InputSelectExchange::send(int mode)
{
    SerialLink &link = m_context.link;
    DeviceSession &session = m_context.session;

    const LinkGuard busy(m_context);
    m_context.waiter.wait(SettleWaitMs);
    Outcome outcome = Outcome::NotSent;
    if (link.isOpen()) {
        const QByteArray body = CommandBody::inputSelectMode(mode);
        const QByteArray frame = deviceFrame(session.deviceId, body);
        const QByteArray expected = deviceFrame(session.deviceId, body.left(4));
        emptyBuffer(link);
        link.write(frame);
        int repeats = 0;
        for (;;) {
            m_context.waiter.wait(ReplyWaitMs);
            QByteArray reply = link.read();
            if (reply.size() > PendingLimit)
                reply.truncate(ExaminedLength);
            if (reply.left(EchoLength) == expected) {
                outcome = Outcome::Accepted;
                break;
            }
            if (!link.isOpen()) {
                outcome = Outcome::PortLost;
                break;
            }
            emptyBuffer(link);
            link.write(frame);
            if (++repeats >= MaxRepeats) {
                m_context.observer.statusMessage(QLatin1String(NoAnswer));
                outcome = Outcome::Failed;
                break;
            }
        }
    }
    return outcome;
}
