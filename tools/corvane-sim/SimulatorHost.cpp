/*
 * Runs the simulated devices, or a replay, behind a pseudo-terminal on a thread of its own. Bytes
 * read from the terminal go to the bus or the replay; their answers wait in m_queue until they are
 * due and are then written back. The public methods share the state with that thread under
 * m_mutex; hangUp() and comeBack() hand it a request and wait on m_requestDone. Log entries and
 * path changes gather in a Callbacks object, which the thread delivers while the mutex is free.
 * Changed device states are saved after a delay, and by stop().
 */
#include "SimulatorHost.h"

#include "ReplayDevice.h"
#include "StateFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

SimulatorHost::SimulatorHost(const HostOptions &options)
    : m_options(options)
    , m_bus(options.deviceIds.isEmpty() ? QList<int>{options.deviceId} : options.deviceIds)
{
    m_queue.setPacing(options.pacing);
    if (options.replay)
        m_replay = std::make_unique<ReplayDevice>(*options.replay);
    // A single device uses the path as given; with a list of ids each one gets a path derived from
    // it, so that they do not share a file.
    if (!options.statePath.isEmpty()) {
        if (options.deviceIds.isEmpty())
            m_statePaths.insert(options.deviceId, options.statePath);
        else
            for (const int id : options.deviceIds)
                m_statePaths.insert(id, StateFile::pathForId(options.statePath, id));
    }
}

SimulatorHost::~SimulatorHost()
{
    stop();
}

bool SimulatorHost::start(QString *error)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_running)
        return true;
    int fds[2];
    // Both ends are non-blocking: wake() may write while the mutex is held, and the loop that
    // drains the pipe has to end when it is empty.
    if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) {
        if (error)
            *error = QStringLiteral("pipe: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    m_wakeRead = fds[0];
    m_wakeWrite = fds[1];
    Callbacks cb;
    if (!openLine(error, cb)) {
        ::close(m_wakeRead);
        ::close(m_wakeWrite);
        m_wakeRead = m_wakeWrite = -1;
        return false;
    }
    // Times in the device thread are milliseconds on this clock, so it has to run before the
    // thread starts.
    m_clock.start();
    m_running = true;
    m_stopping = false;
    m_thread = std::thread([this] { run(); });
    return true;
}

void SimulatorHost::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_running)
            return;
        m_stopping = true;
    }
    // The thread may be asleep in poll() for up to a second; the byte in the pipe ends that at
    // once. The join has to happen without the mutex, since run() needs it to finish.
    wake();
    if (m_thread.joinable())
        m_thread.join();

    std::lock_guard<std::mutex> lock(m_mutex);
    Callbacks cb;
    // With the thread gone, changes still waiting for their save delay are picked up and written
    // here.
    noteChanges();
    for (const int id : std::as_const(m_unsaved)) {
        QString error;
        if (!StateFile::save(m_statePaths.value(id), m_bus.device(id).state(), &error))
            cb.log.append({QDateTime::currentDateTime(), LogEntry{LogEntry::Complaint, {}, error}});
    }
    m_unsaved.clear();
    m_saveAtMs = -1;
    QString note;
    if (!m_link.remove(&note) && !note.isEmpty())
        cb.log.append({QDateTime::currentDateTime(), LogEntry{LogEntry::Note, {}, note}});
    m_pty.close();
    m_queue.clear();
    ::close(m_wakeRead);
    ::close(m_wakeWrite);
    m_wakeRead = m_wakeWrite = -1;
    // Threads waiting in hangUp() or comeBack() also test m_running, so this and the notify
    // release them.
    m_running = false;
    m_requestDone.notify_all();
    collectLog(cb);
    if (m_logSink)
        for (const auto &[when, entry] : cb.log)
            m_logSink(when, entry);
}

bool SimulatorHost::isRunning() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_running;
}

QString SimulatorHost::slavePath() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pty.slavePath();
}

QString SimulatorHost::linkPath() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_link.path();
}

QString SimulatorHost::portPath() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_link.isSet() ? m_link.path() : m_pty.slavePath();
}

bool SimulatorHost::isLineUp() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pty.isOpen();
}

int SimulatorHost::hangUpCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_hangUps;
}

QList<int> SimulatorHost::deviceIds() const
{
    return m_bus.ids(); // fixed from construction on
}

void SimulatorHost::setFaults(const Faults &faults)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const int id : m_bus.ids())
        m_bus.device(id).setFaults(faults);
}

// Gives the faults of the first device, which stand for the others only as long as none was set by
// id.
Faults SimulatorHost::faults() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bus.first().faults();
}

void SimulatorHost::setFaults(int id, const Faults &faults)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bus.device(id).setFaults(faults);
}

Faults SimulatorHost::faults(int id) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bus.device(id).faults();
}

void SimulatorHost::setPacing(bool on)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_queue.setPacing(on);
}

bool SimulatorHost::pacing() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_queue.pacing();
}

DeviceState SimulatorHost::state() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bus.first().state();
}

void SimulatorHost::setState(const DeviceState &state)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bus.first().setState(state);
}

DeviceState SimulatorHost::state(int id) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bus.device(id).state();
}

void SimulatorHost::setState(int id, const DeviceState &state)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bus.device(id).setState(state);
}

QString SimulatorHost::statePath(int id) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_statePaths.value(id);
}

void SimulatorHost::setStatePath(int id, const QString &path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_bus.has(id))
        return;
    if (path.isEmpty()) {
        m_statePaths.remove(id);
        // A pending save is dropped together with the path; otherwise saveChanged() would look up
        // a path that is no longer there.
        m_unsaved.remove(id);
    } else {
        m_statePaths.insert(id, path);
    }
}

// The states are copied under the mutex and written without it, so a slow disk does not hold up
// the line. A failure does not stop the remaining files, and `error` keeps the first reason.
bool SimulatorHost::saveState(QString *error)
{
    QList<std::pair<QString, DeviceState>> copies;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_statePaths.cbegin(); it != m_statePaths.cend(); ++it)
            copies.append({it.value(), m_bus.device(it.key()).state()});
    }
    bool ok = true;
    for (const auto &[path, copy] : copies) {
        QString why;
        if (!StateFile::save(path, copy, &why)) {
            if (ok && error)
                *error = why;
            ok = false;
        }
    }
    return ok;
}

// Waits twice: first for the single request slot to be free, then for the thread to serve this
// request. The log sink and the path listener are called on that same thread while it runs, so
// calling this from them would block it for good.
void SimulatorHost::hangUp()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_running)
        return;
    m_requestDone.wait(lock, [this] { return m_request == Request::None || !m_running; });
    m_request = Request::HangUp;
    wake();
    m_requestDone.wait(lock, [this] { return m_request == Request::None || !m_running; });
}

// Uses the same request slot as hangUp(), with the same ban on calls from the callbacks. A
// terminal that is already open counts as success.
bool SimulatorHost::comeBack(QString *error)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_running) {
        if (error)
            *error = QStringLiteral("the simulator is not running");
        return false;
    }
    m_requestDone.wait(lock, [this] { return m_request == Request::None || !m_running; });
    m_request = Request::ComeBack;
    wake();
    m_requestDone.wait(lock, [this] { return m_request == Request::None || !m_running; });
    if (!m_requestOk && error)
        *error = m_requestError;
    return m_requestOk;
}

// The result of the write can be ignored: if the pipe is full, poll() has a reason to wake
// already.
void SimulatorHost::wake()
{
    if (m_wakeWrite >= 0) {
        const char c = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_wakeWrite, &c, 1);
    }
}

// --- device thread ---------------------------------------------------------

void SimulatorHost::note(const QString &text, Callbacks &cb)
{
    cb.log.append({QDateTime::currentDateTime(), LogEntry{LogEntry::Note, {}, text}});
}

void SimulatorHost::collectLog(Callbacks &cb)
{
    const QDateTime now = QDateTime::currentDateTime();
    for (const LogEntry &e : m_bus.takeLog())
        cb.log.append({now, e});
    if (m_replay)
        for (const LogEntry &e : m_replay->takeLog())
            cb.log.append({now, e});
}

// A replay takes the place of the bus on the line; the bus keeps its devices, whose states and
// faults can still be read and set.
QList<Answer> SimulatorHost::lineReceive(const QByteArray &bytes, qint64 now)
{
    return m_replay ? m_replay->receive(bytes, now) : m_bus.receive(bytes, now);
}

QList<Answer> SimulatorHost::lineIdle(qint64 now)
{
    return m_replay ? m_replay->idle(now) : m_bus.idle(now);
}

qint64 SimulatorHost::lineDeadline() const
{
    return m_replay ? m_replay->nextDeadline() : m_bus.nextDeadline();
}

// In run() this is called without the mutex, so the callbacks may use the host's getters and
// setters. Clearing `cb` at the end keeps an entry from being delivered twice.
void SimulatorHost::deliver(Callbacks &cb)
{
    if (m_logSink)
        for (const auto &[when, entry] : cb.log)
            m_logSink(when, entry);
    if (m_pathListener)
        for (const QString &path : cb.paths)
            m_pathListener(path);
    cb = Callbacks();
}

// Ids without a state path are left out, so each id in m_unsaved has a file to go to.
void SimulatorHost::noteChanges()
{
    for (const int id : m_bus.ids())
        if (m_bus.device(id).takeStateChanged() && m_statePaths.contains(id))
            m_unsaved.insert(id);
}

// Expects the mutex to be held and returns with it held, but releases it while writing. The save
// time and the set are cleared before that, so later changes can start a new delay. The caller
// must not rely on anything it checked before the call.
void SimulatorHost::saveChanged(std::unique_lock<std::mutex> &lock, Callbacks &cb)
{
    m_saveAtMs = -1;
    QList<std::pair<QString, DeviceState>> copies;
    for (const int id : std::as_const(m_unsaved))
        copies.append({m_statePaths.value(id), m_bus.device(id).state()});
    m_unsaved.clear();
    lock.unlock();
    for (const auto &[path, copy] : copies) {
        QString error;
        if (!StateFile::save(path, copy, &error))
            cb.log.append({QDateTime::currentDateTime(), LogEntry{LogEntry::Complaint, {}, error}});
    }
    lock.lock();
}

// Used for the first start and for each return of the line. If the link cannot be set, the
// terminal is closed again, so a failure leaves no half-open line.
bool SimulatorHost::openLine(QString *error, Callbacks &cb)
{
    if (!m_pty.open(error))
        return false;
    if (!m_options.linkPath.isEmpty() && !m_link.point(m_options.linkPath, m_pty.slavePath(), error)) {
        m_pty.close();
        return false;
    }
    // Part of a frame from before the break must not be joined to the first bytes on the new
    // terminal, and old answers and timers must not act on it.
    m_bus.restartLine();
    if (m_replay)
        m_replay->restartLine();
    m_queue.clear();
    m_writeBlocked = false;
    m_terminalTrouble = false;
    m_hangUpAtMs = m_hangUpLatestMs = -1;
    m_comeBackAtMs = -1;
    cb.paths.append(m_pty.slavePath());
    return true;
}

// Does nothing on a closed line, so one drop is counted once.
void SimulatorHost::closeLine(qint64 now, bool byFault, Callbacks &cb)
{
    if (!m_pty.isOpen())
        return;
    m_pty.close();
    m_queue.clear();
    m_writeBlocked = false;
    m_hangUpAtMs = m_hangUpLatestMs = -1;
    ++m_hangUps;
    note(QStringLiteral("terminal closed, as a pulled cable%1")
             .arg(byFault ? QStringLiteral(" (hang-up fault)") : QString()),
         cb);
    // An empty path tells the listener that the terminal is gone.
    cb.paths.append(QString());
    int backAfterMs = 0;
    for (const int id : m_bus.ids())
        backAfterMs = std::max(backAfterMs, m_bus.device(id).faults().backAfterMs);
    // After a fault the line returns by itself after the longest time set on any device: 0, 500
    // and 2000 ms give 2000. With 0 everywhere, or after a requested hang-up, it stays down until
    // comeBack().
    if (byFault && backAfterMs > 0)
        m_comeBackAtMs = now + backAfterMs;
}

void SimulatorHost::serveRequest(Callbacks &cb)
{
    if (m_request == Request::None)
        return;
    if (m_request == Request::HangUp) {
        closeLine(m_clock.elapsed(), false, cb);
        m_requestOk = true;
    } else {
        m_requestError.clear();
        // openLine() also clears m_comeBackAtMs, so a return by request replaces one that was
        // already timed.
        m_requestOk = m_pty.isOpen() || openLine(&m_requestError, cb);
        if (m_requestOk)
            note(QStringLiteral("terminal back on %1").arg(m_pty.slavePath()), cb);
    }
    m_request = Request::None;
    m_requestDone.notify_all();
}

// `now` is the moment the delays count from; readInput() passes the time at which the characters
// have crossed the line, not the time of the read.
void SimulatorHost::queueAnswers(const QList<Answer> &answers, qint64 now, Callbacks &cb)
{
    for (const Answer &a : answers) {
        if (a.bytes.isEmpty()) {
            // The cable is pulled once what went before has left.
            if (a.hangUpAfter && !m_queue.hangUpAfterLast() && m_hangUpAtMs < 0) {
                m_hangUpAtMs = now;
                m_hangUpLatestMs = now + HangUpLatestMs;
            }
            continue;
        }
        // The limit is tested for each answer, so a smaller one may still fit after a larger one
        // was dropped.
        if (m_queue.pendingBytes() + a.bytes.size() > MaxPendingBytes) {
            cb.log.append(
                {QDateTime::currentDateTime(), LogEntry{LogEntry::Complaint,
                                                        {},
                                                        QStringLiteral("answer dropped, nobody reads the terminal: %1")
                                                            .arg(VirtualDevice::escaped(a.bytes, 40))}});
            continue;
        }
        m_queue.push(a.bytes, now + a.delayMs, a.hangUpAfter);
    }
}

void SimulatorHost::readInput(qint64 now, Callbacks &cb)
{
    char buffer[4096];
    // At most 16 reads of 4096 bytes, 65536 in all, are made per call. A program that writes
    // without pause thus cannot keep the thread from its timers and requests.
    for (int rounds = 0; rounds < 16; ++rounds) {
        const ssize_t n = ::read(m_pty.masterFd(), buffer, sizeof buffer);
        if (n > 0) {
            // The answers to these characters leave once they have crossed the line.
            const qint64 crossed = m_queue.arrived(n, now);
            queueAnswers(lineReceive(QByteArray(buffer, n), now), crossed, cb);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // The flag limits the message to one until the line is opened again.
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && !m_terminalTrouble) {
            m_terminalTrouble = true;
            note(QStringLiteral("reading the terminal failed: %1").arg(QString::fromLocal8Bit(std::strerror(errno))),
                 cb);
        }
        break;
    }
}

// Sends what is due until the queue has nothing ready, the terminal takes no more or a hang-up is
// pending. write() may take part of a chunk, so the queue is told the number of bytes that really
// left.
void SimulatorHost::writeOutput(qint64 now, Callbacks &cb)
{
    while (m_pty.isOpen() && !m_writeBlocked && m_hangUpAtMs < 0) {
        const QByteArray chunk = m_queue.ready(now);
        if (chunk.isEmpty())
            return;
        const ssize_t n = ::write(m_pty.masterFd(), chunk.constData(), size_t(chunk.size()));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                // Sending pauses until poll() reports POLLOUT; the bytes stay in the queue.
                m_writeBlocked = true;
            } else {
                note(QStringLiteral("writing the terminal failed: %1; answers dropped")
                         .arg(QString::fromLocal8Bit(std::strerror(errno))),
                     cb);
                m_queue.clear();
            }
            return;
        }
        for (const WireQueue::Item &item : m_queue.written(n, now)) {
            cb.log.append({QDateTime::currentDateTime(), LogEntry{LogEntry::Sent, item.bytes, {}}});
            if (item.hangUpAfter) {
                // The delay gives the program time to read the last answer. Whatever was queued
                // behind it is dropped, as it would come after the break.
                m_hangUpAtMs = now + HangUpDelayMs;
                m_hangUpLatestMs = now + HangUpLatestMs;
                m_queue.clear();
                return;
            }
        }
    }
}

// Each round serves requests, acts on expired timers, writes and saves, then sleeps in poll()
// until the next deadline or input. The mutex is held throughout except while saving, delivering
// callbacks, polling and pausing after a terminal error.
void SimulatorHost::run()
{
    Callbacks cb;
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        serveRequest(cb);
        if (m_stopping)
            break;

        qint64 now = m_clock.elapsed();
        if (m_comeBackAtMs >= 0 && now >= m_comeBackAtMs) {
            QString error;
            if (openLine(&error, cb))
                note(QStringLiteral("terminal back on %1").arg(m_pty.slavePath()), cb);
            else
                note(QStringLiteral("the terminal could not come back: %1").arg(error), cb);
            // A failed return is not tried again by the timer; comeBack() can still open the line.
            m_comeBackAtMs = -1;
        }
        if (m_hangUpAtMs >= 0 && now >= m_hangUpAtMs) {
            // While bytes are unread the hang-up moves on in steps of 10 ms. If it is due at 500
            // and its latest time is 1500, it is tested again at about 510, 520 and so on, and at
            // 1500 the line closes even if nobody has read.
            if (m_pty.unreadBySlave() > 0 && now < m_hangUpLatestMs)
                m_hangUpAtMs = now + 10;
            else
                closeLine(now, true, cb);
        }
        if (m_hangUpAtMs < 0)
            queueAnswers(lineIdle(now), now, cb);
        // What the device logged about the frames it took goes first, so that
        // the log shows each frame before its answer.
        collectLog(cb);
        writeOutput(now, cb);
        noteChanges();
        // The time is set by the first change and not moved by later ones. With a delay of 2000
        // ms, changes at 1000 and 2500 are both saved at 3000, so steady changes cannot put off
        // the save for ever.
        if (!m_unsaved.isEmpty() && m_saveAtMs < 0)
            m_saveAtMs = now + m_options.saveDelayMs;
        if (m_saveAtMs >= 0 && now >= m_saveAtMs) {
            saveChanged(lock, cb);
            continue; // requests may have come in meanwhile
        }
        collectLog(cb);

        qint64 wakeAt = -1;
        // Keeps the earliest time; negative values mean that a timer is not set.
        auto consider = [&wakeAt](qint64 t) {
            if (t >= 0 && (wakeAt < 0 || t < wakeAt))
                wakeAt = t;
        };
        // The line's deadline is not served while a hang-up is pending, so counting it would wake
        // the loop again and again for nothing. The same holds for the queue while writing is
        // blocked.
        if (m_hangUpAtMs < 0)
            consider(lineDeadline());
        if (!m_writeBlocked && m_pty.isOpen())
            consider(m_queue.nextMs(now));
        consider(m_saveAtMs);
        consider(m_comeBackAtMs);
        consider(m_hangUpAtMs);
        // An overdue time gives 1 ms instead of a negative timeout, which poll() would take as no
        // limit: 250 at 240 gives 10, and 250 at 300 gives 1.
        const int timeout = wakeAt < 0 ? 1000 : int(std::clamp<qint64>(wakeAt - now, 1, 1000));

        // poll() skips an entry whose descriptor is -1, which is how a closed line is left out.
        pollfd fds[2] = {{m_wakeRead, POLLIN, 0}, {-1, 0, 0}};
        if (m_pty.isOpen()) {
            fds[1].fd = m_pty.masterFd();
            // Nothing more is taken in once the cable is about to be pulled.
            fds[1].events = short((m_hangUpAtMs < 0 ? POLLIN : 0) | (m_writeBlocked ? POLLOUT : 0));
        }
        lock.unlock();
        deliver(cb);
        const int ready = ::poll(fds, 2, timeout);
        lock.lock();

        // A timeout or an interrupted poll() has no events to handle; the next round looks at the
        // timers.
        if (ready <= 0)
            continue;
        if (fds[0].revents & POLLIN) {
            char drain[64];
            while (::read(m_wakeRead, drain, sizeof drain) > 0) {
            }
        }
        if (fds[1].fd < 0 || fds[1].fd != m_pty.masterFd())
            continue; // the terminal changed meanwhile
        now = m_clock.elapsed();
        if (fds[1].revents & POLLOUT)
            m_writeBlocked = false;
        if (fds[1].revents & POLLIN)
            readInput(now, cb);
        // If input is reported along with the error, it is read first and the error is left to a
        // later round.
        if ((fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) && !(fds[1].revents & POLLIN)) {
            if (!m_terminalTrouble)
                note(QStringLiteral("the terminal reports an error"), cb);
            m_terminalTrouble = true;
            // The pause is made without the mutex, so other threads can go on using the host
            // meanwhile.
            lock.unlock();
            ::usleep(20000); // do not spin on a broken terminal
            lock.lock();
        }
    }
    if (m_request != Request::None) {
        m_requestOk = false;
        m_requestError = QStringLiteral("the simulator is stopping");
        m_request = Request::None;
        m_requestDone.notify_all();
    }
    // The last entries are handed over before the thread ends, and so before those that stop()
    // adds after the join.
    collectLog(cb);
    lock.unlock();
    deliver(cb);
}
