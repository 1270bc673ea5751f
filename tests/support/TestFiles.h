#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>

// Whole files for tests, and a size limit on this process's writes.

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Empty when the file cannot be read.
inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every write of this process fails beyond `bytes` while it lives, as a
// nearly full disk would: the write returns what fitted, then EFBIG.
class SizeLimit
{
public:
    explicit SizeLimit(rlim_t bytes)
    {
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit small = m_old;
        small.rlim_cur = bytes;
        m_set = setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~SizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_handler);
    }
    SizeLimit(const SizeLimit &) = delete;
    SizeLimit &operator=(const SizeLimit &) = delete;
    bool isSet() const { return m_set; }

private:
    rlimit m_old{};
    void (*m_handler)(int) = nullptr;
    bool m_set = false;
};

// A small, nearly empty disk: a tmpfs of `size` ("64k") mounted at `point`
// in a mount namespace of this process's own (needs root). Returns the mount
// point, or an empty string with the reason in `whyNot`.
inline QString mountSmallTmpfs(const QString &point, const char *size, QString *whyNot)
{
    const QByteArray options = QByteArray("size=") + size + ",mode=0755";
    if (::unshare(CLONE_NEWNS) != 0) {
        *whyNot = QStringLiteral("no mount namespace of our own: ") + QString::fromLocal8Bit(strerror(errno));
        return {};
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
        || ::mount("corvane-test", QFile::encodeName(point).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                   options.constData())
               != 0) {
        *whyNot = QStringLiteral("cannot mount a tmpfs: ") + QString::fromLocal8Bit(strerror(errno));
        return {};
    }
    return point;
}

inline void unmountTmpfs(const QString &point)
{
    if (!point.isEmpty())
        ::umount2(QFile::encodeName(point).constData(), MNT_DETACH);
}
