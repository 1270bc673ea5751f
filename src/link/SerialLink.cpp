#include "SerialLink.h"

SerialLink::SerialLink(QObject *parent)
    : QObject(parent)
{ }

SerialLink::~SerialLink() = default;

void SerialLink::discard()
{
    read();
}

bool openPort(SerialLink &link, const QString &path, int readLength)
{
    if (link.isOpen())
        link.close();
    link.setPortName(path);
    link.open();
    link.setReadLength(readLength);
    discardPending(link);
    return link.isOpen();
}

void discardPending(SerialLink &link)
{
    // A reply that came while the port was closed (a late upload of 1030
    // characters) would otherwise be what the handshake's short reads find.
    link.discard();
    if (link.bytesAvailable() <= 0)
        return;
    const int length = link.readLength();
    if (length > 0)
        link.setReadLength(0);
    for (int round = 0; round < MaxDiscardRounds && link.bytesAvailable() > 0; ++round)
        link.discard();
    if (length > 0)
        link.setReadLength(length);
}
