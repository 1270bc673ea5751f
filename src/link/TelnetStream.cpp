/*
 * Separates telnet commands from device data and builds the client's side of the negotiation.
 * take() feeds each received byte through a state machine whose state lives in the object, so a
 * command may end in a later call. Requests met on the way pass through option(), which queues
 * answers in m_replies until takeReplies() fetches them. escape() and lineSettings() build
 * outgoing bytes and touch no state.
 */
#include "TelnetStream.h"

namespace {

// Sub-negotiations of COM port control sent by the client.
constexpr char SetBaudRate = 1;
constexpr char SetDataSize = 2;
constexpr char SetParity = 3;
constexpr char SetStopSize = 4;
constexpr char SetControl = 5;
constexpr char ParityNone = 1;
constexpr char OneStopBit = 1;
constexpr char NoFlowControl = 1;
constexpr quint32 BaudRate = 19200;

QByteArray comPortCommand(char command, const QByteArray &value)
{
    // The empty QByteArray comes first so that the characters are appended; without it the leading
    // char constants would be added up as integers. The value is escaped because a 0xFF in it
    // would read as a command.
    return QByteArray() + TelnetStream::Iac + TelnetStream::Sb + TelnetStream::ComPort + command
           + TelnetStream::escape(value) + TelnetStream::Iac + TelnetStream::Se;
}

bool agreesTo(char verb, char code)
{
    if (verb == TelnetStream::Do)
        return code == TelnetStream::ComPort || code == TelnetStream::Binary || code == TelnetStream::SuppressGoAhead;
    if (verb == TelnetStream::Will)
        return code == TelnetStream::Binary || code == TelnetStream::SuppressGoAhead;
    return false;
}

} // namespace

QByteArray TelnetStream::escape(const QByteArray &data)
{
    if (!data.contains(Iac))
        return data;
    QByteArray out;
    out.reserve(data.size() + 8);
    for (const char c : data) {
        out.append(c);
        if (c == Iac)
            out.append(Iac);
    }
    return out;
}

QByteArray TelnetStream::lineSettings()
{
    QByteArray baud(4, '\0');
    // The rate goes out with its highest byte first: 19200 is 0x4B00, so the bytes are 00 00 4B
    // 00.
    baud[0] = char((BaudRate >> 24) & 0xFF);
    baud[1] = char((BaudRate >> 16) & 0xFF);
    baud[2] = char((BaudRate >> 8) & 0xFF);
    baud[3] = char(BaudRate & 0xFF);
    return QByteArray() + Iac + Will + ComPort + Iac + Will + Binary + Iac + Do + Binary
           + comPortCommand(SetBaudRate, baud) + comPortCommand(SetDataSize, QByteArray(1, 8))
           + comPortCommand(SetParity, QByteArray(1, ParityNone))
           + comPortCommand(SetStopSize, QByteArray(1, OneStopBit))
           + comPortCommand(SetControl, QByteArray(1, NoFlowControl));
}

QByteArray TelnetStream::take(const QByteArray &received)
{
    QByteArray data;
    // Commands are taken out and nothing is added, so the data is at most as long as the input.
    data.reserve(received.size());
    for (const char c : received) {
        switch (m_state) {
        case State::Data:
            if (c == Iac)
                m_state = State::Command;
            else
                data.append(c);
            break;
        case State::Command:
            if (c == Iac) {
                data.append(Iac);
                m_state = State::Data;
            } else if (c == Do || c == Dont || c == Will || c == Wont) {
                m_verb = c;
                m_state = State::Option;
            } else if (c == Sb) {
                m_state = State::Sub;
            } else {
                m_state = State::Data; // no operation, go ahead, break and the like
            }
            break;
        case State::Option:
            // The verb was kept in m_verb because its option code may come with the next arrival.
            option(m_verb, c);
            m_state = State::Data;
            break;
        case State::Sub:
            // The server's answers to the line settings carry nothing needed.
            if (c == Iac)
                m_state = State::SubCommand;
            break;
        case State::SubCommand:
            // Only IAC SE ends the sub-negotiation. A doubled 0xFF inside it is part of its
            // content and leads back to Sub.
            m_state = c == Se ? State::Data : State::Sub;
            break;
        }
    }
    return data;
}

QByteArray TelnetStream::takeReplies()
{
    QByteArray replies;
    replies.swap(m_replies);
    return replies;
}

void TelnetStream::option(char verb, char code)
{
    // Noted before the returns below, since an agreement to the program's own offer gets no
    // answer.
    if (verb == Do && code == ComPort)
        m_comPortAgreed = true;
    // Refusals need no answer, and options the program offered itself
    // (COM port control, binary) are not confirmed twice.
    if (verb == Dont || verb == Wont)
        return;
    // The casts keep codes from 0x80 up from turning negative where char is signed. DO 44 gives
    // 0xFD2C.
    const int key = (int(uchar(verb)) << 8) | int(uchar(code));
    if (m_answered.contains(key))
        return;
    m_answered.insert(key);
    const bool offered = (verb == Do && (code == ComPort || code == Binary)) || (verb == Will && code == Binary);
    if (offered)
        return;
    // DO is answered by WILL or WONT, and WILL by DO or DONT: DO 3 gets WILL 3, WILL 1 gets DONT
    // 1.
    if (agreesTo(verb, code))
        m_replies += QByteArray() + Iac + (verb == Do ? Will : Do) + code;
    else
        m_replies += QByteArray() + Iac + (verb == Do ? Wont : Dont) + code;
}
