/*
 * Checks that file readers refuse what is not a whole text of bounded size, and never hang on a
 * FIFO. The fixtures are made once in a temporary folder, and the table-driven tests then name
 * them row by row. Reads that could wait run through a helper that puts them on a thread of their
 * own and reports whether they got stuck. The last test does the same for the settings file, which
 * must fall back to defaults and leave what stands at its path in place.
 */
#include "TestFiles.h"
#include "TestSettings.h"

#include "files/BoundedFile.h"
#include "files/ConfigFile.h"
#include "files/EqFilterText.h"
#include "files/ProgramText.h"
#include "files/TextDecoding.h"
#include "link/PortMap.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint64 Limit = 1024;

// What reading `path` as a UTF-8 text of at most Limit bytes says: the
// reader's refusal, "line N: ..." for a text that does not decode, or "".
QString readAsText(const QString &path)
{
    const BoundedFile::Result r = BoundedFile::read(path, Limit, QStringLiteral("a test text"));
    if (!r.ok())
        return r.reason;
    const TextDecoding::Text text = TextDecoding::decode(r.bytes, QStringConverter::Utf8, QStringLiteral("UTF-8"));
    return text.ok() ? QString() : QStringLiteral("line %1: %2").arg(text.badLine).arg(text.problem);
}

// Runs `read` on a thread of its own. Should it wait on the FIFO at
// `fifo`, a writer is opened after ten seconds to set it free, and the
// returned flag says it blocked.
template <typename Read> bool blocked(const QString &fifo, Read read)
{
    // Written by the reader thread and polled by this one, hence atomic.
    std::atomic<bool> done{false};
    std::thread reader([&] {
        read();
        done = true;
    });
    // 1000 polls of 10 ms make the ten seconds; a read that finishes ends the loop at the next
    // poll.
    for (int i = 0; i < 1000 && !done; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Taken before the FIFO is released, since the freed reader sets `done` afterwards.
    const bool stuck = !done;
    if (stuck && !fifo.isEmpty()) {
        // With O_NONBLOCK this open fails at once when nobody has the FIFO open for reading, so
        // the helper cannot hang here itself. When a reader is waiting, the open succeeds and the
        // close gives it end of file.
        const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    }
    // The thread uses `done` and the caller's variables by reference, so it must end before this
    // returns. Destroying a joinable std::thread would also terminate the program.
    reader.join();
    return stuck;
}

} // namespace

class TestBoundedFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void refusesWhatIsNotAWholeText_data();
    void refusesWhatIsNotAWholeText();
    void readsAFileOfExactlyTheLimit();
    void everyReaderRefusesAFifoAtOnce();
    void settingsFileThatIsNoFileGivesTheDefaults_data();
    void settingsFileThatIsNoFileGivesTheDefaults();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    // Set in initTestCase, which Qt Test runs before the tests.
    QString m_fifo;
};

void TestBoundedFile::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_fifo = path(QStringLiteral("fifo"));
    QCOMPARE(::mkfifo(QFile::encodeName(m_fifo).constData(), 0600), 0);
    QVERIFY(QDir().mkpath(path(QStringLiteral("folder"))));
    writeFile(path(QStringLiteral("large")), QByteArray(Limit + 1, '#'));
    writeFile(path(QStringLiteral("good")), "Filter 1: ON PK Fc 63 Hz Gain -5 dB Q 4\n");
    writeFile(path(QStringLiteral("damaged")), "# caf\xC3\xA9\nFilter 1: ON PK Fc 63 Hz\xE2\x82 Gain -5 dB Q 4\n");
    // The same two bytes with nothing after them: a text cut short, told apart from a damaged one.
    writeFile(path(QStringLiteral("cut off")), "one\ntwo\nthree \xE2\x82");
    // The length is given because a plain string literal would end at the NUL; 3 + 1 + 3 + 1 bytes
    // make 8.
    writeFile(path(QStringLiteral("nul")), QByteArray("one\0two\n", 8));
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path(QStringLiteral("zero link"))));
}

void TestBoundedFile::refusesWhatIsNotAWholeText_data()
{
    QTest::addColumn<QString>("name"); // below the test folder, or an absolute path
    QTest::addColumn<QString>("message");
    QTest::newRow("FIFO") << "fifo"
                          << "a FIFO (named pipe), not a regular file";
    QTest::newRow("folder") << "folder"
                            << "a folder, not a regular file";
    QTest::newRow("/dev/zero") << "/dev/zero"
                               << "a device file, not a regular file";
    QTest::newRow("a link to /dev/zero") << "zero link"
                                         << "a device file, not a regular file";
    QTest::newRow("one byte over the limit") << "large"
                                             << "1025 bytes is too large for a test text (at most 1024 bytes)";
    QTest::newRow("missing") << "missing"
                             << "the file does not exist";
    QTest::newRow("damaged UTF-8") << "damaged"
                                   << "line 2: bytes that are not UTF-8 text";
    QTest::newRow("cut off in a character") << "cut off"
                                            << "line 3: the text ends in the middle of a character";
    QTest::newRow("NUL character") << "nul"
                                   << "line 1: a NUL character";
    QTest::newRow("good") << "good"
                          << "";
}

void TestBoundedFile::refusesWhatIsNotAWholeText()
{
    QFETCH(QString, name);
    QFETCH(QString, message);
    const QString file = name.startsWith(QLatin1Char('/')) ? name : path(name);
    QString said;
    // `said` is read only after the helper has joined the thread that fills it.
    QVERIFY2(!blocked(m_fifo, [&] { said = readAsText(file); }), "the reader waited on the FIFO");
    // Every string starts with an empty one, so the good row needs an exact comparison.
    if (message.isEmpty())
        QCOMPARE(said, QString());
    else
        QVERIFY2(said.startsWith(message), qPrintable(said));
}

void TestBoundedFile::readsAFileOfExactlyTheLimit()
{
    const QString file = path(QStringLiteral("exact"));
    writeFile(file, QByteArray(Limit, 'x'));
    const BoundedFile::Result r = BoundedFile::read(file, Limit, QStringLiteral("a test text"));
    QVERIFY2(r.ok(), qPrintable(r.reason));
    QCOMPARE(r.bytes, QByteArray(Limit, 'x'));
    // /proc tells no size: the limit holds while reading.
    const BoundedFile::Result proc = BoundedFile::read(QStringLiteral("/proc/self/maps"), 16, QStringLiteral("maps"));
    QCOMPARE(proc.status, BoundedFile::Status::TooLarge);
}

// The readers of the program: none of them waits on a FIFO.
void TestBoundedFile::everyReaderRefusesAFifoAtOnce()
{
    ProgramImage image;
    ConfigFile::LoadResult config;
    ProgramText::Result program;
    const QString kvr = path(QStringLiteral("fifo.kvr"));
    QCOMPARE(::mkfifo(QFile::encodeName(kvr).constData(), 0600), 0);
    QVERIFY(!blocked(kvr, [&] { config = ConfigFile::load(kvr, image); }));
    QCOMPARE(config.status, ConfigFile::Status::CannotOpen);
    QVERIFY(config.reason.contains(QLatin1String("FIFO")));
    // The image began as a default one, so equality shows that the refused load changed nothing in
    // it.
    QCOMPARE(image, ProgramImage());

    QVERIFY(!blocked(m_fifo, [&] { program = ProgramText::parseFile(m_fifo); }));
    // Checked first because the next line indexes the list; a failed QCOMPARE leaves the test.
    QCOMPARE(program.errors.size(), 1);
    QVERIFY2(program.errors[0].contains(QLatin1String("FIFO")), qPrintable(program.errors[0]));
}

void TestBoundedFile::settingsFileThatIsNoFileGivesTheDefaults_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("folder") << "folder";
    QTest::newRow("too large") << "large";
}

void TestBoundedFile::settingsFileThatIsNoFileGivesTheDefaults()
{
    QFETCH(QString, kind);
    QTemporaryDir config;
    const SettingsFolderScope settingsHere(config.path());
    const QString ini = PortMap::userSettingsPath();
    // Comes before anything is created at `ini`, so a wrong path stops the test instead of
    // touching the user's own settings.
    QCOMPARE(ini, config.filePath(QStringLiteral("Corvane/corvane.ini")));
    QVERIFY(QDir().mkpath(config.filePath(QStringLiteral("Corvane"))));
    // The large file holds 25 bytes of valid settings ahead of MaxSettingsBytes of padding, so it
    // is over the limit although its beginning would parse.
    if (kind == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(ini).constData(), 0600), 0);
    else if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(ini));
    else
        writeFile(ini, "[serial]\nCOM1=/dev/pts/9\n" + QByteArray(PortMap::MaxSettingsBytes, '#'));

    QString pinned;
    QVERIFY2(!blocked(kind == QLatin1String("fifo") ? ini : QString(),
                      [&] {
                          auto settings = PortMap::userSettings();
                          pinned = settings->value(PortMap::settingsKey(0)).toString();
                          settings->setValue(QStringLiteral("backdrop/hidden"), 1);
                          // Forces the write inside the watched thread, so that saving is tested
                          // for waiting as well as loading.
                          settings->sync();
                      }),
             "the settings waited on the FIFO");
    QCOMPARE(pinned, QString());
    // What was there is still there, as it was.
    QFileInfo after(ini);
    // A FIFO is neither folder nor regular file, so both checks expect false for it; an ordinary
    // file put in its place would fail the second.
    QCOMPARE(after.isDir(), kind == QLatin1String("folder"));
    QCOMPARE(after.isFile(), kind == QLatin1String("large"));
}

QTEST_GUILESS_MAIN(TestBoundedFile)
#include "tst_boundedfile.moc"
