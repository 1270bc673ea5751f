#pragma once

#include <QByteArray>
#include <QString>

// Writing a whole file so that a failure never costs the file that was
// there. The bytes go into a new file beside the target, every write is
// checked, the new file is synced to the disk, and only then is it moved
// over the target. On any failure the target is left exactly as it was and
// the new file is removed.
//
// A process that writes files should ignore SIGXFSZ, so that a file-size
// limit arrives here as a failed write (see ignoreFileSizeSignal).
namespace SafeFile {

enum class Status {
    Ok,
    CannotCreate, // the path is a folder, the folder is missing or not writable
    WriteFailed,  // a write, the sync or the final move failed (full disk, size limit, ...)
};

struct Result {
    Status status = Status::Ok;
    QString reason; // readable cause, e.g. "No space left on device"
    bool ok() const { return status == Status::Ok; }
};

Result write(const QString &path, const QByteArray &bytes);

// Makes the file-size limit (ulimit -f) fail the write with EFBIG instead of
// ending the process with SIGXFSZ. Call once at the start of main.
void ignoreFileSizeSignal();

} // namespace SafeFile
