#include "ToolOutput.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>

ToolOutput::Device::Device(int fd)
    : m_fd(fd)
{
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

void ToolOutput::Device::setFailure(int error)
{
    if (m_errno == 0)
        m_errno = error;
}

qint64 ToolOutput::Device::writeData(const char *data, qint64 length)
{
    // A table with a hole in it is worse than a cut one: once a write
    // failed, nothing after it is written.
    if (m_errno != 0)
        return -1;
    qint64 done = 0;
    while (done < length) {
        const ssize_t n = ::write(m_fd, data + done, size_t(length - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            setFailure(n < 0 ? errno : EIO);
            return -1;
        }
        done += n;
    }
    return done;
}

ToolOutput::ToolOutput(int fd)
    : m_device(fd)
    , m_stream(&m_device)
    , m_fd(fd)
{ }

ToolOutput::~ToolOutput()
{
    if (!m_finished)
        m_stream.flush();
}

bool ToolOutput::finish(QString *reason)
{
    if (!m_finished) {
        m_finished = true;
        m_stream.flush();
        if (m_stream.status() != QTextStream::Ok)
            m_device.setFailure(EIO);
        // A descriptor that was never open failed the writes already, if
        // there were any.
        if (::close(m_fd) != 0 && errno != EINTR && errno != EBADF)
            m_device.setFailure(errno);
        m_device.close();
    }
    if (m_device.failure() == 0)
        return true;
    if (reason)
        *reason = QString::fromLocal8Bit(std::strerror(m_device.failure()));
    return false;
}
