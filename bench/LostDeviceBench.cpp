// How long the program's window takes to end the session once the device
// hangs up, connected to the virtual device on a pseudo-terminal paced like
// a 19200 baud line.
//
//     corvane-bench-lostdevice [runs]     (default 7) for each case, the time
//                                         from the moment the device closes
//                                         its terminal to the moment the
//                                         window is disconnected
//
// The device is told to hang up as a given command reaches it: the program
// list's request for slot 010 (on the list's own port), the device
// information request and the description that "Restore Program" asks for
// at opening (both on the main window's port). Runs under any platform
// (QT_QPA_PLATFORM=offscreen).

#include "SimulatorHost.h"

#include "link/ConnectSequence.h"
#include "model/ProgramImage.h"
#include "ui/dialogs/ProgramListDialog.h"
#include "ui/main/MainMenus.h"
#include "ui/main/MainWindow.h"
#include "ui/main/UserPrompts.h"

#include <QApplication>
#include <QDateTime>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace {

constexpr int DeviceNumber = 1;
constexpr int ProgramNumber = 5;
constexpr int LongWaitMs = 60000;

// Dialogs are closed at once, except the program list, which is left to
// run until its device is gone.
class BenchPrompts : public UserPrompts
{
public:
    void showMessage(QWidget *, Icon, const QString &, const QString &) override { }
    int execDialog(QDialog &dialog) override
    {
        if (auto *list = qobject_cast<ProgramListDialog *>(&dialog))
            (void)QTest::qWaitFor([list] { return !list->listTimer().isActive(); }, LongWaitMs);
        return QDialog::Rejected;
    }
};

// The window, with the moment it was told that the session ended.
class TimedWindow : public MainWindow
{
public:
    using MainWindow::MainWindow;

    void connectedChanged(bool connected) override
    {
        MainWindow::connectedChanged(connected);
        if (!connected)
            disconnectedAt = QDateTime::currentMSecsSinceEpoch();
    }

    qint64 disconnectedAt = -1;
};

struct Case {
    const char *name;
    int menuCommand;
    QByteArray command;
};

int measure(int runs)
{
    QTemporaryDir dir;
    const QString linkPath = dir.filePath(QStringLiteral("com1"));
    std::atomic<qint64> hungUpAt{-1};
    SimulatorHost host(HostOptions{.deviceId = DeviceNumber, .linkPath = linkPath, .pacing = true});
    host.setLogSink([&hungUpAt](const QDateTime &when, const LogEntry &entry) {
        if (entry.kind == LogEntry::Note && entry.text.startsWith(QLatin1String("terminal closed")))
            hungUpAt = when.toMSecsSinceEpoch();
    });
    DeviceState state = DeviceState::factory();
    state.current.setProgramId(ProgramNumber);
    host.setState(state);
    QString error;
    if (!host.start(&error)) {
        std::fprintf(stderr, "simulator: %s\n", qPrintable(error));
        return 1;
    }

    ProgramImage image;
    BenchPrompts prompts;
    MainWindow::Parts parts;
    parts.prompts = &prompts;
    parts.backdrop = false;
    TimedWindow window(image, parts);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;

    const Case cases[] = {
        {"program list, slot 010 (own port)", MainMenus::ProgramList, "I010"},
        {"device information (main port)", MainMenus::DeviceInformation, "X"},
        {"restore program (main port)", MainMenus::ProgramRestore, "I005"},
    };
    std::printf("%-36s %8s %8s %10s %8s\n", "hang-up during", "runs", "best ms", "median ms", "worst ms");
    for (const Case &c : cases) {
        QList<qint64> times;
        for (int r = 0; r < runs; ++r) {
            window.session().portIndex = 0;
            ConnectRequest request;
            request.deviceNumber = DeviceNumber;
            request.portPath = linkPath;
            if (window.device().connectDevice(request).outcome != ConnectSequence::Outcome::Connected) {
                std::fprintf(stderr, "could not connect to the virtual device\n");
                return 1;
            }
            QTest::qWait(300); // a few meter frames, as in use
            hungUpAt = -1;
            window.disconnectedAt = -1;
            host.setFaults(Faults{.hangUpOn = c.command});
            window.menuCommand(c.menuCommand);
            const bool ended
                = QTest::qWaitFor([&] { return window.disconnectedAt >= 0 && hungUpAt.load() >= 0; }, LongWaitMs);
            host.setFaults(Faults{});
            if (!ended) {
                std::fprintf(stderr, "%s: the window stayed connected\n", c.name);
                return 1;
            }
            times.append(window.disconnectedAt - hungUpAt.load());
            if (!host.comeBack(&error)) {
                std::fprintf(stderr, "simulator: %s\n", qPrintable(error));
                return 1;
            }
        }
        std::sort(times.begin(), times.end());
        std::printf("%-36s %8lld %8lld %10lld %8lld\n", c.name, qlonglong(times.size()), times.first(),
                    times[times.size() / 2], times.last());
        std::fflush(stdout);
    }
    host.stop();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    return measure(args.size() >= 2 ? qMax(1, args[1].toInt()) : 7);
}
