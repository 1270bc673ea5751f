#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

// The serial line to the device, as the exchanges see it. Every call is made
// on the user-interface thread. Reads never block: they return what has
// arrived so far. The production adapter is SerialPortLink; tests use a
// scripted fake.
class SerialLink : public QObject
{
    Q_OBJECT

public:
    explicit SerialLink(QObject *parent = nullptr);
    ~SerialLink() override;

    // Device path of the port (takes effect at the next open).
    virtual void setPortName(const QString &path) = 0;
    virtual QString portName() const = 0;

    // Opens the port at 19200 baud, no parity, 8 data bits, 1 stop bit, for
    // this process alone. May fail; isOpen() tells.
    virtual bool open() = 0;
    // Always succeeds; nothing happens when the port is closed.
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    // The most bytes one read() returns; 0 = everything that has arrived.
    virtual void setReadLength(int length) = 0;
    virtual int readLength() const = 0;

    // Sends all bytes of one frame. Nothing is sent while the port is closed.
    virtual void write(const QByteArray &bytes) = 0;
    // Returns what has arrived so far (at most the read length) and removes
    // it; empty when nothing arrived or the port is closed.
    virtual QByteArray read() = 0;
    // Bytes that have arrived and would be returned by the next reads.
    virtual int bytesAvailable() = 0;
    // Reads once and throws the result away.
    virtual void discard();

    // Why the last open failed, or what went wrong with the port.
    virtual QString errorText() const = 0;

    // How much later than over a cable the device's answers come back (a
    // port reached over the network); every wait of an exchange is that much
    // longer. 0 for a serial port: the waits are made for the cable.
    virtual int addedWaitMs() const { return 0; }

Q_SIGNALS:
    // Bytes arrived while no exchange was reading (delivered by the event
    // loop). The receiver reads them with read().
    void dataReceived();
    // The device vanished (adapter unplugged, terminal hung up). The port has
    // already been closed; this is raised once per loss.
    void deviceLost(const QString &reason);
};

// The open procedure shared by every dialog that opens the port: close it if
// open, set the device path, open, set the read length, and empty the receive
// buffer (discardPending). Returns whether the port is open.
bool openPort(SerialLink &link, const QString &path, int readLength);

// Throws away everything that waits on the port, whatever the read length:
// reads once, and while more is waiting reads without a limit (the read
// length is the caller's again afterwards). A device that never stops
// sending cannot hold it: it gives up after MaxDiscardRounds such reads.
inline constexpr int MaxDiscardRounds = 16;
void discardPending(SerialLink &link);
