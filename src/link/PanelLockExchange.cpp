#include "PanelLockExchange.h"

#include "CommandBodies.h"
#include "DeviceSession.h"
#include "LinkGuard.h"
#include "LinkObserver.h"
#include "SerialLink.h"
#include "Waiter.h"

PanelLockExchange::PanelLockExchange(LinkContext context)
    : m_context(context)
{ }

PanelLockExchange::State PanelLockExchange::query(bool *noAnswer)
{
    SerialLink &link = m_context.link;
    DeviceSession &session = m_context.session;
    if (noAnswer)
        *noAnswer = false;

    const LinkGuard busy(m_context);
    m_context.waiter.wait(SettleWaitMs);
    State state = State::Unknown;
    if (link.isOpen()) {
        const QByteArray locked = deviceFrame(session.deviceId, "KD");
        const QByteArray unlocked = deviceFrame(session.deviceId, "KE");
        link.discard();
        link.write(deviceFrame(session.deviceId, CommandBody::panelLockState()));
        bool answered = false;
        for (int i = 0; i < QueryReads && link.isOpen() && !answered; ++i) {
            m_context.waiter.wait(QueryWaitMs);
            const QByteArray reply = link.read().left(locked.size());
            if (reply == locked) {
                state = State::Locked;
                answered = true;
            } else if (reply == unlocked) {
                state = State::Unlocked;
                answered = true;
            }
        }
        if (!answered) {
            m_context.observer.tone(LinkObserver::Tone::Failure);
            if (noAnswer)
                *noAnswer = true;
        }
    }
    return state;
}

PanelLockExchange::Outcome PanelLockExchange::apply(bool lock)
{
    SerialLink &link = m_context.link;
    DeviceSession &session = m_context.session;

    const LinkGuard busy(m_context);
    m_context.waiter.wait(SettleWaitMs);
    Outcome outcome = Outcome::NotSent;
    if (link.isOpen()) {
        // Whatever still waits in the buffer would stand in front of the
        // answer, for the unlock as much as for the lock.
        link.discard();
        link.write(deviceFrame(session.deviceId, lock ? CommandBody::panelLock() : CommandBody::panelUnlock()));
        if (awaitReply(m_context, deviceFrame(session.deviceId, 'C'), CommandReads, CommandWaitMs)) {
            m_context.observer.statusMessage(QLatin1String(lock ? LockedText : UnlockedText));
            outcome = Outcome::Done;
        } else {
            m_context.observer.tone(LinkObserver::Tone::Failure);
            outcome = Outcome::NoAnswer;
        }
    } else {
        // The operator asked for a change that cannot reach the device.
        m_context.observer.tone(LinkObserver::Tone::Failure);
    }
    return outcome;
}
