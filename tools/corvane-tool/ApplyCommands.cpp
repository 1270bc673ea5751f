/*
 * Brings one or more devices to the program in a configuration file, or with a dry run only prints
 * how that would be done. cmdApply parses the arguments, loads the target once and opens the
 * record, then hands each id to applyOne. There each device gets its own link and session: its
 * current program is uploaded, then the target is sent as commands or as a download and read back.
 * Each call returns an exit code and an outcome word; the highest code is returned, and the words
 * form a summary when there are several ids.
 */
#include "DifferenceReport.h"
#include "PrintingObserver.h"
#include "ToolCommands.h"
#include "ToolRecord.h"

#include "link/ConnectSequence.h"
#include "link/DeviceSession.h"
#include "link/DisconnectSequence.h"
#include "link/LinkObserver.h"
#include "link/PortLink.h"
#include "link/ProgramApply.h"
#include "link/Waiter.h"
#include "model/ProgramImage.h"

#include <QCommandLineParser>

#include <algorithm>

namespace {

const auto reported = [](const FieldDifference &d) { return ReportedField{d.name, d.first, d.second}; };

// Derives from DeviceTarget so that readDeviceTarget can fill in the part shared with other device
// commands.
struct ApplyArguments : DeviceTarget {
    bool dryRun = false;
};

int parseApplyArguments(const QStringList &args, ApplyArguments &out, ToolIo io)
{
    const auto fail = [&](const QString &why) {
        io.err << "apply: " << why << "\n";
        return Exit::BadArguments;
    };
    QCommandLineParser parser;
    const QCommandLineOption port(QStringLiteral("port"), QString(), QStringLiteral("path"));
    const QCommandLineOption id(QStringLiteral("id"), QString(), QStringLiteral("number"));
    const QCommandLineOption dryRun(QStringLiteral("dry-run"));
    const QCommandLineOption record = ToolRecord::option();
    parser.addOptions({port, id, dryRun, record});
    if (const int rc = readArguments(QStringLiteral("apply"), parser, args, io); rc != Exit::Ok)
        return rc;
    // An empty text means success; anything else is the message for the user. Whether a file was
    // named is checked separately below.
    if (const QString problem = readDeviceTarget(parser, port, id, &out); !problem.isEmpty())
        return fail(problem);
    out.dryRun = parser.isSet(dryRun);
    out.record = parser.value(record);
    if (out.file.isEmpty())
        return fail(QStringLiteral("give the configuration file"));
    return Exit::Ok;
}

QString seconds(double s)
{
    return QString::number(s, 'f', 2) + QLatin1String(" s");
}

void printPlan(const ParameterPlan &plan, ToolIo io)
{
    for (const QByteArray &body : plan.bodies)
        io.out << body << "\n";
    io.out << plan.bodies.size() << " command(s)\n";
    for (const QString &field : plan.downloadOnly)
        io.out << "only a download sets " << field << "\n";
    // When the plan needs a download, commands alone cannot reach the target, so no time is given
    // for them.
    io.out << "by commands: " << (plan.needsDownload() ? QStringLiteral("not possible") : seconds(plan.commandSeconds))
           << "\n";
    io.out << "by download: " << seconds(plan.downloadSeconds) << "\n";
    io.out << "(both with the read-back of " << seconds(plan.readBackSeconds) << ")\n";
    io.out << "the way taken: " << (plan.byCommands() ? "commands" : "download") << "\n";
}

// Brings device `id` to `target` (or prints the plan for it); `outcome`
// gets the word for the line of its id. With several ids the messages on
// the error stream name the id.
int applyOne(const ApplyArguments &a, int id, const ProgramImage &target, bool fileDataError, bool several,
             const ToolRecord &record, ToolIo io, QString *outcome)
{
    const QString lead
        = several ? QLatin1String("apply: ") + deviceIdText(id) + QLatin1String(": ") : QStringLiteral("apply: ");
    PortLink link;
    // Watching starts before the connection is made, so that the record can cover the session from
    // its beginning.
    record.watch(link);
    BlockingWaiter waiter;
    DeviceSession state;
    state.portIndex = 0;
    PrintingObserver observer(io);
    LinkContext context{link, waiter, state, observer};
    // Every way out after this point goes through here, so the disconnect runs even when
    // connecting failed. Output is flushed first, so the results are visible while it runs. The
    // link's error text is printed before this is called.
    const auto bye = [&](int rc) {
        io.out.flush();
        DisconnectSequence(context).run();
        return rc;
    };

    // What the device holds now, without sending it anything.
    ProgramImage device;
    ConnectRequest request;
    request.deviceNumber = id;
    request.portPath = a.port;
    request.download = false;
    request.requestMeters = false;
    const ConnectSequence::Result connected = ConnectSequence(context, device).run(request);
    if (connected.outcome != ConnectSequence::Outcome::Connected) {
        if (connected.outcome == ConnectSequence::Outcome::PortFailed)
            io.err << lead << link.portName() << ": " << link.errorText() << "\n";
        io.err << lead << "no program from the device\n";
        *outcome = connected.outcome == ConnectSequence::Outcome::PortFailed ? QStringLiteral("port failed")
                                                                             : QStringLiteral("no device");
        return bye(Exit::NoDevice);
    }
    for (const UploadIssue &issue : connected.upload.issues)
        io.err << "device: " << issue.field << " out of range, taken as " << issue.stored << "\n";

    // The plan starts from the device's current program, so even a dry run connects and uploads;
    // it leaves before ProgramApply is run.
    if (a.dryRun) {
        printPlan(ParameterPlanner::between(device, target), io);
        *outcome = QStringLiteral("planned");
        return bye(Exit::Ok);
    }

    ProgramImage readBack;
    const ProgramApply::Result r = ProgramApply(context).run(device, target, readBack);
    // Printed before the outcome is looked at, so that a failed run still shows how far it got:
    // with 3 of 5 bodies sent, "sent 3 of 5 command(s)".
    if (r.byCommands)
        io.out << "sent " << r.commandsSent << " of " << r.plan.bodies.size() << " command(s)\n";
    if (r.outcome == ProgramApply::Outcome::Failed) {
        io.err << lead << r.problem << "\n";
        *outcome = QLatin1String("failed: ") + r.problem;
        return bye(Exit::DeviceFailed);
    }
    if (r.outcome == ProgramApply::Outcome::Differs) {
        printDifferences(r.differences, lead, a.file, io, reported);
        *outcome = QLatin1String("differs: ") + differingNames(r.differences, reported);
        return bye(Exit::DeviceFailed);
    }
    io.out << "program " << readBack.programIdText() << " on the device\n";
    // A correction in either the file or the uploaded program is enough to turn a successful apply
    // into Exit::DataError.
    const bool dataError = fileDataError || connected.upload.dataError;
    *outcome = dataError ? QStringLiteral("ok, fields out of range corrected") : QStringLiteral("ok");
    return bye(dataError ? Exit::DataError : Exit::Ok);
}

} // namespace

int cmdApply(const QStringList &args, ToolIo io)
{
    ApplyArguments a;
    if (const int rc = parseApplyArguments(args, a, io); rc != Exit::Ok)
        return rc;

    ProgramImage target;
    ConfigFile::LoadResult loaded;
    if (!loadForTool(a.file, target, Loading::Checked, io, &loaded))
        return Exit::Usage;
    if (loaded.dataError)
        io.err << a.file << ": fields out of range were corrected before sending (see corvane-tool check)\n";
    ToolRecord record;
    if (!record.open(a.record, QStringLiteral("apply"), io))
        return Exit::Usage;

    // Several ids are served in turn; the exit code is the worst (highest)
    // of theirs.
    const bool several = a.ids.size() > 1;
    int worst = Exit::Ok;
    QStringList outcomes;
    for (const int id : std::as_const(a.ids)) {
        QString outcome;
        // A failed device does not end the loop: the next id is still served, and its success
        // cannot lower the code already kept.
        worst = std::max(worst, applyOne(a, id, target, loaded.dataError, several, record, io, &outcome));
        outcomes << outcome;
    }
    if (several) {
        // Each pass above appends one outcome, so both lists have the same order and length and
        // one index serves both.
        for (qsizetype i = 0; i < a.ids.size(); ++i)
            io.out << deviceIdText(a.ids[i]) << ": " << outcomes.value(i) << "\n";
        io.out.flush();
    }
    record.finish(io);
    return worst;
}
