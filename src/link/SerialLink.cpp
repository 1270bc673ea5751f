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
    link.discard();
    return link.isOpen();
}
