#pragma once

#include "LinkContext.h"

#include <QByteArray>

// The exchange of one parameter command: write "(" + id + body, wait 60 ms,
// read, and accept the reply when its first seven characters are "(" + id +
// the first four characters of the body. Otherwise wait 100 ms, read once to
// throw away what came, write again; after 16 such resends (17 writes) show
// the error, close the port, wait 30 ms and open it again. Only the first
// seven characters of one read count: a reply split over two reads is not
// accepted.
class CommandExchange
{
public:
    enum class Outcome {
        NotSent,  // the port was closed: nothing written, no message
        Accepted, // "Responsion..................[ Ok ]"
        Failed,   // "Responsion.........[ Error ]", port reopened
        PortLost, // the device vanished during the exchange (reported by the link)
    };

    static constexpr int ReplyWaitMs = 60;
    static constexpr int ResendWaitMs = 100;
    static constexpr int MaxResends = 16;
    static constexpr int ReopenWaitMs = 30;
    static constexpr int SettleWaitMs = 50; // before a parameter exchange
    static constexpr int EchoLength = 7;

    explicit CommandExchange(LinkContext context);

    // The bare exchange. The meter poll must be held off by the caller
    // (link-idle flag cleared).
    Outcome sendCommand(const QByteArray &body);

    // What every parameter sender does after storing the new value in the
    // image: clear the link-idle flag, and if the port is open wait 50 ms (so
    // that a meter frame already asked for can arrive and be thrown away) and
    // run sendCommand; then set the flag again. Offline it sends nothing.
    Outcome sendParameter(const QByteArray &body);

private:
    LinkContext m_context;
};
