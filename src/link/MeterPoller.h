#pragma once

#include "LinkContext.h"
#include "MeterFrame.h"

#include <optional>

class ReceivePath;

// The meter poll, one call of tick() per 100 ms while connected. With a meter
// frame ready it decodes it, asks for the next one ("(" id "ME", while
// connected and link-idle) and zeroes both counters. Without one, both
// counters count the idle ticks (and are held at 0 while an exchange has the
// link-idle flag cleared); past 5 the request is repeated, past 20 the port
// is closed, after 30 ms opened again. Runs on the user-interface thread like
// the exchanges, so it can never write in the middle of one.
class MeterPoller
{
public:
    static constexpr int RepeatAfterTicks = 5;  // repeat "ME" when the request counter exceeds it
    static constexpr int ReopenAfterTicks = 20; // reopen when the silence counter exceeds it
    static constexpr int ReopenWaitMs = 30;

    MeterPoller(LinkContext context, ReceivePath &receive);

    // Returns the decoded frame when one was ready.
    std::optional<MeterReading> tick();

    int requestCounter() const { return m_requests; }
    int silenceCounter() const { return m_silence; }
    void resetCounters();

private:
    void requestMeters();

    LinkContext m_context;
    ReceivePath &m_receive;
    int m_requests = 0;
    int m_silence = 0;
};
