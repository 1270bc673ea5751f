#include "ProgramListing.h"

#include "CommandBodies.h"
#include "DeviceSession.h"
#include "LinkGuard.h"
#include "LinkObserver.h"
#include "SerialLink.h"

ProgramListing::ProgramListing(LinkContext context, SlotStatusTable &status)
    : m_context(context)
    , m_status(status)
{ }

void ProgramListing::start()
{
    m_next = 0;
    m_idleTicks = 0;
    m_complete = false;
    m_repliedSinceTick = false;
    m_reply.clear();
    m_running = true;
    m_context.link.discard();
    request();
}

void ProgramListing::abandon()
{
    m_running = false;
}

void ProgramListing::stop()
{
    m_running = false;
    m_complete = true;
}

void ProgramListing::request()
{
    m_context.link.write(deviceFrame(m_context.session.deviceId, CommandBody::describeSlot(m_next)));
}

ProgramListing::Step ProgramListing::receive(const QByteArray &bytes)
{
    Step step;
    if (!m_running)
        return step;
    const QByteArray id = m_context.session.deviceId;
    const int slot = m_next;
    const auto complete = [&id, slot](const QByteArray &text) { return SlotDescription::isComplete(text, id, slot); };
    if (!m_reply.feed(bytes, complete))
        return step;

    step.row = SlotDescription::parse(m_reply.text(), id, slot);
    m_reply.clear();
    if (step.row->used)
        m_status[size_t(slot)] = step.row->status();
    m_repliedSinceTick = true;
    if (++m_next > ProgramSlots::Last) {
        m_running = false;
        m_complete = true;
        m_context.observer.tone(LinkObserver::Tone::Success);
        step.over = true;
        return step;
    }
    request();
    return step;
}

ProgramListing::Step ProgramListing::tick()
{
    Step step;
    if (!m_running)
        return step;
    if (m_repliedSinceTick) {
        m_repliedSinceTick = false;
        return step;
    }
    ++m_idleTicks;
    if (m_idleTicks > FailAfterTicks) {
        m_context.observer.tone(LinkObserver::Tone::Failure);
        m_running = false;
        m_idleTicks = 0;
        step.failed = true;
        return step;
    }
    if (m_idleTicks > ResendAfterTicks)
        request();
    return step;
}
