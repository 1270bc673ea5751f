#pragma once

#include "LinkContext.h"

// The link's part of leaving the program: hold off the meter poll, say "bye"
// to a device on an open port, give it four reads to answer and close the
// port. A device that never answers does not hold up the exit. The link-idle
// flag stays cleared: nothing may be sent after the farewell.
class ExitFarewell
{
public:
    static constexpr int SettleWaitMs = 100;
    static constexpr int ReplyReads = 4;
    static constexpr int ReplyWaitMs = 200;
    // The most reads spent emptying the receive buffer before "bye".
    static constexpr int MaxDiscards = 16;

    static constexpr char Success[] = "Disconnect Success!";

    explicit ExitFarewell(LinkContext context);

    // Returns whether the device answered "bye". Afterwards the port is
    // closed; when a session was open, it is over (session not connected,
    // observer told connectedChanged(false), so the meter timer stops). With
    // the port closed beforehand nothing is written.
    bool run();

private:
    LinkContext m_context;
};
