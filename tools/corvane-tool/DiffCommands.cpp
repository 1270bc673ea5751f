/*
 * Compares two configuration files, or one file with the program in a device, and prints the
 * fields that differ. cmdDiff loads the first file as stored, then either loads the second or has
 * compareWithDevice upload the device's program into an image. Both ways end in report, which
 * prints the differences and picks the exit code: Exit::Ok when there are none, Exit::DataError
 * otherwise.
 */
#include "ExchangeCommands.h"
#include "PrintingObserver.h"
#include "ToolRecord.h"

#include "link/ConnectSequence.h"
#include "link/DeviceSession.h"
#include "link/DisconnectSequence.h"
#include "link/LinkObserver.h"
#include "link/PortLink.h"
#include "link/Waiter.h"
#include "model/ProgramComparison.h"
#include "model/ProgramImage.h"

#include <QCommandLineParser>

namespace {

struct DiffArguments {
    QString port;
    int deviceNumber = 0;
    bool idGiven = false;
    QStringList files;
    QString record;
};

int parseDiffArguments(const QStringList &args, DiffArguments &a, ToolIo io)
{
    const auto fail = [&](const QString &why) {
        io.err << "diff: " << why << "\n";
        return Exit::BadArguments;
    };
    QCommandLineParser parser;
    const QCommandLineOption port(QStringLiteral("port"), QString(), QStringLiteral("path"));
    const QCommandLineOption id(QStringLiteral("id"), QString(), QStringLiteral("number"));
    const QCommandLineOption record = ToolRecord::option();
    parser.addOptions({port, id, record});
    if (const int rc = readArguments(QStringLiteral("diff"), parser, args, io); rc != Exit::Ok)
        return rc;
    a.port = parser.value(port);
    a.record = parser.value(record);
    a.idGiven = parser.isSet(id);
    if (a.idGiven) {
        const QString value = parser.value(id);
        bool ok = false;
        const int number = value.toInt(&ok);
        // The length limit works together with the range: "7" and "07" both give device 7, "51"
        // fails the range, and "007" is refused only because it has three characters.
        if (!ok || number < 1 || number > 50 || value.size() > 2)
            return fail(QLatin1String("the device id is a number from 01 to 50, not \"") + value + QLatin1Char('"'));
        a.deviceNumber = number;
    }
    a.files = parser.positionalArguments();
    // Either option alone selects the device comparison, so that a forgotten partner is asked for
    // by name instead of the arguments being judged as a comparison of two files.
    const bool device = parser.isSet(port) || a.idGiven;
    if (device) {
        if (a.port.isEmpty())
            return fail(QStringLiteral("give the serial device with --port PATH"));
        if (!a.idGiven)
            return fail(QStringLiteral("give the device id with --id NN"));
        if (a.files.size() != 1)
            return fail(QStringLiteral("with --port give one configuration file"));
    } else if (a.files.size() != 2) {
        return fail(QStringLiteral("give two configuration files, or --port PATH --id NN and one file"));
    } else if (!a.record.isEmpty()) {
        return fail(QStringLiteral("--record is for a comparison with the device (--port PATH --id NN)"));
    }
    // On success a non-empty port means one file and a valid id, and an empty port means two
    // files. cmdDiff relies on this when it chooses the branch and indexes the files.
    return Exit::Ok;
}

int report(const QList<FieldDifference> &differences, ToolIo io)
{
    for (const FieldDifference &d : differences)
        io.out << d.name << ": " << d.first << " -> " << d.second << "\n";
    if (differences.isEmpty()) {
        io.out << "no differences\n";
        return Exit::Ok;
    }
    io.out << differences.size() << " field(s) differ\n";
    return Exit::DataError;
}

// Uploads the device's current program, as pull does.
int compareWithDevice(const DiffArguments &a, const ProgramImage &file, ToolIo io)
{
    ToolRecord record;
    if (!record.open(a.record, QStringLiteral("diff"), io))
        return Exit::Usage;
    PortLink link;
    record.watch(link);
    BlockingWaiter waiter;
    DeviceSession state;
    state.portIndex = 0;
    PrintingObserver observer(io, PrintingObserver::Status::ToErrors);
    LinkContext context{link, waiter, state, observer};

    ProgramImage device;
    ConnectRequest request;
    request.deviceNumber = a.deviceNumber;
    request.portPath = a.port;
    request.download = false;
    request.requestMeters = false;
    const ConnectSequence::Result result = ConnectSequence(context, device).run(request);
    if (result.outcome != ConnectSequence::Outcome::Connected) {
        // The error text is taken from the link before the disconnect sequence works on it.
        if (result.outcome == ConnectSequence::Outcome::PortFailed)
            io.err << "diff: " << link.portName() << ": " << link.errorText() << "\n";
        DisconnectSequence(context).run();
        io.err << "diff: no program from the device\n";
        record.finish(io);
        return Exit::DeviceFailed;
    }
    // The uploaded program is in memory by now, so the session can end before the comparison is
    // made.
    DisconnectSequence(context).run();
    record.finish(io);

    for (const UploadIssue &issue : result.upload.issues)
        io.err << "device: " << issue.field << " out of range, taken as " << issue.stored << "\n";
    io.err << "device program " << device.programIdText()
           << "; its number and valid flag and the reserved bytes are not compared\n";
    // Flushed so that these notes come ahead of the differences when both streams go to the same
    // terminal.
    io.err.flush();
    // The file is passed first, so each line reads from the file's value to the device's: 10 in
    // the file and 12 in the device print as "10 -> 12".
    return report(ProgramComparison::compare(file, device, ProgramComparison::Scope::DeviceTransfer), io);
}

} // namespace

int cmdDiff(const QStringList &args, ToolIo io)
{
    DiffArguments a;
    if (const int rc = parseDiffArguments(args, a, io); rc != Exit::Ok)
        return rc;
    // Files are compared byte for byte, out-of-range values and all.
    ProgramImage first;
    if (!loadForTool(a.files[0], first, Loading::AsStored, io))
        return Exit::Usage;
    if (!a.port.isEmpty())
        return compareWithDevice(a, first, io);
    ProgramImage second;
    if (!loadForTool(a.files[1], second, Loading::AsStored, io))
        return Exit::Usage;
    return report(ProgramComparison::compare(first, second), io);
}
