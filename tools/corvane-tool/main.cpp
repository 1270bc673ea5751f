#include "ExchangeCommands.h"
#include "ToolCommands.h"

#include "files/SafeFile.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdio>
#include <cstring>

namespace {

const char *const Usage = "usage: corvane-tool COMMAND [ARGUMENTS]\n"
                          "\n"
                          "Configuration files:\n"
                          "  new FILE.kvr                        write a program with the start-up values\n"
                          "  show [--json] FILE.kvr              print every field with its meaning\n"
                          "  check FILE.kvr                      exit 0 when every field is in range, 1 when\n"
                          "                                      fields were out of range, 2 when the file\n"
                          "                                      cannot be used\n"
                          "  (every FILE.kvr may also be a custom configuration, a file ending in tovplant)\n"
                          "\n"
                          "Ready-made programs from text:\n"
                          "  compile SOURCE.program FILE.kvr     write the program a text describes\n"
                          "  catalogue FOLDER SOURCE.program...  write each as a custom configuration named\n"
                          "                                      after its description\n"
                          "\n"
                          "Response:\n"
                          "  response FILE.kvr (--output A..F | --input 1|2) [--curve total|crossover|band N]\n"
                          "                                      the predicted response as CSV\n"
                          "  graph FILE.kvr (--output A..F | --input 1|2) [--view crossover|peq|gain]\n"
                          "        [--band N] --png OUT.png      the graph view as a PNG picture\n"
                          "\n"
                          "Device:\n"
                          "  pull --port PATH --id NN FILE.kvr   read the device's current program into a file\n"
                          "  push --port PATH --id NN FILE.kvr   send a file to the device and check what it reads\n"
                          "                                      back (exit 3 when the device holds other values)\n"
                          "\n"
                          "Equaliser exchange:\n"
                          "  eq export FILE.kvr (--input 1|2 | --output A..F) [--format rew|apo]\n"
                          "                                      print the bands that are on as Filter lines\n"
                          "  eq import FILE.kvr (--input 1|2 | --output A..F) FILTERS.txt [-o OUT.kvr]\n"
                          "                                      put the filters of a filter text into the\n"
                          "                                      bands; exit 0 exact, 1 values snapped to the\n"
                          "                                      device's steps, 2 refused (nothing written)\n"
                          "\n"
                          "Comparing:\n"
                          "  diff A.kvr B.kvr                    list every field that differs\n"
                          "  diff --port PATH --id NN FILE.kvr   compare a file with the device's program;\n"
                          "                                      exit 0 equal, 1 different, 2 bad input,\n"
                          "                                      3 no device\n";

struct Command {
    const char *name;
    int (*run)(const QStringList &, ToolIo);
    bool needsGui;
};

const Command Commands[] = {
    {"new", cmdNew, false},
    {"show", cmdShow, false},
    {"check", cmdCheck, false},
    {"response", cmdResponse, false},
    {"graph", cmdGraph, true},
    {"pull", cmdPull, false},
    {"push", cmdPush, false},
    {"compile", cmdCompile, false},
    {"catalogue", cmdCatalogue, false},
    {"eq", cmdEq, false},
    {"diff", cmdDiff, false},
};

} // namespace

int main(int argc, char **argv)
{
    // A file-size limit fails the write, which the command reports.
    SafeFile::ignoreFileSizeSignal();
    QTextStream out(stdout);
    QTextStream err(stderr);
    ToolIo io{out, err};

    const Command *command = nullptr;
    if (argc >= 2) {
        for (const Command &c : Commands)
            if (std::strcmp(argv[1], c.name) == 0)
                command = &c;
    }
    if (!command) {
        err << Usage;
        return Exit::Usage;
    }

    // Drawing needs a GUI application (offscreen is enough); everything
    // else runs on QtCore alone.
    int rc;
    if (command->needsGui) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        rc = command->run(app.arguments().mid(2), io);
    } else {
        QCoreApplication app(argc, argv);
        rc = command->run(app.arguments().mid(2), io);
    }
    if (rc == Exit::BadArguments) {
        err << Usage;
        rc = Exit::Usage;
    }
    out.flush();
    err.flush();
    return rc;
}
