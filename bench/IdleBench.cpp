// What the program costs while it waits: the real main window, in this
// process, with the skin, connected to the virtual device (the corvane-sim
// program, paced like a 19200 baud line, in a process of its own) and its
// meters running at 10 frames a second; or the same window unconnected.
// Prints the process's processor time over the measured stretch as a share
// of one core.
//
//     corvane-bench-idle                 connected, 30 s
//     corvane-bench-idle --unconnected   not connected, 30 s
//     corvane-bench-idle --seconds 10    another stretch
//     corvane-bench-idle --unpaced       the virtual device sends each answer
//                                        at once instead of at the line's
//                                        pace (a frame then arrives in one
//                                        piece, not in a dozen)
//     corvane-bench-idle --activity      also lists the paint and timer events
//                                        a second, by object (the count
//                                        itself costs a little)
//     corvane-bench-idle --pointer-outside
//                                        the pointer put beside the window
//                                        (otherwise it stays where it is)
//
// Run it under a display server (e.g. Xvfb :n and DISPLAY=:n); the process's
// own time only, the virtual device's is not in it.

#include "link/ConnectSequence.h"
#include "link/MeterFrame.h"
#include "model/ProgramImage.h"
#include "ui/controls/DialogUnits.h"
#include "ui/controls/OwnerDrawListBox.h"
#include "ui/dialogs/ConnectDialog.h"
#include "ui/main/BackdropSetting.h"
#include "ui/main/MainWindow.h"
#include "ui/main/Skin.h"
#include "ui/main/UserPrompts.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

#ifndef CORVANE_SIM_PROGRAM
#define CORVANE_SIM_PROGRAM "corvane-sim"
#endif

namespace {

constexpr int DeviceNumber = 1;

// Answers the Connect dialog as the operator does: the first entry, then
// "Connect". Nothing else is asked in this run.
class ConnectingPrompts : public UserPrompts
{
public:
    int execDialog(QDialog &dialog) override
    {
        auto *connect = qobject_cast<ConnectDialog *>(&dialog);
        if (!connect)
            return QDialog::Rejected;
        connect->show();
        connect->portList()->setCurrentRow(0);
        connect->connectButton()->click();
        return connect->result();
    }
    void showMessage(QWidget *, Icon, const QString &title, const QString &text) override
    {
        std::fprintf(stderr, "message: %s: %s\n", qPrintable(title), qPrintable(text));
    }
};

// The window, counting the meter frames it shows.
class CountingWindow : public MainWindow
{
public:
    using MainWindow::MainWindow;
    void meterUpdate(const MeterReading &reading, const MeterLamps &lamps) override
    {
        MainWindow::meterUpdate(reading, lamps);
        ++frames;
    }
    int frames = 0;
};

// Counts the paint events of every widget and the timer events of every
// object, so that the run can say what kept working.
class ActivityCount : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (counting && (event->type() == QEvent::Paint || event->type() == QEvent::Timer))
            ++counts[{event->type() == QEvent::Paint ? 'P' : 'T', nameOf(watched)}];
        return false;
    }
    static QString nameOf(QObject *o)
    {
        QString name = QString::fromLatin1(o->metaObject()->className());
        if (!o->objectName().isEmpty())
            name += QLatin1Char(' ') + o->objectName();
        else if (o->parent())
            name += QLatin1String(" in ") + QString::fromLatin1(o->parent()->metaObject()->className());
        return name;
    }
    void print(double seconds) const
    {
        QList<std::pair<int, std::pair<char, QString>>> rows;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            rows.append({it.value(), it.key()});
        std::sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
        for (const auto &r : rows)
            std::printf("  %5.1f /s  %s %s\n", r.first / seconds, r.second.first == 'P' ? "paint" : "timer",
                        qPrintable(r.second.second));
    }
    bool counting = false;
    QMap<std::pair<char, QString>, int> counts;
};

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

// The skin and pictures live in a static library's resources.
static void initResources()
{
    Q_INIT_RESOURCE(resources);
}

int main(int argc, char **argv)
{
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool connected = !args.contains(QStringLiteral("--unconnected"));
    const bool pointerOutside = args.contains(QStringLiteral("--pointer-outside"));
    const bool activity = args.contains(QStringLiteral("--activity"));
    const bool unpaced = args.contains(QStringLiteral("--unpaced"));
    int seconds = 30;
    if (const qsizetype at = args.indexOf(QStringLiteral("--seconds")); at > 0 && at + 1 < args.size())
        seconds = qMax(1, args.at(at + 1).toInt());

    initResources();
    app.setFont(DialogUnits::dialogFont());
    Skin::apply(app, Skin::loadFromTemporaryFile());
    BackdropSetting::setHidden(true);

    QTemporaryDir dir;
    const QString linkPath = dir.filePath(QStringLiteral("com1"));
    QProcess sim;
    if (connected) {
        QString program = QStringLiteral(CORVANE_SIM_PROGRAM);
        sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList simArgs{QStringLiteral("--link"), linkPath};
        if (unpaced)
            simArgs << QStringLiteral("--no-pacing");
        sim.start(program, simArgs);
        QElapsedTimer waited;
        waited.start();
        while (!QFileInfo::exists(linkPath) && waited.elapsed() < 10000)
            runFor(20);
        if (!QFileInfo::exists(linkPath)) {
            std::fprintf(stderr, "the virtual device did not start (%s)\n", qPrintable(program));
            return 1;
        }
    }

    ProgramImage image;
    image.resetToDefaults();
    ConnectingPrompts prompts;
    MainWindow::Parts parts;
    parts.prompts = &prompts;
    parts.backdrop = false;
    parts.ports.paths = [linkPath] { return QStringList{linkPath, QString(), QString(), QString(), QString()}; };
    CountingWindow window(image, parts);
    window.show();
    runFor(500);

    if (pointerOutside) {
        const QRect screen = window.screen()->geometry();
        const QRect frame = window.frameGeometry();
        QCursor::setPos(frame.right() + 20 < screen.right() ? QPoint(frame.right() + 20, frame.center().y())
                                                            : QPoint(screen.left(), screen.bottom()));
        runFor(200);
    }
    const bool pointerOver = window.frameGeometry().contains(QCursor::pos());

    if (connected) {
        window.openConnectDialog(DeviceNumber);
        if (!window.session().connected) {
            std::fprintf(stderr, "could not connect\n");
            return 1;
        }
    }
    runFor(3000); // the first frames and the tone pass, the meters settle

    ActivityCount count;
    if (activity) {
        app.installEventFilter(&count);
        count.counting = true;
    }
    const int framesBefore = window.frames;
    QElapsedTimer wall;
    wall.start();
    const double cpuBefore = cpuSeconds();
    runFor(seconds * 1000);
    const double cpu = cpuSeconds() - cpuBefore;
    const double elapsed = double(wall.nsecsElapsed()) / 1e9;
    const int frames = window.frames - framesBefore;

    std::printf("%s%s, pointer %s the window: %.3f s of processor in %.1f s = %.2f %% of one core; "
                "%d meter frames (%.1f a second)\n",
                connected ? "connected" : "unconnected", connected && unpaced ? " (unpaced)" : "",
                pointerOver ? "over" : "beside", cpu, elapsed, 100.0 * cpu / elapsed, frames, frames / elapsed);
    if (activity) {
        count.counting = false;
        app.removeEventFilter(&count);
        count.print(elapsed);
    }
    std::fflush(stdout);

    if (connected && window.session().connected) {
        // "Disconnect" ends the session as the operator would.
        window.device().disconnectDevice();
    }
    if (sim.state() != QProcess::NotRunning) {
        sim.terminate();
        sim.waitForFinished(5000);
    }
    return 0;
}
