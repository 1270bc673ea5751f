#pragma once

#include <QStringList>

#include <mutex>

class SimulatorHost;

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
