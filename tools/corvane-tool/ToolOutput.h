#pragma once

#include <QIODevice>
#include <QString>
#include <QTextStream>

// The standard output of the tool. Every command prints through the one
// stream this gives, so that a table that cannot be written whole (a full
// disk, /dev/full, a file-size limit) is noticed in one place: after the
// first failed write nothing more goes out, and finish() reports it.
class ToolOutput
{
public:
    // Writes to the file descriptor `fd` (the standard output in the tool).
    explicit ToolOutput(int fd);
    ~ToolOutput();
    ToolOutput(const ToolOutput &) = delete;
    ToolOutput &operator=(const ToolOutput &) = delete;

    QTextStream &stream() { return m_stream; }

    // Flushes what is still buffered and closes the descriptor, which is
    // where some file systems report a failed write first. Returns false,
    // with the reason, when any part of the output was not written. Nothing
    // is written after this.
    bool finish(QString *reason);

private:
    class Device : public QIODevice
    {
    public:
        explicit Device(int fd);
        int failure() const { return m_errno; }
        void setFailure(int error);

    protected:
        qint64 readData(char *, qint64) override { return -1; }
        qint64 writeData(const char *data, qint64 length) override;

    private:
        int m_fd;
        int m_errno = 0; // the first failure; 0 while every write landed
    };

    Device m_device;
    QTextStream m_stream;
    int m_fd;
    bool m_finished = false;
};
