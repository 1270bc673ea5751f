#pragma once

#include <QByteArray>
#include <QString>

// A pseudo-terminal pair for tests of the real serial adapter: the program
// opens slavePath() as its serial device; the test plays the device on the
// master side.
class TestPty
{
public:
    TestPty();
    ~TestPty();
    TestPty(const TestPty &) = delete;
    TestPty &operator=(const TestPty &) = delete;

    bool isValid() const { return m_master >= 0; }
    QString slavePath() const { return m_slavePath; }
    int masterFd() const { return m_master; }

    // Writes as much as the terminal takes at once; returns how much that was.
    qint64 write(const QByteArray &bytes);
    // What the program has written, collected for up to `timeoutMs` until
    // `expected` bytes are there (0 = whatever arrives within the time).
    QByteArray read(int timeoutMs, int expected = 0);
    // Hangs up: the program's side sees the device vanish.
    void hangUp();

private:
    int m_master = -1;
    QString m_slavePath;
};
