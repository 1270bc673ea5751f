// The bus scan of ids 01..50 against the virtual device on a pseudo-terminal,
// paced like a 19200 baud line, with devices 01, 03 and 07 on the bus.
//
//     corvane-bench-busscan [runs]        (default 1; a run takes about 40 s)
//
// The scan's time is given as a ratio to the greetings' own waits: 800 ms
// for each silent id (sixteen reads 50 ms apart) and 50 ms for each id that
// answers at the first read; the goal is 1.2 at most. The byes the three
// answering ids are told (200 ms each at their first read) are on top of
// that, and a second ratio counts them in.

#include "SimulatorHost.h"

#include "link/BusScan.h"
#include "link/DeviceSession.h"
#include "link/LinkObserver.h"
#include "link/ProgramTransfer.h"
#include "link/SerialPortLink.h"
#include "link/Waiter.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

namespace {

const QList<int> OnTheBus = {1, 3, 7};

int measure(int runs)
{
    SimulatorHost host(HostOptions{.pacing = true, .deviceIds = OnTheBus});
    QString error;
    if (!host.start(&error)) {
        std::fprintf(stderr, "simulator: %s\n", qPrintable(error));
        return 1;
    }
    QList<int> ids;
    for (int id = BusScan::FirstId; id <= BusScan::LastId; ++id)
        ids.append(id);
    const int silent = int(ids.size() - OnTheBus.size());
    const int answering = int(OnTheBus.size());
    const double greetingsMs = silent * ProgramTransfer::HandshakeReads * ProgramTransfer::HandshakeWaitMs
                               + answering * ProgramTransfer::HandshakeWaitMs;
    const double allWaitsMs = BusScan::waitsFor(silent, answering);

    std::printf("scan of ids 01..50, devices %s answering; greetings' waits %.0f ms, with the byes %.0f ms\n",
                qPrintable(BusScan::idList(OnTheBus)), greetingsMs, allWaitsMs);
    std::printf("%4s %10s %18s %18s %s\n", "run", "scan ms", "/ greetings' waits", "/ all waits", "found");
    QList<qint64> times;
    for (int r = 0; r < runs; ++r) {
        SerialPortLink link;
        BlockingWaiter waiter;
        DeviceSession session;
        LinkObserver observer;
        const LinkContext context{link, waiter, session, observer};
        QElapsedTimer timer;
        timer.start();
        if (!openPort(link, host.portPath(), ProgramTransfer::HandshakeReadLength)) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(host.portPath()), qPrintable(link.errorText()));
            return 1;
        }
        const BusScan::Result result = BusScan(context).run(ids);
        link.close();
        const qint64 ms = timer.elapsed();
        times.append(ms);
        std::printf("%4d %10lld %18.3f %18.3f %s\n", r + 1, qlonglong(ms), double(ms) / greetingsMs,
                    double(ms) / allWaitsMs, qPrintable(BusScan::idList(result.ids())));
        std::fflush(stdout);
        if (result.ids() != OnTheBus) {
            std::fprintf(stderr, "the scan found other ids than the bus has\n");
            return 1;
        }
    }
    host.stop();
    std::sort(times.begin(), times.end());
    const qint64 median = times[times.size() / 2];
    std::printf("median %lld ms: %.3f of the greetings' waits (goal 1.2 at most), %.3f of all waits\n",
                qlonglong(median), double(median) / greetingsMs, double(median) / allWaitsMs);
    return double(median) / greetingsMs <= 1.2 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    return measure(args.size() >= 2 ? qMax(1, args[1].toInt()) : 1);
}
