#pragma once

#include "LinkContext.h"
#include "SlotDescription.h"

#include <optional>

// Asking for one slot's description and waiting for it, blocking: waits
// 50 ms, throws pending input away, writes "(" id "I" nnn, then reads up to
// 51 times, 10 ms apart, collecting the reply (a "(" starts it afresh) until
// it is "(" id "e11" or the slot's 308-character description. Without a
// complete reply: failure tone and "Responsion Error!". A device that
// vanishes meanwhile ends the session (endLostSession); the description
// then says nothing.
class SlotDescribe
{
public:
    static constexpr int SettleWaitMs = 50;
    static constexpr int ReadWaitMs = 10;
    static constexpr int Reads = 51;

    explicit SlotDescribe(LinkContext context);

    // The description (used or empty), or nothing when the port was closed
    // or no complete reply came.
    std::optional<SlotDescription> describe(int slot);

private:
    LinkContext m_context;
};
