#include "DeviceSession.h"

QByteArray DeviceSession::deviceIdText(int number)
{
    if (number < 0 || number > 99)
        number = 0;
    return QByteArray::number(number).rightJustified(2, '0');
}
