#include "SerialPortLink.h"

#include <QElapsedTimer>
#include <QSocketNotifier>

SerialPortLink::SerialPortLink(QObject *parent)
    : SerialLink(parent)
{
    connect(&m_port, &QSerialPort::readyRead, this, &SerialPortLink::onReadyRead);
    connect(&m_port, &QSerialPort::errorOccurred, this, &SerialPortLink::onError);
    m_gather.setSingleShot(true);
    m_gather.setInterval(0);
    connect(&m_gather, &QTimer::timeout, this, &SerialPortLink::endGathering);
}

SerialPortLink::~SerialPortLink()
{
    m_port.disconnect(this);
    if (m_port.isOpen())
        m_port.close();
}

void SerialPortLink::setGathering(int ms)
{
    m_gather.setInterval(qMax(0, ms));
}

void SerialPortLink::setPortName(const QString &path)
{
    m_path = path;
}

QString SerialPortLink::portName() const
{
    return m_path;
}

bool SerialPortLink::open()
{
    if (m_port.isOpen())
        return true;
    m_error.clear();
    m_lost = false;
    if (m_path.isEmpty()) {
        m_error = QStringLiteral("no device path");
        return false;
    }
    m_port.setPortName(m_path);
    m_port.setReadBufferSize(ReadBufferLimit);
    if (!m_port.open(QIODevice::ReadWrite)) {
        m_error = m_port.errorString();
        return false;
    }
    const bool configured = m_port.setBaudRate(QSerialPort::Baud19200) && m_port.setDataBits(QSerialPort::Data8)
                            && m_port.setParity(QSerialPort::NoParity) && m_port.setStopBits(QSerialPort::OneStop)
                            && m_port.setFlowControl(QSerialPort::NoFlowControl);
    if (!configured) {
        m_error = m_port.errorString();
        m_port.close();
        return false;
    }
    return true;
}

void SerialPortLink::close()
{
    m_gather.stop();
    if (m_port.isOpen())
        m_port.close();
}

bool SerialPortLink::isOpen() const
{
    return m_port.isOpen();
}

void SerialPortLink::setReadLength(int length)
{
    m_readLength = qMax(0, length);
}

int SerialPortLink::readLength() const
{
    return m_readLength;
}

void SerialPortLink::write(const QByteArray &bytes)
{
    if (!m_port.isOpen() || bytes.isEmpty())
        return;
    CallScope scope(*this);
    m_port.write(bytes);
    QElapsedTimer clock;
    clock.start();
    while (m_port.isOpen() && !m_lost && m_port.bytesToWrite() > 0) {
        const qint64 left = WriteTimeoutMs - clock.elapsed();
        if (left <= 0 || !m_port.waitForBytesWritten(int(left)))
            break;
    }
}

QByteArray SerialPortLink::read()
{
    if (!m_port.isOpen())
        return {};
    CallScope scope(*this);
    pullReceived();
    if (!m_port.isOpen())
        return {};
    QByteArray bytes = m_readLength > 0 ? m_port.read(m_readLength) : m_port.readAll();
    if (m_depth == 1)
        quietUntilNextRead();
    return bytes;
}

int SerialPortLink::bytesAvailable()
{
    if (!m_port.isOpen())
        return 0;
    CallScope scope(*this);
    pullReceived();
    return m_port.isOpen() ? int(m_port.bytesAvailable()) : 0;
}

QString SerialPortLink::errorText() const
{
    return m_error;
}

// Moves what the system has received into the port's buffer without the
// event loop. Each zero-timeout wait takes what is there; the loop ends when
// nothing more is waiting, the buffer is full, or after a bounded number of
// rounds against a device that never stops sending.
void SerialPortLink::pullReceived()
{
    for (int round = 0; round < 64 && m_port.isOpen() && !m_lost; ++round) {
        if (!m_port.waitForReadyRead(0))
            break;
    }
    if (m_port.isOpen() && m_port.error() == QSerialPort::TimeoutError)
        m_port.clearError();
}

// Bytes that came in while read() or write() drove the port and that the
// call did not take are announced once the event loop runs again, after the
// exchange, like any other arrival.
void SerialPortLink::announceLeftovers()
{
    if (m_announcePending || !m_port.isOpen() || m_port.bytesAvailable() == 0)
        return;
    m_announcePending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_announcePending = false;
            if (m_depth == 0 && m_port.isOpen() && m_port.bytesAvailable() > 0)
                Q_EMIT dataReceived();
        },
        Qt::QueuedConnection);
}

void SerialPortLink::onReadyRead()
{
    if (m_depth != 0 || m_gather.isActive())
        return;
    if (m_gather.interval() == 0) {
        Q_EMIT dataReceived();
        return;
    }
    // What the port has just read is in its buffer; the rest of the reply
    // waits with the system until the gathering ends.
    quietUntilNextRead();
}

// A gathering port that has just been read from is left quiet: whoever read
// comes back for the rest (the meter tick does, every 100 ms), and the
// gathering time ends the quiet for a reader that does not.
void SerialPortLink::quietUntilNextRead()
{
    if (m_gather.interval() == 0 || !m_port.isOpen() || m_lost)
        return;
    setReadNotification(false);
    m_gather.start();
}

void SerialPortLink::endGathering()
{
    setReadNotification(true);
    // Takes what the system holds; whatever is then in the buffer is
    // announced once the call ends, like any leftover.
    if (m_depth == 0 && m_port.isOpen() && !m_lost)
        bytesAvailable();
}

// QSerialPort reads from the event loop through a read notifier of its own,
// a child of the port; it enables it again whenever it is read from. Without
// such a child nothing is paused and gathering only delays the announcement.
void SerialPortLink::setReadNotification(bool enabled)
{
    const QList<QSocketNotifier *> notifiers = m_port.findChildren<QSocketNotifier *>(Qt::FindDirectChildrenOnly);
    for (QSocketNotifier *notifier : notifiers)
        if (notifier->type() == QSocketNotifier::Read)
            notifier->setEnabled(enabled);
}

void SerialPortLink::onError(QSerialPort::SerialPortError error)
{
    switch (error) {
    case QSerialPort::NoError:
    case QSerialPort::TimeoutError:
        return;
    case QSerialPort::ResourceError:
    case QSerialPort::ReadError:
    case QSerialPort::WriteError:
    case QSerialPort::DeviceNotFoundError:
        break;
    default:
        m_error = m_port.errorString();
        return;
    }
    m_error = m_port.errorString();
    // Errors while opening or after the port was closed are no loss.
    if (!m_port.isOpen() || m_lost)
        return;
    m_lost = true;
    m_lossReason = m_error;
    if (m_depth == 0)
        finishLoss();
}

void SerialPortLink::finishLoss()
{
    if (!m_lost)
        return;
    m_lost = false;
    if (m_port.isOpen())
        m_port.close();
    Q_EMIT deviceLost(m_lossReason);
}
