#include "SlotChange.h"

#include "CommandBodies.h"
#include "DeviceSession.h"
#include "LinkGuard.h"
#include "SerialLink.h"

namespace {

// "D" sets the protection or the lock, "E" clears it.
char changeLetter(bool on)
{
    return on ? 'D' : 'E';
}

} // namespace

SlotChange::SlotChange(LinkContext context)
    : m_context(context)
{ }

SlotChange::Outcome SlotChange::protect(int slot, bool on)
{
    return run(CommandBody::slotWriteProtect(slot, changeLetter(on)));
}

SlotChange::Outcome SlotChange::recallLock(int slot, bool on)
{
    return run(CommandBody::slotRecallLock(slot, changeLetter(on)));
}

SlotChange::Outcome SlotChange::remove(int slot)
{
    return run(CommandBody::deleteSlot(slot));
}

SlotChange::Outcome SlotChange::run(const QByteArray &body)
{
    SerialLink &link = m_context.link;
    if (!link.isOpen())
        return Outcome::NotSent;
    const QByteArray frame = deviceFrame(m_context.session.deviceId, body);
    link.discard();
    link.write(frame);
    if (awaitReply(m_context, frame.left(7), Rounds, RoundWaitMs))
        return Outcome::Confirmed;
    return link.isOpen() ? Outcome::NoEcho : Outcome::Lost;
}
