#include "PanelLockExchange.h"

#include "CommandBodies.h"
#include "DeviceSession.h"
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

    session.linkIdle = false;
    m_context.waiter.wait(SettleWaitMs);
    State state = State::Unknown;
    if (link.isOpen()) {
        const QByteArray head = '(' + session.deviceId;
        const QByteArray locked = head + "KD";
        const QByteArray unlocked = head + "KE";
        link.discard();
        link.write(head + CommandBody::panelLockState());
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
    session.linkIdle = true;
    return state;
}

PanelLockExchange::Outcome PanelLockExchange::apply(bool lock)
{
    SerialLink &link = m_context.link;
    DeviceSession &session = m_context.session;

    session.linkIdle = false;
    m_context.waiter.wait(SettleWaitMs);
    Outcome outcome = Outcome::NotSent;
    if (link.isOpen()) {
        const QByteArray head = '(' + session.deviceId;
        // Whatever still waits in the buffer would stand in front of the
        // answer, for the unlock as much as for the lock.
        link.discard();
        link.write(head + (lock ? CommandBody::panelLock() : CommandBody::panelUnlock()));
        if (awaitReply(m_context, head + 'C', CommandReads, CommandWaitMs)) {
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
    session.linkIdle = true;
    return outcome;
}
