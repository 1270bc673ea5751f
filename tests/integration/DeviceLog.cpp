#include "DeviceLog.h"

void DeviceLog::attach(SimulatorHost &host)
{
    host.setLogSink([this](const QDateTime &, const LogEntry &entry) {
        const QString line = entry.format();
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines << line;
    });
}

QStringList DeviceLog::lines() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lines;
}

int DeviceLog::received(const QByteArray &frame) const
{
    const QString line = QLatin1String("<- ") + VirtualDevice::escaped(frame);
    std::lock_guard<std::mutex> lock(m_mutex);
    return int(m_lines.count(line));
}

std::unique_ptr<SimulatorHost> startLoggedDevice(DeviceLog &log, const HostOptions &options, const DeviceState &state,
                                                 QString *error)
{
    auto host = std::make_unique<SimulatorHost>(options);
    log.attach(*host);
    host->setState(state);
    if (!host->start(error))
        return nullptr;
    return host;
}
