#include "DeviceState.h"
#include "StateFile.h"
#include "TestFiles.h"

#include "model/ProgramImage.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <linux/capability.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

namespace {

enum class Writer { ConfigFile, Png, StateFile };
enum class Fault { FullDisk, ReadOnlyFolder, SizeLimit };

// The limit is below the size of every file written here (a configuration
// file is 674 bytes).
constexpr rlim_t SizeLimitBytes = 500;

// What runs in the child between fork and exec, for the fault of a row.
// Root passes every permission check, so for the read-only folder the child
// loses CAP_DAC_OVERRIDE (from the bounding set, so that exec keeps it
// dropped) and the folder's mode bits hold for it as for anyone else.
void applyFault(Fault fault)
{
    // Whatever this test ignores, the program must ignore on its own.
    std::signal(SIGXFSZ, SIG_DFL);
    if (fault == Fault::SizeLimit) {
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = SizeLimitBytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (fault == Fault::ReadOnlyFolder && geteuid() == 0)
        prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
}

struct Run {
    bool crashed = false; // ended by a signal
    int exitCode = -1;
    QString out;
};

Run finish(QProcess &p)
{
    Run r;
    r.crashed = p.exitStatus() != QProcess::NormalExit;
    r.exitCode = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput()) + QString::fromUtf8(p.readAllStandardError());
    return r;
}

Run runWithFault(const QString &program, const QStringList &args, Fault fault)
{
    QProcess p;
    p.setChildProcessModifier([fault] { applyFault(fault); });
    p.start(program, args);
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
    }
    return finish(p);
}

// Opens the virtual device's terminal raw, writes `frame` and waits for its
// echo (up to 5 s).
bool exchange(const QString &port, const QByteArray &frame)
{
    const int fd = ::open(QFile::encodeName(port).constData(), O_RDWR | O_NOCTTY);
    if (fd < 0)
        return false;
    termios t{};
    tcgetattr(fd, &t);
    cfmakeraw(&t);
    tcsetattr(fd, TCSANOW, &t);
    bool ok = ::write(fd, frame.constData(), size_t(frame.size())) == frame.size();
    QByteArray seen;
    QElapsedTimer clock;
    clock.start();
    while (ok && !seen.contains(frame) && clock.elapsed() < 5000) {
        pollfd pfd{fd, POLLIN, 0};
        if (::poll(&pfd, 1, 100) > 0) {
            char buffer[256];
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0)
                seen.append(buffer, n);
        }
    }
    ::close(fd);
    return seen.contains(frame);
}

} // namespace

// Every file the tools write, under the three ways a disk refuses: full, a
// read-only folder, a file-size limit (ulimit -f, which would end a program
// that does not ignore SIGXFSZ). corvane-tool exits 2 with a message, the
// virtual device complains in its log and goes on; in every case the file
// that was there stays byte for byte and nothing else is left beside it.
//
// The full disk is a small tmpfs, filled up, in a mount namespace of this
// test's own (its children share it); without the right to mount one, those
// rows are skipped: the size-limit rows fail the same writes.
class TestToolWriters : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void failedWriteKeepsTheOldFile_data();
    void failedWriteKeepsTheOldFile();

private:
    QString prepareFolder(Fault fault, const QString &row);
    bool fillUp(const QString &folder);
    Run runWriter(Writer writer, Fault fault, const QString &target, const QString &row);

    QTemporaryDir m_dir;
    QString m_tmpfs; // mount point of the small tmpfs, when there is one
    QString m_noTmpfsReason;
};

void TestToolWriters::initTestCase()
{
    QVERIFY(m_dir.isValid());
    std::signal(SIGXFSZ, SIG_IGN);

    // A program of our own for the PNG rows, outside the folders under test.
    ProgramImage image;
    image.resetToDefaults();
    image.setHpFreqIndex(2, 40);
    QFile f(m_dir.filePath(QStringLiteral("program.kvr")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(image.toByteArray());
    f.close();

    const QString point = m_dir.filePath(QStringLiteral("tmpfs"));
    QVERIFY(QDir().mkpath(point));
    m_tmpfs = mountSmallTmpfs(point, "256k", &m_noTmpfsReason);
}

void TestToolWriters::cleanupTestCase()
{
    unmountTmpfs(m_tmpfs);
}

void TestToolWriters::failedWriteKeepsTheOldFile_data()
{
    QTest::addColumn<Writer>("writer");
    QTest::addColumn<Fault>("fault");
    const std::pair<const char *, Writer> writers[]
        = {{"configuration file", Writer::ConfigFile}, {"PNG", Writer::Png}, {"state file", Writer::StateFile}};
    const std::pair<const char *, Fault> faults[] = {
        {"full disk", Fault::FullDisk}, {"read-only folder", Fault::ReadOnlyFolder}, {"size limit", Fault::SizeLimit}};
    for (const auto &[writerName, writer] : writers)
        for (const auto &[faultName, fault] : faults)
            QTest::addRow("%s, %s", writerName, faultName) << writer << fault;
}

QString TestToolWriters::prepareFolder(Fault fault, const QString &row)
{
    if (fault != Fault::FullDisk) {
        const QString folder = m_dir.filePath(row);
        QDir().mkpath(folder);
        return folder;
    }
    QDir tmpfs(m_tmpfs);
    for (const QString &name : tmpfs.entryList(QDir::Files | QDir::Hidden))
        tmpfs.remove(name);
    return m_tmpfs;
}

// Writes zeros until the file system takes no more.
bool TestToolWriters::fillUp(const QString &folder)
{
    QFile fill(folder + QLatin1String("/fill"));
    if (!fill.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    const QByteArray block(4096, '\0');
    while (fill.write(block) > 0) {
    }
    fill.close();
    QFile one(folder + QLatin1String("/one-more"));
    const bool full = !one.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || one.write("x", 1) != 1;
    one.remove();
    return full;
}

Run TestToolWriters::runWriter(Writer writer, Fault fault, const QString &target, const QString &row)
{
    switch (writer) {
    case Writer::ConfigFile:
        return runWithFault(QStringLiteral(CORVANE_TOOL_PATH), {QStringLiteral("new"), target}, fault);
    case Writer::Png:
        return runWithFault(QStringLiteral(CORVANE_TOOL_PATH),
                            {QStringLiteral("graph"), m_dir.filePath(QStringLiteral("program.kvr")),
                             QStringLiteral("--output"), QStringLiteral("C"), QStringLiteral("--png"), target},
                            fault);
    case Writer::StateFile:
        break;
    }
    // The virtual device saves its state after a change and when it stops:
    // lock its panel, then stop it.
    const QString link = m_dir.filePath(row + QLatin1String("-link"));
    QProcess sim;
    sim.setChildProcessModifier([fault] { applyFault(fault); });
    sim.start(QStringLiteral(CORVANE_SIM_PATH),
              {QStringLiteral("--state"), target, QStringLiteral("--no-pacing"), QStringLiteral("--link"), link});
    Run r;
    if (!sim.waitForReadyRead(10000)) {
        sim.kill();
        sim.waitForFinished();
        r.out = QStringLiteral("the virtual device did not start");
        return r;
    }
    const bool answered = exchange(link, "(01CD");
    sim.terminate();
    if (!sim.waitForFinished(10000)) {
        sim.kill();
        sim.waitForFinished();
    }
    r = finish(sim);
    if (!answered)
        r.out.prepend(QStringLiteral("(no echo of the panel lock) "));
    return r;
}

void TestToolWriters::failedWriteKeepsTheOldFile()
{
    QFETCH(Writer, writer);
    QFETCH(Fault, fault);
    if (fault == Fault::FullDisk && m_tmpfs.isEmpty())
        QSKIP(qPrintable(m_noTmpfsReason));

    const QString row = QString::fromLatin1(QTest::currentDataTag())
                            .replace(QRegularExpression(QStringLiteral("\\W+")), QStringLiteral("-"));
    const QString folder = prepareFolder(fault, row);
    const QString name = writer == Writer::ConfigFile ? QStringLiteral("old.kvr")
                         : writer == Writer::Png      ? QStringLiteral("old.png")
                                                      : QStringLiteral("state.json");
    const QString target = folder + QLatin1Char('/') + name;

    // The old file: a valid state for the virtual device (so that it is
    // loaded, not put aside), anything for the others.
    QByteArray old;
    if (writer == Writer::StateFile) {
        DeviceState state = DeviceState::factory();
        state.deviceInfo = QByteArray(DeviceState::InfoLength, 'o');
        old = StateFile::toJson(state);
    } else {
        old = QByteArray("the file that was there ").repeated(40);
    }
    {
        QFile f(target);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(old), old.size());
    }

    QStringList expected{name};
    if (fault == Fault::FullDisk) {
        QVERIFY2(fillUp(folder), "the tmpfs did not fill up");
        expected << QStringLiteral("fill");
    }
    if (fault == Fault::ReadOnlyFolder) {
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
                                                  | QFile::ReadOther | QFile::ExeOther));
        // The fault must hold for the child, root or not.
        const Run probe = runWithFault(QStringLiteral("/bin/sh"),
                                       {QStringLiteral("-c"), QStringLiteral(": > \"$0\"/probe"), folder}, fault);
        QVERIFY2(probe.exitCode != 0, "the read-only folder is writable for the child");
    }

    const Run r = runWriter(writer, fault, target, row);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QVERIFY2(!r.crashed, qPrintable(QStringLiteral("ended by a signal: ") + r.out));
    if (writer == Writer::StateFile) {
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.contains(target + QLatin1String(" cannot be written (")), qPrintable(r.out));
    } else {
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.out.contains(target + QLatin1String(": ")), qPrintable(r.out));
    }
    QCOMPARE(readFile(target), old);
    expected.sort();
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), expected);
}

QTEST_GUILESS_MAIN(TestToolWriters)
#include "tst_tool_writers.moc"
