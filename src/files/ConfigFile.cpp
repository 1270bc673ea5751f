#include "ConfigFile.h"

#include "BoundedFile.h"
#include "SafeFile.h"

#include <QFileInfo>

namespace ConfigFile {

namespace {

LoadResult failLoad(Status status, const QString &reason, qint64 length = -1)
{
    LoadResult r;
    r.status = status;
    r.reason = reason;
    r.length = length;
    return r;
}

SaveResult failSave(Status status, const QString &reason)
{
    SaveResult r;
    r.status = status;
    r.reason = reason;
    return r;
}

QString lengthReason(qint64 length)
{
    return QStringLiteral("the file is %1 bytes long; a configuration file is exactly %2 bytes")
        .arg(length)
        .arg(ProgramImage::Size);
}

} // namespace

bool hasConfigExtension(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    const int dot = int(name.lastIndexOf(QLatin1Char('.')));
    return dot >= 0 && name.mid(dot).toLower() == QLatin1String(Extension);
}

namespace {

LoadResult readBytes(const QString &path, QByteArray &bytes, bool needExtension)
{
    if (needExtension && !hasConfigExtension(path))
        return failLoad(Status::WrongExtension, QStringLiteral("the file name does not end in .kvr"));

    // Read whole only when it is exactly one program: anything larger is
    // refused from its size alone, without reading it.
    const BoundedFile::Result read
        = BoundedFile::read(path, ProgramImage::Size, QStringLiteral("a configuration file"));
    switch (read.status) {
    case BoundedFile::Status::Ok:
        break;
    case BoundedFile::Status::TooLarge:
        return failLoad(Status::WrongLength, lengthReason(read.size), read.size);
    case BoundedFile::Status::ReadFailed:
        return failLoad(Status::ReadFailed, read.reason);
    case BoundedFile::Status::Missing:
    case BoundedFile::Status::NotAFile:
    case BoundedFile::Status::CannotOpen:
        return failLoad(Status::CannotOpen, read.reason);
    }
    bytes = read.bytes;
    const qint64 length = bytes.size();
    if (length != ProgramImage::Size)
        return failLoad(Status::WrongLength, lengthReason(length), length);

    LoadResult r;
    r.length = length;
    return r;
}

LoadResult loadChecked(const QString &path, ProgramImage &image, bool needExtension)
{
    QByteArray bytes;
    LoadResult r = readBytes(path, bytes, needExtension);
    if (!r.ok())
        return r;
    ProgramImage loaded;
    loaded.assign(bytes);
    r.dataError = loaded.checkRanges(&r.corrections);
    image = loaded;
    return r;
}

LoadResult loadAsIs(const QString &path, ProgramImage &image, bool needExtension)
{
    QByteArray bytes;
    LoadResult r = readBytes(path, bytes, needExtension);
    if (r.ok())
        image.assign(bytes);
    return r;
}

SaveResult saveBytes(const QString &path, const ProgramImage &image, bool needExtension)
{
    if (needExtension && !hasConfigExtension(path))
        return failSave(Status::WrongExtension, QStringLiteral("the file name does not end in .kvr"));
    if (path.isEmpty())
        return failSave(Status::CannotOpen, QStringLiteral("no file was named"));
    if (QFileInfo(path).isDir())
        return failSave(Status::CannotOpen, QStringLiteral("the path is a folder, not a file"));

    const SafeFile::Result written = SafeFile::write(path, image.toByteArray());
    if (!written.ok())
        return failSave(written.status == SafeFile::Status::CannotCreate ? Status::CannotOpen : Status::WriteFailed,
                        written.reason);

    const qint64 length = QFileInfo(path).size();
    if (length != ProgramImage::Size)
        return failSave(Status::LengthAfterSave, lengthReason(length));
    return {};
}

} // namespace

LoadResult load(const QString &path, ProgramImage &image)
{
    return loadChecked(path, image, true);
}

LoadResult loadUnchecked(const QString &path, ProgramImage &image)
{
    return loadAsIs(path, image, true);
}

SaveResult save(const QString &path, const ProgramImage &image)
{
    return saveBytes(path, image, true);
}

LoadResult loadProgram(const QString &path, ProgramImage &image)
{
    return loadChecked(path, image, false);
}

LoadResult loadProgramUnchecked(const QString &path, ProgramImage &image)
{
    return loadAsIs(path, image, false);
}

SaveResult saveProgram(const QString &path, const ProgramImage &image)
{
    return saveBytes(path, image, false);
}

} // namespace ConfigFile
