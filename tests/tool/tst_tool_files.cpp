/*
 * Checks the new, show and check commands of corvane-tool on program files made in a temporary
 * directory. Images are built with ProgramImage, some with values out of range, and written byte
 * for byte; the tool then runs on the file and its exit code and text are compared. For check,
 * exit 0 is a file with nothing to correct, 1 a file with findings and 2 a file that cannot be
 * used.
 */
#include "ToolProcess.h"

#include "model/ProgramImage.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Writes the bytes of the image as they are, without ConfigFile, so that out-of-range fields reach
// the tool uncorrected.
void writeImage(const QString &path, const ProgramImage &image)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(image.toByteArray());
}

} // namespace

class TestToolFiles : public QObject
{
    Q_OBJECT

private slots:
    void newWritesStartUpImage();
    void checkReportsEachCorrection();
    void checkRefusesUnusableFiles_data();
    void checkRefusesUnusableFiles();
    void showText();
    void showJson();
    void wrongArguments_data();
    void wrongArguments();

private:
    QTemporaryDir m_dir;
};

// The new file must equal a default-constructed image byte for byte, and check must find nothing
// in it: the start-up values lie within the ranges the tool enforces.
void TestToolFiles::newWritesStartUpImage()
{
    const QString p = m_dir.filePath("new.kvr");
    const ToolRun r = runTool({"new", p});
    QCOMPARE(r.exitCode, 0);
    QFile f(p);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), ProgramImage().toByteArray());
    QCOMPARE(runTool({"check", p}).exitCode, 0);
}

// Puts four values out of range and expects one line for each, naming the field, its channel, the
// value found and what becomes of it. The reset value depends on the field: 206 becomes 181, 0
// becomes 1, 131072 becomes 0, while program id 51 is kept.
void TestToolFiles::checkReportsEachCorrection()
{
    ProgramImage image;
    image.setProgramId(51);
    image.setLpFreqIndex(0, 0);
    image.setDelaySteps(4, 131072);
    image.setByte(ImageOffset::inValueC, 206);
    const QString p = m_dir.filePath("bad.kvr");
    writeImage(p, image);

    const ToolRun r = runTool({"check", p});
    QCOMPARE(r.exitCode, 1);
    // Whole lines are compared, but neither their order nor the absence of other lines is.
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY2(lines.contains("programId: found 51, kept (shown as XX)"), qPrintable(r.out));
    QVERIFY2(lines.contains("inValueC (IN-1): found 206, reset to 181"), qPrintable(r.out));
    QVERIFY2(lines.contains("lpFreqIndex (output A): found 0, reset to 1"), qPrintable(r.out));
    QVERIFY2(lines.contains("delaySteps (output E): found 131072, reset to 0"), qPrintable(r.out));
}

// A program file has 674 bytes. One byte less and one more are refused by size, the right size
// under another extension is refused by name, and length -1 means that no file is created.
void TestToolFiles::checkRefusesUnusableFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("reason");
    QTest::newRow("short") << "short.kvr" << 673 << "673 bytes";
    QTest::newRow("long") << "long.kvr" << 675 << "675 bytes";
    QTest::newRow("extension") << "prog.txt" << 674 << ".kvr";
    QTest::newRow("missing") << "missing.kvr" << -1 << "does not exist";
}

void TestToolFiles::checkRefusesUnusableFiles()
{
    QFETCH(QString, name);
    QFETCH(int, length);
    QFETCH(QString, reason);
    const QString p = m_dir.filePath(name);
    if (length >= 0) {
        QFile f(p);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(length, '\0'));
    }
    const ToolRun r = runTool({"check", p});
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains(reason), qPrintable(r.err));
    // The command line was right, so the reason stands without the usage text.
    QVERIFY(!r.err.contains("usage:"));
}

// Sets one field of each kind and expects its stored code with the meaning beside it, for example
// level index 36 as 6.0 dB. The texts are searched in the whole output, so a match does not show
// under which channel it stands.
void TestToolFiles::showText()
{
    ProgramImage image;
    image.setProgramName("Stage left");
    image.setHpFreqIndex(2, 29);
    image.setLpFreqIndex(2, LowPassOff);
    image.setOutGain(2, 0);
    image.setLimiterIndex(2, 5);
    image.setDelaySteps(2, 10000);
    // 0x28 is 40 with two bits set, and is shown as the two link groups A and C.
    image.setLinkMask(2, 0x28);
    image.setLinkMask(0, 0x28);
    image.setInputBand(1, 0, PeqBand{1, 68, 36, 20});
    // Written as a raw byte into output D: 40 is above the highest type, 11. show prints the
    // stored value with a note on what loading would do, and still ends with 0.
    image.setByte(outputOffset(3) + OutputField::hpType, 40);
    const QString p = m_dir.filePath("show.kvr");
    writeImage(p, image);

    const ToolRun r = runTool({"show", p});
    QCOMPARE(r.exitCode, 0);
    // "source: 2" is not set above; it comes from the start-up image.
    for (const char *expected : {"programName: \"Stage left...........\"", "hpFreqIndex: 29  (100.0 Hz)",
                                 "lpFreqIndex: 122  (Off)", "outGain: 0  (Off)", "limiterIndex: 5  (0.0 dBFS)",
                                 "delaySteps: 10000  (155.1515 ms, 53.0000 m, 0173 ft 10.61 in)",
                                 "linkMask: 40  (link group A, C)", "bandType: 1  (Peaking)",
                                 "freqIndex: 68  (950.0 Hz)", "levelIndex: 36  (6.0 dB)", "qIndex: 20  (Q 0.97(1.03))",
                                 "source: 2  (IN_2)", "hpType: 40  (out of range (0 .. 11), reset to 0 on loading)"})
        QVERIFY2(r.out.contains(QLatin1String(expected)), expected);
}

// Output index 5 is Output-F. Each field is an object with the stored code and its text, here 205
// and "12.0 dB". Parsing the complete output also proves that nothing but JSON is printed.
void TestToolFiles::showJson()
{
    ProgramImage image;
    image.setOutGain(5, 205);
    const QString p = m_dir.filePath("json.kvr");
    writeImage(p, image);
    const ToolRun r = runTool({"show", "--json", p});
    QCOMPARE(r.exitCode, 0);
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(r.out.toUtf8(), &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    // A missing key gives an empty object in Qt, so a renamed key does not stop here but fails in
    // the comparisons below.
    const QJsonObject f = doc.object()["outputs"].toObject()["Output-F"].toObject();
    QCOMPARE(f["outGain"].toObject()["code"].toInt(), 205);
    QCOMPARE(f["outGain"].toObject()["text"].toString(), QStringLiteral("12.0 dB"));
    QCOMPARE(f["bands"].toArray().size(), 3);
    QCOMPARE(doc.object()["inputs"].toObject()["IN-2"].toObject()["bands"].toArray().size(), 11);
}

// Covers a missing command, an unknown one, wrong file counts, and options that are unknown,
// misplaced or given a value they do not take. --json belongs to show and is refused by check.
void TestToolFiles::wrongArguments_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("nothing") << QStringList{};
    QTest::newRow("unknown command") << QStringList{"frobnicate"};
    QTest::newRow("new without file") << QStringList{"new"};
    QTest::newRow("show two files") << QStringList{"show", "a.kvr", "b.kvr"};
    QTest::newRow("check option") << QStringList{"check", "--json"};
    QTest::newRow("unknown option") << QStringList{"show", "--bogus", "a.kvr"};
    QTest::newRow("unknown option before the command") << QStringList{"--bogus", "show", "a.kvr"};
    QTest::newRow("value to an option without one") << QStringList{"show", "--json=yes", "a.kvr"};
}

// Exit 2 alone would not tell a wrong command line from an unusable file, so the usage text is
// required too.
void TestToolFiles::wrongArguments()
{
    QFETCH(QStringList, args);
    const ToolRun r = runTool(args);
    QCOMPARE(r.exitCode, 2);
    QVERIFY(r.err.contains("usage: corvane-tool"));
}

QTEST_GUILESS_MAIN(TestToolFiles)
#include "tst_tool_files.moc"
