#pragma once

#include <QString>
#include <QStringList>

#include <functional>

struct DeviceSession;

// The port scan of the Connect dialog (when it opens and every 3000 ms while
// it is open): each entry is usable when its device can be opened for this
// process alone and closed again.
namespace PortScan {

constexpr int IntervalMs = 3000;

using Probe = std::function<bool(const QString &path)>;

// Opens the device exclusively (QSerialPort's lock and exclusive mode) and
// closes it again; false for an empty path or when it cannot be opened.
bool probe(const QString &path);

// Scans the five entries' paths, sets session.portUsable, and clears
// session.portIndex (255) when the selected entry is not usable. Returns the
// entry texts: "COM n ....Useable", or eighteen spaces for an entry to show
// disabled. The port the program's own link holds open (`heldPath`) cannot
// be opened a second time and counts as usable without a probe.
QStringList scan(const QStringList &paths, DeviceSession &session, const Probe &probe = PortScan::probe,
                 const QString &heldPath = QString());

} // namespace PortScan
