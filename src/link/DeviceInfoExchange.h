#pragma once

#include "LinkContext.h"

#include <QByteArray>

#include <optional>

// Reading and writing the device's information text, 256 characters kept in
// the device. Both wait 50 ms first, throw pending input away, write, and
// then read up to 301 times, 10 ms apart, collecting the reply (a "(" starts
// it afresh).
//
// Read: "(" id "X"; the reply is "(" id "X" and the 256 characters, 260 in
// all: "List device information...over!".
// Write: "(" id "Y" and the text filled with "." to 256 characters; the
// reply begins "(" id "Y": success tone and "Device information
// modified...Ok!".
// Without a reply: failure tone and "Responsion Error!". A device that
// vanishes meanwhile ends the session (endLostSession); the exchange then
// says nothing.
class DeviceInfoExchange
{
public:
    static constexpr int SettleWaitMs = 50;
    static constexpr int ReadWaitMs = 10;
    static constexpr int Reads = 301;
    static constexpr int ReplyLength = 260;
    static constexpr int TextAt = 4;

    enum class Outcome {
        NotSent, // the port was closed
        Confirmed,
        NoReply,
        Lost, // the device vanished during the exchange
    };

    explicit DeviceInfoExchange(LinkContext context);

    // The device's text; nothing when the port is closed or no reply came.
    std::optional<QByteArray> read();
    Outcome write(const QByteArray &text);

private:
    enum class Wait { Complete, NoReply, Lost };
    Wait await(const QByteArray &start, int length);

    LinkContext m_context;
    QByteArray m_reply;
};
