#include "files/Catalogue.h"
#include "files/SafeFile.h"
#include "ui/main/Application.h"

#include <QApplication>
#include <QCoreApplication>

#include <cstdio>

namespace {

void printHelp()
{
    const QString catalogue = Catalogue::entryFolder(Catalogue::defaultBase());
    std::printf("Usage: corvane [--help | --version]\n"
                "\n"
                "Corvane controls a loudspeaker processor with two inputs and six outputs\n"
                "over a serial line (19200 baud, 8N1). It takes no other arguments: every\n"
                "setting is made in its window.\n"
                "\n"
                "  -h, --help       show this text and exit\n"
                "  -v, --version    show the version and exit\n"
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

void printUsageError(const QString &argument)
{
    std::fprintf(stderr, "corvane: unknown argument '%s'\nUsage: corvane [--help | --version]\n", qPrintable(argument));
}

} // namespace

int main(int argc, char **argv)
{
    SafeFile::ignoreFileSizeSignal();
    // Read before any window system is touched, so that --help, --version
    // and a wrong argument are answered without a display.
    QStringList arguments;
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
        printUsageError(request.unknown);
        return 2;
    case Application::StartRequest::Kind::Run:
        break;
    }

    QApplication app(argc, argv);
    // What remains once the toolkit took its own options.
    const QStringList rest = app.arguments().mid(1);
    if (!rest.isEmpty()) {
        printUsageError(rest.first());
        return 2;
    }
    return Application::run(app);
}
