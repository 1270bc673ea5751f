#include "SlotDescription.h"

#include "CommandBodies.h"
#include "LinkGuard.h"

bool ReplyText::feed(const QByteArray &bytes, const Complete &complete)
{
    for (const char c : bytes) {
        if (c == '(')
            m_text.clear();
        if (m_text.size() < Capacity)
            m_text.append(c);
        if (complete(m_text))
            return true;
    }
    return false;
}

bool SlotDescription::isEmptyReply(const QByteArray &text, const QByteArray &id)
{
    return text.startsWith(deviceFrame(id, "e11"));
}

bool SlotDescription::isDescription(const QByteArray &text, const QByteArray &id, int slot)
{
    return text.size() == Length && text.startsWith(deviceFrame(id, CommandBody::describeSlot(slot)));
}

bool SlotDescription::isComplete(const QByteArray &text, const QByteArray &id, int slot)
{
    return isEmptyReply(text, id) || isDescription(text, id, slot);
}

SlotDescription SlotDescription::parse(const QByteArray &text, const QByteArray &id, int slot)
{
    SlotDescription d;
    d.slot = slot;
    if (!isDescription(text, id, slot))
        return d;
    d.used = true;
    d.valid = text.mid(ValidAt, 2) == "00";
    d.recallLocked = text.mid(LockAt, 2) != "00";
    d.isProtected = text.mid(ProtectionAt, 2) == "00";
    d.name = text.mid(NameAt, CommandBody::ProgramNameLength);
    d.info = text.mid(InfoAt, CommandBody::ProgramInfoLength);
    return d;
}
