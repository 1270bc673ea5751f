/*
 * Keeps a symbolic link pointing at a terminal without overwriting what others put at that path.
 * point() replaces a link only if this object placed it or if it leads to a terminal that is gone,
 * and remembers path and target; remove() uses these to delete the link only while it is
 * unchanged.
 */
#include "TerminalLink.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

QString TerminalLink::readLink(const QString &path)
{
    const QByteArray p = QFile::encodeName(path);
    char buffer[4096];
    // readlink() adds no terminating zero, so the length it returns sets the end of the text.
    const ssize_t n = ::readlink(p.constData(), buffer, sizeof buffer - 1);
    if (n < 0)
        return QString();
    return QFile::decodeName(QByteArray(buffer, n));
}

bool TerminalLink::point(const QString &linkPath, const QString &target, QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    const QByteArray link = QFile::encodeName(linkPath);
    struct stat st { };
    // lstat() looks at the link itself, so a link whose terminal is gone is still found; stat()
    // below follows it to learn whether the terminal exists.
    if (::lstat(link.constData(), &st) == 0) {
        if (!S_ISLNK(st.st_mode))
            return fail(QStringLiteral("%1 exists and is not a symbolic link; not replaced").arg(linkPath));
        const QString old = readLink(linkPath);
        // Our own link may be moved to a new terminal even while the old one still exists.
        const bool ours = linkPath == m_path && old == m_target;
        if (!ours) {
            if (!old.startsWith(QLatin1String("/dev/pts/")))
                return fail(QStringLiteral("%1 is a link to %2, not to a terminal; not replaced").arg(linkPath, old));
            struct stat targetStat { };
            if (::stat(QFile::encodeName(old).constData(), &targetStat) == 0)
                return fail(QStringLiteral("%1 points to %2, which is in use; remove the link if it is stale")
                                .arg(linkPath, old));
        }
    } else if (errno != ENOENT) {
        return fail(QStringLiteral("%1: %2").arg(linkPath, systemError()));
    }

    // The new link is made beside the old one and renamed over it, so the path never goes missing
    // in between. symlink() refuses an existing name, so a leftover is removed first.
    const QByteArray temp = link + ".new-" + QByteArray::number(qint64(::getpid()));
    ::unlink(temp.constData());
    if (::symlink(QFile::encodeName(target).constData(), temp.constData()) != 0)
        return fail(QStringLiteral("cannot make a link next to %1: %2").arg(linkPath, systemError()));
    if (::rename(temp.constData(), link.constData()) != 0) {
        // Taken before unlink(), which may change errno.
        const QString why = systemError();
        ::unlink(temp.constData());
        return fail(QStringLiteral("cannot place the link %1: %2").arg(linkPath, why));
    }
    m_path = linkPath;
    m_target = target;
    return true;
}

bool TerminalLink::remove(QString *note)
{
    if (m_path.isEmpty())
        return true;
    const QString now = readLink(m_path);
    bool removed = false;
    if (now == m_target) {
        removed = ::unlink(QFile::encodeName(m_path).constData()) == 0;
        if (!removed && note)
            *note = QStringLiteral("cannot remove %1: %2").arg(m_path, systemError());
    } else if (note) {
        *note = QStringLiteral("%1 was changed by someone else; left alone").arg(m_path);
    }
    // Forgotten whatever happened above, so a second call does nothing and returns true.
    m_path.clear();
    m_target.clear();
    return removed;
}
