/*
 * Finds the command word, runs the matching function from the Commands table under the kind of Qt
 * application it needs, and turns the result into the exit code of the process. The usage texts
 * are put together from the same table and from Sections, so what is printed and what can be run
 * stay in step. The internal codes HelpAsked and BadArguments are translated in main and do not
 * leave it. Each return from main goes through finishOutput, which closes the output and may still
 * change the code.
 */
#include "ExchangeCommands.h"
#include "ToolCommands.h"
#include "ToolOutput.h"

#include "files/SafeFile.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QGuiApplication>

#include <unistd.h>

namespace {

const char *const UsageLine = "usage: corvane-tool COMMAND [ARGUMENTS]\n";

// The groups of the usage text, in their order.
struct Section {
    const char *heading;
    const char *note;         // after the group's commands, or nullptr
    bool noteForEach = false; // the note is about every command of the group, not only those reading files
};

// Command::section refers to these entries by position, so inserting or moving one means
// renumbering the commands after it.
const Section Sections[] = {
    {"Configuration files:", "  (every FILE.kvr may also be a custom configuration, a file ending in tovplant)\n"},
    {"Ready-made programs from text:", nullptr},
    {"Response:", nullptr},
    {"Device:",
     "  (PATH is a serial device, or tcp:HOST:PORT for a device behind a serial device\n"
     "   server on the network, such as ser2net's raw TCP port)\n"
     "  --record FILE with scan, pull, push, apply and diff --port: every frame both ways\n"
     "                                      into a new FILE, for support (corvane-sim\n"
     "                                      --replay FILE answers as the device did)\n",
     true},
    {"Equaliser exchange:", nullptr},
    {"Comparing:", nullptr},
};

struct Command {
    const char *name;
    int (*run)(const QStringList &, ToolIo);
    // True makes main build a QGuiApplication instead of a QCoreApplication before the command
    // runs.
    bool needsGui;
    int section;           // index into Sections
    bool readsConfigFiles; // the group's note holds for it
    // Must end with a newline: the usage builders join these texts without adding anything between
    // them.
    const char *usage;     // its lines of the usage text
};

// Within a group the usage text follows the order of this table; between groups, the order of
// Sections.
const Command Commands[] = {
    {"new", cmdNew, false, 0, false,
     "  new FILE.kvr                        write a program with the start-up values\n"},
    {"show", cmdShow, false, 0, true, "  show [--json] FILE.kvr              print every field with its meaning\n"},
    {"check", cmdCheck, false, 0, true,
     "  check FILE.kvr                      exit 0 when every field is in range, 1 when\n"
     "                                      fields were out of range, 2 when the file\n"
     "                                      cannot be used\n"},
    {"compile", cmdCompile, false, 1, false,
     "  compile SOURCE.program FILE.kvr     write the program a text describes\n"},
    {"catalogue", cmdCatalogue, false, 1, false,
     "  catalogue FOLDER SOURCE.program...  write each as a custom configuration named\n"
     "                                      after its description\n"},
    {"response", cmdResponse, false, 2, true,
     "  response FILE.kvr (--output A..F | --input 1|2) [--curve total|crossover|band N]\n"
     "                                      the predicted response as CSV\n"
     "  response FILE.kvr --sum A,B[,...] [--grid plot|fine]\n"
     "                                      the outputs' acoustic sum (with phase,\n"
     "                                      gains, polarities and delays) as CSV, on\n"
     "                                      the 122 plot points or in 1/24 octaves\n"},
    {"graph", cmdGraph, true, 2, true,
     "  graph FILE.kvr (--output A..F | --input 1|2) [--view crossover|peq|gain]\n"
     "        [--band N] --png OUT.png      the graph view as a PNG picture\n"},
    {"scan", cmdScan, false, 3, false,
     "  scan --port PATH [--ids 1-50]       greet each id (as 1,3,7 or 1-5,9), list\n"
     "                                      those that answer and tell them bye; exit 0\n"
     "                                      when one answers, 3 when none does\n"},
    {"pull", cmdPull, false, 3, false,
     "  pull --port PATH --id NN FILE.kvr   read the device's current program into a file\n"
     "  pull --port PATH --id 1,3,7 --out DIR\n"
     "                                      each device's program into DIR/device-NN.kvr\n"},
    {"push", cmdPush, false, 3, true,
     "  push --port PATH --id NN FILE.kvr   send a file to the device and check what it reads\n"
     "                                      back (exit 3 when the device holds other values)\n"
     "                                      --id 1,3,7 or 1-5,9 with push, pull and apply:\n"
     "                                      each id in turn, a line per id, the worst\n"
     "                                      exit code of the ids\n"},
    {"apply", cmdApply, false, 3, true,
     "  apply --port PATH --id NN FILE.kvr [--dry-run]\n"
     "                                      bring the device to a file by parameter\n"
     "                                      commands, or by a download when that is\n"
     "                                      cheaper, and check what it reads back (exit 3\n"
     "                                      when the device holds other values or fails\n"
     "                                      on the way, 4 when no device answers);\n"
     "                                      --dry-run prints the commands\n"
     "                                      and the time of both ways, and sends nothing;\n"
     "                                      --id 1,3,7 or 1-5,9: each id in turn, as push\n"},
    {"eq", cmdEq, false, 4, true,
     "  eq export FILE.kvr (--input 1|2 | --output A..F) [--format rew|apo]\n"
     "                                      print the bands that are on as Filter lines\n"
     "  eq import FILE.kvr (--input 1|2 | --output A..F) FILTERS.txt [-o OUT.kvr]\n"
     "            [--bands K] [--peq-on]  put the filters of a filter text into the\n"
     "                                      bands, fitted to its response when it has\n"
     "                                      more filters than bands (only bands 1..K\n"
     "                                      with --bands); the preamp sets the gain;\n"
     "                                      --peq-on switches an input's PEQ on; the\n"
     "                                      last line gives the fit's RMS and largest\n"
     "                                      difference; exit 0 exact, 1 values snapped\n"
     "                                      or fitted, 2 refused (nothing written)\n"},
    {"diff", cmdDiff, false, 5, true,
     "  diff A.kvr B.kvr                    list every field that differs\n"
     "  diff --port PATH --id NN FILE.kvr   compare a file with the device's program;\n"
     "                                      exit 0 equal, 1 different, 2 bad input,\n"
     "                                      3 no device\n"},
};

// Every command, by groups.
QString fullUsage()
{
    QString text = QLatin1String(UsageLine);
    for (int s = 0; s < int(std::size(Sections)); ++s) {
        text += QLatin1Char('\n') + QLatin1String(Sections[s].heading) + QLatin1Char('\n');
        // The whole table is searched for each group, so a command appears under its heading even
        // if its entry stands apart from the rest of the group.
        for (const Command &c : Commands)
            if (c.section == s)
                text += QLatin1String(c.usage);
        // The full text prints the note regardless of the flags in the table; only commandUsage
        // picks by command.
        if (Sections[s].note)
            text += QLatin1String(Sections[s].note);
    }
    return text;
}

// One command with the heading of its group.
QString commandUsage(const Command &c)
{
    const Section &section = Sections[c.section];
    QString text = QLatin1String(UsageLine) + QLatin1Char('\n') + QLatin1String(section.heading) + QLatin1Char('\n')
                   + QLatin1String(c.usage);
    // The note is left out where it would not apply: "new" reads no configuration file and gets
    // none, "show" does and gets it, and "pull" gets the device note because that group sets
    // noteForEach.
    if (section.note && (c.readsConfigFiles || section.noteForEach))
        text += QLatin1String(section.note);
    return text;
}

// Exact match, case included; nullptr for an unknown word.
const Command *findCommand(const QString &name)
{
    for (const Command &c : Commands)
        if (name == QLatin1String(c.name))
            return &c;
    return nullptr;
}

// The output is checked once, at the end: a command that printed a cut
// table fails even when its own work went well.
int finishOutput(ToolOutput &output, int rc, QTextStream &err)
{
    QString why;
    if (!output.finish(&why)) {
        err << "corvane-tool: the output cannot be written: " << why << "\n";
        // Only the two codes that mean the work was done are replaced. DeviceFailed, for example,
        // already tells of a failure and is kept, so the script that called the tool still sees
        // the first cause.
        if (rc == Exit::Ok || rc == Exit::DataError)
            rc = Exit::Usage;
    }
    err.flush();
    return rc;
}

} // namespace

int main(int argc, char **argv)
{
    // A file-size limit fails the write, which the command reports.
    SafeFile::ignoreFileSizeSignal();
    // Declared before io, which holds only references: output and err have to outlive the command
    // that prints through them.
    ToolOutput output(STDOUT_FILENO);
    QTextStream err(stderr);
    ToolIo io{output.stream(), err};

    // The command word, found before any application object exists: only
    // the drawing command needs one of the GUI kind.
    QStringList words;
    for (int i = 0; i < argc; ++i)
        words << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    // Parsing for options stops at the command word. In "graph F.kvr --png x.png" the --png is
    // thus not reported as unknown here but left to the command, and --help prints the full usage
    // before the word but one command's usage after it.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    parser.addOption(help);
    const bool parsed = parser.parse(words);
    if (parsed && parser.isSet(help)) {
        io.out << fullUsage();
        return finishOutput(output, Exit::Ok, err);
    }
    const QStringList positional = parser.positionalArguments();
    // Null in three cases: the options did not parse, no word was given, or the word is unknown.
    // The messages below tell them apart; with no arguments at all only the usage is printed.
    const Command *command = parsed && !positional.isEmpty() ? findCommand(positional.first()) : nullptr;
    if (!command) {
        const QStringList unknown = parser.unknownOptionNames();
        if (!unknown.isEmpty())
            err << "corvane-tool: unknown option " << (unknown.first().size() == 1 ? "-" : "--") << unknown.first()
                << "\n";
        else if (!parsed)
            err << "corvane-tool: " << parser.errorText() << "\n";
        else if (!positional.isEmpty())
            err << "corvane-tool: unknown command \"" << positional.first() << "\"\n";
        err << fullUsage();
        return finishOutput(output, Exit::Usage, err);
    }

    // Drawing needs a GUI application (offscreen is enough); everything
    // else runs on QtCore alone. Each command gets what follows its word,
    // once the application took its own options.
    const auto run = [&](const QCoreApplication &app) {
        const QStringList arguments = app.arguments();
        // The search starts at 1 to pass the program's own name, which could equal a command word.
        // For "corvane-tool show --json F.kvr" it finds 1, and the command receives "--json" and
        // "F.kvr".
        const qsizetype at = arguments.indexOf(positional.first(), 1);
        return command->run(arguments.mid(at + 1), io);
    };
    int rc;
    if (command->needsGui) {
        // Has to be set before the QGuiApplication is constructed, as that is when the platform is
        // chosen. A value already in the environment is respected.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // The application object lives until the command has returned, so drawing code can rely on
        // it throughout.
        QGuiApplication app(argc, argv);
        rc = run(app);
    } else {
        QCoreApplication app(argc, argv);
        rc = run(app);
    }
    // Both special codes are negative and must be replaced before the process ends. Requested help
    // goes to the output and succeeds; after wrong arguments the usage follows the command's own
    // message on the error stream.
    if (rc == Exit::HelpAsked) {
        io.out << commandUsage(*command);
        rc = Exit::Ok;
    } else if (rc == Exit::BadArguments) {
        err << fullUsage();
        rc = Exit::Usage;
    }
    return finishOutput(output, rc, err);
}
