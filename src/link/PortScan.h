#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

struct DeviceSession;

// The port scan of the Connect dialog (when it opens and every 3000 ms while
// it is open): each entry is usable when its device can be opened for this
// process alone and closed again.
namespace PortScan {

constexpr int IntervalMs = 3000;

// Whether a device can be opened now, and if not, why.
enum class PortState {
    Usable,       // opened for this process alone and closed again
    Busy,         // another program holds it (its lock file, or it opened it exclusively)
    NoPermission, // this user may not read and write it (not in the device's group)
    Missing,      // no such device: unplugged, or a path that is gone
    Unusable,     // it exists but cannot be opened as a serial port
    // A port on the network (tcp:HOST:PORT), which is tried by connecting:
    Refused,     // nothing listens on that port, or the device server turned us away
    Unreachable, // host not found, no route to it
    TimedOut,    // no answer within NetworkProbeMs
};

// How long a look at a network port may take: the scan runs on the
// user-interface thread.
constexpr int NetworkProbeMs = 500;

using Probe = std::function<bool(const QString &path)>;
using Inspect = std::function<PortState(const QString &path)>;

// What a failed open tells, as inspect() gathers it.
struct OpenFailure {
    bool exists = true;           // the path names something
    bool deviceNotFound = false;  // the serial port reported "no such device"
    bool permissionError = false; // the serial port reported a permission error (also: locked, busy)
    bool accessAllowed = true;    // the user may read and write the device node
};

// The reason for a failed open: missing before anything else, then a device
// node the user may not read and write, then one that another program holds.
PortState classify(const OpenFailure &failure);

// Opens the device exclusively (QSerialPort's lock and exclusive mode) and
// closes it again; Missing for an empty path. A network port is connected
// to and let go again; a path that names no host and port is Unusable.
PortState inspect(const QString &path);

// inspect() == Usable.
bool probe(const QString &path);

// Scans the five entries' paths, sets session.portUsable, and clears
// session.portIndex (255) when the selected entry is not usable. Returns
// the state of each entry; an entry without a path is Missing and is not
// inspected. The port the program's own link holds open (`heldPath`) cannot
// be opened a second time and counts as usable without a look.
QList<PortState> survey(const QStringList &paths, DeviceSession &session, const Inspect &inspect = PortScan::inspect,
                        const QString &heldPath = QString());

// The same with a yes/no probe (a refused entry is Unusable). Returns the
// entry texts: "COM n ....Useable", or eighteen spaces for an entry to show
// disabled.
QStringList scan(const QStringList &paths, DeviceSession &session, const Probe &probe = PortScan::probe,
                 const QString &heldPath = QString());

// The entry texts for the states of a survey.
QStringList entryTexts(const QList<PortState> &states);

} // namespace PortScan
