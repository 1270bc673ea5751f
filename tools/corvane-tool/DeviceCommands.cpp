#include "DifferenceReport.h"
#include "ImageDescription.h"
#include "PrintingObserver.h"
#include "ToolCommands.h"
#include "ToolRecord.h"

#include "files/ConfigFile.h"
#include "link/ConnectSequence.h"
#include "link/DeviceSession.h"
#include "link/DisconnectSequence.h"
#include "link/LinkObserver.h"
#include "link/PortLink.h"
#include "link/ProgramFrames.h"
#include "link/Waiter.h"
#include "model/ProgramImage.h"

#include <QCommandLineParser>
#include <QDir>

#include <algorithm>

namespace {

const auto reported = [](const FieldDifference &d) { return ReportedField{d.path, d.expected, d.actual}; };

struct DeviceArguments : DeviceTarget {
    QString outDir; // pull --out DIR: one file per id in it
};

// Where pull keeps the program of device `id` when given --out DIR.
QString fileInFolder(const QString &dir, int id)
{
    return QDir(dir).filePath(QLatin1String("device-") + deviceIdText(id) + QLatin1String(".kvr"));
}

// The file is written by pull and read by push: pull needs a configuration
// file name (or --out DIR), push takes a custom configuration as well.
int parseArguments(const char *command, const QStringList &args, bool writesFile, DeviceArguments &out, ToolIo io)
{
    const auto fail = [&](const QString &why) {
        io.err << command << ": " << why << "\n";
        return Exit::BadArguments;
    };
    QCommandLineParser parser;
    const QCommandLineOption port(QStringLiteral("port"), QString(), QStringLiteral("path"));
    const QCommandLineOption id(QStringLiteral("id"), QString(), QStringLiteral("number"));
    const QCommandLineOption outDir(QStringLiteral("out"), QString(), QStringLiteral("dir"));
    const QCommandLineOption record = ToolRecord::option();
    parser.addOptions({port, id, record});
    if (writesFile)
        parser.addOption(outDir);
    if (const int rc = readArguments(QLatin1String(command), parser, args, io); rc != Exit::Ok)
        return rc;
    if (const QString problem = readDeviceTarget(parser, port, id, &out); !problem.isEmpty())
        return fail(problem);
    out.record = parser.value(record);
    if (writesFile)
        out.outDir = parser.value(outDir);
    if (!out.outDir.isEmpty()) {
        if (!out.file.isEmpty())
            return fail(QStringLiteral("give either the file or --out DIR, not both"));
        return Exit::Ok;
    }
    if (out.file.isEmpty())
        return fail(writesFile && out.ids.size() > 1 ? QStringLiteral("give the folder for the files with --out DIR")
                                                     : QStringLiteral("give the configuration file"));
    if (writesFile && out.ids.size() > 1)
        return fail(QStringLiteral("several ids need --out DIR (one file for each)"));
    if (writesFile && !ConfigFile::hasConfigExtension(out.file))
        return fail(out.file + QLatin1String(": a configuration file name ends in .kvr"));
    return Exit::Ok;
}

QString printable(const QByteArray &bytes)
{
    QString out;
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u > 0x7E)
            out += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
        else
            out += QLatin1Char(c);
    }
    return out;
}

void printIssues(const UploadDecode &decode, ToolIo io)
{
    for (const UploadIssue &issue : decode.issues) {
        io.out << issue.field << ": received \"" << printable(issue.text) << "\"";
        if (issue.notHex)
            io.out << " (not hex)";
        if (issue.kept)
            io.out << ", kept (shown as XX)\n";
        else
            io.out << ", stored " << issue.stored << "\n";
    }
}

// One session with the device: connect (with or without download), then the
// caller's work, then "bye".
struct Session {
    explicit Session(ToolIo io)
        : observer(io)
    {
        state.portIndex = 0;
    }

    PortLink link;
    BlockingWaiter waiter;
    DeviceSession state;
    PrintingObserver observer;
    LinkContext context{link, waiter, state, observer};
};

int reportFailure(const ConnectSequence::Result &result, Session &session, const char *command, ToolIo io)
{
    if (result.outcome == ConnectSequence::Outcome::PortFailed)
        io.err << command << ": " << session.link.portName() << ": " << session.link.errorText() << "\n";
    DisconnectSequence(session.context).run();
    return Exit::DeviceFailed;
}

// What became of a connection that did not get through, in a word or two
// for the line of its id.
QString failureWord(ConnectSequence::Outcome outcome)
{
    switch (outcome) {
    case ConnectSequence::Outcome::PortFailed:
        return QStringLiteral("port failed");
    case ConnectSequence::Outcome::DownloadFailed:
        return QStringLiteral("download failed");
    case ConnectSequence::Outcome::UploadFailed:
        return QStringLiteral("upload failed");
    default:
        return QStringLiteral("no device");
    }
}

// One line for each id of several, after the work on all of them.
void printSummary(const QList<int> &ids, const QStringList &outcomes, ToolIo io)
{
    for (qsizetype i = 0; i < ids.size(); ++i)
        io.out << deviceIdText(ids[i]) << ": " << outcomes.value(i) << "\n";
    io.out.flush();
}

// The program read back after a download, with what a download and upload
// cannot carry taken from what was sent: the program number and valid flag
// (the device's own), the reserved bytes (sent but never reported back, or
// never sent) and the trailer. sysValueB goes back one higher than it was
// sent, so a sent 121 comes back out of range and cannot be compared.
ProgramImage carriedBack(const ProgramImage &readBack, const ProgramImage &sent)
{
    ProgramImage back = readBack;
    for (const int offset : {ImageOffset::programId, ImageOffset::programValid})
        back.setByte(offset, sent.byte(offset));
    back.setBytes(ImageOffset::headerReserved, sent.bytes(ImageOffset::headerReserved, 6));
    back.setBytes(ImageOffset::sysReserved, sent.bytes(ImageOffset::sysReserved, 8));
    for (int k = 0; k < ProgramImage::OutputCount; ++k)
        back.setBytes(outputOffset(k) + OutputField::outReserved,
                      sent.bytes(outputOffset(k) + OutputField::outReserved, 2));
    back.setBytes(ImageOffset::imageTrailer, sent.bytes(ImageOffset::imageTrailer, 14));
    if (sent.byte(ImageOffset::sysValueB) >= 121)
        back.setByte(ImageOffset::sysValueB, sent.byte(ImageOffset::sysValueB));
    return back;
}

// Reads the program of device `id` into `file`; `outcome` gets the word for
// the line of its id.
int pullOne(const DeviceArguments &a, int id, const QString &file, const ToolRecord &record, ToolIo io,
            QString *outcome)
{
    ProgramImage image;
    Session session(io);
    record.watch(session.link);
    ConnectRequest request;
    request.deviceNumber = id;
    request.portPath = a.port;
    request.download = false;
    request.requestMeters = false;
    const ConnectSequence::Result result = ConnectSequence(session.context, image).run(request);
    if (result.outcome != ConnectSequence::Outcome::Connected) {
        *outcome = failureWord(result.outcome);
        return reportFailure(result, session, "pull", io);
    }

    printIssues(result.upload, io);
    int rc = result.upload.dataError ? Exit::DataError : Exit::Ok;
    const ConfigFile::SaveResult saved = ConfigFile::save(file, image);
    if (saved.ok()) {
        io.out << "program " << image.programIdText() << " written to " << file << "\n";
        *outcome = result.upload.dataError ? QStringLiteral("ok, fields out of range corrected") : QStringLiteral("ok");
    } else {
        io.err << file << ": " << saved.reason << "\n";
        *outcome = QLatin1String("not written: ") + saved.reason;
        rc = Exit::Usage;
    }
    io.out.flush();
    DisconnectSequence(session.context).run();
    return rc;
}

// Sends `sent` to device `id` and reads it back; `outcome` gets the word for
// the line of its id. With several ids the read-back differences name the id.
int pushOne(const DeviceArguments &a, int id, const ProgramImage &sent, bool fileDataError, bool several,
            const ToolRecord &record, ToolIo io, QString *outcome)
{
    ProgramImage image = sent;
    Session session(io);
    record.watch(session.link);
    ConnectRequest request;
    request.deviceNumber = id;
    request.portPath = a.port;
    request.download = true;
    request.requestMeters = false;
    const ConnectSequence::Result result = ConnectSequence(session.context, image).run(request);
    if (result.outcome != ConnectSequence::Outcome::Connected) {
        *outcome = failureWord(result.outcome);
        return reportFailure(result, session, "push", io);
    }

    printIssues(result.upload, io);
    const QList<FieldDifference> differences = differingFields(sent, carriedBack(image, sent));
    if (!differences.isEmpty()) {
        const QString lead
            = several ? QLatin1String("push: ") + deviceIdText(id) + QLatin1String(": ") : QStringLiteral("push: ");
        printDifferences(differences, lead, a.file, io, reported);
        *outcome = QLatin1String("differs: ") + differingNames(differences, reported);
        io.out.flush();
        DisconnectSequence(session.context).run();
        return Exit::DeviceFailed;
    }
    io.out << "program " << image.programIdText() << " on the device\n";
    io.out.flush();
    DisconnectSequence(session.context).run();
    const bool dataError = result.upload.dataError || fileDataError;
    *outcome = dataError ? QStringLiteral("ok, fields out of range corrected") : QStringLiteral("ok");
    return dataError ? Exit::DataError : Exit::Ok;
}

} // namespace

// With several ids each is served in turn, one after the other, and the
// exit code is the worst (highest) of theirs.
int cmdPull(const QStringList &args, ToolIo io)
{
    DeviceArguments a;
    if (const int rc = parseArguments("pull", args, true, a, io); rc != Exit::Ok)
        return rc;
    if (!a.outDir.isEmpty() && !QDir().mkpath(a.outDir)) {
        io.err << "pull: " << a.outDir << ": the folder cannot be made\n";
        return Exit::Usage;
    }
    ToolRecord record;
    if (!record.open(a.record, QStringLiteral("pull"), io))
        return Exit::Usage;

    int worst = Exit::Ok;
    QStringList outcomes;
    for (const int id : std::as_const(a.ids)) {
        const QString file = a.outDir.isEmpty() ? a.file : fileInFolder(a.outDir, id);
        QString outcome;
        worst = std::max(worst, pullOne(a, id, file, record, io, &outcome));
        outcomes << outcome;
    }
    if (a.ids.size() > 1)
        printSummary(a.ids, outcomes, io);
    record.finish(io);
    return worst;
}

int cmdPush(const QStringList &args, ToolIo io)
{
    DeviceArguments a;
    if (const int rc = parseArguments("push", args, false, a, io); rc != Exit::Ok)
        return rc;

    ProgramImage image;
    ConfigFile::LoadResult loaded;
    if (!loadForTool(a.file, image, Loading::Checked, io, &loaded))
        return Exit::Usage;
    const bool fileDataError = loaded.dataError;
    if (fileDataError)
        io.err << a.file << ": fields out of range were corrected before sending (see corvane-tool check)\n";
    ToolRecord record;
    if (!record.open(a.record, QStringLiteral("push"), io))
        return Exit::Usage;

    const bool several = a.ids.size() > 1;
    int worst = Exit::Ok;
    QStringList outcomes;
    for (const int id : std::as_const(a.ids)) {
        QString outcome;
        worst = std::max(worst, pushOne(a, id, image, fileDataError, several, record, io, &outcome));
        outcomes << outcome;
    }
    if (several)
        printSummary(a.ids, outcomes, io);
    record.finish(io);
    return worst;
}
