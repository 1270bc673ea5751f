#pragma once

#include "ToolCommands.h"

#include <QCommandLineOption>

#include <memory>

class LineRecord;
class PortLink;

// The record of the line a device command keeps with --record FILE: one
// file for the whole command, every link the command opens written into it.
// The file is made before the device is touched; when it cannot be made
// the command stops with Exit::Usage, having sent nothing.
class ToolRecord
{
public:
    ToolRecord();
    ~ToolRecord();
    ToolRecord(const ToolRecord &) = delete;
    ToolRecord &operator=(const ToolRecord &) = delete;

    static QCommandLineOption option();

    // Makes the file at `path` (nothing for ""); false after saying why
    // ("pull: FILE: ...").
    bool open(const QString &path, const QString &command, ToolIo io);
    // Writes what goes over `link` into the record, when there is one.
    void watch(PortLink &link) const;
    // Says so on the error stream when the record could not be written to
    // the end (the command's exit code stays its own).
    void finish(ToolIo io);

private:
    QString m_command;
    std::unique_ptr<LineRecord> m_record;
};
