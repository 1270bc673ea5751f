#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// Debian's ser2net bridging a free loopback TCP port to a terminal (the
// virtual device's pseudo-terminal), as raw TCP: the serial device server an
// installer puts on the venue's network. The test starts and stops it.
//
//     if (Ser2NetServer::program().isEmpty())
//         QSKIP("...");
//     Ser2NetServer server(host.slavePath());
//     QVERIFY2(server.start(&error), qPrintable(error));
//     link.setPortName(server.path());  // "tcp:127.0.0.1:<port>"
class Ser2NetServer
{
public:
    // The installed ser2net ("" when there is none).
    static QString program();
    // Why the network tests skip without it.
    static constexpr char Missing[] = "ser2net is not installed (scripts/setup installs it: apt-get install ser2net)";

    // `telnet`: a telnet accepter with remote line settings ("rfc2217:"
    // paths) in place of raw TCP. `line`: ser2net's own line settings.
    explicit Ser2NetServer(const QString &device, bool telnet = false,
                           const QString &line = QStringLiteral("19200n81"));
    ~Ser2NetServer();
    Ser2NetServer(const Ser2NetServer &) = delete;
    Ser2NetServer &operator=(const Ser2NetServer &) = delete;

    // Writes its configuration, starts it and waits until its port takes
    // connections.
    bool start(QString *error = nullptr);
    // Ends it (the connection it holds drops).
    void stop();
    bool isRunning() const { return m_process.state() == QProcess::Running; }

    quint16 port() const { return m_port; }
    QString path() const
    {
        return QStringLiteral("%1:127.0.0.1:%2").arg(QLatin1String(m_telnet ? "rfc2217" : "tcp")).arg(m_port);
    }

private:
    QString m_device;
    bool m_telnet;
    QString m_line;
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
};
