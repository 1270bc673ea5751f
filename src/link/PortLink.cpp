#include "PortLink.h"

#include "LinkTap.h"
#include "Rfc2217Link.h"
#include "SerialPortLink.h"
#include "TcpLink.h"

LinkTap::~LinkTap() = default;

namespace {

bool isTelnetPath(const QString &path)
{
    return path.startsWith(QLatin1String(TcpLink::TelnetScheme));
}

const QMetaObject &kindFor(const QString &path)
{
    if (isTelnetPath(path))
        return Rfc2217Link::staticMetaObject;
    if (TcpLink::isNetworkPath(path))
        return TcpLink::staticMetaObject;
    return SerialPortLink::staticMetaObject;
}

} // namespace

std::unique_ptr<SerialLink> makeLinkFor(const QString &path)
{
    if (isTelnetPath(path))
        return std::make_unique<Rfc2217Link>();
    if (TcpLink::isNetworkPath(path))
        return std::make_unique<TcpLink>();
    return std::make_unique<SerialPortLink>();
}

bool sameLinkKind(const SerialLink &link, const QString &path)
{
    // Exactly the kind: the telnet link is a network link too.
    return link.metaObject() == &kindFor(path);
}

PortLink::PortLink(QObject *parent)
    : SerialLink(parent)
{
    replaceInner(makeLinkFor(QString()));
}

PortLink::~PortLink() = default;

void PortLink::replaceInner(std::unique_ptr<SerialLink> inner)
{
    if (m_inner) {
        m_inner->close();
        disconnect(m_inner.get(), nullptr, this, nullptr);
    }
    m_inner = std::move(inner);
    connect(m_inner.get(), &SerialLink::dataReceived, this, &SerialLink::dataReceived);
    connect(m_inner.get(), &SerialLink::deviceLost, this, [this](const QString &reason) {
        if (m_tap)
            m_tap->event(QStringLiteral("lost: %1").arg(reason));
        Q_EMIT deviceLost(reason);
    });
    applyGathering();
}

void PortLink::applyGathering()
{
    if (auto *serial = qobject_cast<SerialPortLink *>(m_inner.get()))
        serial->setGathering(m_gatherMs);
}

void PortLink::setGathering(int ms)
{
    m_gatherMs = ms;
    applyGathering();
}

void PortLink::setPortName(const QString &path)
{
    if (!sameLinkKind(*m_inner, path)) {
        const int length = m_inner->readLength();
        replaceInner(makeLinkFor(path));
        m_inner->setReadLength(length);
    }
    m_inner->setPortName(path);
}

QString PortLink::portName() const
{
    return m_inner->portName();
}

bool PortLink::open()
{
    const bool opened = m_inner->open();
    if (m_tap)
        m_tap->event(opened ? QStringLiteral("open %1").arg(m_inner->portName())
                            : QStringLiteral("open %1 failed: %2").arg(m_inner->portName(), m_inner->errorText()));
    return opened;
}

void PortLink::close()
{
    const bool wasOpen = m_inner->isOpen();
    m_inner->close();
    if (m_tap && wasOpen)
        m_tap->event(QStringLiteral("close %1").arg(m_inner->portName()));
}

bool PortLink::isOpen() const
{
    return m_inner->isOpen();
}

void PortLink::setReadLength(int length)
{
    m_inner->setReadLength(length);
}

int PortLink::readLength() const
{
    return m_inner->readLength();
}

void PortLink::write(const QByteArray &bytes)
{
    if (m_tap && m_inner->isOpen())
        m_tap->sent(bytes);
    m_inner->write(bytes);
}

QByteArray PortLink::read()
{
    QByteArray bytes = m_inner->read();
    if (m_tap && !bytes.isEmpty())
        m_tap->received(bytes);
    return bytes;
}

int PortLink::bytesAvailable()
{
    return m_inner->bytesAvailable();
}

void PortLink::discard()
{
    // Through read(), so that what is thrown away is recorded too.
    read();
}

QString PortLink::errorText() const
{
    return m_inner->errorText();
}

int PortLink::addedWaitMs() const
{
    return m_inner->addedWaitMs();
}

void PortLink::setTap(LinkTap *tap)
{
    m_tap = tap;
}
