#pragma once

#include "files/ConfigFile.h"

#include <QStringList>
#include <QTextStream>

class QCommandLineOption;
class QCommandLineParser;

// Exit codes shared by every command.
namespace Exit {
constexpr int Ok = 0;
constexpr int DataError = 1;    // fields out of range (check, pull, push)
constexpr int Usage = 2;        // wrong arguments, or a file that cannot be used
constexpr int DeviceFailed = 3; // the device did not answer or the transfer failed
constexpr int NoDevice = 4;     // apply: no device answered on the port
// Returned by a command whose arguments are wrong: main prints the usage
// and the program exits with Usage.
constexpr int BadArguments = -1;
// Returned by a command asked for --help: main prints the command's usage on
// the output and the program exits with Ok.
constexpr int HelpAsked = -2;
} // namespace Exit

struct ToolIo {
    QTextStream &out;
    QTextStream &err;
};

// Each command gets its arguments after the command word. A command that
// finds its arguments wrong returns Exit::BadArguments after saying why.
// Everything a command prints goes through io.out, which main checks.
int cmdNew(const QStringList &args, ToolIo io);
int cmdShow(const QStringList &args, ToolIo io);
int cmdCheck(const QStringList &args, ToolIo io);
int cmdResponse(const QStringList &args, ToolIo io);
int cmdGraph(const QStringList &args, ToolIo io);
int cmdScan(const QStringList &args, ToolIo io);
int cmdPull(const QStringList &args, ToolIo io);
int cmdPush(const QStringList &args, ToolIo io);
int cmdApply(const QStringList &args, ToolIo io);
int cmdCompile(const QStringList &args, ToolIo io);
int cmdCatalogue(const QStringList &args, ToolIo io);

// Reads a command's arguments (those after its word) with `parser`, which
// holds the command's own options; -h and --help are added here. A valued
// option given twice is refused. Returns Exit::Ok when the command goes on,
// Exit::HelpAsked, or Exit::BadArguments after saying why ("command: ...").
int readArguments(const QString &command, QCommandLineParser &parser, const QStringList &args, ToolIo io);

// The value of --id: one device id ("7", "07") or several on a shared line
// ("1,3,7", "1-5,9"), in ascending order, each once. On anything else, false
// with the reason in `problem`.
bool readDeviceIds(const QString &value, QList<int> *ids, QString *problem);
// "07"
QString deviceIdText(int id);

// What every device command is given: --port PATH, --id with one or several
// ids, and at most one file.
struct DeviceTarget {
    QString port;
    QList<int> ids; // one, or several sharing the line
    QString file;   // "" when none was given
    QString record; // --record FILE, "" when none was given
};
// Reads them from `parser` (which holds the options `port` and `id`); on
// anything missing or wrong, the reason ("give the serial device with --port
// PATH").
QString readDeviceTarget(const QCommandLineParser &parser, const QCommandLineOption &port,
                         const QCommandLineOption &id, DeviceTarget *target);

// How a command takes the fields of a program file.
enum class Loading {
    Checked,  // out-of-range fields corrected, as the program corrects them on opening
    AsStored, // every byte as the file holds it
};

// Loads a configuration file (FILE.kvr) or a custom configuration (a file
// whose name ends in "tovplant") for a command; every command that reads a
// program file reads it here. Prints the reason and returns false when the
// file cannot be used. `result`, when given, receives what the load found
// (the corrections of a checked load among it).
bool loadForTool(const QString &path, ProgramImage &image, Loading how, ToolIo io,
                 ConfigFile::LoadResult *result = nullptr);
