/*
 * Passes bytes between one accepted loopback connection and an upstream port or terminal, holding
 * each chunk in a queue until its due time. The thread in run() owns both descriptors and both
 * queues as locals; other threads signal it by setting an atomic flag and then writing a byte to
 * the wake pipe, which ends its poll early. Each pass writes what is due, works out how long it
 * may sleep, polls, and then accepts or reads. The port is known only once start() has bound the
 * socket, and stop() joins the thread before closing what it polls.
 */
#include "DelayRelay.h"

#include <QByteArray>
#include <QFile>

#include <chrono>
#include <cstring>
#include <deque>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

struct Chunk {
    Clock::time_point due;
    QByteArray bytes;
};

void setNonBlocking(int fd)
{
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// The -1 left behind makes a second call harmless and makes poll() skip the entry.
void closeFd(int &fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

int openUpstream(const QString &upstream)
{
    if (upstream.startsWith(QLatin1String("tcp:"))) {
        const quint16 port = quint16(upstream.section(QLatin1Char(':'), -1).toUInt());
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return -1;
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof to) != 0) {
            ::close(fd);
            return -1;
        }
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        // Set only after connect(), which would otherwise return EINPROGRESS and be taken for a
        // failure.
        setNonBlocking(fd);
        return fd;
    }
    const QByteArray native = QFile::encodeName(upstream);
    const int fd = ::open(native.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    termios tio{};
    // Raw mode keeps the terminal from echoing, translating bytes or waiting for a line end. Where
    // tcgetattr() fails, the descriptor is used as it is.
    if (::tcgetattr(fd, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::cfsetspeed(&tio, B19200);
        ::tcsetattr(fd, TCSANOW, &tio);
    }
    return fd;
}

// Writes what is due; a part the other side did not take stays in front.
void sendDue(std::deque<Chunk> &queue, int fd, Clock::time_point now)
{
    // Only the front is tested, so bytes keep their order when the delay is shortened: a chunk due
    // at 150 ms behind one due at 200 ms waits until 200.
    while (!queue.empty() && queue.front().due <= now && fd >= 0) {
        Chunk &chunk = queue.front();
        const ssize_t sent = ::write(fd, chunk.bytes.constData(), size_t(chunk.bytes.size()));
        if (sent < 0)
            return;
        chunk.bytes.remove(0, qsizetype(sent));
        if (!chunk.bytes.isEmpty())
            return;
        queue.pop_front();
    }
}

// Reads what is there into the queue; false at the end of the stream.
bool receive(int fd, std::deque<Chunk> &queue, int delayMs)
{
    char buffer[4096];
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got == 0)
        return false;
    // Nothing to read just now is not an end; any other error ends the connection as the end of
    // the stream does.
    if (got < 0)
        return errno == EAGAIN || errno == EINTR;
    queue.push_back({Clock::now() + std::chrono::milliseconds(delayMs), QByteArray(buffer, qsizetype(got))});
    return true;
}

} // namespace

DelayRelay::DelayRelay(const QString &upstream, int delayMs)
    : m_upstream(upstream)
    , m_delayMs(delayMs)
{ }

DelayRelay::~DelayRelay()
{
    stop();
}

QString DelayRelay::path() const
{
    return QStringLiteral("tcp:127.0.0.1:%1").arg(m_port);
}

bool DelayRelay::start(QString *error)
{
    const auto fail = [&](const char *what) {
        if (error)
            *error = QStringLiteral("relay: %1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(strerror(errno)));
        // Closed after the message is built, because close() may change errno.
        closeFd(m_listen);
        return false;
    };
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listen < 0)
        return fail("socket");
    const int on = 1;
    ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port in `at` is still 0, so the system picks a free one; getsockname() below reads it
    // back.
    if (::bind(m_listen, reinterpret_cast<sockaddr *>(&at), sizeof at) != 0)
        return fail("bind");
    if (::listen(m_listen, 4) != 0)
        return fail("listen");
    socklen_t length = sizeof at;
    ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&at), &length);
    m_port = ntohs(at.sin_port);
    if (::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0)
        return fail("pipe");
    // Set before the thread starts, since run() leaves its loop as soon as this is false.
    m_running = true;
    m_thread = std::thread([this] { run(); });
    return true;
}

void DelayRelay::stop()
{
    // A second call, or one after a failed start(), finds false and returns, so the thread is
    // joined once.
    if (!m_running.exchange(false))
        return;
    const char wake = 1;
    [[maybe_unused]] const ssize_t n = ::write(m_wake[1], &wake, 1);
    m_thread.join();
    closeFd(m_listen);
    closeFd(m_wake[0]);
    closeFd(m_wake[1]);
}

void DelayRelay::dropConnection()
{
    // The flag goes up before the wake byte, so the woken thread is sure to find it.
    m_drop = true;
    const char wake = 1;
    [[maybe_unused]] const ssize_t n = ::write(m_wake[1], &wake, 1);
}

void DelayRelay::run()
{
    int client = -1;
    int upstream = -1;
    std::deque<Chunk> toClient;
    std::deque<Chunk> toUpstream;
    const auto hangUp = [&] {
        closeFd(client);
        closeFd(upstream);
        toClient.clear();
        toUpstream.clear();
    };

    while (m_running) {
        if (m_drop.exchange(false))
            hangUp();
        const Clock::time_point now = Clock::now();
        sendDue(toClient, client, now);
        sendDue(toUpstream, upstream, now);

        int timeoutMs = 100;
        for (const std::deque<Chunk> *queue : {&toClient, &toUpstream}) {
            if (queue->empty())
                continue;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(queue->front().due - now).count();
            // The cast drops fractions, so one is added: 2.7 ms left becomes 2, then 3, and the
            // chunk is due on waking. An overdue chunk that could not be written gives at least 1,
            // which avoids both a busy loop and a negative, endless timeout.
            timeoutMs = std::min<int>(timeoutMs, std::max<int>(1, int(left) + 1));
        }
        pollfd fds[4] = {{m_listen, POLLIN, 0}, {m_wake[0], POLLIN, 0}, {client, POLLIN, 0}, {upstream, POLLIN, 0}};
        if (::poll(fds, 4, timeoutMs) <= 0)
            continue;
        // The pipe is emptied, or it would stay readable and poll() would never sleep again.
        if (fds[1].revents) {
            char drain[16];
            while (::read(m_wake[0], drain, sizeof drain) > 0) {
            }
        }
        if (fds[0].revents & POLLIN) {
            const int accepted = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (accepted >= 0) {
                hangUp();
                client = accepted;
                const int on = 1;
                ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
                upstream = openUpstream(m_upstream);
                ++m_connections;
                if (upstream < 0)
                    hangUp();
                // The results in `fds` belong to the descriptors just replaced, so they must not
                // be applied to the new ones.
                continue;
            }
        }
        const int delay = m_delayMs;
        // Upstream is read in the same pass unless the client's end has just hung up, which closes
        // both sides and drops undelivered bytes.
        if ((fds[2].revents & (POLLIN | POLLHUP | POLLERR)) && !receive(client, toUpstream, delay))
            hangUp();
        else if ((fds[3].revents & (POLLIN | POLLHUP | POLLERR)) && !receive(upstream, toClient, delay))
            hangUp();
    }
    hangUp();
}
