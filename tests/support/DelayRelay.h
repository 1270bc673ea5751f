#pragma once

#include <QString>

#include <atomic>
#include <mutex>
#include <thread>

// A network port in front of a device, for tests of the network link: it
// listens on a free loopback port and passes bytes between the one
// connection it has and its upstream, holding every byte back `delayMs` in
// each direction (a venue network's round trip, made longer on purpose).
// The upstream is either another network port ("tcp:127.0.0.1:PORT") or a
// terminal (the virtual device's pseudo-terminal), which makes the relay a
// serial device server of its own. Runs on a thread of its own, so that it
// passes bytes while the program's exchanges block the test's thread.
//
//     DelayRelay relay(host.portPath(), 100);
//     QVERIFY2(relay.start(&error), qPrintable(error));
//     link.setPortName(relay.path());   // "tcp:127.0.0.1:<port>"
//
// A new connection replaces the one before (and reopens the upstream).
class DelayRelay
{
public:
    DelayRelay(const QString &upstream, int delayMs);
    ~DelayRelay();
    DelayRelay(const DelayRelay &) = delete;
    DelayRelay &operator=(const DelayRelay &) = delete;

    bool start(QString *error = nullptr);
    void stop();

    quint16 port() const { return m_port; }
    QString path() const;

    void setDelay(int ms) { m_delayMs = ms; }
    // Closes the connection as a device server that goes away does.
    void dropConnection();
    // Connections accepted so far.
    int connections() const { return m_connections; }

private:
    void run();

    QString m_upstream;
    std::atomic<int> m_delayMs;
    std::atomic<int> m_connections{0};
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_drop{false};
    int m_listen = -1;
    int m_wake[2] = {-1, -1};
    quint16 m_port = 0;
    std::thread m_thread;
};
