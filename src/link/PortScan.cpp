/*
 * Finds out which port entries can be used by trying to open them and letting them go. survey()
 * walks the entries, asks the given inspect function about a path and writes the answers into the
 * session; inspect() sends network paths to a TCP connect and others to the serial port, whose
 * failure classify() turns into a reason. scan() wraps a yes/no probe so that it runs through the
 * same survey().
 */
#include "PortScan.h"

#include "DeviceSession.h"
#include "LinkTexts.h"
#include "TcpLink.h"

#include <QFile>
#include <QFileInfo>
#include <QSerialPort>

#include <unistd.h>

namespace PortScan {

// The order of the tests decides. A missing path also fails the access check, so it must be caught
// first. A permission error means Busy only once the access check has passed: a locked ttyUSB0
// that the user may read and write gives Busy, one the user has no rights to gives NoPermission.
PortState classify(const OpenFailure &failure)
{
    if (!failure.exists || failure.deviceNotFound)
        return PortState::Missing;
    if (!failure.accessAllowed)
        return PortState::NoPermission;
    if (failure.permissionError)
        return PortState::Busy;
    return PortState::Unusable;
}

namespace {

PortState inspectNetworkPort(const QString &path)
{
    TcpLink link;
    link.setPortName(path);
    if (link.open(NetworkProbeMs)) {
        link.close();
        return PortState::Usable;
    }
    switch (link.failure()) {
    case TcpLink::Failure::Refused:
        return PortState::Refused;
    case TcpLink::Failure::Unreachable:
        return PortState::Unreachable;
    case TcpLink::Failure::TimedOut:
        return PortState::TimedOut;
    default:
        return PortState::Unusable;
    }
}

} // namespace

PortState inspect(const QString &path)
{
    if (path.isEmpty())
        return PortState::Missing;
    if (TcpLink::isNetworkPath(path))
        return inspectNetworkPort(path);
    QSerialPort port;
    port.setPortName(path);
    if (port.open(QIODevice::ReadWrite)) {
        port.close();
        return PortState::Usable;
    }
    OpenFailure failure;
    failure.deviceNotFound = port.error() == QSerialPort::DeviceNotFoundError;
    failure.permissionError = port.error() == QSerialPort::PermissionError;
    const QByteArray native = QFile::encodeName(path);
    failure.exists = QFileInfo::exists(path);
    // The serial port says "permission error" both for a device node the
    // user may not open and for one that is locked or held exclusively;
    // the node's own permissions tell the two apart.
    failure.accessAllowed = ::access(native.constData(), R_OK | W_OK) == 0;
    return classify(failure);
}

bool probe(const QString &path)
{
    return inspect(path) == PortState::Usable;
}

QList<PortState> survey(const QStringList &paths, DeviceSession &session, const Inspect &inspect,
                        const QString &heldPath)
{
    QList<PortState> states;
    // Runs over the session's entries, not the list, so a short list gives Missing for the rest
    // and surplus paths are ignored.
    for (int i = 0; i < DeviceSession::PortCount; ++i) {
        const QString path = paths.value(i);
        PortState state = PortState::Missing;
        if (!path.isEmpty())
            state = (!heldPath.isEmpty() && path == heldPath) ? PortState::Usable : inspect(path);
        const bool usable = state == PortState::Usable;
        session.portUsable[size_t(i)] = usable;
        // Only the selected entry can clear the selection, and it is not selected again here when
        // its port comes back.
        if (!usable && session.portIndex == i)
            session.portIndex = DeviceSession::NoPort;
        states.append(state);
    }
    return states;
}

QStringList scan(const QStringList &paths, DeviceSession &session, const Probe &probe, const QString &heldPath)
{
    const Inspect inspect
        = [&probe](const QString &path) { return probe(path) ? PortState::Usable : PortState::Unusable; };
    return entryTexts(survey(paths, session, inspect, heldPath));
}

QStringList entryTexts(const QList<PortState> &states)
{
    QStringList texts;
    for (int i = 0; i < states.size(); ++i)
        texts.append(LinkText::portEntryText(i, states[i] == PortState::Usable));
    return texts;
}

} // namespace PortScan
