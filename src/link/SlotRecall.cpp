#include "SlotRecall.h"

#include "CommandBodies.h"
#include "DeviceSession.h"
#include "LinkGuard.h"
#include "LinkObserver.h"
#include "ProgramFrameLayout.h"
#include "ProgramMemoryTexts.h"
#include "ProgramTransfer.h"
#include "SerialLink.h"
#include "Waiter.h"

#include "model/ProgramImage.h"

namespace {

QString text(const char *t)
{
    return QString::fromLatin1(t);
}

} // namespace

SlotRecall::SlotRecall(LinkContext context, ProgramImage &image)
    : m_context(context)
    , m_image(image)
{ }

SlotRecall::Outcome SlotRecall::run(int slot)
{
    SerialLink &link = m_context.link;
    if (!link.isOpen())
        return Outcome::NotSent;
    // Whole reads again afterwards, whatever the recall ended with.
    LinkGuard reads(m_context, LinkGuard::Idle::Untouched);
    reads.restoreReadsTo(0);
    const Outcome outcome = recall(slot, reads);
    link.discard();
    return outcome;
}

SlotRecall::Outcome SlotRecall::recall(int slot, LinkGuard &reads)
{
    SerialLink &link = m_context.link;
    DeviceSession &session = m_context.session;
    LinkObserver &observer = m_context.observer;
    const QByteArray frame = deviceFrame(session.deviceId, CommandBody::recallSlot(slot));

    link.discard();
    link.write(frame);
    if (!awaitReply(m_context, frame, EchoReads, EchoWaitMs)) {
        if (!link.isOpen())
            return Outcome::Lost; // its loss has been reported
        observer.tone(LinkObserver::Tone::Failure);
        observer.statusMessage(text(MemoryText::RecallFailed));
        return Outcome::NoEcho;
    }
    observer.statusMessage(text(MemoryText::RecallSuccess));
    m_image.setProgramId(slot);

    const QByteArray request = deviceFrame(session.deviceId, CommandBody::upload());
    const QByteArray start = deviceFrame(session.deviceId, 'Q');
    link.discard();
    reads.limitReads(ProgramFrameLayout::UploadLength);
    link.write(request);
    if (!link.isOpen())
        return Outcome::Lost;
    observer.statusMessage(text(MemoryText::RecallDownloading));
    for (int failures = 0;;) {
        m_context.waiter.wait(UploadWaitMs);
        const QByteArray reply = link.read();
        // Exactly 1030 characters: a longer reply leaves characters behind.
        if (reply.size() == ProgramFrameLayout::UploadLength && reply.startsWith(start) && link.bytesAvailable() == 0) {
            session.lastReply = reply;
            ProgramTransfer(m_context).applyUpload(m_image);
            observer.programReplaced(ProgramReplacement::Recall);
            observer.statusMessage(text(MemoryText::RecallDone));
            observer.tone(LinkObserver::Tone::Success);
            return Outcome::Recalled;
        }
        if (!link.isOpen())
            return Outcome::Lost; // its loss has been reported
        observer.statusMessage(text(MemoryText::RecallRetrying));
        link.discard();
        link.write(request);
        if (++failures >= UploadFailures)
            break;
    }
    if (!link.isOpen())
        return Outcome::Lost;
    observer.tone(LinkObserver::Tone::Failure);
    observer.statusMessage(text(MemoryText::RecallUploadFailed));
    return Outcome::UploadFailed;
}
