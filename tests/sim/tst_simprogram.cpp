// The corvane-sim program as a user runs it.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Writes a frame to the terminal at `path` and reads `count` bytes back.
QByteArray exchange(const QString &path, const QByteArray &frame, int count)
{
    // O_NOCTTY keeps the terminal from becoming the controlling terminal of the test process, and
    // O_NONBLOCK keeps the read from stalling past the deadline below.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return "cannot open";
    // The frames carry no newline, so a terminal in its normal line mode would hold the bytes
    // back, and its echo would send the answers to the simulator as new input. Raw mode turns both
    // off.
    termios tio{};
    ::tcgetattr(fd, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(fd, TCSANOW, &tio);
    QByteArray got;
    // After a short or failed write nothing is read, and the caller gets an empty array that fails
    // its comparison.
    if (::write(fd, frame.constData(), size_t(frame.size())) == frame.size()) {
        QElapsedTimer timer;
        timer.start();
        // Ends at `count` bytes or after five seconds. A read takes whatever is there, so the
        // result can be longer than `count`, and a caller comparing the whole array also notices
        // extra bytes that came along.
        while (got.size() < count && timer.elapsed() < 5000) {
            // Waiting in slices of 50 ms lets the loop look at the elapsed time again when nothing
            // arrives.
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 50) > 0) {
                char buffer[2048];
                const ssize_t n = ::read(fd, buffer, sizeof buffer);
                if (n > 0)
                    got.append(buffer, n);
            }
        }
    }
    ::close(fd);
    return got;
}

} // namespace

// Qt Test calls init() and cleanup() around each test function and around each row of a
// data-driven one, so a run gets its own directory and its own process object.
class TestSimProgram : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void runsPinsAndStopsCleanly();
    void logShowsEveryFrameWithATimestamp();
    void busKeepsAStateFileForEachId();
    void faultsCanBeGivenToOneDeviceOfTheBus();
    void badOptionsAreRefused_data();
    void badOptionsAreRefused();
    void existingFileIsNotReplacedByTheLink();
    void unusableStateFileIsKeptAside();
    void helpListsTheOptions();

private:
    // Starts the program; returns the terminal path from its first line.
    QString start(const QStringList &arguments);
    // Filled by start(), and empty until then.
    QString firstLine() const { return m_firstLine; }
    // Must lie below the directory that init() hands over as XDG_CONFIG_HOME, or the tests would
    // look at a different file from the program.
    QString settingsFile() const { return m_dir->filePath(QStringLiteral("config/Corvane/corvane.ini")); }

    // Declared before the process so that it is destroyed after it: the directory outlives the
    // program that uses it.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QProcess> m_sim;
    QString m_firstLine;
};

void TestSimProgram::init()
{
    // Assigning drops the directory and process of the run before. cleanup() has already ended
    // that process.
    m_dir = std::make_unique<QTemporaryDir>();
    m_sim = std::make_unique<QProcess>();
    // The rest of the environment is passed on as it is. Redirecting the configuration directory
    // keeps the tests away from the settings of the user who runs them.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir->filePath(QStringLiteral("config")));
    m_sim->setProcessEnvironment(env);
    // CORVANE_SIM_PATH has to be a string literal given by the build, because QStringLiteral works
    // on literals alone.
    m_sim->setProgram(QStringLiteral(CORVANE_SIM_PATH));
}

void TestSimProgram::cleanup()
{
    // A check that fails returns from its test at once, before the terminate() further down, so
    // the program may still be running here.
    if (m_sim->state() != QProcess::NotRunning) {
        m_sim->kill();
        m_sim->waitForFinished(5000);
    }
}

// Returns an empty string if the program does not start, prints no full line in five seconds or
// prints a line of another form. The rest of the output stays in the process buffer for the test
// to read later.
QString TestSimProgram::start(const QStringList &arguments)
{
    m_sim->setArguments(arguments);
    m_sim->start();
    if (!m_sim->waitForStarted(5000))
        return QString();
    QElapsedTimer timer;
    timer.start();
    // No event loop runs here, so the wait call is what moves the output into the buffer. It may
    // bring in part of a line, hence the check for a complete one.
    while (!m_sim->canReadLine() && timer.elapsed() < 5000)
        m_sim->waitForReadyRead(100);
    const QString line = QString::fromLocal8Bit(m_sim->readLine()).trimmed();
    m_firstLine = line;
    // "device 05 on ...", or for a bus "devices 01 03 07 on ..."
    static const QRegularExpression first(QStringLiteral("^devices? (\\d\\d(?: \\d\\d)*) on (/dev/pts/\\d+)$"));
    // For "devices 01 03 07 on /dev/pts/4" the second group is "/dev/pts/4". The pattern is
    // anchored at both ends, so the newline had to be trimmed first.
    const QRegularExpressionMatch m = first.match(line);
    return m.hasMatch() ? m.captured(2) : QString();
}

void TestSimProgram::runsPinsAndStopsCleanly()
{
    QDir().mkpath(QFileInfo(settingsFile()).path());
    {
        // The block ends the QSettings object, which writes the file, before the program starts
        // and looks for an earlier entry to put back later.
        QSettings before(settingsFile(), QSettings::IniFormat);
        before.setValue(QStringLiteral("serial/COM3"), QStringLiteral("/dev/ttyUSB9"));
    }
    const QString link = m_dir->filePath(QStringLiteral("com3"));
    const QString state = m_dir->filePath(QStringLiteral("state.json"));
    const QString terminal
        = start({QStringLiteral("--id"), QStringLiteral("5"), QStringLiteral("--link"), link, QStringLiteral("--as"),
                 QStringLiteral("com3"), QStringLiteral("--state"), state, QStringLiteral("--no-pacing")});
    QVERIFY2(!terminal.isEmpty(), m_sim->readAllStandardError().constData());
    QCOMPARE(QFileInfo(link).symLinkTarget(), terminal);
    // "com3" was given in lower case, yet the entry is serial/COM3. It holds the link, not the
    // terminal behind it.
    QCOMPARE(QSettings(settingsFile(), QSettings::IniFormat).value(QStringLiteral("serial/COM3")).toString(), link);

    // exchange() opens and closes the terminal on each call, so the program also has to carry on
    // after a client has left.
    QCOMPARE(exchange(link, "(05hello", 8), QByteArray("(05hello"));
    // This frame changes the state that is looked up as panelLocked in the saved file below.
    QCOMPARE(exchange(link, "(05CD", 5), QByteArray("(05CD"));
    // The frame for device 01 comes first, so an answer to it would fill the six bytes before
    // "(05bye" could.
    QCOMPARE(exchange(link, "(01hello(05bye", 6), QByteArray("(05bye"));

    m_sim->terminate(); // SIGTERM
    QVERIFY(m_sim->waitForFinished(5000));
    // A process ended by the signal itself would be reported as CrashExit. NormalExit shows that
    // the program handled it and left on its own.
    QCOMPARE(m_sim->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_sim->exitCode(), 0);
    QVERIFY(!QFileInfo(link).isSymLink());
    // The entry goes back to the value written before the start; it is not just deleted.
    QCOMPARE(QSettings(settingsFile(), QSettings::IniFormat).value(QStringLiteral("serial/COM3")).toString(),
             QStringLiteral("/dev/ttyUSB9"));
    QFile saved(state);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QVERIFY(QJsonDocument::fromJson(saved.readAll()).object().value(QStringLiteral("panelLocked")).toBool());
    QVERIFY(m_sim->readAllStandardOutput().contains("stopped"));
}

void TestSimProgram::logShowsEveryFrameWithATimestamp()
{
    const QString terminal = start({QStringLiteral("--log"), QStringLiteral("--as"), QStringLiteral("COM1")});
    QVERIFY(!terminal.isEmpty());
    QCOMPARE(exchange(terminal, "(01hello", 8), QByteArray("(01hello"));
    // Two frames in one write: the first gets no answer but must leave a "!!" line in the log, and
    // the second is answered as usual.
    QCOMPARE(exchange(terminal, "(01$0491999(01bye", 6), QByteArray("(01bye"));
    m_sim->terminate();
    QVERIFY(m_sim->waitForFinished(5000));
    const QString out = QString::fromLocal8Bit(m_sim->readAllStandardOutput());
    // Matches a time such as "12:34:56.789 ". The frames that follow it need their "(" and "$"
    // escaped.
    const QString stamp = QStringLiteral("\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d ");
    QVERIFY2(out.contains(QRegularExpression(stamp + QStringLiteral("<- \\(01hello\\n"))), qPrintable(out));
    QVERIFY(out.contains(QRegularExpression(stamp + QStringLiteral("-> \\(01hello\\n"))));
    QVERIFY(out.contains(QRegularExpression(stamp + QStringLiteral("!! not answered: \\(01\\$0491999"))));
    QVERIFY(out.contains(QRegularExpression(stamp + QStringLiteral("-> \\(01bye\\n"))));
    // there was no COM1 entry before: it is gone again
    QVERIFY(!QSettings(settingsFile(), QSettings::IniFormat).contains(QStringLiteral("serial/COM1")));
}

void TestSimProgram::busKeepsAStateFileForEachId()
{
    const QString state = m_dir->filePath(QStringLiteral("bus.json"));
    // The list is out of order and holds a range of one, "1-1". The first line must still name 01
    // 03 07 in ascending order.
    const QString terminal = start({QStringLiteral("--ids"), QStringLiteral("7,1-1,3"), QStringLiteral("--state"),
                                    state, QStringLiteral("--no-pacing")});
    QVERIFY2(!terminal.isEmpty(), m_sim->readAllStandardError().constData());
    QCOMPARE(firstLine(), QStringLiteral("devices 01 03 07 on ") + terminal);
    QCOMPARE(exchange(terminal, "(03CD", 5), QByteArray("(03CD"));
    QCOMPARE(exchange(terminal, "(02hello(07hello", 8), QByteArray("(07hello"));
    m_sim->terminate();
    QVERIFY(m_sim->waitForFinished(5000));
    QCOMPARE(m_sim->exitCode(), 0);
    // The number is padded to two digits, so id 3 gives "bus-03.json". Device 03 alone was sent
    // "CD", so panelLocked must be true there and false in the other two files.
    for (const int id : {1, 3, 7}) {
        QFile saved(m_dir->filePath(QStringLiteral("bus-%1.json").arg(id, 2, 10, QLatin1Char('0'))));
        QVERIFY2(saved.open(QIODevice::ReadOnly), qPrintable(saved.fileName()));
        QCOMPARE(QJsonDocument::fromJson(saved.readAll()).object().value(QStringLiteral("panelLocked")).toBool(),
                 id == 3);
    }
    // On a bus the name given is just the pattern for the others, and no file of that name may
    // appear.
    QVERIFY(!QFileInfo::exists(state));
}

void TestSimProgram::faultsCanBeGivenToOneDeviceOfTheBus()
{
    const QString terminal = start({QStringLiteral("--ids"), QStringLiteral("1,3"), QStringLiteral("--silent"),
                                    QStringLiteral("--fault-id"), QStringLiteral("3"), QStringLiteral("--no-pacing")});
    QVERIFY(!terminal.isEmpty());
    // Device 03 is asked first, so if it answered, its bytes would come before those of 01.
    QCOMPARE(exchange(terminal, "(03hello(01hello", 8), QByteArray("(01hello"));
    m_sim->terminate();
    QVERIFY(m_sim->waitForFinished(5000));
    const QByteArray out = m_sim->readAllStandardOutput();
    QVERIFY2(out.contains("faults: silent (device 03 only)"), out.constData());
    QVERIFY(out.contains("03: not answered on purpose (silent fault)"));
}

void TestSimProgram::badOptionsAreRefused_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("id 0") << QStringList{QStringLiteral("--id"), QStringLiteral("0")};
    QTest::newRow("id 51") << QStringList{QStringLiteral("--id"), QStringLiteral("51")};
    QTest::newRow("id text") << QStringList{QStringLiteral("--id"), QStringLiteral("one")};
    QTest::newRow("COM7") << QStringList{QStringLiteral("--as"), QStringLiteral("COM7")};
    QTest::newRow("late -1") << QStringList{QStringLiteral("--late"), QStringLiteral("-1")};
    QTest::newRow("drop every 0") << QStringList{QStringLiteral("--drop-every"), QStringLiteral("0")};
    QTest::newRow("unknown option") << QStringList{QStringLiteral("--fast")};
    // The same word is accepted after --as; here it stands without an option.
    QTest::newRow("stray argument") << QStringList{QStringLiteral("COM1")};
    QTest::newRow("ids 0") << QStringList{QStringLiteral("--ids"), QStringLiteral("0,1")};
    QTest::newRow("ids backwards") << QStringList{QStringLiteral("--ids"), QStringLiteral("5-1")};
    // Each option is valid alone. It is the pair that must be refused.
    QTest::newRow("id and ids") << QStringList{QStringLiteral("--id"), QStringLiteral("1"), QStringLiteral("--ids"),
                                               QStringLiteral("2,3")};
    // 2 is a valid id but not one of the devices on this bus.
    QTest::newRow("fault id not served") << QStringList{QStringLiteral("--ids"), QStringLiteral("1,3"),
                                                        QStringLiteral("--silent"), QStringLiteral("--fault-id"),
                                                        QStringLiteral("2")};
}

void TestSimProgram::badOptionsAreRefused()
{
    // start() is not used because no terminal line is expected. The program must end by itself.
    QFETCH(QStringList, arguments);
    m_sim->setArguments(arguments);
    m_sim->start();
    QVERIFY(m_sim->waitForFinished(5000));
    // Exit code 2 stands for a refused command line; a link that cannot be made gives 1, as the
    // next test shows.
    QCOMPARE(m_sim->exitCode(), 2);
    QVERIFY(m_sim->readAllStandardError().startsWith("corvane-sim: "));
    QVERIFY(!m_sim->readAllStandardOutput().contains("device"));
}

void TestSimProgram::existingFileIsNotReplacedByTheLink()
{
    const QString path = m_dir->filePath(QStringLiteral("notes.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("mine");
    file.close();
    m_sim->setArguments({QStringLiteral("--link"), path});
    m_sim->start();
    QVERIFY(m_sim->waitForFinished(5000));
    QCOMPARE(m_sim->exitCode(), 1);
    QVERIFY(m_sim->readAllStandardError().contains("not a symbolic link"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("mine"));
}

void TestSimProgram::unusableStateFileIsKeptAside()
{
    const QString state = m_dir->filePath(QStringLiteral("state.json"));
    QFile file(state);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("{ broken");
    file.close();
    const QString terminal = start({QStringLiteral("--state"), state, QStringLiteral("--no-pacing")});
    QVERIFY(!terminal.isEmpty());
    // Bytes 31 to 37 of the 308-byte answer must read "Factory": the program runs on with its
    // factory state. A short answer would make mid() return less and fail the comparison.
    QCOMPARE(exchange(terminal, "(01I001", 308).mid(31, 7), QByteArray("Factory"));
    m_sim->terminate();
    QVERIFY(m_sim->waitForFinished(5000));
    QCOMPARE(m_sim->exitCode(), 0);
    QVERIFY(m_sim->readAllStandardError().contains("not a usable state file"));
    QFile aside(state + QLatin1String(".bad"));
    QVERIFY(aside.open(QIODevice::ReadOnly));
    QCOMPARE(aside.readAll(), QByteArray("{ broken"));
    QVERIFY(QFileInfo::exists(state)); // a good one was written on exit
}

void TestSimProgram::helpListsTheOptions()
{
    m_sim->setArguments({QStringLiteral("--help")});
    m_sim->start();
    QVERIFY(m_sim->waitForFinished(5000));
    QCOMPARE(m_sim->exitCode(), 0);
    const QByteArray help = m_sim->readAllStandardOutput();
    // The option is passed as the message too, so a failure names the one that is missing.
    for (const char *option :
         {"--id", "--ids", "--fault-id", "--link", "--as", "--state", "--silent", "--late", "--drop-every",
          "--truncate", "--garble", "--hang-up", "--hang-up-on", "--no-pacing", "--log"})
        QVERIFY2(help.contains(option), option);
}

QTEST_GUILESS_MAIN(TestSimProgram)
#include "tst_simprogram.moc"
