#pragma once

#include "LinkContext.h"

// Changing a stored slot: protecting it or releasing the protection
// ("W" nnn "D" / "E"), setting or clearing its recall lock ("L" nnn "D" /
// "E"), deleting it ("G" nnn). Pending input is thrown away, the command
// written once, and the echo, "(" id and the first four characters of the
// body, awaited over 16 reads 200 ms apart. The command is not written again.
// A device that vanishes meanwhile ends the session (endLostSession).
class SlotChange
{
public:
    static constexpr int Rounds = 16;
    static constexpr int RoundWaitMs = 200;

    enum class Outcome {
        NotSent, // the port was closed
        Confirmed,
        NoEcho,
        Lost, // the device vanished while the echo was awaited
    };

    explicit SlotChange(LinkContext context);

    Outcome protect(int slot, bool on);
    Outcome recallLock(int slot, bool on);
    Outcome remove(int slot);

private:
    Outcome run(const QByteArray &body);

    LinkContext m_context;
};
