// A band handle dragged across 20 frequency steps on the graph of the
// program's window, connected to the virtual device on a pseudo-terminal,
// paced like a 19200 baud line. The mouse moves come from another thread
// every 8 ms (a 125 Hz mouse), as the window system queues them while an
// exchange blocks the window, and the release comes right after the last
// move. For drags of several lengths it prints the commands sent, the
// commands after the release, and the time from the release to the end of
// the last exchange (the last reply read).
//
//     corvane-bench-graphdrag [runs]      (default 3 per drag length)
//     corvane-bench-graphdrag --shot FILE the IN-1 equaliser page with its
//                                         handles, as a picture of the screen
//
// Each band command waits 50 ms before it is written and 60 ms for the
// echo. Run --shot under a display (e.g. Xvfb); the timing runs under any
// platform (QT_QPA_PLATFORM=offscreen).

#include "BenchWindow.h"
#include "ShotFile.h"
#include "SimulatorHost.h"

#include "link/CommandExchange.h"
#include "link/ConnectSequence.h"
#include "model/ProgramImage.h"
#include "response/PlotAxis.h"
#include "ui/main/GraphHandles.h"
#include "ui/main/MainWindow.h"
#include "ui/main/Skin.h"
#include "ui/main/UserPrompts.h"
#include "ui/panels/BandEditor.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

constexpr int DeviceNumber = 1;
constexpr int Band = 2;      // IN-1 band 3
constexpr int LowStep = 40;  // 200 Hz
constexpr int HighStep = 60; // 630 Hz: twenty steps up
constexpr int MoveEveryMs = 8;
constexpr int InputPeqCell = 1101;

class QuietPrompts : public UserPrompts
{
public:
    QStringList messages;
    void showMessage(QWidget *, Icon, const QString &, const QString &text) override { messages << text; }
    int execDialog(QDialog &) override { return int(QDialog::Rejected); }
};

// IN-1 with eleven bands in use, band 3 at step 40.
DeviceState deviceState()
{
    DeviceState state = DeviceState::factory();
    ProgramImage &p = state.current;
    p.setPeqOn(0, 1);
    for (int b = 0; b < ProgramImage::InputBandCount; ++b)
        p.setInputBand(0, b, PeqBand{quint8(1 + b % 5), quint8(8 + 11 * b), quint8(16 + 2 * b), quint8(20 + 3 * b)});
    p.setInputBand(0, Band, PeqBand{1, LowStep, 34, 46});
    return state;
}

struct Bench {
    QTemporaryDir dir;
    SimulatorHost host{HostOptions{.deviceId = DeviceNumber, .pacing = true}};
    std::atomic<int> commands{0};
    ProgramImage image;
    QuietPrompts prompts;
    std::unique_ptr<MainWindow> window;

    bool start(bool connect)
    {
        host.setLogSink([this](const QDateTime &, const LogEntry &entry) {
            if (entry.format().startsWith(QLatin1String("<- (01$02")))
                ++commands;
        });
        host.setState(deviceState());
        if (!openBenchWindow(host, image, prompts, window, connect, DeviceNumber))
            return false;
        if (!connect) {
            image = host.state().current;
            window->programReplaced(ProgramReplacement::FileOpen);
        }
        window->clickCell(InputPeqCell);
        window->deferredRefresh();
        return true;
    }

    QPoint handleCentre() const
    {
        for (const GraphHandles::Handle &h : window->graphHandles().handles())
            if (h.band == Band)
                return h.centre;
        return {-1, -1};
    }
};

struct DragResult {
    int commands = 0;
    int afterRelease = 0;
    qint64 releaseToLastReplyMs = 0;
    bool landed = false;
};

// One drag from the handle's step to `toStep` in `moves` moves.
DragResult drag(Bench &b, int toStep, int moves)
{
    QWidget *picture = b.window->graphPicture();
    GraphHandles &handles = b.window->graphHandles();
    const QPoint from = b.handleCentre();
    const QPoint to(Response::PlotColumns[size_t(toStep)], from.y());
    QList<QMouseEvent *> events;
    for (int i = 1; i <= moves; ++i) {
        const QPoint at(from.x() + (to.x() - from.x()) * i / moves, from.y());
        events << new QMouseEvent(QEvent::MouseMove, QPointF(at), QPointF(picture->mapToGlobal(at)), Qt::NoButton,
                                  Qt::LeftButton, Qt::NoModifier);
    }
    events << new QMouseEvent(QEvent::MouseButtonRelease, QPointF(to), QPointF(picture->mapToGlobal(to)),
                              Qt::LeftButton, Qt::NoButton, Qt::NoModifier);

    QTest::mousePress(picture, Qt::LeftButton, {}, from);
    QTest::qWait(20);
    b.commands = 0;
    QElapsedTimer clock;
    clock.start();
    std::atomic<qint64> releasedAt{-1};
    std::thread mouse([&] {
        for (QMouseEvent *event : events) {
            if (event->type() == QEvent::MouseButtonRelease)
                releasedAt = clock.elapsed();
            QCoreApplication::postEvent(picture, event);
            std::this_thread::sleep_for(std::chrono::milliseconds(MoveEveryMs));
        }
    });
    // The release handled means its exchange, if any, is done.
    DragResult r;
    while (releasedAt < 0 || handles.draggedBand() >= 0 || handles.pending())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    r.releaseToLastReplyMs = clock.elapsed() - releasedAt;
    mouse.join();
    r.commands = b.commands;
    QTest::qWait(500);
    r.afterRelease = b.commands - r.commands;
    r.landed = b.image.inputBand(0, Band).freqIndex == toStep;
    // QTest keeps its own idea of the buttons: the release went round it.
    QTest::mouseRelease(picture, Qt::LeftButton, {}, to);
    return r;
}

int measure(int runs)
{
    Bench b;
    if (!b.start(true))
        return 1;
    const int waitMs = CommandExchange::SettleWaitMs + CommandExchange::ReplyWaitMs;
    std::printf("band handle dragged over 20 frequency steps, IN-1, connected (paced line)\n");
    std::printf("a move every %d ms; fixed waits %d ms per command\n", MoveEveryMs, waitMs);
    std::printf("%7s %6s %4s %9s %14s %18s %7s\n", "drag ms", "moves", "run", "commands", "after release",
                "release->reply ms", "landed");
    bool up = true; // the handle starts at the low step
    for (const int moves : {25, 125, 375}) {
        QList<qint64> latencies;
        for (int r = 0; r < runs; ++r) {
            const int toStep = up ? HighStep : LowStep;
            up = !up;
            const DragResult d = drag(b, toStep, moves);
            latencies << d.releaseToLastReplyMs;
            std::printf("%7d %6d %4d %9d %14d %18lld %7s\n", moves * MoveEveryMs, moves, r + 1, d.commands,
                        d.afterRelease, d.releaseToLastReplyMs, d.landed ? "yes" : "NO");
            std::fflush(stdout);
        }
        std::sort(latencies.begin(), latencies.end());
        std::printf("  median release->last reply: %lld ms\n", latencies[latencies.size() / 2]);
    }
    if (!b.prompts.messages.isEmpty())
        std::printf("messages: %s\n", qPrintable(b.prompts.messages.join(QLatin1String(" | "))));
    b.window->device().disconnectDevice();
    return 0;
}

int shoot(const QString &file)
{
    Bench b;
    if (!b.start(false))
        return 1;
    QTest::qWait(300);
    b.window->deferredRefresh();
    // Band 3 chosen by its handle, as the operator takes hold of it.
    QWidget *picture = b.window->graphPicture();
    const QPoint centre = b.handleCentre();
    QTest::mousePress(picture, Qt::LeftButton, {}, centre);
    QTest::mouseRelease(picture, Qt::LeftButton, {}, centre);
    QTest::qWait(300);
    QRect area = b.window->frameGeometry();
    area.adjust(-10, -10, 10, 10);
    const QPixmap shot = b.window->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    if (!saveShot(shot, file))
        return 1;
    std::printf("%s\n", qPrintable(file));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 3 && args[1] == QLatin1String("--shot")) {
        Skin::apply(app, Skin::loadFromTemporaryFile()); // the program's own look
        return shoot(args[2]);
    }
    return measure(args.size() >= 2 ? qMax(1, args[1].toInt()) : 3);
}
