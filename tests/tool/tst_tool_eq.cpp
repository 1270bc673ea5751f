/*
 * Runs the eq export and eq import commands of corvane-tool and judges them by exit code, printed
 * text and the files they leave. initTestCase saves one known program that the tests share as
 * their source; the test that lets the tool overwrite a program saves its own. For an import, exit
 * 0 stands for filters taken over exactly, 1 for a result whose values had to be moved or fitted,
 * and 2 for a refusal that leaves no result file. Written programs are loaded again or compared
 * byte by byte, so the tool's messages are not the only evidence.
 */
#include "ToolProcess.h"

#include "files/ConfigFile.h"
#include "model/ProgramImage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A file that cannot be opened gives an empty array, the same as an empty file. The comparisons
// therefore have a program whose save was verified on at least one side.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Replaces what the file held and reports a short write as false, so callers wrap it in QVERIFY.
// The file is closed when f goes out of scope, which puts the whole text on disk before the tool
// is started.
bool writeText(const QString &path, const QByteArray &text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

// Builds the program behind the expected texts below. Channels and bands count from 0 here but
// from 1 or A in the tool: input 0 is IN-1, output 3 is Output-D. A PeqBand holds type, frequency
// index, level index and Q index, so {1, 21, 14, 46} is exported as PK, 63.0 Hz, -5.0 dB, Q 4.33.
// A changed value here needs the expected lines changed with it.
ProgramImage showProgram()
{
    ProgramImage image;
    image.setPeqOn(0, 1);
    image.setInputBand(0, 0, PeqBand{1, 21, 14, 46});
    // The level indexes used here count half decibels around 24: 30 is (30 - 24) / 2 = 3.0 dB, and
    // 14 in the band above is -5.0 dB.
    image.setInputBand(0, 1, PeqBand{4, 30, 30, 10});
    // The exported notch line has no gain, so level index 40 is not in the text. A round trip
    // keeps it only if the import leaves it as the program had it.
    image.setInputBand(0, 2, PeqBand{5, 80, 40, 50});
    image.setOutputBand(3, 0, PeqBand{2, 100, 3, 20});
    image.setOutputBand(3, 1, PeqBand{3, 110, 4, 72});
    // These two give the high-pass comment line of the Output-D export, 100.0 Hz and -24dB. The
    // low-pass is not set, so its line shows the start-up values.
    image.setHpFreqIndex(3, 29);
    image.setHpType(3, 11);
    return image;
}

} // namespace

// corvane-tool eq export / eq import as installers run them.
class TestToolEq : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void exportPrintsTheBandsThatAreOn();
    void exportThenImportGivesTheSameBytes_data();
    void exportThenImportGivesTheSameBytes();
    void importExitCodes_data();
    void importExitCodes();
    void importWritesOnlyWhereToldTo();
    void importBandsAndPeqOn();
    void unusableInput_data();
    void unusableInput();
    void wrongArguments_data();
    void wrongArguments();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
    QString m_program;
};

// Qt Test calls this once before the test slots and runs none of them if it fails. No test passes
// m_program to -o, which keeps its bytes usable as the reference whatever order the tests run in.
void TestToolEq::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_program = path(QStringLiteral("show.kvr"));
    QVERIFY(ConfigFile::save(m_program, showProgram()).ok());
}

void TestToolEq::exportPrintsTheBandsThatAreOn()
{
    // The channel letter is given in lower case on purpose: "d" has to select Output-D, and the
    // heading prints it as a capital.
    const ToolRun r = runTool({"eq", "export", m_program, "--output", "d", "--format", "apo"});
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
    // The whole text is compared, so an added or missing line fails. The crossover appears only in
    // # lines, and the third band of the output, which is not set, gets no Filter line.
    QCOMPARE(r.out, QStringLiteral("# Corvane equaliser settings: Output-D of show.kvr\n"
                                   "# crossover high-pass: -24dB LinkWitz-Riley at 100.0 Hz\n"
                                   "# crossover low-pass: -12dB Butterworth at 1.00 kHz\n"
                                   "Filter 1: ON BP Fc 5950 Hz Q 0.97\n"
                                   "Filter 2: ON HSC Fc 10600 Hz Gain -10.0 dB Q 0.71\n"));

    // No --format is given here, so this also fixes the default: the text opens with the title
    // line "Filter Settings file".
    const ToolRun rew = runTool({"eq", "export", m_program, "--input", "1"});
    QCOMPARE(rew.exitCode, 0);
    QVERIFY2(rew.out.startsWith(QLatin1String("Filter Settings file\n")), qPrintable(rew.out));
    // Only the title and the filter lines are compared; what stands between them may change
    // without failing this test.
    QVERIFY2(rew.out.endsWith(QLatin1String("Filter  1: ON  PK       Fc    63.0 Hz  Gain  -5.0 dB  Q  4.33\n"
                                            "Filter  2: ON  LSC      Fc   106.0 Hz  Gain   3.0 dB  Q  0.71\n"
                                            "Filter  3: ON  NO       Fc    1900 Hz  Q  5.46\n")),
             qPrintable(rew.out));
}

// The two rows cover both formats and both kinds of channel, an input and an output, without
// running every combination.
void TestToolEq::exportThenImportGivesTheSameBytes_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QStringList>("channel");
    QTest::newRow("rew, IN-1") << "rew" << QStringList{"--input", "1"};
    QTest::newRow("apo, Output-D") << "apo" << QStringList{"--output", "D"};
}

// Feeds the exported text back into the program it came from. Equal bytes need each filter back in
// its own band, each printed value mapped to the index it was printed from, and everything the
// text cannot carry left untouched. The shelves show the last point: Q indexes 10 and 72 are both
// printed as Q 0.71.
void TestToolEq::exportThenImportGivesTheSameBytes()
{
    QFETCH(QString, format);
    QFETCH(QStringList, channel);
    const ToolRun exported = runTool(QStringList{"eq", "export", m_program, "--format", format} + channel);
    QCOMPARE(exported.exitCode, 0);
    // The format is part of both file names, so one row cannot pass on files left by the other.
    const QString filters = path(QStringLiteral("filters-%1.txt").arg(format));
    QVERIFY(writeText(filters, exported.out.toUtf8()));

    const QString out = path(QStringLiteral("back-%1.kvr").arg(format));
    const ToolRun imported
        = runTool(QStringList{"eq", "import", m_program} + channel + QStringList{filters, "-o", out});
    QVERIFY2(imported.exitCode == 0, qPrintable(imported.out + imported.err));
    // An import without loss must also report itself as such: the fit line gives zero difference
    // after the path written to.
    QVERIFY2(imported.out.endsWith(
                 QStringLiteral("written to %1\nfit: RMS 0.00 dB, largest difference 0.00 dB\n").arg(out)),
             qPrintable(imported.out));
    QCOMPARE(fileBytes(out), fileBytes(m_program));
}

// A row holds the filter text, the exit code, one complete line expected in the output and a piece
// of the error text. An empty string in either of the last two columns switches that check off.
void TestToolEq::importExitCodes_data()
{
    QTest::addColumn<QByteArray>("filters");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out"); // a line of the output
    QTest::addColumn<QString>("err"); // text of the error output

    QTest::newRow("exact") << QByteArray("Filter 1: ON PK Fc 63 Hz Gain -5 dB Q 4.33\n") << 0
                           << "IN-2 band 1: Peaking 63.0 Hz -5.0 dB Q 4.33"
                           << "";
    // The text begins with a UTF-8 byte order mark and uses CRLF line ends; neither may spoil the
    // first line or shift the line numbers. 64 Hz is moved to the step at 63.0 Hz, and that change
    // makes the exit code 1.
    QTest::newRow("snapped") << QByteArray(
        "\xEF\xBB\xBFPreamp: -3 dB\r\nFilter 1: ON PK Fc 64 Hz Gain -5 dB Q 4.33\r\n")
                             << 1 << "line 2: Fc 64 Hz set to 63.0 Hz"
                             << "";
    // A preamp goes into the gain of the channel and is reported, but since nothing had to be
    // rounded the exit code stays 0.
    QTest::newRow("preamp into the gain") << QByteArray("Preamp: -3 dB\nFilter 1: ON PK Fc 63 Hz Gain -5 dB Q 4.33\n")
                                          << 0 << "line 1: Preamp -3.0 dB: gain of IN-2 set to -3.0 dB" << "";
    QTest::newRow("refused") << QByteArray("Filter 1: ON PK Fc 63 Hz Gain -5 dB Q 4\n\nFilter 2: ON HP Fc 30 Hz\n") << 2
                             << ""
                             << "line 3: HP is a low-pass or high-pass filter";
    // Two lines repeated six times make 12 filters, one more than the 11 bands of an input, so
    // they cannot be placed one to a band and have to be fitted.
    QTest::newRow("fitted") << QByteArray("Filter: ON PK Fc 63 Hz Gain -5 dB Q 4\n"
                                          "Filter: ON PK Fc 66.8 Hz Gain -5 dB Q 4\n")
                                   .repeated(6)
                            << 1 << "" << "";
    QTest::newRow("not a filter text") << QByteArray("Hello\n") << 2 << ""
                                       << "no Filter lines";
}

void TestToolEq::importExitCodes()
{
    QFETCH(QByteArray, filters);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    const QString filterPath = path(QStringLiteral("codes.txt"));
    QVERIFY(writeText(filterPath, filters));
    const QString result = path(QStringLiteral("codes.kvr"));
    // The rows share this path. Without the removal, the result of an earlier row would still be
    // there when a refused import is checked for having written nothing.
    QFile::remove(result);

    const ToolRun r = runTool({"eq", "import", m_program, "--input", "2", filterPath, "-o", result});
    QVERIFY2(r.exitCode == exitCode, qPrintable(QString::number(r.exitCode) + "\n" + r.out + r.err));
    // The line must match as a whole, not as part of a longer one.
    if (!out.isEmpty())
        QVERIFY2(r.out.split(QLatin1Char('\n')).contains(out), qPrintable(r.out));
    if (!err.isEmpty())
        QVERIFY2(r.err.contains(err), qPrintable(r.err));
    // The arguments are right in every row, so even a refusal must not print the usage text; that
    // is kept for wrong arguments.
    QVERIFY(!r.err.contains(QLatin1String("usage:")));
    // Exit 1 still writes the result; only exit 2 leaves no file.
    QCOMPARE(QFile::exists(result), exitCode != 2);
    if (exitCode != 2) {
        ProgramImage written;
        QVERIFY(ConfigFile::load(result, written).ok());
        const QStringList lines = r.out.trimmed().split(QLatin1Char('\n'));
        QVERIFY2(lines.last().startsWith(QLatin1String("fit: RMS ")), qPrintable(r.out));
        // Fitted bands are computed rather than read off the text, so this row checks the message
        // and leaves before the exact band values.
        if (QByteArray(QTest::currentDataTag()) == "fitted") {
            QVERIFY2(r.out.contains(QLatin1String("12 filters fitted into 11 bands of IN-2")), qPrintable(r.out));
            return;
        }
        // The other written rows all end in the same band: 63 Hz, -5 dB and Q 4.33 are indexes 21,
        // 14 and 46. Band 2 has type 0, which is None, because the text has one filter.
        QCOMPARE(written.inputBand(1, 0), (PeqBand{1, 21, 14, 46}));
        QCOMPARE(written.inputBand(1, 1).type, quint8(0));
    }
}

// Follows one program through three imports: a dry run, a write onto itself and a write that
// fails. It uses its own file because the second step changes it.
void TestToolEq::importWritesOnlyWhereToldTo()
{
    const QString program = path(QStringLiteral("own.kvr"));
    QVERIFY(ConfigFile::save(program, showProgram()).ok());
    const QByteArray before = fileBytes(program);
    const QString filters = path(QStringLiteral("one.txt"));
    QVERIFY(writeText(filters, "Filter: ON NO Fc 50 Hz Q 10.3\n"));

    // Without -o nothing is written.
    const ToolRun dry = runTool({"eq", "import", program, "--output", "A", filters});
    QCOMPARE(dry.exitCode, 0);
    QVERIFY2(dry.out.endsWith(QLatin1String("Output-A band 1: Notch 50.0 Hz Q 10.3\nOutput-A band 2: None\n"
                                            "Output-A band 3: None\n"
                                            "not written: give -o OUT.kvr to write the result\n"
                                            "fit: RMS 0.00 dB, largest difference 0.00 dB\n")),
             qPrintable(dry.out));
    QCOMPARE(fileBytes(program), before);
    // The pattern also catches a temporary or backup file left next to the program under a name
    // starting with "own".
    QCOMPARE(QDir(m_dir.path()).entryList({"own*"}, QDir::Files), QStringList{"own.kvr"});

    // Named with -o, the program file itself is replaced.
    const ToolRun wet = runTool({"eq", "import", program, "--output", "A", filters, "-o", program});
    QCOMPARE(wet.exitCode, 0);
    ProgramImage now;
    QVERIFY(ConfigFile::load(program, now).ok());
    // Type 5 is the notch, index 17 is 50 Hz and 61 is Q 10.3. The text gives no gain, and the
    // level is expected at 24, which is 0 dB.
    QCOMPARE(now.outputBand(0, 0), (PeqBand{5, 17, 24, 61}));
    // Copying the new band into a fresh show program and comparing whole images proves that the
    // import changed nothing else.
    ProgramImage expected = showProgram();
    expected.setOutputBand(0, 0, now.outputBand(0, 0));
    QCOMPARE(now, expected);

    // A save that fails leaves nothing behind and says so.
    const QString nowhere = path(QStringLiteral("missing-folder/out.kvr"));
    // The folder does not exist, so the save itself fails after a good import; the message has to
    // begin with the path that could not be written.
    const ToolRun failed = runTool({"eq", "import", program, "--output", "A", filters, "-o", nowhere});
    QCOMPARE(failed.exitCode, 2);
    QVERIFY(failed.err.startsWith(nowhere + QLatin1String(": ")));
    QVERIFY(!QFile::exists(nowhere));
}

void TestToolEq::importBandsAndPeqOn()
{
    // IN-2 of the show program has its PEQ off and start-up bands.
    const QString filters = path(QStringLiteral("five.txt"));
    QVERIFY(writeText(filters, "Filter: ON PK Fc 100 Hz Gain -3 dB Q 2\nFilter: ON PK Fc 200 Hz Gain 2 dB Q 2\n"
                               "Filter: ON PK Fc 400 Hz Gain -3 dB Q 2\nFilter: ON PK Fc 800 Hz Gain 2 dB Q 2\n"
                               "Filter: ON PK Fc 1600 Hz Gain -3 dB Q 2\n"));
    const QString out = path(QStringLiteral("two.kvr"));
    // --bands 2 limits the import to the first two bands, so five filters must be fitted. The exit
    // code 1 is not due to the PEQ being off: the "exact" row of importExitCodes imports into the
    // same input and ends with 0.
    const ToolRun off = runTool({"eq", "import", m_program, "--input", "2", "--bands", "2", filters, "-o", out});
    QVERIFY2(off.exitCode == 1, qPrintable(off.out + off.err));
    QVERIFY2(off.out.contains(QLatin1String("5 filters fitted into 2 bands of IN-2")), qPrintable(off.out));
    QVERIFY2(off.out.contains(QLatin1String("PEQ of IN-2 left off: give --peq-on to switch it on")), qPrintable(off.out));
    ProgramImage written;
    QVERIFY(ConfigFile::load(out, written).ok());
    const ProgramImage before = showProgram();
    // Bands 3 to 11, indexes 2 to 10, lie beyond the limit and must keep their start-up values.
    for (int b = 2; b < 11; ++b)
        QCOMPARE(written.inputBand(1, b), before.inputBand(1, b));
    QCOMPARE(written.peqOn(1), 0);

    // Writes to the same path as the run before, so an existing output file is replaced, and the
    // load below sees the new state.
    const ToolRun on = runTool({"eq", "import", m_program, "--input", "2", "--peq-on", filters, "-o", out});
    QVERIFY2(on.exitCode == 1, qPrintable(on.out + on.err));
    QVERIFY2(on.out.contains(QLatin1String("switched on (PEQ ON)")), qPrintable(on.out));
    QVERIFY(ConfigFile::load(out, written).ok());
    QCOMPARE(written.peqOn(1), 1);

    // An output has three bands, so the upper limit of --bands depends on the channel chosen.
    const ToolRun tooMany = runTool({"eq", "import", m_program, "--output", "A", "--bands", "4", filters});
    QCOMPARE(tooMany.exitCode, 2);
    QVERIFY2(tooMany.err.contains(QLatin1String("--bands takes 1 .. 3 for Output-A")), qPrintable(tooMany.err));
}

void TestToolEq::unusableInput_data()
{
    QTest::addColumn<QString>("filterName");
    QTest::addColumn<QByteArray>("filterBytes"); // written unless empty
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing filter text") << "missing.txt" << QByteArray() << "does not exist";
    // "." resolves to the temporary directory itself, which exists but is not a file.
    QTest::newRow("a folder") << "." << QByteArray() << "not a regular file";
    QTest::newRow("too large") << "large.txt" << QByteArray(2 * 1024 * 1024, '#') << "too large";
}

// Files that cannot be used end with exit 2 and a reason, and no result is created. Rows with
// empty filterBytes write nothing, so their path stays as it is: absent, or a folder.
void TestToolEq::unusableInput()
{
    QFETCH(QString, filterName);
    QFETCH(QByteArray, filterBytes);
    QFETCH(QString, reason);
    const QString filters = path(filterName);
    if (!filterBytes.isEmpty())
        QVERIFY(writeText(filters, filterBytes));
    const ToolRun r = runTool({"eq", "import", m_program, "--input", "1", filters, "-o", path("x.kvr")});
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains(reason), qPrintable(r.err));
    QVERIFY(!QFile::exists(path("x.kvr")));

    // The export side refuses a missing program in the same way. This part does not depend on the
    // row.
    const ToolRun short1 = runTool({"eq", "export", path("missing.kvr"), "--input", "1"});
    QCOMPARE(short1.exitCode, 2);
    QVERIFY(short1.err.contains(QLatin1String("does not exist")));
}

// The files named here are not created by this test; the arguments alone have to cause the
// refusal.
void TestToolEq::wrongArguments_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("eq alone") << QStringList{"eq"};
    QTest::newRow("unknown eq word") << QStringList{"eq", "convert", "a.kvr"};
    QTest::newRow("no channel") << QStringList{"eq", "export", "a.kvr"};
    QTest::newRow("two channels") << QStringList{"eq", "export", "a.kvr", "--input", "1", "--output", "A"};
    QTest::newRow("output G") << QStringList{"eq", "export", "a.kvr", "--output", "G"};
    QTest::newRow("input 3") << QStringList{"eq", "export", "a.kvr", "--input", "3"};
    QTest::newRow("format xml") << QStringList{"eq", "export", "a.kvr", "--input", "1", "--format", "xml"};
    QTest::newRow("export with -o") << QStringList{"eq", "export", "a.kvr", "--input", "1", "-o", "b.kvr"};
    QTest::newRow("import one file") << QStringList{"eq", "import", "a.kvr", "--input", "1"};
    QTest::newRow("import -o txt") << QStringList{"eq", "import", "a.kvr", "--input", "1", "f.txt", "-o", "b.txt"};
    QTest::newRow("import -o twice") << QStringList{"eq",    "import", "a.kvr", "--input", "1",
                                                    "f.txt", "-o",     "b.kvr", "-o",      "c.kvr"};
    QTest::newRow("import with format") << QStringList{"eq", "import", "a.kvr",    "--input",
                                                       "1",  "f.txt",  "--format", "apo"};
}

// A wrong command line shares exit 2 with unusable files; what sets it apart is the usage text on
// the error output, after a message that begins with "eq". Standard output stays empty, so a
// redirected export does not collect error text.
void TestToolEq::wrongArguments()
{
    QFETCH(QStringList, args);
    const ToolRun r = runTool(args);
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.startsWith(QLatin1String("eq")), qPrintable(r.err));
    QVERIFY(r.err.contains(QLatin1String("usage:")));
    QVERIFY(r.out.isEmpty());
}

QTEST_GUILESS_MAIN(TestToolEq)
#include "tst_tool_eq.moc"
