#pragma once

#include "SerialLink.h"

#include <memory>

class LinkTap;

// The link the program and the tool use: it takes its kind from the port's
// path when the path is set, and passes every call to a link of that kind.
// A device path (/dev/ttyUSB0, a pseudo-terminal) is a SerialPortLink,
// "tcp:HOST:PORT" a TcpLink (a serial device server on the network),
// "rfc2217:HOST:PORT" an Rfc2217Link (the same through telnet, setting the
// server's line itself).
//
// What moves through it can be watched by a LinkTap (the line record); the
// tap may be set or removed at any time, also while the port is open.
class PortLink : public SerialLink
{
    Q_OBJECT

public:
    explicit PortLink(QObject *parent = nullptr);
    ~PortLink() override;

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
    void discard() override;
    QString errorText() const override;
    int addedWaitMs() const override;

    // Gathering of arrivals outside the exchanges (see SerialPortLink); kept
    // for every kind that gathers, also after a change of kind.
    void setGathering(int ms);

    // nullptr: nothing watches. The tap is not owned.
    void setTap(LinkTap *tap);
    LinkTap *tap() const { return m_tap; }

    // The link the calls go to (for tests and for kind-specific settings).
    SerialLink &inner() { return *m_inner; }

private:
    void replaceInner(std::unique_ptr<SerialLink> inner);
    void applyGathering();

    std::unique_ptr<SerialLink> m_inner;
    LinkTap *m_tap = nullptr;
    int m_gatherMs = 0;
};

// A new link of the kind the path names (not opened).
std::unique_ptr<SerialLink> makeLinkFor(const QString &path);
// Whether a path names the same kind of link as a link in use.
bool sameLinkKind(const SerialLink &link, const QString &path);
