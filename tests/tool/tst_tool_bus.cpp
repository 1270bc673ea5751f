/*
 * Checks push, pull and apply when one run addresses several device ids on a shared line. Each
 * simulated device starts with a program computed from its id, so a mix-up between devices shows
 * in the values. After a run the tests compare the summary, one line per id in the order asked
 * for, with the exit code and with what the devices or the written files hold. Faults are put on
 * single devices to show that one failing id does not keep the others from being served.
 */
#include "DeviceLog.h"
#include "ToolProcess.h"

#include "SimulatorHost.h"

#include "files/ConfigFile.h"
#include "link/ProgramFrames.h"
#include "model/ProgramComparison.h"
#include "model/ProgramImage.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

// Pads to two digits, 3 to "03", the form used in the frames, in the summary lines and in the
// names of pulled files.
QString idText(int id)
{
    return QStringLiteral("%1").arg(id, 2, 10, QLatin1Char('0'));
}

// Each device of the bus with a program of its own.
ProgramImage programOf(int id)
{
    // Id 3, for example, gets program 13, gain 153 and delay 300. The gain is stored in 8 bits,
    // which the ids used here (up to 7) stay well within.
    ProgramImage p;
    p.setProgramId(id + 10);
    p.setProgramName("Stage");
    p.setOutGain(0, quint8(150 + id));
    p.setHpType(3, 2);
    p.setHpFreqIndex(3, 30);
    p.setDelaySteps(4, quint32(100 * id));
    return p;
}

// Gives every device its state before the line opens, so the tool cannot meet one that still has
// its factory program.
bool startBus(SimulatorHost &host, QString *error)
{
    for (const int id : host.deviceIds()) {
        DeviceState state = DeviceState::factory();
        state.current = programOf(id);
        host.setState(id, state);
    }
    return host.start(error);
}

// What the transfer carries of `a` and `b` is the same.
bool sameOnTheLine(const ProgramImage &a, const ProgramImage &b)
{
    // Fields outside the transfer are not compared, so two images may differ in those and still
    // count as the same here.
    return ProgramComparison::compare(a, b, ProgramComparison::Scope::DeviceTransfer).isEmpty();
}

// The last `n` lines of `text`.
QStringList lastLines(const QString &text, int n)
{
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // With 5 lines and n = 3 this starts at index 2; with fewer than n lines it starts at 0 and
    // returns them all. The explicit type is needed because the literal 0 is an int and the
    // difference is not.
    return lines.mid(std::max<qsizetype>(0, lines.size() - n));
}

} // namespace

// push, pull and apply onto several devices sharing one line, against the
// virtual device serving a bus on a pseudo-terminal.
class TestToolBus : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QString save(const ProgramImage &image, const QString &name)
    {
        // An empty result means that the file was not written; pushToSeveralIds() checks for that
        // before it runs the tool.
        const QString file = m_dir.filePath(name);
        return ConfigFile::save(file, image).ok() ? file : QString();
    }

private Q_SLOTS:
    // The first argument of a row is the command, which badArguments() also expects at the start
    // of the error text. The port is just a name: the arguments are to be refused before a device
    // is needed, so no host is started.
    void badArguments_data()
    {
        QTest::addColumn<QStringList>("args");
        const QString port = QStringLiteral("--port");
        const QString dev = QStringLiteral("/dev/x");
        const QString id = QStringLiteral("--id");
        // One file can take one program, so two ids need a folder.
        QTest::newRow("pull of several ids into one file")
            << QStringList{QStringLiteral("pull"), port, dev, id, QStringLiteral("1,3"), QStringLiteral("x.kvr")};
        QTest::newRow("pull of several ids, no folder")
            << QStringList{QStringLiteral("pull"), port, dev, id, QStringLiteral("1-3")};
        QTest::newRow("pull with a file and a folder") << QStringList{
            QStringLiteral("pull"), port, dev, id, QStringLiteral("1"), QStringLiteral("--out"), QStringLiteral("d"),
            QStringLiteral("x.kvr")};
        // Id 1 is valid, yet the whole list has to be refused: one bad id must not lead to a push
        // to the others.
        QTest::newRow("push to an id beyond 50")
            << QStringList{QStringLiteral("push"), port, dev, id, QStringLiteral("1,51"), QStringLiteral("x.kvr")};
        // Fails on two counts, an empty place between the commas and a letter where a number
        // belongs.
        QTest::newRow("apply to a list that is not one")
            << QStringList{QStringLiteral("apply"), port, dev, id, QStringLiteral("1,,x"), QStringLiteral("x.kvr")};
        QTest::newRow("push has no --out") << QStringList{
            QStringLiteral("push"), port, dev, id, QStringLiteral("1,3"), QStringLiteral("--out"), QStringLiteral("d")};
    }

    void badArguments()
    {
        QFETCH(QStringList, args);
        const ToolRun r = runTool(args);
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.startsWith(args[0] + QLatin1String(": ")), qPrintable(r.err));
        QVERIFY(r.out.isEmpty()); // nothing was tried
    }

    // Three devices, one keeping a byte other than it was sent, and an id
    // where nobody answers: each is reported, the good ones hold the file,
    // and the exit code is the worst.
    void pushToSeveralIds()
    {
        QVERIFY(m_dir.isValid());
        DeviceLog log;
        // Id 9 is left out on purpose; the command below asks for it to get the case with nobody
        // answering.
        SimulatorHost host(HostOptions{.pacing = false, .deviceIds = {1, 3, 7}});
        log.attach(host);
        QString error;
        QVERIFY2(startBus(host, &error), qPrintable(error));
        host.withDevice(3, [](VirtualDevice &device) {
            // Push sends a whole program, so the fault sits on storing a download; the apply test
            // further down uses the parameter fault instead. The device keeps 151 where 150 was
            // sent.
            device.setStoreFault([](ProgramImage &p) { p.setOutGain(2, p.outGain(2) + 1); });
        });
        ProgramImage image;
        image.setProgramName("Hall");
        image.setOutGain(2, 150);
        image.setDelaySteps(3, 1000);
        const QString file = save(image, QStringLiteral("hall.kvr"));
        QVERIFY(!file.isEmpty());

        const ToolRun r = runTool({QStringLiteral("push"), QStringLiteral("--port"), host.portPath(),
                                   QStringLiteral("--id"), QStringLiteral("1,3,7,9"), file});
        // The result stays 3 although id 9 is silent as well. For apply, the table further down
        // expects 4 when an id gives no answer.
        QCOMPARE(r.exitCode, 3);
        // Progress text comes before the summary, so just the end is compared. Output index 2 is
        // shown as Output-C, counting from A. Push puts spaces around the slashes of a field path,
        // while apply writes "outputs/Output-A/outGain".
        QCOMPARE(lastLines(r.out, 4),
                 (QStringList{QStringLiteral("01: ok"), QStringLiteral("03: differs: outputs / Output-C / outGain"),
                              QStringLiteral("07: ok"), QStringLiteral("09: no device")}));
        QVERIFY2(r.err.contains(QLatin1String("push: 03: the device holds a program that differs from ") + file
                                + QLatin1String(":\n  outputs / Output-C / outGain: sent 150")),
                 qPrintable(r.err));
        host.stop();

        // The id is part of the frame, so the expected frame is built for each one. Device 3
        // received the right frame once too, and its error arose in storing; no program was sent
        // to id 9.
        for (const int id : {1, 3, 7, 9})
            QCOMPARE(log.received(buildDownloadFrame(image, idText(id).toLatin1())), id == 9 ? 0 : 1);
        // Device 3 is left out because its gain is one step off; that value is checked on its own
        // below.
        for (const int id : {1, 7}) {
            ProgramImage held = host.state(id).current;
            QCOMPARE(held.outGain(2), quint8(150));
            QCOMPARE(held.delaySteps(3), quint32(1000));
            QCOMPARE(held.programName(), image.programName());
        }
        QCOMPARE(host.state(3).current.outGain(2), quint8(151));
        // Every device was told bye: none is left in a session.
        for (const int id : {1, 3, 7})
            QCOMPARE(log.received("(" + idText(id).toLatin1() + "bye"), 1);
    }

    // One file per id, each holding its device's program; --out works for
    // a single id as well.
    void pullOfSeveralIds()
    {
        QVERIFY(m_dir.isValid());
        SimulatorHost host(HostOptions{.pacing = false, .deviceIds = {1, 3, 7}});
        QString error;
        QVERIFY2(startBus(host, &error), qPrintable(error));
        const QString dir = m_dir.filePath(QStringLiteral("pulled/bus")); // made by pull

        const ToolRun r = runTool({QStringLiteral("pull"), QStringLiteral("--port"), host.portPath(),
                                   QStringLiteral("--id"), QStringLiteral("1,3,7"), QStringLiteral("--out"), dir});
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(lastLines(r.out, 3),
                 (QStringList{QStringLiteral("01: ok"), QStringLiteral("03: ok"), QStringLiteral("07: ok")}));
        // The exact list also proves that pull leaves no other file in the folder. QDir sorts by
        // name unless told otherwise, so the order is fixed.
        QCOMPARE(QDir(dir).entryList(QDir::Files),
                 (QStringList{QStringLiteral("device-01.kvr"), QStringLiteral("device-03.kvr"),
                              QStringLiteral("device-07.kvr")}));
        for (const int id : {1, 3, 7}) {
            ProgramImage pulled;
            QVERIFY(ConfigFile::load(QDir(dir).filePath(QLatin1String("device-") + idText(id) + QLatin1String(".kvr")),
                                     pulled)
                        .ok());
            QVERIFY2(sameOnTheLine(pulled, host.state(id).current), qPrintable(idText(id)));
            // Plain numbers besides the comparison with the device: gains 151, 153 and 157 and
            // programs 11, 13 and 17 show that each file came from the device in its name.
            QCOMPARE(pulled.outGain(0), quint8(150 + id));
            QCOMPARE(pulled.programId(), id + 10);
        }

        // A folder with a single id still gives the file its name by id, but the run prints no
        // summary line.
        const QString single = m_dir.filePath(QStringLiteral("single"));
        const ToolRun one = runTool({QStringLiteral("pull"), QStringLiteral("--port"), host.portPath(),
                                     QStringLiteral("--id"), QStringLiteral("7"), QStringLiteral("--out"), single});
        QCOMPARE(one.exitCode, 0);
        QVERIFY(!one.out.contains(QLatin1String("07: ok"))); // one id: the output is as it always was
        ProgramImage pulled;
        QVERIFY(ConfigFile::load(QDir(single).filePath(QStringLiteral("device-07.kvr")), pulled).ok());
        QVERIFY(sameOnTheLine(pulled, host.state(7).current));
    }

    // An id that does not answer leaves no file behind, and the others are
    // still pulled.
    void pullWithASilentId()
    {
        QVERIFY(m_dir.isValid());
        SimulatorHost host(HostOptions{.pacing = false, .deviceIds = {1, 3}});
        QString error;
        QVERIFY2(startBus(host, &error), qPrintable(error));
        // The silent id is the first one asked for, so a run that gave up at the first failure
        // would not reach device 3.
        host.setFaults(1, Faults{.silent = true});
        const QString dir = m_dir.filePath(QStringLiteral("half"));

        const ToolRun r = runTool({QStringLiteral("pull"), QStringLiteral("--port"), host.portPath(),
                                   QStringLiteral("--id"), QStringLiteral("1,3"), QStringLiteral("--out"), dir});
        QCOMPARE(r.exitCode, 3);
        QCOMPARE(lastLines(r.out, 2), (QStringList{QStringLiteral("01: no device"), QStringLiteral("03: ok")}));
        QCOMPARE(QDir(dir).entryList(QDir::Files), QStringList{QStringLiteral("device-03.kvr")});
    }

    // `lines` serves twice: as the expected summary and as the list of ids whose programs are
    // checked afterwards. The last row has a differing device (3) and a silent one (4), and
    // expects the larger code.
    void applyToSeveralIds_data()
    {
        QTest::addColumn<QString>("ids");
        QTest::addColumn<int>("faulty"); // the id that keeps another value, 0 for none
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("all take it") << QStringLiteral("1,3,7") << 0 << 0
                                     << QStringList{QStringLiteral("01: ok"), QStringLiteral("03: ok"),
                                                    QStringLiteral("07: ok")};
        QTest::newRow("one keeps another value")
            << QStringLiteral("1,3,7") << 3 << 3
            << QStringList{QStringLiteral("01: ok"), QStringLiteral("03: differs: outputs/Output-A/outGain"),
                           QStringLiteral("07: ok")};
        QTest::newRow("one does not answer, one differs: the worst")
            << QStringLiteral("3,7,9") << 3 << 4
            << QStringList{QStringLiteral("03: differs: outputs/Output-A/outGain"), QStringLiteral("07: ok"),
                           QStringLiteral("09: no device")};
    }

    void applyToSeveralIds()
    {
        QFETCH(QString, ids);
        QFETCH(int, faulty);
        QFETCH(int, exitCode);
        QFETCH(QStringList, lines);
        QVERIFY(m_dir.isValid());
        SimulatorHost host(HostOptions{.pacing = false, .deviceIds = {1, 3, 7}});
        QString error;
        QVERIFY2(startBus(host, &error), qPrintable(error));
        if (faulty != 0)
            host.withDevice(faulty, [](VirtualDevice &device) {
                // Device 3 ends with 141 where 140 was sent, so its line has to name the gain of
                // the first output.
                device.setParameterFault([](ProgramImage &p) { p.setOutGain(0, p.outGain(0) + 1); });
            });
        // A few fields apart from every device's program: parameter commands.
        ProgramImage wanted = programOf(1);
        // These three values differ from those of each device: the gains start at 151, 153 and
        // 157, the delays at 100, 300 and 700, and the frequency index at 30.
        wanted.setOutGain(0, 140);
        wanted.setDelaySteps(4, 640);
        wanted.setHpFreqIndex(3, 40);
        const QString file = save(wanted, QStringLiteral("apply.kvr"));

        const ToolRun r = runTool(
            {QStringLiteral("apply"), QStringLiteral("--port"), host.portPath(), QStringLiteral("--id"), ids, file});
        QCOMPARE(r.exitCode, exitCode);
        QCOMPARE(lastLines(r.out, int(lines.size())), lines);
        host.stop();
        for (const QString &line : lines) {
            // "07: ok" gives 7: toInt() reads base 10 by default, so the leading zero does no
            // harm.
            const int id = line.left(2).toInt();
            // A device that differs cannot match the file, and id 9 is not on the bus, so there is
            // no state to ask for.
            if (!line.endsWith(QLatin1String(": ok")))
                continue;
            ProgramImage expected = wanted;
            // `wanted` carries program id 11 from programOf(1), while devices 3 and 7 started with
            // 13 and 17. Taking the id from the device leaves it out of the comparison, and all
            // other transferred fields must match.
            expected.setProgramId(host.state(id).current.programId());
            QVERIFY2(sameOnTheLine(host.state(id).current, expected), qPrintable(line));
        }
        // True just for the row "3,7,9". With several ids the message carries the id, which the
        // single-device form of it does not.
        if (ids.contains(QLatin1String("9")))
            QVERIFY(r.err.contains(QLatin1String("apply: 09: no program from the device\n")));
    }
};

QTEST_GUILESS_MAIN(TestToolBus)
#include "tst_tool_bus.moc"
