#pragma once

#include "LinkCallScope.h"
#include "SerialLink.h"

#include <QSerialPort>
#include <QTimer>

// SerialLink on a real serial device or pseudo-terminal through QSerialPort.
//
// QSerialPort moves bytes between the device and its buffers only from the
// event loop or inside its wait functions. The exchanges block the
// user-interface thread, so read() and write() drive the port themselves:
// read() collects what the system has received with zero-timeout waits, and
// write() waits until the frame has been handed to the system. While they do
// so, arriving data is not announced through dataReceived(); outside them the
// event loop announces it, and what such a call left unread is announced once
// the event loop runs again.
//
// Outside those calls arrivals can be gathered (setGathering): at 19200 baud
// a reply trickles in a character or two at a time, and waking for each costs
// more than the reply is worth where nobody needs it at once. The port then
// stops listening for the gathering time after each read and after the first
// arrival; a read in that time takes everything, and at its end what came
// meanwhile is announced at once.
//
// A device that vanishes (USB adapter pulled, terminal hung up) makes the
// port report read, write or resource errors, repeatedly from the event loop.
// The adapter closes the port at the first of them and raises deviceLost()
// once; opening again works once the device is back.
class SerialPortLink : public SerialLink
{
    Q_OBJECT

public:
    // Bytes kept in the port's own buffer at most; an endless stream beyond
    // that stays with the system until it is read.
    static constexpr qint64 ReadBufferLimit = 64 * 1024;
    // How long a write may wait for the system to take the frame.
    static constexpr int WriteTimeoutMs = 2000;
    // Gathering time of the main window's port, whose meter frames are taken
    // by the 100 ms meter tick: longer than a tick, so that the tick, not the
    // gathering, normally takes what came.
    static constexpr int MeterGatherMs = 150;

    explicit SerialPortLink(QObject *parent = nullptr);
    ~SerialPortLink() override;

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

    // How long arrivals outside read() and write() are gathered before they
    // are announced; 0 (the default) announces each arrival at once.
    void setGathering(int ms);

private:
    using CallScope = LinkCallScope<SerialPortLink>;
    friend CallScope;

    void pullReceived();
    void announceLeftovers();
    void onReadyRead();
    void quietUntilNextRead();
    void endGathering();
    void setReadNotification(bool enabled);
    void onError(QSerialPort::SerialPortError error);
    void finishLoss();

    QSerialPort m_port;
    QTimer m_gather;
    QString m_path;
    QString m_error;
    QString m_lossReason;
    int m_readLength = 0;
    int m_depth = 0;     // > 0 while read() or write() drive the port
    bool m_lost = false; // a loss was seen and is not yet reported
    bool m_announcePending = false;
};
