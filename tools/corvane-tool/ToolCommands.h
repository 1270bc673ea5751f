#pragma once

#include <QStringList>
#include <QTextStream>

// Exit codes shared by every command.
namespace Exit {
constexpr int Ok = 0;
constexpr int DataError = 1;    // fields out of range (check, pull, push)
constexpr int Usage = 2;        // wrong arguments, or a file that cannot be used
constexpr int DeviceFailed = 3; // the device did not answer or the transfer failed
// Returned by a command whose arguments are wrong: main prints the usage
// and the program exits with Usage.
constexpr int BadArguments = -1;
} // namespace Exit

struct ToolIo {
    QTextStream &out;
    QTextStream &err;
};

// Each command gets its arguments after the command word. A command that
// finds its arguments wrong returns Exit::BadArguments after saying why.
int cmdNew(const QStringList &args, ToolIo io);
int cmdShow(const QStringList &args, ToolIo io);
int cmdCheck(const QStringList &args, ToolIo io);
int cmdResponse(const QStringList &args, ToolIo io);
int cmdGraph(const QStringList &args, ToolIo io);
int cmdPull(const QStringList &args, ToolIo io);
int cmdPush(const QStringList &args, ToolIo io);
int cmdCompile(const QStringList &args, ToolIo io);
int cmdCatalogue(const QStringList &args, ToolIo io);

// Loads a configuration file or a catalogue entry for a command; prints the
// reason and returns false when it cannot be used.
class ProgramImage;
bool loadForTool(const QString &path, ProgramImage &image, ToolIo io, bool *dataError = nullptr);
