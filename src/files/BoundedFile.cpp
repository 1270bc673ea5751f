#include "BoundedFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace BoundedFile {

namespace {

Result fail(Status status, const QString &reason, qint64 size = -1)
{
    Result r;
    r.status = status;
    r.reason = reason;
    r.size = size;
    return r;
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// A refusal for anything that is not a regular file; Ok otherwise.
Result judge(const struct stat &st, qint64 maxBytes, const QString &what)
{
    if (S_ISDIR(st.st_mode))
        return fail(Status::NotAFile, QStringLiteral("a folder, not a regular file"));
    if (S_ISFIFO(st.st_mode))
        return fail(Status::NotAFile, QStringLiteral("a FIFO (named pipe), not a regular file"));
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        return fail(Status::NotAFile, QStringLiteral("a device file, not a regular file"));
    if (S_ISSOCK(st.st_mode))
        return fail(Status::NotAFile, QStringLiteral("a socket, not a regular file"));
    if (!S_ISREG(st.st_mode))
        return fail(Status::NotAFile, QStringLiteral("not a regular file"));
    const qint64 size = qint64(st.st_size);
    if (size > maxBytes)
        return fail(Status::TooLarge,
                    QStringLiteral("%1 bytes is too large for %2 (at most %3 bytes)").arg(size).arg(what).arg(maxBytes),
                    size);
    Result r;
    r.size = size;
    return r;
}

Result statPath(const QByteArray &native, qint64 maxBytes, const QString &what, bool missingIsOk)
{
    struct stat st { };
    if (::stat(native.constData(), &st) != 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            return missingIsOk ? Result{} : fail(Status::Missing, QStringLiteral("the file does not exist"));
        return fail(Status::CannotOpen, systemError(error));
    }
    return judge(st, maxBytes, what);
}

} // namespace

Result inspect(const QString &path, qint64 maxBytes, const QString &what, bool missingIsOk)
{
    if (path.isEmpty())
        return missingIsOk ? Result{} : fail(Status::Missing, QStringLiteral("no file was named"));
    return statPath(QFile::encodeName(path), maxBytes, what, missingIsOk);
}

Result read(const QString &path, qint64 maxBytes, const QString &what)
{
    if (path.isEmpty())
        return fail(Status::Missing, QStringLiteral("no file was named"));
    const QByteArray native = QFile::encodeName(path);
    // Looked at first, so that a FIFO or a device is never opened at all.
    Result looked = statPath(native, maxBytes, what, false);
    if (!looked.ok())
        return looked;

    // O_NONBLOCK: should the path have become a FIFO since, the open does
    // not wait for a writer; the second look below then refuses it.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        return fail(error == ENOENT ? Status::Missing : Status::CannotOpen,
                    error == ENOENT ? QStringLiteral("the file does not exist") : systemError(error));
    }
    struct stat st { };
    Result r = ::fstat(fd, &st) == 0 ? judge(st, maxBytes, what) : fail(Status::ReadFailed, systemError(errno));
    if (!r.ok()) {
        ::close(fd);
        return r;
    }

    // At most one byte more than the limit: a file that grows meanwhile, or
    // one that tells no size (as files of /proc do), is still refused.
    QByteArray bytes(qsizetype(qMin<qint64>(maxBytes + 1, qMax<qint64>(r.size + 1, 4096))), Qt::Uninitialized);
    qint64 got = 0;
    for (;;) {
        if (got == bytes.size()) {
            if (got > maxBytes)
                break;
            bytes.resize(qsizetype(qMin<qint64>(maxBytes + 1, got * 2)));
        }
        const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            ::close(fd);
            return fail(Status::ReadFailed, systemError(error), r.size);
        }
        if (n == 0)
            break;
        got += n;
    }
    ::close(fd);
    if (got > maxBytes)
        return fail(Status::TooLarge, QStringLiteral("too large for %1 (more than %2 bytes)").arg(what).arg(maxBytes),
                    got);
    bytes.truncate(qsizetype(got));
    r.bytes = bytes;
    r.size = got;
    return r;
}

} // namespace BoundedFile
