#include "FakeSerialLink.h"
#include "FakeWaiter.h"
#include "RecordingObserver.h"

#include "link/CommandExchange.h"
#include "link/DeviceSession.h"
#include "link/LinkContext.h"
#include "link/PortLink.h"
#include "link/Rfc2217Link.h"
#include "link/SerialPortLink.h"
#include "link/TcpLink.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A loopback socket bound to a free port. Listening, it is a device server
// that the test plays by hand; not listening, its port refuses connections.
class LoopbackPort
{
public:
    explicit LoopbackPort(bool listening)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr *>(&at), sizeof at);
        socklen_t length = sizeof at;
        ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&at), &length);
        m_port = ntohs(at.sin_port);
        if (listening)
            ::listen(m_fd, 1);
    }
    ~LoopbackPort()
    {
        closePeer();
        ::close(m_fd);
    }
    LoopbackPort(const LoopbackPort &) = delete;
    LoopbackPort &operator=(const LoopbackPort &) = delete;

    QString path() const { return QStringLiteral("tcp:127.0.0.1:%1").arg(m_port); }
    // The connection the link made (it is already queued when open() returns).
    bool accept()
    {
        m_peer = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
        return m_peer >= 0;
    }
    void send(const QByteArray &bytes)
    {
        QCOMPARE(::write(m_peer, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
    }
    // What the link has sent, collected until `expected` bytes are there.
    QByteArray receive(int expected)
    {
        QByteArray got;
        QElapsedTimer clock;
        clock.start();
        while (got.size() < expected && clock.elapsed() < 5000) {
            char buffer[256];
            const ssize_t n = ::recv(m_peer, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n > 0)
                got.append(buffer, qsizetype(n));
            else
                QThread::msleep(5);
        }
        return got;
    }
    void closePeer()
    {
        if (m_peer >= 0)
            ::close(m_peer);
        m_peer = -1;
    }

private:
    int m_fd = -1;
    int m_peer = -1;
    quint16 m_port = 0;
};

// A fake port whose answers come back `addedMs` later than over a cable.
class FarFakeLink : public FakeSerialLink
{
public:
    using FakeSerialLink::FakeSerialLink;
    int addedWaitMs() const override { return added; }
    int added = 0;
};

} // namespace

// The network link on loopback sockets played by the test, its path rules
// and texts, and the stretching of the exchanges' waits by a link's round
// trip (on the fake clock).
class TestTcpLink : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pathsNameAHostAndAPort_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::newRow("IPv4") << "tcp:10.0.0.5:4001"
                              << "10.0.0.5" << 4001;
        QTest::newRow("name") << "tcp:rack-a.venue.lan:2000"
                              << "rack-a.venue.lan" << 2000;
        QTest::newRow("IPv6 in brackets") << "tcp:[fe80::1]:4001"
                                          << "fe80::1" << 4001;
        QTest::newRow("highest port") << "tcp:127.0.0.1:65535"
                                      << "127.0.0.1" << 65535;
        QTest::newRow("telnet") << "rfc2217:10.0.0.5:4001"
                                << "10.0.0.5" << 4001;
    }
    void pathsNameAHostAndAPort()
    {
        QFETCH(QString, path);
        QFETCH(QString, host);
        QFETCH(int, port);
        QString why;
        const std::optional<TcpLink::Address> address = TcpLink::parse(path, &why);
        QVERIFY2(address, qPrintable(why));
        QCOMPARE(address->host, host);
        QCOMPARE(int(address->port), port);
        QCOMPARE(path.section(QLatin1Char(':'), 0, 0) + QLatin1Char(':') + address->display(), path);
    }

    // A path that names no host and port fails to open with a clear error
    // and never reaches the network.
    void badPathsGiveAClearError_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("says");
        QTest::newRow("nothing after the scheme") << "tcp:"
                                                  << "no port number";
        QTest::newRow("no port") << "tcp:10.0.0.5"
                                 << "no port number";
        QTest::newRow("no host") << "tcp::4001"
                                 << "no host name";
        QTest::newRow("port 0") << "tcp:10.0.0.5:0"
                                << "not a port number";
        QTest::newRow("port too large") << "tcp:10.0.0.5:65536"
                                        << "not a port number";
        QTest::newRow("port not a number") << "tcp:10.0.0.5:com1"
                                           << "not a port number";
        QTest::newRow("signed port") << "tcp:10.0.0.5:+4001"
                                     << "not a port number";
        QTest::newRow("IPv6 without brackets") << "tcp:fe80::1:4001"
                                               << "in brackets";
        QTest::newRow("bracket not closed") << "tcp:[fe80::1:4001"
                                            << "[ADDRESS]:PORT";
        QTest::newRow("not IPv6 in brackets") << "tcp:[10.0.0.5]:4001"
                                              << "not an IPv6 address";
        QTest::newRow("space in the host") << "tcp:rack a:4001"
                                           << "not a host name";
    }
    void badPathsGiveAClearError()
    {
        QFETCH(QString, path);
        QFETCH(QString, says);
        TcpLink link;
        link.setPortName(path);
        QVERIFY(!link.open());
        QVERIFY(!link.isOpen());
        QCOMPARE(link.failure(), TcpLink::Failure::BadPath);
        QVERIFY2(link.errorText().contains(says), qPrintable(link.errorText()));
        QCOMPARE(link.read(), QByteArray());
        link.write("(01hello"); // nothing happens, nothing breaks
        QCOMPARE(link.addedWaitMs(), 0);
    }

    void closedPortRefusesTheConnection()
    {
        LoopbackPort closed(false);
        TcpLink link;
        link.setPortName(closed.path());
        QVERIFY(!link.open());
        QCOMPARE(link.failure(), TcpLink::Failure::Refused);
        QVERIFY2(link.errorText().contains(QLatin1String("connection refused by 127.0.0.1:")),
                 qPrintable(link.errorText()));
    }

    void failureTextsSayWhatTheConnectMet_data()
    {
        QTest::addColumn<int>("failure");
        QTest::addColumn<QString>("text");
        using F = TcpLink::Failure;
        QTest::newRow("refused") << int(
            F::Refused) << "connection refused by 10.0.0.5:4001 (nothing listens there, or the device server is busy)";
        QTest::newRow("unreachable") << int(F::Unreachable) << "10.0.0.5:4001 unreachable (Network unreachable)";
        QTest::newRow("timed out") << int(F::TimedOut) << "10.0.0.5:4001 timed out, no answer within 3 s";
        QTest::newRow("other") << int(F::Other) << "cannot connect to 10.0.0.5:4001 (Network unreachable)";
    }
    void failureTextsSayWhatTheConnectMet()
    {
        QFETCH(int, failure);
        QFETCH(QString, text);
        QCOMPARE(TcpLink::failureText(TcpLink::Failure(failure), QStringLiteral("10.0.0.5:4001"),
                                      QStringLiteral("Network unreachable")),
                 text);
    }

    // The exchanges never run the event loop: write() and read() move the
    // bytes themselves. Outside them an arrival is announced.
    void bytesMoveWithoutTheEventLoop()
    {
        LoopbackPort server(true);
        TcpLink link;
        link.setPortName(server.path());
        QVERIFY2(link.open(), qPrintable(link.errorText()));
        QVERIFY(server.accept());

        link.write("(07hello");
        QCOMPARE(server.receive(8), QByteArray("(07hello"));
        server.send("(07hello(07M");
        link.setReadLength(8);
        QByteArray got;
        QElapsedTimer clock;
        clock.start();
        while (got.isEmpty() && clock.elapsed() < 5000)
            got = link.read();
        QCOMPARE(got, QByteArray("(07hello"));
        QCOMPARE(link.bytesAvailable(), 4);
        link.setReadLength(0);
        QCOMPARE(link.read(), QByteArray("(07M"));

        QSignalSpy arrivals(&link, &SerialLink::dataReceived);
        server.send("(07M123");
        QTRY_VERIFY(arrivals.count() >= 1);
        QCOMPARE(link.read(), QByteArray("(07M123"));
    }

    // The time from a write to the first byte of its answer is the link's
    // round trip; an answer held back 150 ms makes every wait at least that
    // much longer.
    void roundTripIsTheTimeToTheFirstByteOfTheAnswer()
    {
        LoopbackPort server(true);
        TcpLink link;
        link.setPortName(server.path());
        QVERIFY2(link.open(), qPrintable(link.errorText()));
        QVERIFY(server.accept());
        for (int i = 0; i < 3; ++i) {
            link.write("(07$0470101100");
            QCOMPARE(server.receive(14), QByteArray("(07$0470101100"));
            QThread::msleep(150);
            server.send("(07$047");
            // Read as an exchange does, after a wait (the link times the
            // arrival while the thread sleeps).
            QByteArray echo;
            QElapsedTimer clock;
            clock.start();
            while (echo.isEmpty() && clock.elapsed() < 5000) {
                QThread::msleep(60);
                echo = link.read();
            }
            QCOMPARE(echo, QByteArray("(07$047"));
        }
        const QList<int> trips = link.roundTrips();
        QCOMPARE(trips.size(), 3);
        for (int trip : trips)
            QVERIFY2(trip >= 150, qPrintable(QString::number(trip)));
        QVERIFY(link.addedWaitMs() >= 150);
        QVERIFY(link.addedWaitMs() <= TcpLink::MaxAddedWaitMs);
    }

    // The device server closing the connection is a lost device: the link
    // closes and says so once.
    void droppedConnectionIsALostDevice()
    {
        LoopbackPort server(true);
        TcpLink link;
        link.setPortName(server.path());
        QVERIFY2(link.open(), qPrintable(link.errorText()));
        QVERIFY(server.accept());
        QSignalSpy lost(&link, &SerialLink::deviceLost);
        server.closePeer();
        QElapsedTimer clock;
        clock.start();
        while (link.isOpen() && clock.elapsed() < 5000) {
            QCOMPARE(link.read(), QByteArray());
            QThread::msleep(5);
        }
        QVERIFY(!link.isOpen());
        QCOMPARE(lost.count(), 1);
        QVERIFY(!lost.first().first().toString().isEmpty());
        QTest::qWait(50); // nothing more comes from the event loop
        link.write("(07$0470101100");
        QCOMPARE(link.read(), QByteArray());
        QCOMPARE(lost.count(), 1);
        QCOMPARE(link.addedWaitMs(), 0);
    }

    void portLinkTakesItsKindFromThePath()
    {
        PortLink link;
        link.setReadLength(7);
        link.setPortName(QStringLiteral("tcp:127.0.0.1:4001"));
        QVERIFY(qobject_cast<TcpLink *>(&link.inner()));
        QCOMPARE(link.readLength(), 7);
        QCOMPARE(link.portName(), QStringLiteral("tcp:127.0.0.1:4001"));
        link.setPortName(QStringLiteral("/dev/ttyUSB0"));
        QVERIFY(qobject_cast<SerialPortLink *>(&link.inner()));
        QCOMPARE(link.readLength(), 7);
        QVERIFY(sameLinkKind(link.inner(), QStringLiteral("/dev/pts/4")));
        QVERIFY(!sameLinkKind(link.inner(), QStringLiteral("tcp:[::1]:4001")));
        // The telnet link is a network link of its own kind.
        link.setPortName(QStringLiteral("rfc2217:10.0.0.5:4001"));
        QVERIFY(qobject_cast<Rfc2217Link *>(&link.inner()));
        QVERIFY(!sameLinkKind(link.inner(), QStringLiteral("tcp:10.0.0.5:4001")));
        link.setPortName(QStringLiteral("tcp:10.0.0.5:4001"));
        QVERIFY(!qobject_cast<Rfc2217Link *>(&link.inner()));
        QCOMPARE(link.readLength(), 7);
    }

    // Every wait of an exchange grows by the link's round trip; a cable's
    // (0) leaves them as they are.
    void waitsGrowByTheLinksRoundTrip_data()
    {
        QTest::addColumn<int>("added");
        QTest::newRow("cable") << 0;
        QTest::newRow("network") << 80;
    }
    void waitsGrowByTheLinksRoundTrip()
    {
        QFETCH(int, added);
        FakeWaiter waiter;
        FarFakeLink link(&waiter);
        link.added = added;
        RecordingObserver observer;
        DeviceSession session;
        session.deviceId = "07";
        link.setPortName(QStringLiteral("tcp:10.0.0.5:4001"));
        link.open();
        // The device's echo takes the cable's time plus the round trip.
        link.addRule("(07$049", "(07$0490", CommandExchange::ReplyWaitMs + added);
        const LinkContext context{link, waiter, session, observer};
        QCOMPARE(CommandExchange(context).sendParameter("$0490120"), CommandExchange::Outcome::Accepted);
        QCOMPARE(waiter.waits(), QList<int>({50 + added, 60 + added}));
        QCOMPARE(link.writes().size(), 1);

        // A context made from another one's waiter is stretched once, by
        // its own link.
        FarFakeLink other(&waiter);
        other.added = 5;
        const LinkContext second{other, context.waiter, session, observer};
        const qsizetype before = waiter.waits().size();
        second.waiter.wait(100);
        QCOMPARE(waiter.waits().mid(before), QList<int>{105});
    }
};

QTEST_GUILESS_MAIN(TestTcpLink)
#include "tst_tcplink.moc"
