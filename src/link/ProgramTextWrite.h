#pragma once

#include "LinkContext.h"

#include <QByteArray>

// Renaming the current program ("(" id "J0002" + 21 characters) and
// replacing its information text ("(" id "J0003" + 256 characters); shorter
// texts are filled with ".". The device echoes the first eight characters.
// Up to 16 rounds: wait 200 ms and read; a read that does not begin with the
// echo is answered by throwing pending input away and writing the command
// again (after the 16th miss it has been written 17 times). Success: success
// tone and the text's own message; failure: failure tone and "Responsion
// Error!". A device that vanishes meanwhile ends the session
// (endLostSession); the write then says nothing.
class ProgramTextWrite
{
public:
    static constexpr int Rounds = 16;
    static constexpr int RoundWaitMs = 200;
    static constexpr int EchoLength = 8;

    enum class Outcome {
        NotSent, // the port was closed
        Confirmed,
        NoEcho,
        Lost, // the device vanished during the exchange
    };

    explicit ProgramTextWrite(LinkContext context);

    Outcome rename(const QByteArray &name);   // "Program Name Modified...Ok!"
    Outcome describe(const QByteArray &info); // "Program Information Modified...Ok!"

private:
    Outcome run(const QByteArray &body, const char *confirmed);

    LinkContext m_context;
};
