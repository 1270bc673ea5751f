/*
 * Tests the parts of the simulator inside the test process: the wire queue with times passed in as
 * plain numbers, the link and the settings entry against files in a temporary directory, and the
 * whole host over a real pseudo-terminal. A host test starts a SimulatorHost, opens its terminal
 * or its link with Port, writes frames and reads back an answer of known length. The host works
 * while the test thread is blocked in a read, so lists filled by its callbacks are guarded by a
 * mutex. The tests share one directory and therefore use different file names. Durations on the
 * line are checked against a lower bound.
 */
#include "SettingsPin.h"
#include "SimulatorHost.h"
#include "StateFile.h"
#include "TerminalLink.h"
#include "WireQueue.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The program's end of the line, with plain POSIX calls.
class Port
{
public:
    // A failed open is not reported here. isOpen() tells, and one test relies on it to see that
    // the line is gone.
    explicit Port(const QString &path)
    {
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (m_fd >= 0) {
            // Without raw mode the terminal would echo the answers back to the host, which would
            // take them for frames.
            termios tio{};
            ::tcgetattr(m_fd, &tio);
            ::cfmakeraw(&tio);
            ::tcsetattr(m_fd, TCSANOW, &tio);
        }
    }
    ~Port()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool isOpen() const { return m_fd >= 0; }
    void write(const QByteArray &bytes)
    {
        // QCOMPARE returns from this function only. After a short write the failure is recorded,
        // but the calling test goes on, and exchange() still reads.
        QCOMPARE(::write(m_fd, bytes.constData(), size_t(bytes.size())), bytes.size());
    }

    // Reads until `count` bytes are in or `limitMs` passed (a safety net,
    // not a timing check).
    QByteArray read(qsizetype count, int limitMs = 5000)
    {
        QByteArray got;
        QElapsedTimer timer;
        timer.start();
        // Running out of time is no error: the bytes so far are returned, possibly none. A test
        // can use that with a short limit to show that nothing more comes.
        while (got.size() < count && timer.elapsed() < limitMs) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            char buffer[2048];
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            // Reading comes before looking at the hang-up flags, since poll can report both at
            // once. A read that gives nothing without those flags is simply tried again.
            if (n > 0) {
                got.append(buffer, n);
            } else if (p.revents & (POLLHUP | POLLERR)) {
                m_hungUp = true; // what was sent before the line went is read first
                break;
            }
        }
        return got;
    }
    // `answerLength` has to be the exact length expected. Too large a value waits out the whole
    // limit, and too small a one can leave bytes behind for the next read.
    QByteArray exchange(const QByteArray &frame, qsizetype answerLength)
    {
        write(frame);
        return read(answerLength);
    }
    // Waits until the line reports that it is gone.
    bool waitForHangUp(int limitMs = 5000)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < limitMs) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 50) > 0) {
                if (p.revents & (POLLHUP | POLLERR))
                    return true;
                // Bytes that arrive while waiting are read and dropped, or poll would return for
                // them again and again.
                char buffer[256];
                const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
                // On Linux, reading from a terminal whose other side has been closed fails with
                // EIO, so this counts as a hang-up as well.
                if (n < 0 && errno == EIO)
                    return true;
            }
        }
        return m_hungUp;
    }

private:
    // -1 means not open, and the destructor then has nothing to close.
    int m_fd = -1;
    bool m_hungUp = false;
};

} // namespace

class TestSimulatorHost : public QObject
{
    Q_OBJECT

private slots:
    void pacingSpacesTheCharacters();
    void pacingWaitsForLateAnswersAndTheBusyLine();
    void withoutPacingEverythingGoesAtOnce();
    void framesFromTheProgramCrossTheLineFirst();

    void linkRefusesWhatIsNotOurs();
    void linkReplacesAStaleTerminalLinkAndRemovesOnlyItsOwn();
    void settingsEntryIsRestored();
    void settingsEntryChangedByOthersIsLeftAlone();

    void answersOverThePseudoTerminal();
    void faultsCanBeChangedWhileRunning();
    void hangUpAndComeBackOnTheSamePath();
    void hangUpFaultComesBackByItself();
    void hangUpOnACommandDropsTheLineUnanswered();
    void uploadIsPacedLikeTheLine();
    void listingTheSlotsTakesTheLinesTime();
    void stateIsSavedOnStop();
    void busAnswersEachIdInTurn();
    void busKeepsEachStateInItsOwnFile();

private:
    // Lives as long as the test object, unlike a directory made for each test, so files stay until
    // the last test has run.
    QTemporaryDir m_dir;
};

void TestSimulatorHost::pacingSpacesTheCharacters()
{
    // The queue has no clock of its own. Each call is told the time in milliseconds, so the
    // figures below are exact on a machine of any speed.
    WireQueue queue;
    queue.push(QByteArray(1030, 'x'), 100);
    QCOMPARE(queue.ready(99).size(), 0);
    QCOMPARE(queue.nextMs(0), qint64(100));
    // The first character goes at the due time itself, not one character time later.
    QCOMPARE(queue.ready(100).size(), 1);
    // 10 ms at 1.92 are 19.2 characters, so 19 join the first. ready() takes nothing out of the
    // queue: the one offered at 100 is counted again, until written() reports it as gone.
    QCOMPARE(queue.ready(110).size(), 1 + 19); // 1.92 characters a millisecond
    // written() returns the items that are now complete. With 20 of 1030 bytes gone there is none.
    QCOMPARE(queue.written(20, 110).size(), 0);
    // The 21st character is due 20 / 1.92 = 10.4 ms after the start, at 110.4, which is rounded up
    // to 111.
    QCOMPARE(queue.nextMs(110), qint64(111));
    // 900 ms would allow over 1700 characters, so the 1010 that are left set the limit.
    const QByteArray rest = queue.ready(1000);
    QCOMPARE(rest.size(), 1010);
    const QList<WireQueue::Item> done = queue.written(rest.size(), 1000);
    QCOMPARE(done.size(), 1);
    // The finished item still holds all its bytes, although they were written in two parts.
    QCOMPARE(done.first().bytes.size(), 1030);
    QVERIFY(queue.isEmpty());
}

void TestSimulatorHost::pacingWaitsForLateAnswersAndTheBusyLine()
{
    WireQueue queue;
    queue.push(QByteArray(52, 'a'), 0);
    // The third argument asks for a hang-up once this answer is out.
    queue.push(QByteArray(8, 'b'), 0, true);
    // ready() offers bytes of the first item alone, although the second could have begun by 30 ms:
    // all 8 of its bytes are still to come below.
    QCOMPARE(queue.written(queue.ready(30).size(), 30).size(), 1); // 52 characters: 27 ms
    // the second answer starts when the first has left the line
    QCOMPARE(queue.ready(27).size(), 0);
    // 52 characters take 27.08 ms, so the first "b" is due in the 28th millisecond.
    QCOMPARE(queue.nextMs(27), qint64(28));
    // From 27.08 to 31 ms there is time for 7.5 characters: 7 and the first one make all 8.
    QCOMPARE(queue.ready(31).size(), 8);
    const QList<WireQueue::Item> done = queue.written(8, 31);
    // The flag comes back with the finished item, which is how the caller learns that the line has
    // to drop now.
    QVERIFY(done.first().hangUpAfter);
    // The line has long been free at 500 ms, so here the due time decides and not the answer
    // before.
    queue.push("late", 500);
    QCOMPARE(queue.ready(499).size(), 0);
    QCOMPARE(queue.nextMs(100), qint64(500));
    QCOMPARE(queue.pendingBytes(), qsizetype(4));
}

void TestSimulatorHost::withoutPacingEverythingGoesAtOnce()
{
    WireQueue queue;
    queue.setPacing(false);
    queue.push(QByteArray(1030, 'x'), 5);
    // Turning pacing off lifts the character rate but not the due time: at 4 ms nothing is ready.
    QCOMPARE(queue.ready(4).size(), 0);
    QCOMPARE(queue.ready(5).size(), 1030);
    // A partial write completes no item, and the 530 bytes that were not taken are offered again.
    QCOMPARE(queue.written(500, 5).size(), 0);
    QCOMPARE(queue.ready(5).size(), 530);
}

void TestSimulatorHost::linkRefusesWhatIsNotOurs()
{
    const QString file = m_dir.filePath(QStringLiteral("plain"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("keep me");
    f.close();
    TerminalLink link;
    QString error;
    QVERIFY(!link.point(file, QStringLiteral("/dev/pts/0"), &error));
    QVERIFY(error.contains(QLatin1String("not a symbolic link")));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("keep me"));

    // A symbolic link is not enough by itself: this one leads to a plain file, so it is refused
    // and must still point there afterwards.
    const QString elsewhere = m_dir.filePath(QStringLiteral("elsewhere"));
    QVERIFY(QFile::link(file, elsewhere));
    QVERIFY(!link.point(elsewhere, QStringLiteral("/dev/pts/0"), &error));
    QCOMPARE(TerminalLink::readLink(elsewhere), file);

    const QString dir = m_dir.filePath(QStringLiteral("adir"));
    QVERIFY(QDir().mkdir(dir));
    QVERIFY(!link.point(dir, QStringLiteral("/dev/pts/0"), &error));
    // After refusals alone the object must not believe that it owns a link.
    QVERIFY(!link.isSet());
}

void TestSimulatorHost::linkReplacesAStaleTerminalLinkAndRemovesOnlyItsOwn()
{
    const QString path = m_dir.filePath(QStringLiteral("com1"));
    // Unlike the link in the test above, this one points to a terminal path, and so it may be
    // replaced.
    QVERIFY(::symlink("/dev/pts/987654", QFile::encodeName(path).constData()) == 0); // dangling: left behind
    TerminalLink link;
    QString error;
    QVERIFY2(link.point(path, QStringLiteral("/dev/pts/4242"), &error), qPrintable(error));
    QCOMPARE(TerminalLink::readLink(path), QStringLiteral("/dev/pts/4242"));
    QVERIFY(link.point(path, QStringLiteral("/dev/pts/4343"), &error)); // re-pointing our own
    QVERIFY(link.remove());
    QVERIFY(!QFileInfo(path).isSymLink());

    QVERIFY(link.point(path, QStringLiteral("/dev/pts/4242"), &error));
    // The link is swapped behind the object's back. remove() has to notice that the target is no
    // longer its own, leave the link in place and explain it in the note.
    QFile::remove(path);
    QVERIFY(QFile::link(m_dir.filePath(QStringLiteral("other")), path)); // someone else's now
    QString note;
    QVERIFY(!link.remove(&note));
    QVERIFY(QFileInfo(path).isSymLink());
    QVERIFY(!note.isEmpty());
}

void TestSimulatorHost::settingsEntryIsRestored()
{
    const QString ini = m_dir.filePath(QStringLiteral("restore.ini"));
    {
        // The block ends the QSettings object so that both entries are written before the pin
        // opens the file. The second entry is there to show that unrelated settings survive.
        QSettings s(ini, QSettings::IniFormat);
        s.setValue(QStringLiteral("serial/COM2"), QStringLiteral("/dev/ttyUSB0"));
        s.setValue(QStringLiteral("display/backdrop"), 1);
    }
    // portName() brings the name into upper case and returns an empty string for a name it does
    // not accept.
    QCOMPARE(SettingsPin::portName(QStringLiteral("com2")), QStringLiteral("COM2"));
    QCOMPARE(SettingsPin::portName(QStringLiteral("COM6")), QString());
    QCOMPARE(SettingsPin::portName(QStringLiteral("/dev/ttyS0")), QString());

    SettingsPin pin(ini);
    QString error;
    // A refused name leaves the object usable: the next call pins COM2 with it.
    QVERIFY(!pin.pin(QStringLiteral("COM9"), QStringLiteral("/dev/pts/3"), &error));
    QVERIFY(pin.pin(QStringLiteral("COM2"), QStringLiteral("/dev/pts/3"), &error));
    QCOMPARE(QSettings(ini, QSettings::IniFormat).value(QStringLiteral("serial/COM2")).toString(),
             QStringLiteral("/dev/pts/3"));
    // The value to go back to must stay the one from before pin(). If update() replaced it,
    // restore() would bring back "/dev/pts/3" and not "/dev/ttyUSB0".
    QVERIFY(pin.update(QStringLiteral("/dev/pts/5")));
    QCOMPARE(QSettings(ini, QSettings::IniFormat).value(QStringLiteral("serial/COM2")).toString(),
             QStringLiteral("/dev/pts/5"));
    QVERIFY(pin.restore());
    QSettings after(ini, QSettings::IniFormat);
    QCOMPARE(after.value(QStringLiteral("serial/COM2")).toString(), QStringLiteral("/dev/ttyUSB0"));
    QCOMPARE(after.value(QStringLiteral("display/backdrop")).toInt(), 1);

    // COM4 had no entry before, so restoring means removing the key, not leaving an empty value.
    SettingsPin fresh(ini);
    QVERIFY(fresh.pin(QStringLiteral("COM4"), QStringLiteral("/dev/pts/3"), &error));
    QVERIFY(fresh.restore());
    QVERIFY(!QSettings(ini, QSettings::IniFormat).contains(QStringLiteral("serial/COM4")));
}

void TestSimulatorHost::settingsEntryChangedByOthersIsLeftAlone()
{
    const QString ini = m_dir.filePath(QStringLiteral("others.ini"));
    SettingsPin pin(ini);
    QString error;
    QVERIFY(pin.pin(QStringLiteral("COM1"), QStringLiteral("/dev/pts/3"), &error));
    // The temporary QSettings object is destroyed at the end of the statement, which writes the
    // foreign value before update() looks.
    QSettings(ini, QSettings::IniFormat).setValue(QStringLiteral("serial/COM1"), QStringLiteral("/dev/ttyACM0"));
    // The entry no longer holds what the pin wrote, so both update() and restore() must refuse.
    // COM1 had no earlier entry, and a plain restore would have deleted the foreign value.
    QVERIFY(!pin.update(QStringLiteral("/dev/pts/4"), &error));
    QString note;
    QVERIFY(!pin.restore(&note));
    QCOMPARE(QSettings(ini, QSettings::IniFormat).value(QStringLiteral("serial/COM1")).toString(),
             QStringLiteral("/dev/ttyACM0"));
}

void TestSimulatorHost::answersOverThePseudoTerminal()
{
    SimulatorHost host(HostOptions{.deviceId = 7, .pacing = false});
    QString error;
    QVERIFY2(host.start(&error), qPrintable(error));
    QVERIFY(host.slavePath().startsWith(QLatin1String("/dev/pts/")));
    // Without a link path the port to open is the terminal itself.
    QCOMPARE(host.portPath(), host.slavePath());

    Port port(host.portPath());
    QVERIFY(port.isOpen());
    QCOMPARE(port.exchange("(07hello", 8), QByteArray("(07hello"));
    // The answer repeats the frame. Its last three digits, 150, are found again as outGain(1) in
    // the state below.
    QCOMPARE(port.exchange("(07$0491150", 11), QByteArray("(07$0491150"));
    QCOMPARE(port.exchange("(07ME", 52).left(4), QByteArray("(07M"));
    QCOMPARE(port.exchange("(07Q000", 1030).size(), 1030);
    QCOMPARE(host.state().current.outGain(1), 150);
    // withDevice() runs the function on the device and hands back its result.
    QCOMPARE(host.withDevice([](VirtualDevice &d) { return d.deviceId(); }), 7);
    host.stop();
    QVERIFY(!host.isRunning());
}

void TestSimulatorHost::faultsCanBeChangedWhileRunning()
{
    const QString linkPath = m_dir.filePath(QStringLiteral("faults"));
    SimulatorHost host(HostOptions{.linkPath = linkPath, .pacing = false});
    std::mutex mutex;
    QStringList notes;
    // The sink holds references to `mutex` and `notes`. Both are declared after the host and so
    // destroyed before it, which is why the host is stopped before they go out of scope.
    host.setLogSink([&](const QDateTime &, const LogEntry &e) {
        std::lock_guard<std::mutex> lock(mutex);
        notes << e.format();
    });
    QVERIFY(host.start());
    Port port(linkPath);
    QVERIFY(port.isOpen());

    host.setFaults(Faults{.silent = true});
    port.write("(01hello");
    const QString silentNote = QStringLiteral("   not answered on purpose (silent fault)");
    QElapsedTimer timer;
    timer.start();
    // The frame must have been dealt with under the silent fault before the faults change, or it
    // might be answered under the next one. The lock ends with each pass of the body, so it is not
    // held during the sleep.
    for (bool seen = false; !seen && timer.elapsed() < 5000; QThread::msleep(10)) {
        std::lock_guard<std::mutex> lock(mutex);
        seen = notes.contains(silentNote);
    }
    host.setFaults(Faults{.garble = true});
    // the first thing to come back is the garbled answer to the second frame
    QCOMPARE(port.exchange("(01bye", 6), QByteArray("(01?ye"));
    // Setting faults replaces the whole set: garbling ends here, and the answer loses its last
    // byte, 5 bytes in place of 6.
    host.setFaults(Faults{.truncate = true});
    QCOMPARE(host.faults(), Faults{.truncate = true});
    QCOMPARE(port.exchange("(01bye", 5), QByteArray("(01by"));
    host.setFaults(Faults{});
    QCOMPARE(port.exchange("(01bye", 6), QByteArray("(01bye"));
    host.stop();
    std::lock_guard<std::mutex> lock(mutex);
    QVERIFY(notes.contains(QStringLiteral("<- (01hello")));
    // The log shows the bytes as they were sent, with the garbled character in them.
    QVERIFY(notes.contains(QStringLiteral("-> (01?ye")));
    QVERIFY(notes.contains(silentNote));
}

void TestSimulatorHost::hangUpAndComeBackOnTheSamePath()
{
    const QString linkPath = m_dir.filePath(QStringLiteral("cable"));
    SimulatorHost host(HostOptions{.linkPath = linkPath, .pacing = false});
    std::mutex mutex;
    QStringList paths;
    // Hears of changes after the start: an empty path when the line drops and the new path when it
    // returns. Neither start() nor stop() adds an entry, as the final comparison shows.
    host.setPathListener([&](const QString &p) {
        std::lock_guard<std::mutex> lock(mutex);
        paths << p;
    });
    QVERIFY(host.start());
    const QString first = host.slavePath();
    QCOMPARE(TerminalLink::readLink(linkPath), first);
    {
        Port port(linkPath);
        QCOMPARE(port.exchange("(01hello", 8), QByteArray("(01hello"));
        host.hangUp();
        // Both hold as soon as hangUp() returns, with no waiting.
        QVERIFY(!host.isLineUp());
        QCOMPARE(host.slavePath(), QString());
        QVERIFY(port.waitForHangUp());
        QCOMPARE(host.hangUpCount(), 1);
    }
    QVERIFY(!Port(linkPath).isOpen()); // the device is gone

    QString error;
    QVERIFY2(host.comeBack(&error), qPrintable(error));
    QVERIFY(host.isLineUp());
    // The new terminal may have another number than the first, so the link is compared with the
    // current path and not with `first`.
    QCOMPARE(TerminalLink::readLink(linkPath), host.slavePath());
    Port again(linkPath);
    QVERIFY(again.isOpen());
    QCOMPARE(again.exchange("(01hello", 8), QByteArray("(01hello"));
    const QString second = host.slavePath();
    host.stop();
    QVERIFY(!QFileInfo(linkPath).isSymLink()); // removed on stop
    std::lock_guard<std::mutex> lock(mutex);
    QCOMPARE(paths, QStringList({QString(), second}));
}

void TestSimulatorHost::hangUpFaultComesBackByItself()
{
    const QString linkPath = m_dir.filePath(QStringLiteral("flaky"));
    SimulatorHost host(HostOptions{.linkPath = linkPath, .pacing = false});
    // The second frame triggers the hang-up, and the line is due back 200 ms later without a call
    // to comeBack().
    host.setFaults(Faults{.hangUpAfter = 2, .backAfterMs = 200});
    QVERIFY(host.start());
    {
        Port port(linkPath);
        QCOMPARE(port.exchange("(01hello", 8), QByteArray("(01hello"));
        QCOMPARE(port.exchange("(01bye", 6), QByteArray("(01bye")); // the answer still goes out
        QVERIFY(port.waitForHangUp());
    }
    QElapsedTimer timer;
    timer.start();
    while (!host.isLineUp() && timer.elapsed() < 5000)
        QThread::msleep(20);
    QVERIFY(host.isLineUp());
    Port port(linkPath);
    QCOMPARE(port.exchange("(01hello", 8), QByteArray("(01hello"));
    // One frame since the return is fewer than two, so the line has not dropped again.
    QCOMPARE(host.hangUpCount(), 1);
}

void TestSimulatorHost::hangUpOnACommandDropsTheLineUnanswered()
{
    SimulatorHost host(HostOptions{.pacing = true});
    host.setFaults(Faults{.hangUpOn = "I010"});
    QVERIFY(host.start());
    Port port(host.slavePath());
    // A command that resembles the trigger is answered normally: I009 does not match "I010".
    QCOMPARE(port.exchange("(01I009", 6), QByteArray("(01e11"));
    port.write("(01I010");
    QVERIFY(port.waitForHangUp());
    QCOMPARE(host.hangUpCount(), 1);
    QVERIFY(!host.isLineUp());
}

void TestSimulatorHost::uploadIsPacedLikeTheLine()
{
    // No options are given, so this also checks that pacing is on by default.
    SimulatorHost host;
    QVERIFY(host.start());
    QVERIFY(host.pacing());
    Port port(host.slavePath());
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(port.exchange("(01Q000", 1030).size(), 1030);
    // 1030 characters at 1920 a second take 536 ms; only the lower bound is
    // checked, a busy machine may take longer.
    QVERIFY2(timer.elapsed() >= 450, qPrintable(QString::number(timer.elapsed())));
    // Pacing can be switched while the host runs. The second upload is checked for its length
    // alone, not for its time.
    host.setPacing(false);
    QCOMPARE(port.exchange("(01Q000", 1030).size(), 1030);
}

// What the program writes reaches the device a character at a time too: an
// answer starts once the frame it answers has crossed the line.
void TestSimulatorHost::framesFromTheProgramCrossTheLineFirst()
{
    WireQueue queue;
    // 1022 / 1.92 = 532.29 ms, rounded up to 533. The 7 characters sent at 300 queue behind it,
    // and the fraction is kept: 1029 / 1.92 = 535.94 gives 536, where adding to the rounded 533
    // would give 537.
    QCOMPARE(queue.arrived(1022, 100), qint64(100 + 533)); // a download: 532.3 ms
    // The line is still busy with it when the next frame arrives.
    QCOMPARE(queue.arrived(7, 300), qint64(100 + 536));
    // By 2000 the line is idle, so the frame counts from its own time: 7 / 1.92 = 3.65 ms, rounded
    // up to 4.
    QCOMPARE(queue.arrived(7, 2000), qint64(2004));
    // clear() also forgets how long the line is busy. Otherwise these 192 characters, exactly 100
    // ms, would have to wait until after 2003.
    queue.clear();
    QCOMPARE(queue.arrived(192, 0), qint64(100));
    queue.setPacing(false);
    QCOMPARE(queue.arrived(1022, 100), qint64(100));
}

// Fifty-one descriptions asked for one after the other: requests of 7 and
// answers of 6 or 308 characters each take their time on the line.
void TestSimulatorHost::listingTheSlotsTakesTheLinesTime()
{
    SimulatorHost host;
    QVERIFY(host.start());
    Port port(host.slavePath());
    QElapsedTimer timer;
    timer.start();
    qsizetype characters = 0;
    for (int slot = 0; slot <= 50; ++slot) {
        // Slot 7 gives "(01I007". The next request goes out after the answer before it is
        // complete, so the times on the line add up.
        const QByteArray frame = "(01I" + QByteArray::number(slot).rightJustified(3, '0');
        const qsizetype length = slot == 1 ? 308 : 6; // the factory program in slot 001
        QCOMPARE(port.exchange(frame, length).size(), length);
        characters += frame.size() + length;
    }
    // Only the lower bound is checked: a busy machine may take longer.
    const qint64 wireMs = characters * 1000 / 1920;
    // 51 requests of 7 make 357 characters, and 50 answers of 6 and one of 308 make 608. Those 965
    // characters take 502 ms, less 5 for rounding.
    QVERIFY2(timer.elapsed() >= wireMs - 5,
             qPrintable(QStringLiteral("%1 ms for %2 ms on the line").arg(timer.elapsed()).arg(wireMs)));
}

void TestSimulatorHost::stateIsSavedOnStop()
{
    const QString path = m_dir.filePath(QStringLiteral("saved.json"));
    {
        // A save delay of a minute is longer than the test runs, so the file checked below has to
        // come from stop().
        SimulatorHost host(HostOptions{.pacing = false, .statePath = path, .saveDelayMs = 60000});
        QVERIFY(host.start());
        Port port(host.slavePath());
        QCOMPARE(port.exchange("(01CD", 5), QByteArray("(01CD"));
        // Slot 000 is asked for and 002 comes back. The saved state must agree: slot 2 in use and
        // its program current.
        QCOMPARE(port.exchange("(01S000", 7), QByteArray("(01S002"));
        host.stop();
    }
    DeviceState loaded;
    QCOMPARE(StateFile::load(path, &loaded, nullptr), StateFile::LoadResult::Loaded);
    QVERIFY(loaded.panelLocked);
    QVERIFY(loaded.programSlots[2].used);
    QCOMPARE(loaded.current.programId(), 2);
}

// Three devices on one line: each answers its own frames only, one answer
// after the other, paced like the line.
void TestSimulatorHost::busAnswersEachIdInTurn()
{
    SimulatorHost host(HostOptions{.deviceIds = {1, 3, 7}});
    QVERIFY(host.start());
    QCOMPARE(host.deviceIds(), (QList<int>{1, 3, 7}));
    Port port(host.slavePath());
    QElapsedTimer timer;
    timer.start();
    // Answers come in the order of the frames, 07 before 01 and 03, not in the order of the id
    // list.
    const QByteArray frames = "(07hello(02hello(01hello(03hello(05hello";
    QCOMPARE(port.exchange(frames, 24), QByteArray("(07hello(01hello(03hello"));
    // Only the lower bound is checked: a busy machine may take longer.
    const qint64 wireMs = (frames.size() + 24) * 1000 / 1920;
    // 40 characters written and 24 read are 64, which take 33 ms, so at least 28 must have passed.
    QVERIFY2(timer.elapsed() >= wireMs - 5, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(port.read(1, 200), QByteArray()); // nothing for 02 and 05

    QCOMPARE(port.exchange("(03$0491150", 11), QByteArray("(03$0491150"));
    // Only device 03 was changed. The other two must still have their starting value, 181.
    QCOMPARE(host.state(3).current.outGain(1), 150);
    QCOMPARE(host.state(1).current.outGain(1), 181);
    QCOMPARE(host.state(7).current.outGain(1), 181);
    QCOMPARE(host.withDevice(7, [](VirtualDevice &d) { return d.deviceId(); }), 7);

    // Faults are set for one id, so 01 still answers, and its own set stays empty.
    host.setFaults(7, Faults{.silent = true});
    QCOMPARE(port.exchange("(07hello(01bye", 6), QByteArray("(01bye"));
    QCOMPARE(host.faults(1), Faults{});
    host.stop();
}

void TestSimulatorHost::busKeepsEachStateInItsOwnFile()
{
    const QString path = m_dir.filePath(QStringLiteral("bus.json"));
    {
        // C++20 wants the named fields in the order in which HostOptions declares them.
        SimulatorHost host(HostOptions{.pacing = false, .statePath = path, .saveDelayMs = 60000, .deviceIds = {2, 4}});
        // The path is known before the start: "-04" goes between the base name and the suffix.
        QCOMPARE(host.statePath(4), m_dir.filePath(QStringLiteral("bus-04.json")));
        QVERIFY(host.start());
        Port port(host.slavePath());
        QCOMPARE(port.exchange("(04CD", 5), QByteArray("(04CD"));
        host.stop();
    }
    DeviceState loaded;
    QCOMPARE(StateFile::load(m_dir.filePath(QStringLiteral("bus-04.json")), &loaded, nullptr),
             StateFile::LoadResult::Loaded);
    QVERIFY(loaded.panelLocked);
    // Device 02 did not change: nothing to keep.
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("bus-02.json"))));
    QVERIFY(!QFile::exists(path));
}

QTEST_GUILESS_MAIN(TestSimulatorHost)
#include "tst_simulatorhost.moc"
