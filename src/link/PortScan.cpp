#include "PortScan.h"

#include "DeviceSession.h"
#include "LinkTexts.h"

#include <QSerialPort>

namespace PortScan {

bool probe(const QString &path)
{
    if (path.isEmpty())
        return false;
    QSerialPort port;
    port.setPortName(path);
    if (!port.open(QIODevice::ReadWrite))
        return false;
    port.close();
    return true;
}

QStringList scan(const QStringList &paths, DeviceSession &session, const Probe &probe, const QString &heldPath)
{
    QStringList texts;
    for (int i = 0; i < DeviceSession::PortCount; ++i) {
        const QString path = paths.value(i);
        const bool usable = !path.isEmpty() && ((!heldPath.isEmpty() && path == heldPath) || probe(path));
        session.portUsable[size_t(i)] = usable;
        if (!usable && session.portIndex == i)
            session.portIndex = DeviceSession::NoPort;
        texts.append(LinkText::portEntryText(i, usable));
    }
    return texts;
}

} // namespace PortScan
