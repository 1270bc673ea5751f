/*
 * Plays the device on the master side of a pseudo-terminal. The descriptor doubles as the validity
 * flag: it is set only after all setup steps that can return early have worked, and hangUp() puts
 * it back to -1, after which write() gives -1 and read() an empty array.
 */
#include "TestPty.h"

#include <QElapsedTimer>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

TestPty::TestPty()
{
    const int fd = posix_openpt(O_RDWR | O_NOCTTY);
    if (fd < 0)
        return;
    if (grantpt(fd) != 0 || unlockpt(fd) != 0) {
        ::close(fd);
        return;
    }
    char name[128];
    if (ptsname_r(fd, name, sizeof name) != 0) {
        ::close(fd);
        return;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    m_master = fd;
    m_slavePath = QString::fromLocal8Bit(name);
}

TestPty::~TestPty()
{
    hangUp();
}

qint64 TestPty::write(const QByteArray &bytes)
{
    if (m_master < 0)
        return -1;
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_master, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        // The master does not block, so a full terminal buffer ends the loop with the count
        // written so far.
        if (n <= 0)
            break;
        done += n;
    }
    return done;
}

QByteArray TestPty::read(int timeoutMs, int expected)
{
    QByteArray out;
    if (m_master < 0)
        return out;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const qint64 left = timeoutMs - clock.elapsed();
        // The result can exceed `expected`, since one read takes up to 4096 bytes.
        if (left <= 0 || (expected > 0 && out.size() >= expected))
            break;
        pollfd p{m_master, POLLIN, 0};
        if (::poll(&p, 1, int(left)) <= 0)
            continue;
        char buffer[4096];
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        // On Linux the read fails with EIO once the program has closed its side, which ends the
        // collection early.
        if (n > 0)
            out.append(buffer, n);
        else if (n < 0 && errno != EAGAIN && errno != EINTR)
            break;
    }
    return out;
}

void TestPty::hangUp()
{
    if (m_master >= 0) {
        ::close(m_master);
        m_master = -1;
    }
}
