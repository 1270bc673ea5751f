#include "SafeFile.h"

#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <csignal>
#include <cstring>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace SafeFile {

namespace {

Result fail(Status status, const QString &reason)
{
    Result r;
    r.status = status;
    r.reason = reason.isEmpty() ? QStringLiteral("unknown error") : reason;
    return r;
}

// Gives up on the new file: QSaveFile removes it when it goes out of scope.
Result abandon(QSaveFile &file, const QString &reason)
{
    file.cancelWriting();
    return fail(Status::WriteFailed, reason);
}

} // namespace

Result write(const QString &path, const QByteArray &bytes)
{
    if (QFileInfo(path).isDir())
        return fail(Status::CannotCreate, QStringLiteral("the path is a folder, not a file"));

    // Unbuffered: each write reaches the file system at once and its result
    // is seen here. (A buffered QSaveFile flushes its last piece inside
    // commit() and moves the file over the target even when that flush
    // failed.)
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(Status::CannotCreate, file.errorString());

    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0)
            return abandon(file, n < 0 ? file.errorString() : QStringLiteral("nothing more could be written"));
        done += n;
    }
    if (!file.flush() || file.error() != QFileDevice::NoError)
        return abandon(file, file.errorString());
#ifdef Q_OS_UNIX
    // Some file systems report a full disk only when the data is synced.
    // commit() syncs too but ignores the result.
    if (::fsync(file.handle()) != 0 && errno != EINVAL && errno != EROFS)
        return abandon(file, QString::fromLocal8Bit(std::strerror(errno)));
#endif
    if (!file.commit())
        return fail(Status::WriteFailed, file.errorString());
    return {};
}

void ignoreFileSizeSignal()
{
#ifdef SIGXFSZ
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

} // namespace SafeFile
