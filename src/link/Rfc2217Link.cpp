#include "Rfc2217Link.h"

#include <QElapsedTimer>

Rfc2217Link::Rfc2217Link(QObject *parent)
    : TcpLink(parent)
{ }

QByteArray Rfc2217Link::encode(const QByteArray &data)
{
    return TelnetStream::escape(data);
}

QByteArray Rfc2217Link::decode(const QByteArray &arrived)
{
    const QByteArray data = m_stream.take(arrived);
    sendRaw(m_stream.takeReplies());
    return data;
}

void Rfc2217Link::greet()
{
    m_stream = TelnetStream();
    sendRaw(TelnetStream::lineSettings());
    QElapsedTimer clock;
    clock.start();
    while (!m_stream.comPortAgreed() && clock.elapsed() < AgreeWaitMs) {
        if (!waitForArrival(int(AgreeWaitMs - clock.elapsed())))
            break;
    }
}
