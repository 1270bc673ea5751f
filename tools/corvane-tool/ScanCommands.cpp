/*
 * Greets a list of device ids over one serial port and prints those that answer while the scan is
 * still running. The record is opened before the port, so a record file that cannot be made stops
 * the command before anything is sent, and it is finished on both ways out that follow. BusScan
 * does the exchange and reports each id through a callback; cmdScan turns the result into text and
 * an exit code.
 */
#include "ToolCommands.h"
#include "ToolRecord.h"

#include "link/BusScan.h"
#include "link/DeviceSession.h"
#include "link/LinkObserver.h"
#include "link/PortLink.h"
#include "link/ProgramTransfer.h"
#include "link/Waiter.h"

#include <QCommandLineParser>

int cmdScan(const QStringList &args, ToolIo io)
{
    const auto fail = [&](const QString &why) {
        io.err << "scan: " << why << "\n";
        return Exit::BadArguments;
    };
    QCommandLineParser parser;
    const QCommandLineOption port(QStringLiteral("port"), QString(), QStringLiteral("path"));
    const QCommandLineOption idsOption(QStringLiteral("ids"), QString(), QStringLiteral("list"));
    const QCommandLineOption recordOption = ToolRecord::option();
    parser.addOptions({port, idsOption, recordOption});
    if (const int rc = readArguments(QStringLiteral("scan"), parser, args, io); rc != Exit::Ok)
        return rc;
    if (!parser.positionalArguments().isEmpty())
        return fail(QLatin1String("unexpected argument \"") + parser.positionalArguments().first() + QLatin1Char('"'));
    const QString path = parser.value(port);
    if (path.isEmpty())
        return fail(QStringLiteral("give the serial device with --port PATH"));
    QList<int> ids;
    QString problem;
    // isSet rather than an empty-value test: a list given as "" goes to parseIds instead of
    // becoming the default.
    if (!BusScan::parseIds(parser.isSet(idsOption) ? parser.value(idsOption) : QStringLiteral("1-50"), &ids, &problem))
        return fail(QLatin1String("--ids: ") + problem);

    ToolRecord record;
    if (!record.open(parser.value(recordOption), QStringLiteral("scan"), io))
        return Exit::Usage;
    PortLink link;
    // Attached before the port is opened, so that the record covers the link from its start.
    record.watch(link);
    BlockingWaiter waiter;
    DeviceSession session;
    LinkObserver observer; // the scan tells it nothing; its lines are printed here
    const LinkContext context{link, waiter, session, observer};
    if (!openPort(link, path, ProgramTransfer::HandshakeReadLength)) {
        io.err << "scan: " << path << ": " << link.errorText() << "\n";
        record.finish(io);
        return Exit::DeviceFailed;
    }
    const BusScan::Result result = BusScan(context).run(ids, [&io](int id, bool answers, bool saidBye) {
        if (!answers)
            return;
        io.out << DeviceSession::deviceIdText(id) << " answers" << (saidBye ? "" : " (but not to \"bye\")") << "\n";
        // Flushed per device, because the ids still to be greeted could otherwise hold the line
        // back.
        io.out.flush();
    });
    link.close();
    record.finish(io);

    const QList<int> found = result.ids();
    io.out << BusScan::summary(found, ids.size()) << "\n";
    io.out.flush();
    // A lost port fails the command even when some ids had already answered; those are still
    // printed and summed up above.
    if (result.portLost) {
        io.err << "scan: " << path << ": the port went away after " << result.scanned << " of " << ids.size()
               << " ids\n";
        return Exit::DeviceFailed;
    }
    return found.isEmpty() ? Exit::DeviceFailed : Exit::Ok;
}
