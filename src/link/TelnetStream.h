#pragma once

#include <QByteArray>
#include <QSet>

// The telnet framing of a device server's serial port with remote line
// settings (the COM port control option, telnet option 44): data bytes
// 0xFF are doubled, commands start with 0xFF (IAC). The stream takes what the
// server sends and gives back the data in it; what it must answer (option
// refusals and agreements) collects in replies(). Only the options it needs
// are agreed to: COM port control, binary transmission and suppress go-ahead;
// every other one is refused. A command split over two arrivals is put
// together.
class TelnetStream
{
public:
    static constexpr char Iac = char(0xFF);
    static constexpr char Dont = char(0xFE);
    static constexpr char Do = char(0xFD);
    static constexpr char Wont = char(0xFC);
    static constexpr char Will = char(0xFB);
    static constexpr char Sb = char(0xFA);
    static constexpr char Se = char(0xF0);
    static constexpr char Binary = 0;
    static constexpr char SuppressGoAhead = 3;
    static constexpr char ComPort = 44;

    // Data as it goes on the wire (0xFF doubled).
    static QByteArray escape(const QByteArray &data);
    // What the program sends after connecting: it offers COM port control
    // and binary transmission, and sets the line to 19200 baud, 8 data
    // bits, no parity, 1 stop bit, no flow control.
    static QByteArray lineSettings();

    // The data in what the server sent (commands taken out).
    QByteArray take(const QByteArray &received);
    // The answers to the server's requests since the last call.
    QByteArray takeReplies();
    // Whether the server agreed to COM port control (DO 44).
    bool comPortAgreed() const { return m_comPortAgreed; }

private:
    enum class State { Data, Command, Option, Sub, SubCommand };

    void option(char verb, char code);

    State m_state = State::Data;
    char m_verb = 0;
    QByteArray m_replies;
    bool m_comPortAgreed = false;
    // Options already answered, so that a server repeating itself is not
    // answered into a loop.
    QSet<int> m_answered; // (verb << 8) | option
};
