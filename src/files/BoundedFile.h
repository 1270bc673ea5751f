#pragma once

#include <QByteArray>
#include <QString>

// Reading a whole file that comes from outside the program (a program text,
// a filter text, a configuration file, the settings file) without ever
// waiting on it or reading without end. Only a regular file is read: a
// folder, a FIFO, a device or a socket is refused with a message, before
// anything is read from it, and so is a file larger than the limit the
// caller gives. Nothing here blocks: a FIFO is never opened for reading
// without O_NONBLOCK, and at most the limit plus one byte is ever read.
namespace BoundedFile {

enum class Status {
    Ok,
    Missing,    // nothing at the path (or the path is empty)
    NotAFile,   // a folder, a FIFO, a device file, a socket
    TooLarge,   // over the limit
    CannotOpen, // no permission, or the system refused it otherwise
    ReadFailed, // the file system reported an error while reading
};

struct Result {
    Status status = Status::Ok;
    QString reason;   // readable cause when not Ok, e.g. "a FIFO (named pipe), not a regular file"
    qint64 size = -1; // the file's size, when it is known
    QByteArray bytes; // the whole file when Ok
    bool ok() const { return status == Status::Ok; }
};

// What is at `path`, without opening it: Ok for a regular file of at most
// `maxBytes` (or for nothing there when `missingIsOk`). `what` names the
// kind of file in the message about its size ("a filter text").
Result inspect(const QString &path, qint64 maxBytes, const QString &what, bool missingIsOk = false);

// The whole file, or why not.
Result read(const QString &path, qint64 maxBytes, const QString &what);

} // namespace BoundedFile
