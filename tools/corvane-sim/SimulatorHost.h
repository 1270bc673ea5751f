#pragma once

#include "DeviceBus.h"
#include "DeviceState.h"
#include "Faults.h"
#include "PseudoTerminal.h"
#include "TerminalLink.h"
#include "VirtualDevice.h"
#include "WireQueue.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QMap>
#include <QSet>
#include <QString>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class ReplayDevice;
struct ReplayScript;

struct HostOptions {
    int deviceId = 1;
    QString linkPath;       // also make a symbolic link here (optional)
    bool pacing = true;     // 1920 characters a second
    QString statePath;      // save the device state here after changes (optional)
    int saveDelayMs = 1000; // at most one save this often
    // Several devices sharing the line (a bus), each id once; deviceId is not
    // used then, and each device keeps its state in its own file named after
    // statePath (StateFile::pathForId).
    QList<int> deviceIds;
    // Answer as a line record says the device did (ReplayDevice) instead
    // of as the virtual device; state, faults and ids do not matter then.
    // Best without pacing: the record carries the pace of its line.
    std::shared_ptr<const ReplayScript> replay;
};

// Runs a VirtualDevice (or a bus of them, DeviceBus) on a pseudo-terminal,
// on a thread of its own, so that it answers while the caller's thread is
// blocked (the program's exchanges sleep on the user-interface thread).
// Every public function may be called from any thread while it runs. The
// functions without an id are about the first device (the only one unless
// the host serves a bus), except setFaults(), which reaches every device.
//
//     SimulatorHost host({.deviceId = 7, .linkPath = dir + "/com1"});
//     host.start(&error);
//     ... open host.portPath() ...
//     host.setFaults({.silent = true});
//     host.hangUp();            // the line drops
//     host.comeBack();          // a new terminal, the link follows it
//     host.stop();
//
//     SimulatorHost bus({.deviceIds = {1, 3, 7}});
//     bus.setFaults(3, {.silent = true}); // only device 03 keeps quiet
//     bus.state(7).current ...
class SimulatorHost
{
public:
    using LogSink = std::function<void(const QDateTime &when, const LogEntry &entry)>;
    using PathListener = std::function<void(const QString &terminalPath)>;

    static constexpr qsizetype MaxPendingBytes = 64 * 1024;
    // The hang-up fault pulls the cable once the last answer has reached the
    // program: this long after it went out, or up to HangUpLatestMs while
    // the program has not read it yet.
    static constexpr int HangUpDelayMs = 50;
    static constexpr int HangUpLatestMs = 500;

    explicit SimulatorHost(const HostOptions &options = HostOptions());
    ~SimulatorHost();
    SimulatorHost(const SimulatorHost &) = delete;
    SimulatorHost &operator=(const SimulatorHost &) = delete;

    // Called on the device thread, so they must not call back into the
    // host. Set them before start().
    void setLogSink(LogSink sink) { m_logSink = std::move(sink); }
    // Told the new terminal path after a come-back, and "" after a hang-up.
    void setPathListener(PathListener listener) { m_pathListener = std::move(listener); }

    bool start(QString *error = nullptr);
    // Stops the thread, saves the state (when a state file is set), removes
    // the link and closes the terminal.
    void stop();
    bool isRunning() const;

    QString slavePath() const; // the terminal ("" while hung up)
    QString linkPath() const;  // the link ("" when none was asked for)
    QString portPath() const;  // the link when there is one, else the terminal
    bool isLineUp() const;
    int hangUpCount() const;

    // Closes the terminal as a pulled cable does; returns once it is closed.
    void hangUp();
    // Opens a new terminal and points the link at it; returns once it is up.
    bool comeBack(QString *error = nullptr);

    // The ids served, in the order given.
    QList<int> deviceIds() const;

    void setFaults(const Faults &faults);
    Faults faults() const;
    // The faults of one device of the bus.
    void setFaults(int id, const Faults &faults);
    Faults faults(int id) const;
    void setPacing(bool on);
    bool pacing() const;

    DeviceState state() const;
    void setState(const DeviceState &state);
    DeviceState state(int id) const;
    void setState(int id, const DeviceState &state);
    // Runs `f(VirtualDevice &)` with the device thread held off. Do not call
    // other functions of the host from `f`.
    template <typename F> auto withDevice(F &&f)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return f(m_bus.first());
    }
    // The same for device `id` (std::out_of_range when it is not served).
    template <typename F> auto withDevice(int id, F &&f)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return f(m_bus.device(id));
    }

    // Where device `id` keeps its state ("" for nowhere); set before start()
    // to change what the options say.
    QString statePath(int id) const;
    void setStatePath(int id, const QString &path);
    // Saves the state of every device that has a state file.
    bool saveState(QString *error = nullptr);

private:
    enum class Request { None, HangUp, ComeBack };
    struct Callbacks {
        QList<std::pair<QDateTime, LogEntry>> log;
        QList<QString> paths;
    };

    void run();
    void serveRequest(Callbacks &cb);
    void readInput(qint64 now, Callbacks &cb);
    void queueAnswers(const QList<Answer> &answers, qint64 now, Callbacks &cb);
    void writeOutput(qint64 now, Callbacks &cb);
    void closeLine(qint64 now, bool byFault, Callbacks &cb);
    bool openLine(QString *error, Callbacks &cb);
    void collectLog(Callbacks &cb);
    void note(const QString &text, Callbacks &cb);
    void wake();
    void deliver(Callbacks &cb);
    void noteChanges();
    // The line's bytes go to the replay when there is one, else to the bus.
    QList<Answer> lineReceive(const QByteArray &bytes, qint64 now);
    QList<Answer> lineIdle(qint64 now);
    qint64 lineDeadline() const;
    // Saves the devices whose state changed; the lock is let go meanwhile.
    void saveChanged(std::unique_lock<std::mutex> &lock, Callbacks &cb);

    HostOptions m_options;
    LogSink m_logSink;
    PathListener m_pathListener;

    mutable std::mutex m_mutex;
    std::condition_variable m_requestDone;
    DeviceBus m_bus;
    std::unique_ptr<ReplayDevice> m_replay;
    QMap<int, QString> m_statePaths; // by device id, only those with a file
    QSet<int> m_unsaved;             // ids whose state changed since it was saved
    WireQueue m_queue;
    PseudoTerminal m_pty;
    TerminalLink m_link;
    QElapsedTimer m_clock;
    bool m_running = false;
    bool m_stopping = false;
    bool m_writeBlocked = false;
    bool m_terminalTrouble = false;
    Request m_request = Request::None;
    bool m_requestOk = false;
    QString m_requestError;
    qint64 m_comeBackAtMs = -1;
    qint64 m_hangUpAtMs = -1;     // the hang-up fault closes the line then ...
    qint64 m_hangUpLatestMs = -1; // ... or, if the answer is still unread, then at the latest
    qint64 m_saveAtMs = -1;
    int m_hangUps = 0;
    int m_wakeRead = -1;
    int m_wakeWrite = -1;
    std::thread m_thread;
};
