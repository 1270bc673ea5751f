#pragma once

#include "LinkContext.h"

// Storing the device's current program into a slot ("(" id "S" nnn; slot
// 000 lets the device choose a free one). The device makes the slot it used
// its current program and names it in a 7-character reply "(" id "S" mmm, or
// answers "(" id "e12" when no slot is free. Waits 50 ms, sets the read
// length to 8, throws pending input away, writes, waits 100 ms and reads
// once; then the read length is 0 again, so that the exchanges that follow
// (the description of the slot, 308 characters) read all that has arrived.
// With the port closed nothing is sent, and that is a store without a reply
// too: failure tone and "Responsion Error!". A device that vanishes during
// the store ends the session (endLostSession); the store then says nothing.
class SlotStore
{
public:
    static constexpr int SettleWaitMs = 50;
    static constexpr int ReplyWaitMs = 100;
    static constexpr int ReadLength = 8;
    static constexpr int ReplyLength = 7;

    enum class Outcome {
        NotSent, // the port was closed: failure tone, "Responsion Error!"
        Stored,  // "Program Store Over!"; `slot` is the slot used
        Full,    // no free slot (failure tone; the caller shows the warning)
        NoReply, // failure tone, "Responsion Error!"
        Lost,    // the device vanished during the store
    };
    struct Result {
        Outcome outcome = Outcome::NotSent;
        int slot = -1;
    };

    explicit SlotStore(LinkContext context);

    Result store(int slot);

private:
    LinkContext m_context;
};
