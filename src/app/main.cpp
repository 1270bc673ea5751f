/*
 * Turns the command line into one of three endings: a text on standard output with exit code 0, a
 * usage error on standard error with exit code 2, or the running program, whose result becomes the
 * exit code. Arguments are checked twice, first as raw text and again after QApplication has
 * removed the options it knows. Both checks report through the same function.
 */
#include "files/Catalogue.h"
#include "files/SafeFile.h"
#include "ui/main/Application.h"

#include <QApplication>
#include <QCoreApplication>

#include <algorithm>
#include <cstdio>

namespace {

void printHelp()
{
    const QString catalogue = Catalogue::entryFolder(Catalogue::defaultBase());
    // The text is a printf format, so a literal percent sign added to it must be doubled.
    std::printf("Usage: corvane [--help | --version] [--record FILE]\n"
                "\n"
                "Corvane controls a loudspeaker processor with two inputs and six outputs\n"
                "over a serial line (19200 baud, 8N1). Every setting is made in its window.\n"
                "\n"
                "  -h, --help       show this text and exit\n"
                "  -v, --version    show the version and exit\n"
                "  --record FILE    keep a record of the serial line in the new FILE, from\n"
                "                   start to exit, to send to whoever supports you\n"
                "                   (corvane-sim --replay FILE answers as the device did)\n"
                "\n"
                "Files:\n"
                "  ~/.config/Corvane/corvane.ini   serial port pins, backdrop setting\n"
                "  %s\n"
                "                                  the custom configurations\n"
                "\n"
                "Serial ports: the user needs read and write access to the device, which\n"
                "on most systems means membership of the dialout group:\n"
                "  sudo adduser $USER dialout      (then log out and in again)\n",
                qPrintable(catalogue));
}

void printUsageError(const Application::StartRequest &request)
{
    // A non-empty problem takes precedence; the unknown argument is named only without one.
    if (request.problem.isEmpty())
        std::fprintf(stderr, "corvane: unknown argument '%s'\n", qPrintable(request.unknown));
    else
        std::fprintf(stderr, "corvane: %s\n", qPrintable(request.problem));
    std::fprintf(stderr, "Usage: corvane [--help | --version] [--record FILE]\n");
}

} // namespace

int main(int argc, char **argv)
{
    SafeFile::ignoreFileSizeSignal();
    // Read before any window system is touched, so that --help, --version
    // and a wrong argument are answered without a display.
    QStringList arguments;
    // Copied before QApplication exists, because its constructor edits argc and argv.
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const Application::StartRequest request = Application::readArguments(arguments);
    switch (request.kind) {
    case Application::StartRequest::Kind::Help:
    case Application::StartRequest::Kind::Version: {
        QCoreApplication core(argc, argv);
        if (request.kind == Application::StartRequest::Kind::Help)
            printHelp();
        else
            std::printf("corvane %s\n", CORVANE_VERSION);
        return 0;
    }
    case Application::StartRequest::Kind::Unknown:
        printUsageError(request);
        return 2;
    case Application::StartRequest::Kind::Run:
        break;
    }

    QApplication app(argc, argv);
    // What remains once the toolkit took its own options, besides our
    // --record, is of no use.
    QStringList rest = app.arguments().mid(1);
    // The record path is already in request, so dropping the option here loses nothing. The
    // two-word form takes its value along; if "--record" comes last, size - i is 1 and only that
    // word goes.
    for (qsizetype i = 0; i < rest.size(); ++i) {
        if (rest[i] == QLatin1String("--record"))
            rest.remove(i, std::min<qsizetype>(2, rest.size() - i));
        else if (rest[i].startsWith(QLatin1String("--record=")))
            rest.remove(i);
        else
            continue;
        // After a removal the next argument sits at i, so the index steps back to meet it. At i =
        // 0 it becomes -1 briefly, which needs the signed qsizetype.
        --i;
    }
    if (!rest.isEmpty()) {
        // The empty members leave problem empty, so the message names the first leftover argument.
        printUsageError({Application::StartRequest::Kind::Unknown, rest.first(), {}, {}});
        return 2;
    }
    // QStringLiteral needs CORVANE_VERSION to be a string literal, not a variable.
    QCoreApplication::setApplicationVersion(QStringLiteral(CORVANE_VERSION));
    return Application::run(app, request.recordPath);
}
