#pragma once

#include "TcpLink.h"
#include "TelnetStream.h"

// A network port through telnet with remote line settings: paths
// "rfc2217:HOST:PORT" (ser2net's "telnet(rfc2217)" accepter). After
// connecting, the link sets the server's serial line to 19200 baud, 8 data
// bits, no parity, 1 stop bit, so the server needs no line settings of its
// own. The device's data passes through the telnet framing (TelnetStream);
// everything else is TcpLink's.
class Rfc2217Link : public TcpLink
{
    Q_OBJECT

public:
    // How long the connect waits for the server to agree to the line
    // settings; a server that does not still carries the data.
    static constexpr int AgreeWaitMs = 1000;

    explicit Rfc2217Link(QObject *parent = nullptr);

    // Whether the server agreed to set the line (for tests).
    bool lineSettingsAgreed() const { return m_stream.comPortAgreed(); }

protected:
    QByteArray encode(const QByteArray &data) override;
    QByteArray decode(const QByteArray &arrived) override;
    void greet() override;

private:
    TelnetStream m_stream;
};
