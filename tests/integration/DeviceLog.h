#pragma once

#include "SimulatorHost.h"

#include <QStringList>

#include <memory>
#include <mutex>

// The virtual device's log ("<- (07hello", "-> (07hello", notes), which the
// simulator delivers from its own thread. Attach before the host starts and
// keep the log alive until the host has stopped.
class DeviceLog
{
public:
    void attach(SimulatorHost &host);

    QStringList lines() const;
    // How often the device received exactly `frame`.
    int received(const QByteArray &frame) const;

private:
    mutable std::mutex m_mutex;
    QStringList m_lines;
};

// The virtual device on a thread of its own, holding `state`, its log going
// to `log`; empty with the reason in `error` when it cannot start.
std::unique_ptr<SimulatorHost> startLoggedDevice(DeviceLog &log, const HostOptions &options, const DeviceState &state,
                                                 QString *error);
