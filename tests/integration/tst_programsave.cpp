/*
 * Makes a program save fail for real, by a full file system, a folder without write permission or
 * a file size limit, and checks the status message, the old file's bytes and the folder's listing.
 * Each row writes the old file first, then sets up its fault, saves, and lifts the fault before
 * comparing anything. That order matters because the size limit and the capability belong to the
 * running process or thread, and a failed check returns from the function at once.
 */
#include "RecordingObserver.h"
#include "TestFiles.h"

#include "model/ProgramImage.h"
#include "ui/main/ConfigFileActions.h"
#include "ui/main/UserPrompts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The number also names the row's folder, so the read-only row works in "1" and the size limit row
// in "2".
enum class Fault { FullDisk, ReadOnlyFolder, SizeLimit };

class SavePrompt : public UserPrompts
{
public:
    QString path;
    // Answers at once with the preset path, so the save runs without a file dialog.
    QString chooseSaveFile(QWidget *) override { return path; }
};

// Root passes every permission check; without CAP_DAC_OVERRIDE in its
// effective set (this thread only) the mode bits of a folder hold for it too.
bool setDacOverride(bool on)
{
    // Mode bits already bind an ordinary user, so there is nothing to switch.
    if (geteuid() != 0)
        return true;
    // Process id 0 means the calling thread.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    // Read first so that the other capabilities are written back unchanged.
    if (syscall(SYS_capget, &header, data) != 0)
        return false;
    // Only the effective set changes. The permitted set keeps the capability, which is what allows
    // it to be raised again later.
    if (on)
        data[0].effective |= 1u << CAP_DAC_OVERRIDE;
    else
        data[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
    return syscall(SYS_capset, &header, data) == 0;
}

} // namespace

// "File Save" of the program when the file cannot be written: the command
// status line says so through the program's own texts, and the file that was
// there stays byte for byte, with nothing left beside it. (The program
// ignores SIGXFSZ in main; this test does the same, so that a size limit
// fails the write here too.)
class TestProgramSave : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void failedSaveKeepsTheOldFile_data();
    void failedSaveKeepsTheOldFile();

private:
    QTemporaryDir m_dir;
    QString m_tmpfs;
    QString m_noTmpfsReason;
};

void TestProgramSave::initTestCase()
{
    QVERIFY(m_dir.isValid());
    std::signal(SIGXFSZ, SIG_IGN);
    const QString point = m_dir.filePath(QStringLiteral("tmpfs"));
    QVERIFY(QDir().mkpath(point));
    // An empty path means that no mount was possible; only the full disk row is then skipped, with
    // the stored reason.
    m_tmpfs = mountSmallTmpfs(point, "64k", &m_noTmpfsReason);
}

void TestProgramSave::cleanupTestCase()
{
    // Runs before m_dir is destroyed, since a folder cannot be removed while something is mounted
    // on it.
    unmountTmpfs(m_tmpfs);
}

void TestProgramSave::failedSaveKeepsTheOldFile_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("expectedStatus");
    // A full disk and a size limit let the file open and fail the writing; the read-only folder
    // already fails the opening, hence the other text.
    QTest::newRow("full disk") << Fault::FullDisk << "File Save Failed...!";
    QTest::newRow("read-only folder") << Fault::ReadOnlyFolder << "File Open Error...!";
    QTest::newRow("size limit") << Fault::SizeLimit << "File Save Failed...!";
}

void TestProgramSave::failedSaveKeepsTheOldFile()
{
    QFETCH(Fault, fault);
    QFETCH(QString, expectedStatus);
    if (fault == Fault::FullDisk && m_tmpfs.isEmpty())
        QSKIP(qPrintable(m_noTmpfsReason));

    const QString folder = fault == Fault::FullDisk ? m_tmpfs : m_dir.filePath(QString::number(int(fault)));
    QVERIFY(QDir().mkpath(folder));
    const QString target = folder + QLatin1String("/show.kvr");
    ProgramImage old;
    old.setProgramName("the one that was there");
    const QByteArray oldBytes = old.toByteArray();
    {
        QFile f(target);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(oldBytes), oldBytes.size());
    }
    QStringList expected{QStringLiteral("show.kvr")};
    if (fault == Fault::FullDisk) {
        QFile fill(folder + QLatin1String("/fill"));
        // Unbuffered, so each write reaches the file system and its result tells whether space is
        // left.
        QVERIFY(fill.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        // A short write still counts as progress; the loop ends at 0 or -1. In 64k that is at most
        // 16 full blocks.
        while (fill.write(QByteArray(4096, '\0')) > 0) {
        }
        expected << QStringLiteral("fill");
    }

    ProgramImage image;
    image.setProgramName("new");
    SavePrompt prompts;
    prompts.path = target;
    RecordingObserver status;
    ConfigFileActions actions(nullptr, image, prompts, status, nullptr);

    rlimit oldLimit{};
    getrlimit(RLIMIT_FSIZE, &oldLimit);
    if (fault == Fault::SizeLimit) {
        rlimit small = oldLimit;
        // Lowers only the soft limit, which can be raised again without privilege. It comes after
        // the old file is written, so that only the save meets it.
        small.rlim_cur = 500;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    }
    if (fault == Fault::ReadOnlyFolder) {
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
        QVERIFY(setDacOverride(false));
        QFile probe(folder + QLatin1String("/probe"));
        // Proves that the fault is in force before the save is judged by it.
        QVERIFY2(!probe.open(QIODevice::WriteOnly), "the read-only folder is writable");
    }

    actions.saveConfigFile();

    // Everything is put back before the first comparison; otherwise a failure there would carry
    // the fault into the next row.
    setrlimit(RLIMIT_FSIZE, &oldLimit);
    QVERIFY(setDacOverride(true));
    // The temporary folder's removal needs write permission here to delete the files inside.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QCOMPARE(status.messages, QStringList{expectedStatus});
    QCOMPARE(readFile(target), oldBytes);
    expected.sort();
    // Hidden entries are listed too, so a leftover temporary file with a dot name would show. The
    // listing is sorted by name, hence the sort of the expected names.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), expected);
    if (fault == Fault::FullDisk)
        QFile::remove(folder + QLatin1String("/fill"));
}

QTEST_MAIN(TestProgramSave)
#include "tst_programsave.moc"
