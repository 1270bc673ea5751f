#pragma once

#include "model/ProgramImage.h"

#include <QList>
#include <QString>

// Configuration files: one device program, the 674 bytes of the image in
// memory order, nothing else. The extension is ".kvr" in any case.
namespace ConfigFile {

constexpr const char *Extension = ".kvr";

enum class Status {
    Ok,
    WrongExtension,  // the path does not end in .kvr
    CannotOpen,      // missing, not a regular file, no permission, cannot be created
    WrongLength,     // not exactly 674 bytes
    ReadFailed,      // the file system reported an error while reading
    WriteFailed,     // writing, flushing or replacing the file failed
    LengthAfterSave, // the saved file is not 674 bytes long
};

struct LoadResult {
    Status status = Status::Ok;
    QString reason;                     // readable cause when status is not Ok
    qint64 length = -1;                 // length found, when known
    bool dataError = false;             // fields were out of range (and corrected)
    QList<RangeCorrection> corrections; // what the range check changed or reported
    bool ok() const { return status == Status::Ok; }
};

struct SaveResult {
    Status status = Status::Ok;
    QString reason;
    bool ok() const { return status == Status::Ok; }
};

bool hasConfigExtension(const QString &path);

// Reads a file into `image`. Only a file of exactly 674 bytes is taken; it is
// then range-checked and its corrected values go into the image. On any
// failure the image is left exactly as it was.
LoadResult load(const QString &path, ProgramImage &image);

// The same checks of name and length, but the bytes go into `image` as they
// are, without the range check (for tools that show what a file holds).
LoadResult loadUnchecked(const QString &path, ProgramImage &image);

// Writes the image. The file is written beside the target and only then
// moved over it, so a failed save never destroys the previous file.
SaveResult save(const QString &path, const ProgramImage &image);

// The same three for a file of any name: the entries of the custom
// configuration catalogue carry no extension.
LoadResult loadProgram(const QString &path, ProgramImage &image);
LoadResult loadProgramUnchecked(const QString &path, ProgramImage &image);
SaveResult saveProgram(const QString &path, const ProgramImage &image);

} // namespace ConfigFile
