#pragma once

#include "LinkCallScope.h"
#include "SerialLink.h"

#include <QElapsedTimer>
#include <QTcpSocket>

#include <memory>
#include <optional>

class ArrivalWatch;

// SerialLink on a serial device server reached over the network: a TCP
// connection to a port that passes bytes to and from the device's serial
// line unchanged (ser2net's raw TCP accepter, and the like). Port paths are
// "tcp:HOST:PORT", an IPv6 address in brackets ("tcp:[fe80::1]:4001").
// The line settings (19200 baud, 8 data bits, no parity, 1 stop bit) are
// the server's.
//
// Like SerialPortLink, read() and write() drive the socket themselves with
// zero-timeout waits, because the exchanges block the user-interface thread;
// outside them the event loop announces arrivals through dataReceived().
//
// The network adds to every reply's way back: the link measures the round
// trip (the connect, and from each write to the first byte after it) and
// reports it through addedWaitMs(), by which the exchanges stretch their
// waits.
//
// A connection the server or the network drops is a lost device: the link
// closes and raises deviceLost() once, as the serial adapter does when its
// device vanishes.
class TcpLink : public SerialLink
{
    Q_OBJECT

public:
    static constexpr int ConnectTimeoutMs = 3000;
    static constexpr int WriteTimeoutMs = 2000;
    // The most a round trip stretches a wait: a server that answers later
    // than this is taken for one that does not answer.
    static constexpr int MaxAddedWaitMs = 1000;
    // Round trips kept; the stretch is their upper median, so one reply that
    // came late (or a late echo just after a write) does not move it.
    static constexpr int RoundTripSamples = 5;

    // Why an open failed.
    enum class Failure {
        None,
        BadPath,     // not "tcp:HOST:PORT" with a port 1..65535
        Refused,     // nothing listens there (or the server turned us away)
        Unreachable, // host not found, no route, network down
        TimedOut,    // no answer within ConnectTimeoutMs
        Other,
    };

    struct Address {
        QString host;
        quint16 port = 0;
        // "HOST:PORT", "[v6]:PORT".
        QString display() const;
    };

    static constexpr char Scheme[] = "tcp:";
    // The same through telnet with remote line settings (Rfc2217Link).
    static constexpr char TelnetScheme[] = "rfc2217:";
    // Whether a port path names a network port (anything after "tcp:" or
    // "rfc2217:").
    static bool isNetworkPath(const QString &path);
    // The host and port of a path; no value (and `error` says why) for a
    // path that does not name one.
    static std::optional<Address> parse(const QString &path, QString *error = nullptr);
    // The error text of a failed open of `address`.
    static QString failureText(Failure failure, const QString &address, const QString &detail = QString());

    explicit TcpLink(QObject *parent = nullptr);
    ~TcpLink() override;

    void setPortName(const QString &path) override;
    QString portName() const override;
    bool open() override;
    void close() override;
    bool isOpen() const override;
    void setReadLength(int length) override;
    int readLength() const override;
    void write(const QByteArray &bytes) override;
    QByteArray read() override;
    int bytesAvailable() override;
    QString errorText() const override;
    int addedWaitMs() const override;

    Failure failure() const { return m_failure; }
    // Opens with a connect limit of its own (the port scan's short look).
    bool open(int connectTimeoutMs);
    // The round trips measured since the open, oldest first (for tests).
    QList<int> roundTrips() const;

protected:
    // Bytes as they go out on the wire; the raw link sends them unchanged.
    virtual QByteArray encode(const QByteArray &data) { return data; }
    // The device's data in what arrived; the raw link takes it all.
    virtual QByteArray decode(const QByteArray &arrived) { return arrived; }
    // Called once connected, before open() returns.
    virtual void greet() { }
    // Writes bytes to the server as they are (not a frame: no round trip
    // is timed).
    void sendRaw(const QByteArray &bytes);
    // Waits up to `ms` for bytes from the server and takes them in.
    bool waitForArrival(int ms);

private:
    using CallScope = LinkCallScope<TcpLink>;
    friend CallScope;

    bool connectedNow() const;
    void takeArrived();
    void pullReceived();
    void announceLeftovers();
    void takeRoundTrip() const;
    void onReadyRead();
    void onDisconnected();
    void onError(QAbstractSocket::SocketError error);
    void finishLoss();
    void stopWatch();
    static Failure classify(QAbstractSocket::SocketError error);

    QTcpSocket m_socket;
    std::unique_ptr<ArrivalWatch> m_watch;
    QString m_path;
    QString m_error;
    QString m_lossReason;
    Failure m_failure = Failure::None;
    mutable QList<int> m_roundTrips; // taken from the watch when asked
    QByteArray m_received;           // the device's data, not yet read
    int m_connectMs = 0;
    int m_readLength = 0;
    int m_depth = 0;
    bool m_open = false;
    bool m_lost = false;
    bool m_greeting = false;
    bool m_announcePending = false;
};
