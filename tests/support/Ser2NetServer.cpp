/*
 * Runs ser2net as a child process that joins a loopback TCP port to a serial device. start() finds
 * the program, picks a port, writes a configuration into the temporary folder and then polls the
 * port until a connection succeeds. stop() ends the child, and the destructor calls it. The port
 * number, and so the path built from it, has meaning only once start() has chosen it.
 */
#include "Ser2NetServer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A port nobody listens on now (the system's choice of a free one).
quint16 freeLoopbackPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return 0;
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof at;
    quint16 port = 0;
    // Port 0 in the zeroed address lets the system choose, and getsockname() tells which one it
    // took. If either call fails, the result stays 0, which start() reports as an error.
    if (::bind(fd, reinterpret_cast<sockaddr *>(&at), sizeof at) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr *>(&at), &length) == 0)
        port = ntohs(at.sin_port);
    ::close(fd);
    // The socket is closed by now, because ser2net has to bind the port itself.
    return port;
}

bool takesConnections(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof to) == 0;
    ::close(fd);
    return ok;
}

} // namespace

QString Ser2NetServer::program()
{
    const QString installed = QStringLiteral("/usr/sbin/ser2net");
    if (QFileInfo(installed).isExecutable())
        return installed;
    return QStandardPaths::findExecutable(QStringLiteral("ser2net"));
}

Ser2NetServer::Ser2NetServer(const QString &device, bool telnet, const QString &line)
    : m_device(device)
    , m_telnet(telnet)
    , m_line(line)
{
    // Both output streams end up in one, so start() can quote whatever ser2net printed in its
    // error text.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
}

Ser2NetServer::~Ser2NetServer()
{
    stop();
}

bool Ser2NetServer::start(QString *error)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = QStringLiteral("ser2net: ") + why;
        return false;
    };
    const QString executable = program();
    if (executable.isEmpty())
        return fail(QLatin1String(Missing));
    if (!m_dir.isValid())
        return fail(QStringLiteral("no temporary folder"));
    m_port = freeLoopbackPort();
    if (m_port == 0)
        return fail(QStringLiteral("no free port"));
    const QString config = m_dir.filePath(QStringLiteral("ser2net.yaml"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    file.write(QStringLiteral("connection: &corvane\n"
                              "  accepter: %1tcp,127.0.0.1,%2\n"
                              "  connector: serialdev,%3,%4,local\n")
                   .arg(QLatin1String(m_telnet ? "telnet(rfc2217)," : ""))
                   .arg(m_port)
                   .arg(m_device, m_line)
                   .toLocal8Bit());
    file.close();
    // -n: stays in the foreground, as the test's child.
    m_process.start(executable, {QStringLiteral("-n"), QStringLiteral("-c"), config, QStringLiteral("-P"),
                                 m_dir.filePath(QStringLiteral("ser2net.pid"))});
    if (!m_process.waitForStarted(5000))
        return fail(m_process.errorString());
    QElapsedTimer clock;
    clock.start();
    while (!takesConnections(m_port)) {
        // A child that has already ended stops the polling at once; one that runs but does not
        // listen gets five seconds.
        if (m_process.state() != QProcess::Running || clock.elapsed() > 5000) {
            const QString said = QString::fromLocal8Bit(m_process.readAll()).trimmed();
            stop();
            return fail(QStringLiteral("its port %1 takes no connections (%2)").arg(m_port).arg(said));
        }
        QThread::msleep(10);
    }
    return true;
}

void Ser2NetServer::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // A polite request first; the kill follows only if the process is still there after five
    // seconds.
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}
