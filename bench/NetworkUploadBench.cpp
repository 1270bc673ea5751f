// An upload (greeting, then "Q000" and the 1030-character program) from the
// virtual device on a pseudo-terminal, paced like a 19200 baud line: once
// straight from the terminal, once through Debian's ser2net bridging a
// loopback TCP port to it (raw TCP), as an installer reaches a rack over the
// venue's network.
//
//     corvane-bench-networkupload [runs]     (default 3; a run takes about 5 s)
//
// The ratio of the two medians is the goal: 1.1 at most. A third row goes
// through a relay that adds 100 ms each way in front of ser2net, for the
// record (its waits grow by the round trip, so it is slower by design).

#include "DelayRelay.h"
#include "Ser2NetServer.h"
#include "SimulatorHost.h"

#include "link/DeviceSession.h"
#include "link/LinkObserver.h"
#include "link/PortLink.h"
#include "link/ProgramTransfer.h"
#include "link/Waiter.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int DeviceId = 7;

// One upload through `path`; the time in ms, or -1 when it failed.
qint64 uploadOnce(const QString &path)
{
    PortLink link;
    BlockingWaiter waiter;
    DeviceSession session;
    session.deviceId = "07";
    LinkObserver observer;
    const LinkContext context{link, waiter, session, observer};
    ProgramTransfer transfer(context);
    QElapsedTimer timer;
    timer.start();
    if (!openPort(link, path, ProgramTransfer::HandshakeReadLength)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(path), qPrintable(link.errorText()));
        return -1;
    }
    const bool ok = transfer.handshake() && transfer.upload(false);
    const qint64 ms = timer.elapsed();
    link.close();
    return ok ? ms : -1;
}

qint64 median(QList<qint64> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

int measure(int runs)
{
    SimulatorHost host(HostOptions{.deviceId = DeviceId, .pacing = true});
    QString error;
    if (!host.start(&error)) {
        std::fprintf(stderr, "simulator: %s\n", qPrintable(error));
        return 1;
    }
    Ser2NetServer server(host.slavePath());
    if (!server.start(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    DelayRelay relay(server.path(), 100);
    if (!relay.start(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }

    const QList<std::pair<const char *, QString>> ways
        = {{"terminal", host.slavePath()}, {"ser2net", server.path()}, {"ser2net +100 ms each way", relay.path()}};
    std::printf("greeting and upload of device %02d, paced; %d runs each\n", DeviceId, runs);
    std::printf("%-26s %s\n", "way", "ms per run");
    QList<qint64> medians;
    for (const auto &[name, path] : ways) {
        QList<qint64> times;
        std::printf("%-26s", name);
        for (int r = 0; r < runs; ++r) {
            const qint64 ms = uploadOnce(path);
            if (ms < 0) {
                std::fprintf(stderr, "\nthe upload through %s failed\n", name);
                return 1;
            }
            times.append(ms);
            std::printf(" %6lld", qlonglong(ms));
            std::fflush(stdout);
        }
        medians.append(median(times));
        std::printf("   median %lld\n", qlonglong(medians.last()));
    }
    const double ratio = double(medians[1]) / double(medians[0]);
    std::printf("ser2net / terminal: %.3f (goal 1.1 at most); slow network / terminal: %.3f\n", ratio,
                double(medians[2]) / double(medians[0]));
    return ratio <= 1.1 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    return measure(args.size() >= 2 ? qMax(1, args[1].toInt()) : 3);
}
