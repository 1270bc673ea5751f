// corvane-sim: a virtual loudspeaker processor on a pseudo-terminal.

#include "ReplayDevice.h"
#include "SettingsPin.h"
#include "SimulatorHost.h"
#include "StateFile.h"

#include "link/BusScan.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>

#include <csignal>
#include <cstdio>
#include <mutex>
#include <pthread.h>

namespace {

// This is read as Latin-1 when it is handed to the parser, so keep the text to plain ASCII. The
// line breaks are part of the help layout.
const char *const Description = "A virtual two-input, six-output loudspeaker processor on a pseudo-terminal.\n"
                                "It answers as device NN until stopped with Ctrl-C: handshake, whole-program\n"
                                "transfer, every parameter command, the 51 program slots, device information,\n"
                                "panel lock and live meter frames, at the pace of a 19200 baud line.\n"
                                "\n"
                                "With --ids it is several processors sharing one bus (one terminal): each id\n"
                                "has its own program, slots and meters and answers only its own frames, one\n"
                                "answer after the other. With --state FILE each id keeps its own file, named\n"
                                "after FILE with the id before the extension (--ids 1,3 --state bus.json:\n"
                                "bus-01.json and bus-03.json). Faults apply to every id, or with --fault-id\n"
                                "to one; a hang-up takes the whole line down.\n"
                                "\n"
                                "Try the program without hardware:\n"
                                "  build/tools/corvane-sim/corvane-sim --as COM1 &\n"
                                "  build/src/app/corvane        then connect on COM1 with device 01\n"
                                "\n"
                                "With --replay FILE it answers as a line record says a device did (corvane\n"
                                "--record, corvane-tool ... --record): each frame that matches the record's\n"
                                "next one gets what was read after it then, at the record's pace. A frame\n"
                                "the record does not have next is answered as before when it repeats a\n"
                                "recent one, else the record is searched onwards; one found nowhere gets\n"
                                "no answer (--log shows each).\n"
                                "\n"
                                "Faults, for tests and demonstrations, are listed under the options.";

// The log sink, the path listener and main() all print; the lock keeps each line and its line
// break together if they run on different threads.
std::mutex printMutex;

void print(const QString &line, FILE *to = stdout)
{
    std::lock_guard<std::mutex> lock(printMutex);
    std::fputs(line.toLocal8Bit().constData(), to);
    std::fputc('\n', to);
    // Output to a pipe or a file is normally held back in a buffer; flushing after each line lets
    // a reader see it straight away.
    std::fflush(to);
}

void printAt(const QDateTime &when, const QString &text)
{
    print(when.toString(QStringLiteral("hh:mm:ss.zzz ")) + text);
}

// An option that was not given counts as success and leaves *value alone, so defaults set
// beforehand survive. The same holds for a bad value, which is reported on stderr. Both limits are
// allowed values.
bool readNumber(const QCommandLineParser &parser, const QString &name, int min, int max, int *value)
{
    if (!parser.isSet(name))
        return true;
    bool ok = false;
    const int v = parser.value(name).toInt(&ok);
    // toInt() takes the whole text or nothing, so "12x" is refused and not read as 12.
    if (!ok || v < min || v > max) {
        print(QStringLiteral("corvane-sim: --%1 wants a number from %2 to %3, not \"%4\"")
                  .arg(name)
                  .arg(min)
                  .arg(max)
                  .arg(parser.value(name)),
              stderr);
        return false;
    }
    *value = v;
    return true;
}

// The state kept in `path`, or the factory state when there is none yet or
// the file cannot be used; an unusable file is moved aside, and when that
// fails `keepSaving` turns false so that it is not overwritten.
DeviceState loadState(const QString &path, bool *keepSaving)
{
    DeviceState state = DeviceState::factory();
    QString message;
    const StateFile::LoadResult result = StateFile::load(path, &state, &message);
    if (result == StateFile::LoadResult::Unusable) {
        // The file is moved aside before anything is saved, since the next save would go to the
        // same path and wipe out what might still be rescued by hand.
        const QString aside = StateFile::keepAside(path);
        if (!aside.isEmpty())
            message += QStringLiteral("; the file is kept as %1").arg(aside);
        else
            message += QStringLiteral("; the file could not be moved aside, so nothing will be saved");
        // The flag is only ever turned off here, so the caller has to start it as true.
        if (aside.isEmpty())
            *keepSaving = false;
    }
    // load() may leave a message with its other results too, so this stands outside the branch
    // above.
    if (!message.isEmpty())
        print(QStringLiteral("corvane-sim: ") + message, stderr);
    return state;
}

} // namespace

int main(int argc, char **argv)
{
    // Ctrl-C, SIGTERM and SIGHUP are taken by sigwait() below, never by a
    // handler: every thread started from here inherits the blocked set.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    // This has to happen before any thread exists, because a thread takes its signal mask from the
    // one that creates it. If a thread had one of these signals unblocked, the default action
    // could end the process there, and the clean-up after sigwait() would not run.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // A log piped into a program that quits must not end the simulator
    // before it has removed its link and restored the settings entry.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN); // a file-size limit fails the state file's write instead

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("corvane-sim"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromLatin1(Description));
    parser.addHelpOption();
    // An entry with a third string takes a value; the others are plain switches. The names are
    // looked up again as text further down, so a renamed option must be changed in both places.
    parser.addOptions({
        {QStringLiteral("id"), QStringLiteral("Answer as device NN, 01..50 (default 01)."), QStringLiteral("NN")},
        {QStringLiteral("ids"),
         QStringLiteral("Answer as each device of LIST on one bus, e.g. 1,3,7 or 1-5,9 (instead of --id)."),
         QStringLiteral("LIST")},
        {QStringLiteral("link"),
         QStringLiteral("Also make a symbolic link PATH to the terminal (removed on exit; "
                        "only a stale link to a terminal is ever replaced)."),
         QStringLiteral("PATH")},
        {QStringLiteral("as"),
         QStringLiteral("Point the program's entry COMn (COM1..COM5) at the terminal while "
                        "running; what was there before comes back on exit."),
         QStringLiteral("COMn")},
        {QStringLiteral("state"),
         QStringLiteral("Keep the program slots, device information, panel lock and "
                        "current program in FILE across runs."),
         QStringLiteral("FILE")},
        {QStringLiteral("replay"),
         QStringLiteral("Answer as the line record FILE says the device did, instead of as a virtual "
                        "device (no --id, --ids, --state or faults with it)."),
         QStringLiteral("FILE")},
        {QStringLiteral("log"), QStringLiteral("Print every frame received (<-) and sent (->), with a timestamp.")},
        {QStringLiteral("no-pacing"), QStringLiteral("Send at full speed instead of 1920 characters a second.")},
        {QStringLiteral("silent"), QStringLiteral("Fault: take every frame in, never answer.")},
        {QStringLiteral("late"), QStringLiteral("Fault: answer MS milliseconds late."), QStringLiteral("MS")},
        {QStringLiteral("drop-every"), QStringLiteral("Fault: ignore every Nth complete frame."), QStringLiteral("N")},
        {QStringLiteral("truncate"), QStringLiteral("Fault: answer one character short.")},
        {QStringLiteral("garble"), QStringLiteral("Fault: one wrong byte (the fourth) in every answer.")},
        {QStringLiteral("hang-up"), QStringLiteral("Fault: close the terminal, as a pulled cable, after the first "
                                                   "answer.")},
        {QStringLiteral("hang-up-after"), QStringLiteral("Fault: close the terminal after N answers."),
         QStringLiteral("N")},
        {QStringLiteral("hang-up-on"),
         QStringLiteral("Fault: close the terminal instead of answering a command that begins with "
                        "COMMAND, the part after \"(\" and the device id (e.g. I010, the description "
                        "of slot 010)."),
         QStringLiteral("COMMAND")},
        {QStringLiteral("fault-id"),
         QStringLiteral("Apply the faults to device NN of the bus alone (default: to every device)."),
         QStringLiteral("NN")},
        {QStringLiteral("back-after"),
         QStringLiteral("After a hang-up, bring the terminal back after MS "
                        "milliseconds (the --link follows it; default: stay down)."),
         QStringLiteral("MS")},
    });
    // parse() is used instead of process(), which would print its own error and exit by itself.
    // This way a bad command line gets the program's prefix and exit status 2, like the other
    // usage errors below.
    if (!parser.parse(QCoreApplication::arguments())) {
        print(QStringLiteral("corvane-sim: %1 (see --help)").arg(parser.errorText()), stderr);
        return 2;
    }
    // parse() does not act on --help, so it is handled here. showHelp() ends the process and does
    // not return.
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(0);
    // The program takes options only, so a stray word, such as a value with its option name
    // forgotten, is an error.
    if (!parser.positionalArguments().isEmpty()) {
        print(QStringLiteral("corvane-sim: unexpected argument \"%1\" (see --help)")
                  .arg(parser.positionalArguments().first()),
              stderr);
        return 2;
    }

    HostOptions options;
    Faults faults;
    faults.silent = parser.isSet(QStringLiteral("silent"));
    faults.truncate = parser.isSet(QStringLiteral("truncate"));
    faults.garble = parser.isSet(QStringLiteral("garble"));
    // --hang-up is short for one answer. If --hang-up-after is given as well, readNumber() below
    // overwrites the 1, so that number wins.
    if (parser.isSet(QStringLiteral("hang-up")))
        faults.hangUpAfter = 1;
    // Without the option this is empty, which the device reads as "fault off". It is kept as bytes
    // because it is compared with the raw frame.
    faults.hangUpOn = parser.value(QStringLiteral("hang-up-on")).toLatin1();
    // An empty command given on purpose would silently switch the fault off, so it is refused.
    if (parser.isSet(QStringLiteral("hang-up-on")) && faults.hangUpOn.isEmpty()) {
        print(QStringLiteral("corvane-sim: --hang-up-on wants a command, e.g. I010"), stderr);
        return 2;
    }
    if (parser.isSet(QStringLiteral("id")) && parser.isSet(QStringLiteral("ids"))) {
        print(QStringLiteral("corvane-sim: give either --id or --ids, not both"), stderr);
        return 2;
    }
    if (parser.isSet(QStringLiteral("ids"))) {
        QString problem;
        // The list goes straight into the options. When it stays empty, the single --id applies,
        // and code below tells the two modes apart by that.
        if (!BusScan::parseIds(parser.value(QStringLiteral("ids")), &options.deviceIds, &problem)) {
            print(QStringLiteral("corvane-sim: --ids: ") + problem, stderr);
            return 2;
        }
    }
    // 0 stands for "every device"; it cannot clash with a real id because those start at 1.
    int faultId = 0;
    // The chain stops at the first bad number, so one run reports one error. Where 0 means "off",
    // as with --drop-every and --hang-up-after, the smallest accepted value is 1. --late goes up
    // to a minute and --back-after up to an hour, both in milliseconds.
    if (!readNumber(parser, QStringLiteral("id"), 1, 50, &options.deviceId)
        || !readNumber(parser, QStringLiteral("fault-id"), 1, 50, &faultId)
        || !readNumber(parser, QStringLiteral("late"), 0, 60000, &faults.lateMs)
        || !readNumber(parser, QStringLiteral("drop-every"), 1, 1000000, &faults.dropEvery)
        || !readNumber(parser, QStringLiteral("hang-up-after"), 1, 1000000, &faults.hangUpAfter)
        || !readNumber(parser, QStringLiteral("back-after"), 0, 3600000, &faults.backAfterMs))
        return 2;
    // One list for both modes, so the loops and checks below need no special case.
    // options.deviceIds itself is left empty for a single device.
    const QList<int> ids = options.deviceIds.isEmpty() ? QList<int>{options.deviceId} : options.deviceIds;
    // Faults for an id that is not served would have no effect, so this is an error and not a run
    // without faults.
    if (faultId != 0 && !ids.contains(faultId)) {
        print(QStringLiteral("corvane-sim: --fault-id %1 is not one of the devices served (%2)")
                  .arg(faultId, 2, 10, QLatin1Char('0'))
                  .arg(BusScan::idList(ids)),
              stderr);
        return 2;
    }
    if (parser.isSet(QStringLiteral("replay"))) {
        // The test is whether the option was given, not its value: --id 01 equals the default but
        // is still refused next to --replay.
        for (const char *other : {"id", "ids", "state", "fault-id"})
            if (parser.isSet(QLatin1String(other))) {
                print(QStringLiteral("corvane-sim: --replay answers as its record; it takes no --%1")
                          .arg(QLatin1String(other)),
                      stderr);
                return 2;
            }
        // This has to come after the fault options have been read into `faults`, both the switches
        // and the numbers.
        if (faults.any()) {
            print(QStringLiteral("corvane-sim: --replay answers as its record; it takes no faults"), stderr);
            return 2;
        }
        // The script is shared, so copies of the options refer to one loaded record. It is put
        // into the options only after loading succeeded, and a set options.replay is what marks
        // replay mode from here on.
        auto script = std::make_shared<ReplayScript>();
        QString problem;
        if (!ReplayScript::load(parser.value(QStringLiteral("replay")), script.get(), &problem)) {
            print(QStringLiteral("corvane-sim: --replay: ") + problem, stderr);
            return 2;
        }
        options.replay = script;
    }
    options.linkPath = parser.value(QStringLiteral("link"));
    // A replay keeps the pace of its record.
    options.pacing = !parser.isSet(QStringLiteral("no-pacing")) && !options.replay;
    options.statePath = parser.value(QStringLiteral("state"));
    const bool logFrames = parser.isSet(QStringLiteral("log"));

    // An empty name means that --as was not given. The name is checked here, before a terminal is
    // opened or a settings entry is touched, so a typing error leaves nothing to undo.
    QString portName;
    if (parser.isSet(QStringLiteral("as"))) {
        portName = SettingsPin::portName(parser.value(QStringLiteral("as")));
        if (portName.isEmpty()) {
            print(QStringLiteral("corvane-sim: --as wants COM1..COM5, not \"%1\"")
                      .arg(parser.value(QStringLiteral("as"))),
                  stderr);
            return 2;
        }
    }

    // States, faults, log sink and path listener are all handed over before start(), so the first
    // frame already meets the finished setup.
    SimulatorHost host(options);
    for (const int id : ids) {
        const QString path = host.statePath(id);
        // An empty path means nothing is kept for this id, so it stays with the state the host
        // gave it.
        if (path.isEmpty())
            continue;
        bool keepSaving = true;
        host.setState(id, loadState(path, &keepSaving));
        // Clearing the path turns saving off for this id alone; the file that could neither be
        // read nor moved stays untouched, and the other ids go on saving.
        if (!keepSaving)
            host.setStatePath(id, QString());
    }
    // The whole set of faults goes either to one id or to all of them; different faults for
    // different ids cannot be given on the command line.
    if (faultId != 0)
        host.setFaults(faultId, faults);
    else
        host.setFaults(faults);
    // Notes and complaints are printed without --log too, so refused input and faults at work show
    // up in any run. Only the frames received and sent depend on the option.
    host.setLogSink([logFrames](const QDateTime &when, const LogEntry &entry) {
        if (logFrames || entry.kind == LogEntry::Note || entry.kind == LogEntry::Complaint)
            printAt(when, entry.format());
    });

    // Guards `pin`, which is used both by main() and by the listener below, whichever thread calls
    // it.
    std::mutex pinMutex;
    SettingsPin pin;
    // With --link the path stays the same when the terminal comes back under another name, so the
    // entry needs no update. Without a link it has to follow the terminal.
    const bool followTerminal = options.linkPath.isEmpty();
    host.setPathListener([&](const QString &path) {
        std::lock_guard<std::mutex> lock(pinMutex);
        QString error;
        // The order of the tests matters: update() runs only for an entry that is already pinned
        // and a path that is not empty. A call before the pin is set, or one with no path,
        // therefore leaves the settings alone.
        if (followTerminal && pin.isPinned() && !path.isEmpty() && !pin.update(path, &error))
            print(QStringLiteral("corvane-sim: ") + error, stderr);
    });

    QString error;
    // A failure at run time gives exit status 1, while a wrong command line gives 2, so a script
    // can tell them apart.
    if (!host.start(&error)) {
        print(QStringLiteral("corvane-sim: cannot start: ") + error, stderr);
        return 1;
    }
    // Everything is in place before the first line says where the device is.
    if (!portName.isEmpty()) {
        std::lock_guard<std::mutex> lock(pinMutex);
        // Pinning comes after start() because the entry needs the path of a terminal that is
        // already open. If it fails, the host is stopped again, as running without the requested
        // entry would mislead the user.
        if (!pin.pin(portName, host.portPath(), &error)) {
            print(QStringLiteral("corvane-sim: ") + error, stderr);
            host.stop();
            return 1;
        }
    }
    // Each mode has its own first line, and all of them name the terminal itself; a link gets a
    // line of its own below. For device 1 the line begins with "device 01 on".
    if (options.replay)
        print(QStringLiteral("replaying %1 (%2 frames, written by %3) on %4")
                  .arg(options.replay->source)
                  .arg(options.replay->steps.size())
                  .arg(options.replay->writer.isEmpty() ? QStringLiteral("?") : options.replay->writer)
                  .arg(host.slavePath()));
    else if (options.deviceIds.isEmpty())
        print(QStringLiteral("device %1 on %2").arg(options.deviceId, 2, 10, QLatin1Char('0')).arg(host.slavePath()));
    else
        print(QStringLiteral("devices %1 on %2").arg(BusScan::idList(ids), host.slavePath()));
    if (!options.linkPath.isEmpty())
        print(QStringLiteral("link %1 -> %2").arg(host.linkPath(), host.slavePath()));
    if (!portName.isEmpty())
        print(QStringLiteral("%1 = %2 in %3").arg(pin.key(), host.portPath(), pin.settingsFile()));
    if (faults.any())
        print(QStringLiteral("faults: ") + faults.describe()
              + (faultId != 0 ? QStringLiteral(" (device %1 only)").arg(faultId, 2, 10, QLatin1Char('0')) : QString()));
    // A replay also runs with options.pacing off, but it keeps the pace of its record, so the
    // message would be wrong there.
    if (!options.pacing && !options.replay)
        print(QStringLiteral("pacing off"));

    int signal = 0;
    // The main thread sleeps here until one of the blocked signals arrives. No Qt event loop runs
    // on it, so nothing may rely on events or timers delivered to this thread. Which signal came
    // makes no difference; all of them lead to the same orderly end.
    sigwait(&stopSignals, &signal);

    // The host goes first, so the settings entry is given back only after the terminal is no
    // longer served.
    host.stop();
    {
        std::lock_guard<std::mutex> lock(pinMutex);
        QString note;
        // This runs without --as as well. Whatever there is to tell comes back in `note`, and an
        // empty one prints nothing.
        pin.restore(&note);
        if (!note.isEmpty())
            print(note);
    }
    print(QStringLiteral("stopped"));
    return 0;
}
