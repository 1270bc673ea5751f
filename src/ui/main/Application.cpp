/*
 * Sorts the command line into a request and runs the program. readArguments() works on plain
 * strings and reads on after a wrong argument, because a later --help or --version still replaces
 * the error. run() prepares resources, font and skin before the main window is built, then starts
 * the record if one is wanted and stays in the window's exec() until that returns.
 */
#include "Application.h"

#include "MainWindow.h"
#include "Skin.h"
#include "ui/controls/DialogUnits.h"

#include "model/ProgramImage.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

// Q_INIT_RESOURCE cannot be used inside a namespace, so this function stands outside them.
static void initResources()
{
    Q_INIT_RESOURCE(resources);
}

namespace {

// The toolkit's own options, written with one dash or two: those followed by
// a value, those on their own, and those that carry theirs after "=".
const char *const ToolkitOptionsWithValue[] = {
    "platform",        "platformpluginpath",
    "platformtheme",   "plugin",
    "qwindowgeometry", "qwindowtitle",
    "qwindowicon",     "geometry",
    "title",           "icon",
    "display",         "name",
    "session",         "style",
    "stylesheet",
};
const char *const ToolkitFlags[] = {"reverse", "widgetcount", "testability", "sync", "nograb", "dograb"};
const char *const ToolkitOptionsWithGluedValue[] = {"style=", "stylesheet=", "qmljsdebugger="};

// N is taken from the array itself, so the lists can grow without a count to keep.
template <size_t N> bool isOneOf(const QString &name, const char *const (&names)[N])
{
    for (const char *n : names)
        if (name == QLatin1String(n))
            return true;
    return false;
}

template <size_t N> bool startsWithOneOf(const QString &name, const char *const (&prefixes)[N])
{
    for (const char *p : prefixes)
        if (name.startsWith(QLatin1String(p)))
            return true;
    return false;
}

} // namespace

namespace Application {

StartRequest readArguments(const QStringList &arguments)
{
    StartRequest request;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        if (a == QLatin1String("--help") || a == QLatin1String("-h"))
            return {StartRequest::Kind::Help, {}, {}, {}};
        if (a == QLatin1String("--version") || a == QLatin1String("-v"))
            return {StartRequest::Kind::Version, {}, {}, {}};
        if (a == QLatin1String("--record") || a.startsWith(QLatin1String("--record="))) {
            // "--record FILE" or "--record=FILE"; what begins with a dash is
            // another option, not the file.
            const bool glued = a.size() > 8;
            // "--record=" has nine characters, so for "--record=a.txt" mid(9) gives "a.txt". In
            // the other form a missing next argument gives an empty path, which is reported below.
            QString path = glued ? a.mid(9) : arguments.value(i + 1);
            // The next argument is used up only if it can be the file: in "--record --help" the
            // --help is read on its own turn and wins.
            if (!glued && path.startsWith(QLatin1Char('-')))
                path.clear();
            else if (!glued)
                ++i;
            // An earlier error stands; later ones do not replace it.
            if (request.kind != StartRequest::Kind::Run)
                continue;
            if (path.isEmpty())
                request = {StartRequest::Kind::Unknown, a, QStringLiteral("--record needs a file name"), {}};
            else if (!request.recordPath.isEmpty())
                request = {StartRequest::Kind::Unknown, a, QStringLiteral("--record given twice"), {}};
            else
                request.recordPath = path;
            continue;
        }
        // An argument without a leading dash leaves the name empty and is reported as unknown.
        const QString name = a.startsWith(QLatin1String("--")) ? a.mid(2)
                             : a.startsWith(QLatin1Char('-'))  ? a.mid(1)
                                                               : QString();
        if (!name.isEmpty()) {
            // An option that lacks its value at the end of the line falls through and is reported
            // as unknown, a final "-platform" for example.
            if (isOneOf(name, ToolkitOptionsWithValue) && i + 1 < arguments.size()) {
                ++i;
                continue;
            }
            if (isOneOf(name, ToolkitFlags) || startsWithOneOf(name, ToolkitOptionsWithGluedValue))
                continue;
        }
        if (request.kind == StartRequest::Kind::Run)
            request = {StartRequest::Kind::Unknown, a, {}, {}};
    }
    return request;
}

int run(QApplication &app, const QString &recordPath)
{
    initResources();
    app.setApplicationName(QStringLiteral("Corvane"));
    app.setFont(DialogUnits::dialogFont());
    Skin::apply(app, Skin::loadFromTemporaryFile());

    // The one program image of the process, at its start-up values before
    // anything reads it.
    static ProgramImage image;
    image.resetToDefaults();

    MainWindow window(image);
    if (!recordPath.isEmpty()) {
        const QString problem = window.startRecord(recordPath);
        if (!problem.isEmpty()) {
            std::fprintf(stderr, "corvane: no record of the line: %s\n", qPrintable(problem));
            // Said once the window runs; the program goes on without a record.
            QTimer::singleShot(0, &window, [&window, problem] {
                window.warning(QStringLiteral("Record"), QStringLiteral("No record of the line is kept:\n") + problem);
            });
        }
    }
    window.exec();
    return 0;
}

} // namespace Application
