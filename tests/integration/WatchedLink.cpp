#include "WatchedLink.h"

WatchedLink::WatchedLink(QObject *parent)
    : SerialLink(parent)
{
    connect(&m_port, &SerialLink::dataReceived, this, &SerialLink::dataReceived);
    connect(&m_port, &SerialLink::deviceLost, this, &SerialLink::deviceLost);
}

QString WatchedLink::writeOf(const QByteArray &frame)
{
    return QLatin1String("write ") + QString::fromLatin1(frame);
}

void WatchedLink::setPortName(const QString &path)
{
    m_port.setPortName(path);
}

QString WatchedLink::portName() const
{
    return m_port.portName();
}

bool WatchedLink::open()
{
    m_calls << QStringLiteral("open");
    return m_port.open();
}

void WatchedLink::close()
{
    m_calls << QStringLiteral("close");
    m_port.close();
}

bool WatchedLink::isOpen() const
{
    return m_port.isOpen();
}

void WatchedLink::setReadLength(int length)
{
    m_port.setReadLength(length);
}

int WatchedLink::readLength() const
{
    return m_port.readLength();
}

void WatchedLink::write(const QByteArray &bytes)
{
    m_calls << writeOf(bytes);
    m_port.write(bytes);
}

QByteArray WatchedLink::read()
{
    return m_port.read();
}

int WatchedLink::bytesAvailable()
{
    return m_port.bytesAvailable();
}

QString WatchedLink::errorText() const
{
    return m_port.errorText();
}
