// controls-gallery: every custom control in each of its states.
//
//   controls-gallery             shows them in a window
//   controls-gallery --png DIR   writes each state into DIR/<name>.png
//                                (runs without a display)

#include "GalleryWindow.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTest>

#include <cstdio>
#include <cstring>

int main(int argc, char *argv[])
{
    // Writing pictures needs no display.
    bool png = false;
    // Searched by hand because the platform is chosen when QApplication is constructed, while the
    // parser below can run only after that.
    for (int i = 1; i < argc; ++i)
        png = png || std::strcmp(argv[i], "--png") == 0;
    // A platform already set in the environment is kept, so the pictures can also be taken on a
    // real display.
    if (png && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("controls-gallery"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Shows every custom control in each of its states."));
    parser.addHelpOption();
    const QCommandLineOption pngOption(QStringLiteral("png"),
                                       QStringLiteral("Write each control state as a PNG file into <dir>."),
                                       QStringLiteral("dir"));
    parser.addOption(pngOption);
    // Ends the program itself on --help or an unknown option, so the window is not built in those
    // cases.
    parser.process(app);

    GalleryWindow window;
    // Needed for the pictures as well: focus and popups depend on a shown window, even on the
    // offscreen platform.
    window.show();
    if (!parser.isSet(pngOption))
        return app.exec();

    // Runs the event loop until the window is exposed or the default timeout passes.
    if (!QTest::qWaitForWindowExposed(&window)) {
        std::fprintf(stderr, "controls-gallery: the window did not show\n");
        return 1;
    }
    const QString dir = parser.value(pngOption);
    const int written = window.writePngs(dir);
    if (written < 0) {
        std::fprintf(stderr, "controls-gallery: cannot write the pictures into %s\n", qPrintable(dir));
        return 1;
    }
    std::printf("controls-gallery: %d pictures written into %s\n", written, qPrintable(dir));
    return 0;
}
