#include "SlotDescribe.h"

#include "CommandBodies.h"
#include "DeviceSession.h"
#include "LinkGuard.h"
#include "LinkObserver.h"
#include "ProgramMemoryTexts.h"
#include "SerialLink.h"
#include "Waiter.h"

SlotDescribe::SlotDescribe(LinkContext context)
    : m_context(context)
{ }

std::optional<SlotDescription> SlotDescribe::describe(int slot)
{
    SerialLink &link = m_context.link;
    const QByteArray id = m_context.session.deviceId;

    m_context.waiter.wait(SettleWaitMs);
    if (!link.isOpen())
        return std::nullopt;
    link.discard();
    link.write(deviceFrame(id, CommandBody::describeSlot(slot)));

    ReplyText reply;
    const auto complete = [&id, slot](const QByteArray &text) { return SlotDescription::isComplete(text, id, slot); };
    for (int i = 0; i < Reads && link.isOpen(); ++i) {
        if (i > 0)
            m_context.waiter.wait(ReadWaitMs);
        if (reply.feed(link.read(), complete))
            return SlotDescription::parse(reply.text(), id, slot);
    }
    if (!link.isOpen())
        return std::nullopt; // the device vanished; its loss has been reported
    m_context.observer.tone(LinkObserver::Tone::Failure);
    m_context.observer.statusMessage(QString::fromLatin1(MemoryText::ResponseError));
    return std::nullopt;
}
