#include "ProgramTextWrite.h"

#include "CommandBodies.h"
#include "DeviceSession.h"
#include "LinkGuard.h"
#include "LinkObserver.h"
#include "ProgramMemoryTexts.h"
#include "SerialLink.h"
#include "Waiter.h"

ProgramTextWrite::ProgramTextWrite(LinkContext context)
    : m_context(context)
{ }

ProgramTextWrite::Outcome ProgramTextWrite::rename(const QByteArray &name)
{
    return run(CommandBody::programName(name), MemoryText::NameModified);
}

ProgramTextWrite::Outcome ProgramTextWrite::describe(const QByteArray &info)
{
    return run(CommandBody::programInfo(info), MemoryText::InfoModified);
}

ProgramTextWrite::Outcome ProgramTextWrite::run(const QByteArray &body, const char *confirmed)
{
    SerialLink &link = m_context.link;
    LinkObserver &observer = m_context.observer;
    if (!link.isOpen())
        return Outcome::NotSent;

    const QByteArray frame = deviceFrame(m_context.session.deviceId, body);
    const QByteArray echo = frame.left(EchoLength);
    link.discard();
    link.write(frame);
    for (int round = 0; round < Rounds && link.isOpen(); ++round) {
        m_context.waiter.wait(RoundWaitMs);
        if (link.read().left(EchoLength) == echo) {
            observer.tone(LinkObserver::Tone::Success);
            observer.statusMessage(QString::fromLatin1(confirmed));
            return Outcome::Confirmed;
        }
        link.discard();
        link.write(frame);
    }
    if (!link.isOpen())
        return Outcome::Lost; // its loss has been reported
    observer.tone(LinkObserver::Tone::Failure);
    observer.statusMessage(QString::fromLatin1(MemoryText::ResponseError));
    return Outcome::NoEcho;
}
