#include "ToolCommands.h"

#include "link/BusScan.h"

#include <QCommandLineParser>

namespace {

// How an option is written on the command line.
QString dashed(const QString &name)
{
    return (name.size() == 1 ? QLatin1String("-") : QLatin1String("--")) + name;
}

// The first option of the parser that takes a value and was given more than
// once, or nothing.
QString repeatedOption(const QCommandLineParser &parser)
{
    for (const QString &name : parser.optionNames())
        if (parser.values(name).size() > 1)
            return dashed(name);
    return {};
}

} // namespace

int readArguments(const QString &command, QCommandLineParser &parser, const QStringList &args, ToolIo io)
{
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    parser.addOption(help);
    // Options only when they begin with "--", or a single letter after "-";
    // "--" ends them.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);

    const auto fail = [&](const QString &why) {
        io.err << command << ": " << why << "\n";
        return Exit::BadArguments;
    };
    if (!parser.parse(QStringList{command} + args)) {
        const QStringList unknown = parser.unknownOptionNames();
        if (!unknown.isEmpty())
            return fail(QLatin1String("unknown option ") + dashed(unknown.first()));
        // The only other failures: a value missing at the end, or one given to
        // an option that takes none ("--json=yes").
        const QString last = args.isEmpty() ? QString() : args.last();
        if (last.startsWith(QLatin1Char('-')) && !last.contains(QLatin1Char('=')))
            return fail(last + QLatin1String(" needs a value"));
        return fail(parser.errorText());
    }
    if (parser.isSet(help))
        return Exit::HelpAsked;
    const QString repeated = repeatedOption(parser);
    if (!repeated.isEmpty())
        return fail(repeated + QLatin1String(" given twice"));
    return Exit::Ok;
}

bool readDeviceIds(const QString &value, QList<int> *ids, QString *problem)
{
    // A single id is read as it always was: one or two digits, 1 to 50.
    if (!value.contains(QLatin1Char(',')) && !value.contains(QLatin1Char('-'))) {
        bool ok = false;
        const int number = value.toInt(&ok);
        if (!ok || number < 1 || number > 50 || value.size() > 2) {
            *problem = QLatin1String("the device id is a number from 01 to 50, not \"") + value + QLatin1Char('"');
            return false;
        }
        *ids = {number};
        return true;
    }
    return BusScan::parseIds(value, ids, problem);
}

QString readDeviceTarget(const QCommandLineParser &parser, const QCommandLineOption &port,
                         const QCommandLineOption &id, DeviceTarget *target)
{
    QString problem;
    if (parser.isSet(id) && !readDeviceIds(parser.value(id), &target->ids, &problem))
        return problem;
    target->port = parser.value(port);
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1)
        return QStringLiteral("give only one file");
    target->file = files.value(0);
    if (target->port.isEmpty())
        return QStringLiteral("give the serial device with --port PATH");
    if (target->ids.isEmpty())
        return QStringLiteral("give the device id with --id NN");
    return {};
}

QString deviceIdText(int id)
{
    return QStringLiteral("%1").arg(id, 2, 10, QLatin1Char('0'));
}
