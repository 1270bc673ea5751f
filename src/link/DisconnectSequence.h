#pragma once

#include "LinkContext.h"

// Ending the session: hold off the meter poll, say "bye" and close the port.
// The connection status line is left as it is.
class DisconnectSequence
{
public:
    enum class Outcome {
        SaidBye,   // "Disconnectted Successful...!"
        NoAnswer,  // "Disconnect Fails...!" then "Disconnected Ignor"
        PortClosed // the port was not open: nothing written
    };

    static constexpr int SettleWaitMs = 100;
    static constexpr int ReplyReads = 10;
    static constexpr int ReplyWaitMs = 200;

    explicit DisconnectSequence(LinkContext context);

    // Afterwards the port is closed, the session is not connected and the
    // observer was told connectedChanged(false) (enable the file buttons,
    // stop the meter timer) — also when the port had already been closed
    // under a connected session, so that connecting again is possible.
    Outcome run();

private:
    LinkContext m_context;
};
