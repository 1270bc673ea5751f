/*
 * Checks corvane-tool's diff, first between two files and then between a file and a simulated
 * device, by exact output text and exit code. A run ends with 0 when nothing differs, 1 when
 * something does, 2 for bad arguments or files and 3 when the device gives no program. Differences
 * are printed as old value, arrow, new value, where the first file, or the file when a device is
 * read, is the old side. One test also holds the field names and values that ProgramFields lists
 * against the JSON of the show command, so that both name a field alike. Files are made in one
 * temporary directory that initTestCase() checks before the other tests run.
 */
#include "BusyProgram.h"
#include "ToolProcess.h"

#include "SimulatorHost.h"

#include "files/ConfigFile.h"
#include "model/ProgramFields.h"
#include "model/ProgramImage.h"
#include "model/ValueTables.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Writes the bytes as they are, without a ProgramImage, so a file of the wrong length can be made.
// The file is closed as f goes out of scope, so the content is complete when the caller starts the
// tool.
bool writeRaw(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The leaf of show's JSON that `name` ("outputs/Output-C/bands/band 2/
// levelIndex") names; band lists are arrays there, the input table one
// leaf holding an array.
QJsonValue showLeaf(const QJsonObject &root, const QString &name, int *tableValue)
{
    // Goes down one level for each part of the name. A part that does not exist gives an undefined
    // value, which stays undefined to the end, so a wrong name shows up as a leaf without "code".
    QJsonValue at = root;
    *tableValue = -1;
    for (const QString &key : name.split(QLatin1Char('/'))) {
        // Bands are named from 1 but stored from 0: "band 2" has its number at position 5 and
        // takes element 1.
        if (at.isArray() && key.startsWith(QLatin1String("band ")))
            at = at.toArray().at(key.mid(5).toInt() - 1);
        else if (key.startsWith(QLatin1String("value ")))
            *tableValue = key.mid(6).toInt() - 1;
        else
            at = at.toObject().value(key);
    }
    return at;
}

} // namespace

// corvane-tool diff between two files, and between a file and the virtual
// device (in-process, on a pseudo-terminal; each connect waits its 2 s).
class TestToolDiff : public QObject
{
    Q_OBJECT

private slots:
    // When this fails, Qt Test skips the remaining tests, so none of them runs without a usable
    // directory.
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void filesDifferingInThreeFields();
    void equalFiles();
    void fieldsAreNamedAsShowNamesThem();
    void badInput_data();
    void badInput();
    void againstTheDevice();
    void withoutADevice_data();
    void withoutADevice();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

// The fields are changed in the order C, E, A but expected as A, C, E, the order they have in the
// program. Indexes start at 0 and names at A or 1, so setOutputBand(2, 1, ...) is Output-C, band
// 2. The third member of PeqBand is the level: 30 is 3.0 dB and 24 is 0.0 dB, half a dB a step.
void TestToolDiff::filesDifferingInThreeFields()
{
    ProgramImage a;
    a.setOutputBand(2, 1, PeqBand{1, 68, 30, 20});
    ProgramImage b = a;
    b.setOutputBand(2, 1, PeqBand{1, 68, 24, 20});
    b.setDelaySteps(4, 10000);
    b.setLimiterIndex(0, 5);
    QVERIFY(ConfigFile::save(path("a.kvr"), a).ok());
    QVERIFY(ConfigFile::save(path("b.kvr"), b).ok());

    const ToolRun r = runTool({"diff", path("a.kvr"), path("b.kvr")});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
    QCOMPARE(r.out, QStringLiteral("outputs/Output-A/limiterIndex: 0 (Off) -> 5 (0.0 dBFS)\n"
                                   "outputs/Output-C/bands/band 2/levelIndex: 30 (3.0 dB) -> 24 (0.0 dB)\n"
                                   "outputs/Output-E/delaySteps: 0 (0.0000 ms, 0.0000 m, 0000 ft 0.00 in) -> "
                                   "10000 (155.1515 ms, 53.0000 m, 0173 ft 10.61 in)\n"
                                   "3 field(s) differ\n"));
}

void TestToolDiff::equalFiles()
{
    // Files are compared byte for byte, out-of-range values and all.
    ProgramImage a;
    a.setByte(outputOffset(1) + OutputField::hpType, 40);
    QVERIFY(ConfigFile::save(path("same1.kvr"), a).ok());
    QVERIFY(ConfigFile::save(path("same2.kvr"), a).ok());
    const ToolRun r = runTool({"diff", path("same1.kvr"), path("same2.kvr")});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, QStringLiteral("no differences\n"));

    ProgramImage b = a;
    // One byte of the trailer is enough to make two files differ, although a comparison with a
    // device leaves such bytes out. The text begins with the zeros of the first file, which is the
    // old side.
    b.setByte(ImageOffset::imageTrailer, 1);
    QVERIFY(ConfigFile::save(path("trailer.kvr"), b).ok());
    const ToolRun t = runTool({"diff", path("same1.kvr"), path("trailer.kvr")});
    QCOMPARE(t.exitCode, 1);
    QVERIFY(t.out.startsWith(QLatin1String("imageTrailer: \"00 00")));
}

// Takes each field ProgramFields lists, looks it up by name in show's JSON and compares number and
// text. A field that show lacks or names otherwise fails with its name in the message.
void TestToolDiff::fieldsAreNamedAsShowNamesThem()
{
    ProgramImage image = BusyProgram::make();
    image.setByte(outputOffset(3) + OutputField::hpType, 40); // out of range: show says so
    QVERIFY(writeRaw(path("busy.kvr"), image.toByteArray()));
    const ToolRun show = runTool({"show", "--json", path("busy.kvr")});
    QCOMPARE(show.exitCode, 0);
    const QJsonObject root = QJsonDocument::fromJson(show.out.toUtf8()).object();
    QVERIFY(!root.isEmpty());

    const QList<ProgramFieldValue> fields = ProgramFields::list(image);
    // Keeps the loop below from passing on an empty or shortened list. A field added to the
    // program or taken from it has to be counted here as well.
    QCOMPARE(fields.size(), 326);
    for (const ProgramFieldValue &f : fields) {
        int tableValue = -1;
        const QJsonObject leaf = showLeaf(root, f.name, &tableValue).toObject();
        QVERIFY2(leaf.contains(QLatin1String("code")), qPrintable(f.name));
        const QJsonValue code = leaf.value(QLatin1String("code"));
        QString showCode;
        // The JSON value is brought into the form of f.code: one element for a table entry, quotes
        // around a string, and a whole number otherwise. The number goes through qint64 because a
        // large double would be printed with an exponent.
        if (tableValue >= 0)
            showCode = QString::number(code.toArray().at(tableValue).toInt());
        else if (code.isString())
            showCode = QLatin1Char('"') + code.toString() + QLatin1Char('"');
        else
            showCode = QString::number(qint64(code.toDouble()));
        QVERIFY2(showCode == f.code, qPrintable(f.name + ": " + showCode + " / " + f.code));
        // A table entry is compared by its number alone, as its leaf describes the whole table.
        if (tableValue < 0)
            QVERIFY2(leaf.value(QLatin1String("text")).toString() == f.meaning,
                     qPrintable(f.name + ": " + leaf.value(QLatin1String("text")).toString() + " / " + f.meaning));
    }
}

// "usage" tells the two kinds of refusal apart: true for a wrong command line, which has to bring
// the usage text, false for a file that cannot be used. "reason" is a piece of the message. SHORT
// and MISSING stand for paths that badInput() fills in.
void TestToolDiff::badInput_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("usage");
    QTest::addColumn<QString>("reason");
    QTest::newRow("one file") << QStringList{"diff", "a.kvr"} << true << "two configuration files";
    QTest::newRow("three files") << QStringList{"diff", "a.kvr", "b.kvr", "c.kvr"} << true << "two configuration files";
    QTest::newRow("port without id") << QStringList{"diff", "--port", "/dev/null", "a.kvr"} << true << "--id";
    QTest::newRow("id without port") << QStringList{"diff", "--id", "3", "a.kvr"} << true << "--port";
    QTest::newRow("port and two files") << QStringList{"diff", "--port", "/dev/null", "--id", "3", "a.kvr", "b.kvr"}
                                        << true << "one configuration file";
    // 51 is the first number above the valid ids, the counterpart of the id 0 tried with push.
    QTest::newRow("id 51") << QStringList{"diff", "--port", "/dev/null", "--id", "51", "a.kvr"} << true << "01 to 50";
    QTest::newRow("unknown option") << QStringList{"diff", "--json", "a.kvr", "b.kvr"} << true << "--json";
    QTest::newRow("missing file") << QStringList{"diff", "MISSING/a.kvr", "MISSING/b.kvr"} << false << "does not exist";
    QTest::newRow("short file") << QStringList{"diff", "SHORT", "SHORT"} << false << "673 bytes";
    // The port can be opened here, so code 2 and the complaint about the size show that the file
    // is read before the device is tried.
    QTest::newRow("short file before the device")
        << QStringList{"diff", "--port", "/dev/null", "--id", "1", "SHORT"} << false << "673 bytes";
}

void TestToolDiff::badInput()
{
    QFETCH(QStringList, args);
    QFETCH(bool, usage);
    QFETCH(QString, reason);
    const QString shortFile = path("short.kvr");
    QVERIFY(writeRaw(shortFile, QByteArray(673, '\0')));
    // args is this row's own copy, so replacing the words in it does not alter the table. SHORT
    // has to match a whole argument, while MISSING/ is replaced inside one and leads to a
    // directory that is never made.
    for (QString &a : args) {
        if (a == QLatin1String("SHORT"))
            a = shortFile;
        a.replace(QLatin1String("MISSING/"), path("nothing-here/"));
    }
    const ToolRun r = runTool(args);
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains(reason), qPrintable(r.err));
    // Compared for equality, so usage text after a mere file problem fails just as its absence
    // after a wrong command line does.
    QCOMPARE(r.err.contains(QLatin1String("usage:")), usage);
    QVERIFY(r.out.isEmpty());
}

void TestToolDiff::againstTheDevice()
{
    SimulatorHost host(HostOptions{.deviceId = 7, .pacing = false});
    QString error;
    QVERIFY2(host.start(&error), qPrintable(error));
    DeviceState state = host.state();
    state.current = BusyProgram::make();
    host.setState(state);

    // The file holds what the device runs; what a trip through the device
    // does not carry differs and is not compared.
    ProgramImage file = BusyProgram::make();
    BusyProgram::markReserved(file, 0x40);
    file.setProgramId(3);
    QVERIFY(ConfigFile::save(path("device.kvr"), file).ok());
    const QStringList args{"diff", "--port", host.portPath(), "--id", "07", path("device.kvr")};
    const ToolRun same = runTool(args);
    QVERIFY2(same.exitCode == 0, qPrintable(same.out + same.err));
    QCOMPARE(same.out, QStringLiteral("no differences\n"));
    // Unlike pull and push, diff sends the progress messages to the error stream, which leaves its
    // standard output to the result alone.
    QVERIFY2(same.err.contains(QLatin1String("Uploaded Program ok...")), qPrintable(same.err));

    const ProgramImage busy = BusyProgram::make();
    PeqBand band = busy.inputBand(0, 3);
    // Makes sure the new values really are new. If the busy program already held 30 or 171, there
    // would be one difference fewer and the failure would be hard to understand.
    QVERIFY(band.levelIndex != 30 && busy.outGain(1) != 171);
    band.levelIndex = 30;
    state = host.state();
    state.current.setInputBand(0, 3, band);
    state.current.setOutGain(1, 171);
    host.setState(state);
    const ToolRun different = runTool(args);
    QCOMPARE(different.exitCode, 1);
    // The old values are filled in from the busy program, so changing that program does not break
    // the text. The new ones are fixed: 171 is 10 half-dB steps below the 181 of 0.0 dB, hence
    // -5.0 dB.
    QCOMPARE(different.out, QStringLiteral("inputs/IN-1/bands/band 4/levelIndex: %1 (%2 dB) -> 30 (3.0 dB)\n"
                                           "outputs/Output-B/outGain: %3 (%4 dB) -> 171 (-5.0 dB)\n"
                                           "2 field(s) differ\n")
                                .arg(busy.inputBand(0, 3).levelIndex)
                                .arg(Units::levelText(busy.inputBand(0, 3).levelIndex))
                                .arg(busy.outGain(1))
                                .arg(Units::gainText(busy.outGain(1))));
    host.stop();
}

void TestToolDiff::withoutADevice_data()
{
    QTest::addColumn<bool>("silentDevice");
    QTest::newRow("no such port") << false;
    QTest::newRow("a device that does not answer") << true;
}

void TestToolDiff::withoutADevice()
{
    QFETCH(bool, silentDevice);
    // The file has to be a good one: a bad file would end the run with code 2 before the port
    // mattered.
    QVERIFY(ConfigFile::save(path("alone.kvr"), ProgramImage()).ok());
    // Built for both rows but started only for the silent device. The other row names a path in
    // the temporary directory that nothing creates, so there the port fails to open.
    SimulatorHost host(HostOptions{.deviceId = 7, .pacing = false});
    QString port = path("no-such-port");
    if (silentDevice) {
        QString error;
        QVERIFY2(host.start(&error), qPrintable(error));
        host.setFaults(Faults{.silent = true});
        port = host.portPath();
    }
    const ToolRun r = runTool({"diff", "--port", port, "--id", "7", path("alone.kvr")});
    QCOMPARE(r.exitCode, 3);
    // Without a program from the device there must be no result at all, or a script reading the
    // output could take the failure for equality.
    QVERIFY(r.out.isEmpty());
    QVERIFY2(r.err.contains(QLatin1String("diff: no program from the device")), qPrintable(r.err));
    if (silentDevice)
        host.stop();
}

// Defines main(), as tst_tool_device.cpp does too, so the two files have to be built as separate
// test programs.
QTEST_GUILESS_MAIN(TestToolDiff)
#include "tst_tool_diff.moc"
