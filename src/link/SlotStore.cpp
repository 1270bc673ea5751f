/*
 * Runs one store exchange from start to end and turns the device's answer into a Result. After a
 * settling wait it limits the read, discards old input, writes the request, waits, reads once and
 * judges the reply by its prefix and length. The port is tested before the write and again after
 * the read, which tells a port that was closed from one lost on the way. Except for a loss, the
 * observer hears of the result before the caller gets it.
 */
#include "SlotStore.h"

#include "CommandBodies.h"
#include "DeviceSession.h"
#include "LinkGuard.h"
#include "LinkObserver.h"
#include "ProgramMemoryTexts.h"
#include "SerialLink.h"
#include "SlotStatus.h"
#include "Waiter.h"

namespace {

// The three digits at `pos` as a slot number, or -1.
int slotNumber(const QByteArray &text, int pos)
{
    // The caller must make sure that three characters follow `pos`; the length test in store()
    // does. "050" gives 50, "051" and "0x1" give -1.
    int n = 0;
    for (int i = pos; i < pos + 3; ++i) {
        const char c = text.at(i);
        if (c < '0' || c > '9')
            return -1;
        n = n * 10 + (c - '0');
    }
    return ProgramSlots::isSlot(n) ? n : -1;
}

} // namespace

SlotStore::SlotStore(LinkContext context)
    : m_context(context)
{ }

SlotStore::Result SlotStore::store(int slot)
{
    SerialLink &link = m_context.link;
    LinkObserver &observer = m_context.observer;
    const QByteArray id = m_context.session.deviceId;
    Result result;

    const auto responseError = [&observer] {
        observer.tone(LinkObserver::Tone::Failure);
        observer.statusMessage(QString::fromLatin1(MemoryText::ResponseError));
    };

    m_context.waiter.wait(SettleWaitMs);
    if (!link.isOpen()) {
        responseError();
        return result;
    }
    QByteArray reply;
    {
        // One short read, then whole reads again.
        LinkGuard reads(m_context, LinkGuard::Idle::Untouched);
        reads.limitReads(ReadLength);
        reads.restoreReadsTo(0);
        // Old input goes right before the write, or it could be taken for the head of this reply.
        link.discard();
        link.write(deviceFrame(id, CommandBody::storeSlot(slot)));
        m_context.waiter.wait(ReplyWaitMs);
        reply = link.read();
    }
    if (!link.isOpen()) {
        result.outcome = Outcome::Lost; // its loss has been reported
        return result;
    }

    if (reply.startsWith(deviceFrame(id, "e12"))) {
        observer.tone(LinkObserver::Tone::Failure);
        result.outcome = Outcome::Full;
        return result;
    }
    // A slot number that is no slot counts as no reply.
    const int used = reply.size() == ReplyLength && reply.startsWith(deviceFrame(id, 'S')) ? slotNumber(reply, 4) : -1;
    if (used < 0) {
        responseError();
        result.outcome = Outcome::NoReply;
        return result;
    }
    observer.statusMessage(QString::fromLatin1(MemoryText::StoreOver));
    result.outcome = Outcome::Stored;
    result.slot = used;
    return result;
}
