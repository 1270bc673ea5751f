/*
 * Carries the exchanges' frames over a TCP socket, while a second thread times how soon the
 * answers arrive. Opening parses the path, connects, greets the server and then starts the watch.
 * A write takes in older bytes, arms the watch and sends; a read hands out what has collected in
 * m_received. While m_depth is not zero the socket's signals leave arrived bytes alone and merely
 * record a loss, so the link is not closed under a running call. finishLoss() later turns a
 * recorded loss into a closed link and one deviceLost().
 */
#include "TcpLink.h"

#include <QHostAddress>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

// Times the first arrival after each write. The user-interface thread sleeps
// through the exchanges' waits and only sees a reply when it next reads, so
// a thread of its own watches the socket (a duplicate of its descriptor,
// never read from) and notes when bytes became readable.
class ArrivalWatch
{
public:
    ~ArrivalWatch() { stop(); }

    void start(qintptr descriptor)
    {
        stop();
        // The duplicate stays valid until stop() closes it, even if the socket closes its own
        // descriptor first, so the poll cannot land on a reused number. If none can be had the
        // watch stays off, arm() does nothing and the connect time alone sets the added wait.
        const int fd = ::fcntl(int(descriptor), F_DUPFD_CLOEXEC, 0);
        if (fd < 0)
            return;
        std::lock_guard lock(m_mutex);
        m_fd = fd;
        m_running = true;
        m_armed = false;
        m_thread = std::thread([this] { run(); });
    }

    void stop()
    {
        {
            std::lock_guard lock(m_mutex);
            // Changed under the mutex, so that the thread cannot miss the wake-up between testing
            // its condition and going to sleep.
            m_running = false;
        }
        m_wake.notify_all();
        // The thread is joined before the descriptor is closed, because it may still be polling
        // it. That takes about one poll slice at most.
        if (m_thread.joinable())
            m_thread.join();
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

    // A frame goes out now: the next arrival is its answer.
    void arm()
    {
        {
            std::lock_guard lock(m_mutex);
            if (!m_running)
                return;
            m_armed = true;
            // A write during a running poll starts the timing afresh: run() sees another number
            // than the one it noted and drops its result.
            ++m_generation;
            m_since = Clock::now();
        }
        m_wake.notify_all();
    }

    // The round trips measured since the last call, oldest first.
    QList<int> take()
    {
        std::lock_guard lock(m_mutex);
        QList<int> samples;
        // The swap empties the store, so a sample is handed out once.
        samples.swap(m_samples);
        return samples;
    }

private:
    using Clock = std::chrono::steady_clock;
    static constexpr int PollSliceMs = 20;

    void run()
    {
        std::unique_lock lock(m_mutex);
        while (m_running) {
            m_wake.wait(lock, [this] { return !m_running || m_armed; });
            if (!m_running)
                break;
            const quint64 generation = m_generation;
            const Clock::time_point since = m_since;
            pollfd watched{m_fd, POLLIN, 0};
            lock.unlock();
            // Polled without the mutex, so that arm() and stop() need not wait for it. The short
            // slice brings the loop back to look at m_running and m_generation; after a slice
            // without arrival the watch is still armed and polls again.
            const int ready = ::poll(&watched, 1, PollSliceMs);
            const Clock::time_point now = Clock::now();
            lock.lock();
            if (!m_armed || generation != m_generation || ready == 0)
                continue;
            // One sample for each arming. The bytes are not read here, so another poll would
            // report the same arrival at once.
            m_armed = false;
            // A hang-up or an error is no answer; the link sees the loss.
            if (ready < 0 || (watched.revents & POLLIN) == 0)
                continue;
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - since).count();
            m_samples.append(int(std::min<long long>(ms, TcpLink::MaxAddedWaitMs)));
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_thread;
    // Set before the thread starts and closed after it has ended, so run() may use it without a
    // race.
    int m_fd = -1;
    bool m_running = false;
    bool m_armed = false;
    quint64 m_generation = 0;
    Clock::time_point m_since;
    QList<int> m_samples;
};

QString TcpLink::Address::display() const
{
    // parse() lets a colon into the host only for an IPv6 address, so the colon decides on the
    // brackets: "fe80::1" with 4001 gives "[fe80::1]:4001".
    const bool v6 = host.contains(QLatin1Char(':'));
    return (v6 ? QLatin1Char('[') + host + QLatin1Char(']') : host) + QLatin1Char(':') + QString::number(port);
}

bool TcpLink::isNetworkPath(const QString &path)
{
    return path.startsWith(QLatin1String(Scheme)) || path.startsWith(QLatin1String(TelnetScheme));
}

std::optional<TcpLink::Address> TcpLink::parse(const QString &path, QString *error)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (!isNetworkPath(path))
        return fail(QStringLiteral("not a network port (tcp:HOST:PORT)"));
    // Everything after the first colon, which drops either scheme and keeps later colons:
    // "tcp:host:4001" leaves "host:4001".
    const QString rest = path.section(QLatin1Char(':'), 1);
    QString host;
    QString portText;
    if (rest.startsWith(QLatin1Char('['))) {
        const qsizetype close = rest.indexOf(QLatin1Char(']'));
        if (close < 0 || rest.mid(close + 1, 1) != QLatin1String(":"))
            return fail(QStringLiteral("an IPv6 address is written [ADDRESS]:PORT"));
        host = rest.mid(1, close - 1);
        // In "[fe80::1]:4001" the closing bracket is at 8, so the host is the 7 characters from 1
        // and the port text starts at 10, past the colon.
        portText = rest.mid(close + 2);
        if (QHostAddress(host).protocol() != QAbstractSocket::IPv6Protocol)
            return fail(QStringLiteral("\"%1\" is not an IPv6 address").arg(host));
    } else {
        const qsizetype colon = rest.lastIndexOf(QLatin1Char(':'));
        if (colon < 0)
            return fail(QStringLiteral("no port number (tcp:HOST:PORT)"));
        host = rest.left(colon);
        portText = rest.mid(colon + 1);
        // Without brackets the end of the address is unclear: "fe80::1:4001" could be an address
        // with a port or an address alone.
        if (host.contains(QLatin1Char(':')))
            return fail(QStringLiteral("an IPv6 address is written in brackets, tcp:[ADDRESS]:PORT"));
    }
    if (host.isEmpty())
        return fail(QStringLiteral("no host name (tcp:HOST:PORT)"));
    for (const QChar c : std::as_const(host)) {
        if (c.isSpace() || c.unicode() < 0x20 || c == QLatin1Char('/'))
            return fail(QStringLiteral("\"%1\" is not a host name").arg(host));
    }
    bool isNumber = false;
    const uint port = portText.toUInt(&isNumber, 10);
    // The range is tested before the cast to 16 bits, which would turn 65537 into 1. The plus sign
    // is tested separately because toUInt() accepts it.
    if (!isNumber || port == 0 || port > 65535 || portText.startsWith(QLatin1Char('+')))
        return fail(QStringLiteral("\"%1\" is not a port number (1..65535)").arg(portText));
    return Address{host, quint16(port)};
}

QString TcpLink::failureText(Failure failure, const QString &address, const QString &detail)
{
    switch (failure) {
    case Failure::None:
        return {};
    case Failure::BadPath:
        return detail;
    case Failure::Refused:
        return QStringLiteral("connection refused by %1 (nothing listens there, or the device server is busy)")
            .arg(address);
    case Failure::Unreachable:
        return detail.isEmpty() ? QStringLiteral("%1 unreachable").arg(address)
                                : QStringLiteral("%1 unreachable (%2)").arg(address, detail);
    case Failure::TimedOut:
        return QStringLiteral("%1 timed out, no answer within %2 s").arg(address).arg(ConnectTimeoutMs / 1000);
    case Failure::Other:
        break;
    }
    return detail.isEmpty() ? QStringLiteral("cannot connect to %1").arg(address)
                            : QStringLiteral("cannot connect to %1 (%2)").arg(address, detail);
}

TcpLink::TcpLink(QObject *parent)
    : SerialLink(parent)
    , m_watch(std::make_unique<ArrivalWatch>())
{
    connect(&m_socket, &QTcpSocket::readyRead, this, &TcpLink::onReadyRead);
    connect(&m_socket, &QTcpSocket::disconnected, this, &TcpLink::onDisconnected);
    connect(&m_socket, &QTcpSocket::errorOccurred, this, &TcpLink::onError);
}

TcpLink::~TcpLink()
{
    // The signals are cut off first, since abort() can emit disconnected() and would call into an
    // object being destroyed.
    m_socket.disconnect(this);
    stopWatch();
    m_socket.abort();
}

void TcpLink::setPortName(const QString &path)
{
    // The samples belong to one server. Setting the same path again keeps them, also across a
    // close and a new open.
    if (path != m_path)
        m_roundTrips.clear();
    m_path = path;
}

QString TcpLink::portName() const
{
    return m_path;
}

bool TcpLink::open()
{
    return open(ConnectTimeoutMs);
}

bool TcpLink::open(int connectTimeoutMs)
{
    if (m_open)
        return true;
    m_error.clear();
    m_failure = Failure::None;
    m_lost = false;
    QString why;
    const std::optional<Address> address = parse(m_path, &why);
    if (!address) {
        m_failure = Failure::BadPath;
        m_error = failureText(Failure::BadPath, m_path, why);
        return false;
    }
    m_socket.abort();
    QElapsedTimer clock;
    clock.start();
    m_socket.connectToHost(address->host, address->port);
    if (!m_socket.waitForConnected(connectTimeoutMs)) {
        // An expired limit shows as a socket still looking up or connecting, or as
        // SocketTimeoutError, which classify() maps to the same TimedOut.
        const bool stillTrying = m_socket.state() == QAbstractSocket::HostLookupState
                                 || m_socket.state() == QAbstractSocket::ConnectingState;
        m_failure = stillTrying ? Failure::TimedOut : classify(m_socket.error());
        m_error = failureText(m_failure, address->display(), m_socket.errorString());
        m_socket.abort();
        return false;
    }
    // The first estimate of the round trip, before any write has been timed. The clock started
    // before connectToHost(), so a name lookup counts too.
    m_connectMs = int(qMin<qint64>(clock.elapsed(), MaxAddedWaitMs));
    // Frames are a few bytes; they go out at once, not after the last one's
    // acknowledgement.
    m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // Bounds what the socket takes in ahead of the reads; beyond that, TCP flow control holds the
    // server back.
    m_socket.setReadBufferSize(64 * 1024);
    m_received.clear();
    // Set before greet(), because sendRaw() and waitForArrival() do nothing unless connectedNow()
    // holds.
    m_open = true;
    // A server that hangs up while greeted fails the open; that is no loss.
    m_greeting = true;
    greet();
    m_greeting = false;
    if (!connectedNow()) {
        m_error = failureText(Failure::Other, address->display(), m_socket.errorString());
        m_failure = Failure::Other;
        close();
        return false;
    }
    // Started after the greeting, so that its traffic does not enter the samples.
    m_watch->start(m_socket.socketDescriptor());
    return true;
}

void TcpLink::close()
{
    const bool wasOpen = m_open;
    // Cleared before abort(), so that onDisconnected() ignores the signal it raises: closing on
    // purpose is no loss.
    m_open = false;
    stopWatch();
    m_received.clear();
    if (wasOpen || m_socket.state() != QAbstractSocket::UnconnectedState)
        m_socket.abort();
}

void TcpLink::stopWatch()
{
    if (!m_watch)
        return;
    m_watch->stop();
    // Collected after the thread has ended, when no further sample can come.
    takeRoundTrip();
}

bool TcpLink::isOpen() const
{
    return m_open;
}

bool TcpLink::connectedNow() const
{
    return m_open && !m_lost && m_socket.state() == QAbstractSocket::ConnectedState;
}

void TcpLink::setReadLength(int length)
{
    // 0 means no limit, and a negative length counts as 0.
    m_readLength = qMax(0, length);
}

int TcpLink::readLength() const
{
    return m_readLength;
}

void TcpLink::write(const QByteArray &bytes)
{
    if (!m_open || bytes.isEmpty())
        return;
    CallScope scope(*this);
    // What is still on its way in is taken first, so that the watch times
    // this frame's answer, not an older one.
    pullReceived();
    if (!connectedNow())
        return;
    // Armed before the bytes go out, or a quick answer could arrive before its start time is set.
    m_watch->arm();
    sendRaw(encode(bytes));
}

QByteArray TcpLink::read()
{
    if (!m_open)
        return {};
    CallScope scope(*this);
    pullReceived();
    if (!connectedNow())
        return {};
    QByteArray bytes;
    // With a read length of 8 and 10 bytes waiting, this call gives 8 and the next one the other
    // 2. With no limit, or fewer bytes than it, everything goes out.
    if (m_readLength > 0 && m_received.size() > m_readLength) {
        bytes = m_received.left(m_readLength);
        m_received.remove(0, m_readLength);
    } else {
        bytes.swap(m_received);
    }
    return bytes;
}

int TcpLink::bytesAvailable()
{
    if (!m_open)
        return 0;
    CallScope scope(*this);
    pullReceived();
    return connectedNow() ? int(m_received.size()) : 0;
}

QString TcpLink::errorText() const
{
    return m_error;
}

void TcpLink::takeRoundTrip() const
{
    m_roundTrips.append(m_watch->take());
    while (m_roundTrips.size() > RoundTripSamples)
        m_roundTrips.removeFirst();
}

QList<int> TcpLink::roundTrips() const
{
    takeRoundTrip();
    return m_roundTrips;
}

int TcpLink::addedWaitMs() const
{
    if (!m_open)
        return 0;
    QList<int> trips = roundTrips();
    int measured = 0;
    if (!trips.isEmpty()) {
        std::sort(trips.begin(), trips.end());
        // For 10, 12, 14, 15 and 900 ms this is 14; for the four values 10, 12, 300 and 400 it is
        // index 2, so 300.
        measured = trips.at(trips.size() / 2);
    }
    // The connect time is a floor: with a connect of 40 ms and a median of 14 the answer is 40.
    return qMin(MaxAddedWaitMs, qMax(m_connectMs, measured));
}

// Moves what the system has received into the socket's buffer without the
// event loop, a bounded number of times against a server that never stops.
void TcpLink::pullReceived()
{
    for (int round = 0; round < 64 && connectedNow(); ++round) {
        if (!m_socket.waitForReadyRead(0))
            break;
    }
    takeArrived();
}

void TcpLink::takeArrived()
{
    if (m_socket.bytesAvailable() > 0)
        m_received += decode(m_socket.readAll());
}

void TcpLink::sendRaw(const QByteArray &bytes)
{
    if (bytes.isEmpty() || !connectedNow())
        return;
    m_socket.write(bytes);
    QElapsedTimer clock;
    clock.start();
    while (connectedNow() && m_socket.bytesToWrite() > 0) {
        // The time left is worked out anew each round, so the limit covers the whole send and not
        // each wait. connectedNow() is tested as well because a wait can run the handlers that set
        // m_lost.
        const qint64 left = WriteTimeoutMs - clock.elapsed();
        if (left <= 0 || !m_socket.waitForBytesWritten(int(left)))
            break;
    }
}

bool TcpLink::waitForArrival(int ms)
{
    if (!connectedNow() || !m_socket.waitForReadyRead(ms))
        return false;
    takeArrived();
    // True means that bytes came in, even if decode() found no device data in them.
    return true;
}

// Bytes that came in while read() or write() drove the socket and that the
// call did not take are announced once the event loop runs again.
void TcpLink::announceLeftovers()
{
    // One announcement is queued at a time, however many calls leave bytes behind.
    if (m_announcePending || !connectedNow() || m_received.isEmpty())
        return;
    m_announcePending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_announcePending = false;
            // Tested again, since the bytes may have been read or the link lost before the event
            // loop got here.
            if (m_depth == 0 && connectedNow() && !m_received.isEmpty())
                Q_EMIT dataReceived();
        },
        Qt::QueuedConnection);
}

void TcpLink::onReadyRead()
{
    if (m_depth != 0 || !connectedNow())
        return;
    takeArrived();
    // decode() may have removed all that arrived as framing, so the data is tested and not the
    // arrival.
    if (!m_received.isEmpty())
        Q_EMIT dataReceived();
}

void TcpLink::onDisconnected()
{
    // A loss already recorded by onError() keeps its more exact reason.
    if (!m_open || m_lost || m_greeting)
        return;
    m_lost = true;
    if (m_lossReason.isEmpty())
        m_lossReason = QStringLiteral("the device server closed the connection");
    if (m_depth == 0)
        finishLoss();
}

void TcpLink::onError(QAbstractSocket::SocketError error)
{
    // A wait that runs out reports this error, and the zero-timeout waits of pullReceived() end
    // that way in normal use.
    if (error == QAbstractSocket::SocketTimeoutError)
        return;
    if (!m_open || m_lost || m_greeting)
        return;
    m_error = m_socket.errorString();
    switch (error) {
    case QAbstractSocket::RemoteHostClosedError:
    case QAbstractSocket::NetworkError:
    case QAbstractSocket::SocketResourceError:
    case QAbstractSocket::UnknownSocketError:
        break;
    default:
        // Other errors leave their text in m_error but do not end the session; if the connection
        // goes too, onDisconnected() records it.
        return;
    }
    m_lossReason = m_error;
    m_lost = true;
    if (m_depth == 0)
        finishLoss();
}

void TcpLink::finishLoss()
{
    if (!m_lost)
        return;
    m_lost = false;
    const QString reason = m_lossReason.isEmpty() ? m_error : m_lossReason;
    m_lossReason.clear();
    if (!m_open)
        return;
    // The link is fully closed before the signal goes out: the disconnected() raised by abort() is
    // then ignored, and a receiver finds isOpen() false.
    m_open = false;
    stopWatch();
    m_received.clear();
    m_socket.abort();
    Q_EMIT deviceLost(reason);
}

TcpLink::Failure TcpLink::classify(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return Failure::Refused;
    case QAbstractSocket::HostNotFoundError:
    case QAbstractSocket::NetworkError:
        return Failure::Unreachable;
    case QAbstractSocket::SocketTimeoutError:
        return Failure::TimedOut;
    default:
        return Failure::Other;
    }
}
