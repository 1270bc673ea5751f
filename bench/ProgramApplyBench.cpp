// Bringing the virtual device from one program to another, against the
// device on a pseudo-terminal paced like a 19200 baud line.
//
//     corvane-bench-apply              1, 10 and 100 differing fields, and
//                                      the two on either side of the point
//                                      where the plan turns to a download
//     corvane-bench-apply --runs 5     the best of five runs per way (3)
//
// For each case both ways run (the parameter commands, the whole download),
// each ending with the read-back that verifies it. The table gives the
// plan's estimate and the measured time of each, the measured time of the
// chosen way as a ratio to its estimate (goal: at most 1.1) and to the other
// way (goal: at most 1.0, the chosen way is never the slower).

#include "SimulatorHost.h"

#include "link/DeviceSession.h"
#include "link/LinkObserver.h"
#include "link/ProgramApply.h"
#include "link/SerialPortLink.h"
#include "link/Waiter.h"
#include "model/ProgramImage.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr int DeviceNumber = 1;

// Fields each set by one command of its own, in the order they are taken.
QList<std::function<void(ProgramImage &)>> singleCommandChanges()
{
    QList<std::function<void(ProgramImage &)>> out;
    for (int k = 0; k < ProgramImage::OutputCount; ++k) {
        out << [k](ProgramImage &p) { p.setOutGain(k, 150 + k); };
        out << [k](ProgramImage &p) { p.setLimiterIndex(k, 10 + k); };
        out << [k](ProgramImage &p) { p.setDelaySteps(k, quint32(100 * (k + 1))); };
        out << [k](ProgramImage &p) { p.setPhaseInverse(k, 1); };
        out << [k](ProgramImage &p) { p.setHpType(k, 2); };
        out << [k](ProgramImage &p) { p.setHpFreqIndex(k, 20 + k); };
        out << [k](ProgramImage &p) { p.setLpType(k, 10); };
        out << [k](ProgramImage &p) { p.setLpFreqIndex(k, 100 + k); };
        out << [k](ProgramImage &p) { p.setSource(k, 0); };
        out << [k](ProgramImage &p) { p.setOutputOn(k, 0); };
        for (int b = 0; b < ProgramImage::OutputBandCount; ++b)
            out << [k, b](ProgramImage &p) { p.setByte(outputBandOffset(k, b) + BandField::levelIndex, 30); };
    }
    for (int i = 0; i < ProgramImage::InputCount; ++i) {
        out << [i](ProgramImage &p) { p.setInGain(i, 170); };
        out << [i](ProgramImage &p) { p.setMasterDelay(i, 64); };
        out << [i](ProgramImage &p) { p.setInMute(i, 1); };
        for (int b = 0; b < ProgramImage::InputBandCount; ++b)
            out << [i, b](ProgramImage &p) { p.setByte(inputBandOffset(i, b) + BandField::levelIndex, 20); };
    }
    return out;
}

struct Link {
    SerialPortLink link;
    BlockingWaiter waiter;
    DeviceSession session;
    LinkObserver observer;
    LinkContext context{link, waiter, session, observer};

    explicit Link(const QString &path)
    {
        session.deviceId = DeviceSession::deviceIdText(DeviceNumber);
        session.portIndex = 0;
        session.connected = true;
        link.setPortName(path);
    }
};

// Seconds of one apply from `from` to `to` by `way`; negative when it did
// not end with the device holding `to`.
double timeOneApply(SimulatorHost &host, const ProgramImage &from, const ProgramImage &to, ProgramApply::Way way,
                    bool *byCommands)
{
    DeviceState state = host.state();
    state.current = from;
    host.setState(state);
    Link l(host.portPath());
    if (!l.link.open())
        return -1;
    ProgramApply apply(l.context);
    apply.setWay(way);
    ProgramImage readBack;
    QElapsedTimer clock;
    clock.start();
    const ProgramApply::Result r = apply.run(from, to, readBack);
    const double s = double(clock.nsecsElapsed()) / 1e9;
    l.link.close();
    *byCommands = r.byCommands;
    return r.outcome == ProgramApply::Outcome::Equal ? s : -1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int runs = 3;
    const QStringList args = app.arguments();
    if (const qsizetype at = args.indexOf(QStringLiteral("--runs")); at > 0 && at + 1 < args.size())
        runs = std::max(1, args[at + 1].toInt());

    SimulatorHost host(HostOptions{.deviceId = DeviceNumber, .pacing = true});
    QString error;
    if (!host.start(&error)) {
        std::fprintf(stderr, "simulator: %s\n", qPrintable(error));
        return 1;
    }

    const auto changes = singleCommandChanges();
    std::printf("%6s %8s %9s | %9s %9s %6s | %9s %9s %6s | %12s %12s\n", "fields", "commands", "chosen", "est s",
                "meas s", "ratio", "other est", "other s", "ratio", "chosen/other", "chosen/est");
    bool goalsMet = true;
    const auto target = [&](int fields) {
        ProgramImage to;
        for (int n = 0; n < fields && n < changes.size(); ++n)
            changes[n](to);
        return to;
    };
    int lastByCommands = 1;
    while (ParameterPlanner::between(ProgramImage(), target(lastByCommands + 1)).byCommands())
        ++lastByCommands;
    for (const int fields : {1, 10, lastByCommands, lastByCommands + 1, 100}) {
        const ProgramImage from;
        const ProgramImage to = target(fields);
        const ParameterPlan plan = ParameterPlanner::between(from, to);

        double commands = 1e9, download = 1e9;
        for (int run = 0; run < runs; ++run) {
            bool way = false;
            const double c = timeOneApply(host, from, to, ProgramApply::Way::Commands, &way);
            const double d = timeOneApply(host, from, to, ProgramApply::Way::Download, &way);
            if (c < 0 || d < 0) {
                std::fprintf(stderr, "%d fields: the device did not end holding the program\n", fields);
                return 1;
            }
            commands = std::min(commands, c);
            download = std::min(download, d);
        }
        const bool chosenCommands = plan.byCommands();
        const double chosenEst = chosenCommands ? plan.commandSeconds : plan.downloadSeconds;
        const double otherEst = chosenCommands ? plan.downloadSeconds : plan.commandSeconds;
        const double chosen = chosenCommands ? commands : download;
        const double other = chosenCommands ? download : commands;
        std::printf("%6d %8lld %9s | %9.3f %9.3f %6.3f | %9.3f %9.3f %6.3f | %12.3f %12.3f\n", fields,
                    static_cast<long long>(plan.bodies.size()), chosenCommands ? "commands" : "download", chosenEst,
                    chosen, chosen / chosenEst, otherEst, other, other / otherEst, chosen / other, chosen / chosenEst);
        goalsMet = goalsMet && chosen <= 1.1 * chosenEst && chosen <= other;
    }
    host.stop();
    std::printf("goals (chosen at most 1.1 x its estimate, never slower than the other way): %s\n",
                goalsMet ? "met" : "missed");
    return goalsMet ? 0 : 2;
}
