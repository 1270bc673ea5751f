/*
 * Runs each printing command twice, first with its output captured and then into a target that
 * cannot take it all, and expects the second run to fail whatever the first returned. initTestCase
 * makes the program files and the filter text that the command rows refer to. A second pair of
 * slots asks for help in several ways and checks that it arrives on standard output with exit 0.
 */
#include "TestFiles.h"
#include "ToolProcess.h"

#include "files/ConfigFile.h"
#include "model/ProgramImage.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

// FullDevice sends the output to /dev/full, where every write fails for lack of space. SizeLimit
// uses an ordinary file that may grow to SizeLimitBytes, so the first bytes get through and the
// rest do not.
enum class Fault { FullDevice, SizeLimit };

// Less than the shortest thing any of these commands prints.
constexpr qint64 SizeLimitBytes = 8;

} // namespace

// What corvane-tool prints on its standard output: every printing command
// fails with exit 2 when its output cannot be written whole (/dev/full, a
// file-size limit), and --help of the tool and of each command goes there.
class TestToolOutput : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void unwritableOutputFails_data();
    void unwritableOutputFails();
    void helpGoesToTheOutput_data();
    void helpGoesToTheOutput();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

// a.kvr and b.kvr differ only in one delay, which gives diff something to print and exit 1.
void TestToolOutput::initTestCase()
{
    QVERIFY(m_dir.isValid());
    ProgramImage a;
    a.resetToDefaults();
    a.setPeqOn(0, 1);
    a.setInputBand(0, 0, PeqBand{1, 21, 14, 46});
    QVERIFY(ConfigFile::save(path("a.kvr"), a).ok());
    ProgramImage b = a;
    b.setDelaySteps(4, 10000);
    QVERIFY(ConfigFile::save(path("b.kvr"), b).ok());
    ProgramImage bad = a;
    bad.setLpFreqIndex(0, 0);
    // Written as raw bytes so that the out-of-range low-pass index is still in the file and check
    // ends with 1.
    writeFile(path("bad.kvr"), bad.toByteArray());
    writeFile(path("filters.txt"), "Filter 1: ON PK Fc 63 Hz Gain -5 dB Q 4.33\n");
}

// Crosses each command with both faults. exitWhenWritten is the code of the undisturbed run: both
// 0 and 1 occur, and both have to turn into 2 when the output is lost.
void TestToolOutput::unwritableOutputFails_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitWhenWritten");
    QTest::addColumn<Fault>("fault");
    const QString a = path("a.kvr");
    const struct {
        const char *name;
        QStringList args;
        int exitWhenWritten;
    } commands[] = {
        {"show", {"show", a}, 0},
        {"show --json", {"show", "--json", a}, 0},
        {"check", {"check", a}, 0},
        {"check, fields out of range", {"check", path("bad.kvr")}, 1},
        {"response", {"response", a, "--output", "A"}, 0},
        {"eq export", {"eq", "export", a, "--input", "1"}, 0},
        {"eq import", {"eq", "import", a, "--input", "1", path("filters.txt")}, 0},
        {"diff", {"diff", a, path("b.kvr")}, 1},
        {"diff, no differences", {"diff", a, a}, 0},
        {"--help", {"--help"}, 0},
        {"show --help", {"show", "--help"}, 0},
    };
    for (const auto &c : commands) {
        QTest::addRow("%s, /dev/full", c.name) << c.args << c.exitWhenWritten << Fault::FullDevice;
        QTest::addRow("%s, size limit", c.name) << c.args << c.exitWhenWritten << Fault::SizeLimit;
    }
}

void TestToolOutput::unwritableOutputFails()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitWhenWritten);
    QFETCH(Fault, fault);

    // The command itself works when its output can be written.
    const ToolRun written = runTool(args);
    QCOMPARE(written.exitCode, exitWhenWritten);
    // Makes sure the limit really cuts the output. The size counts UTF-16 units, and UTF-8 needs
    // at least as many bytes, so more than 8 units cannot fit into 8 bytes.
    QVERIFY(written.out.size() > SizeLimitBytes);

    ToolSetup setup;
    if (fault == Fault::FullDevice) {
        // /dev/full is not found on every system; its rows are skipped there while the size limit
        // rows still run.
        if (!QFileInfo::exists(QStringLiteral("/dev/full")))
            QSKIP("this system has no /dev/full");
        setup.outputFile = QStringLiteral("/dev/full");
    } else {
        // Each row gets its own file, named after its tag. Slashes are replaced because they would
        // be read as folders.
        setup.outputFile
            = path(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char('/'), QLatin1Char('_')));
        setup.fileSizeLimit = SizeLimitBytes;
    }
    const ToolRun r = runTool(args, setup);
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains(QLatin1String("corvane-tool: the output cannot be written: ")), qPrintable(r.err));
    if (fault == Fault::SizeLimit) {
        // What fitted, and nothing after it.
        const QByteArray cut = readFile(setup.outputFile);
        // For --help the file must hold exactly "usage: c", the first 8 bytes of the text. A
        // message written to the same place after the failure would show up here.
        QCOMPARE(cut, written.out.toUtf8().left(SizeLimitBytes));
    }
}

void TestToolOutput::helpGoesToTheOutput_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("expected");
    QTest::newRow("--help") << QStringList{"--help"} << "  diff --port PATH --id NN FILE.kvr";
    QTest::newRow("-h") << QStringList{"-h"} << "  new FILE.kvr";
    // The pattern starts with a line break and two spaces, so the command has to open a usage
    // line; its name inside another line does not count.
    for (const char *command :
         {"new", "show", "check", "compile", "catalogue", "response", "graph", "pull", "push", "diff"})
        QTest::addRow("%s --help", command)
            << QStringList{command, "--help"} << QStringLiteral("\n  %1 ").arg(QLatin1String(command));
    QTest::newRow("eq --help") << QStringList{"eq", "--help"} << "\n  eq export FILE.kvr";
    QTest::newRow("eq import --help") << QStringList{"eq", "import", "--help"} << "\n  eq import FILE.kvr";
    QTest::newRow("help among other arguments")
        << QStringList{"response", path("a.kvr"), "-h", "--output", "A"} << "\n  response FILE.kvr";
    // Help wins over the other arguments: no port is given, yet the run ends with 0 and not with
    // 2.
    QTest::newRow("help with a wrong argument")
        << QStringList{"pull", "--id", "99", "--help"} << "\n  pull --port PATH";
}

// The first line is the same for all forms of help, so what tells the rows apart is the usage line
// they contain. Nothing with "usage" may go to the error output, which is where wrong arguments
// print it.
void TestToolOutput::helpGoesToTheOutput()
{
    QFETCH(QStringList, args);
    QFETCH(QString, expected);
    const ToolRun r = runTool(args);
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(!r.err.contains(QLatin1String("usage")), qPrintable(r.err));
    QVERIFY2(r.out.startsWith(QLatin1String("usage: corvane-tool COMMAND [ARGUMENTS]\n")), qPrintable(r.out));
    QVERIFY2(r.out.contains(expected), qPrintable(r.out));
}

QTEST_GUILESS_MAIN(TestToolOutput)
#include "tst_tool_output.moc"
