/*
 * Drives corvane-tool's pull and push through runTool() and judges each run by its exit code, its
 * two output streams and what is left in the file or in the simulated device. A device test starts
 * a SimulatorHost, gives the tool the host's port path, then loads the written file or reads the
 * host's state. The exit codes tell the outcomes apart: 0 for success, 1 for a reply with a value
 * out of range, 2 for arguments or a file refused before the port is used, 3 for a port,
 * connection or read-back that failed. The temporary directory is the one thing the tests share,
 * and each test uses file names of its own in it.
 */
#include "BusyProgram.h"
#include "DelayRelay.h"
#include "DeviceLog.h"
#include "ToolProcess.h"

#include "SimulatorHost.h"

#include "files/ConfigFile.h"
#include "link/ProgramFrames.h"
#include "model/ProgramImage.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The virtual device on a pseudo-terminal, answering as fast as it can,
// running `program` as its current program.
bool startHolding(SimulatorHost &host, const ProgramImage &program, QString *error)
{
    // The host has to run before its state is replaced. On failure the reason is left in *error
    // and the caller prints it through QVERIFY2.
    if (!host.start(error))
        return false;
    // The state is fetched, changed in one member and written back whole, so the rest of the
    // device's state keeps its start values.
    DeviceState state = host.state();
    state.current = program;
    host.setState(state);
    return true;
}

} // namespace

// corvane-tool pull and push against the virtual device on a
// pseudo-terminal. These take real time: the transfers wait 2 s each, as
// they do with a device.
class TestToolDevice : public QObject
{
    Q_OBJECT

private:
    // Removed with everything in it when the test object goes. A new test needs a new file name: a
    // file left by another test could make a check for a written file pass wrongly, or break a
    // check that none was written.
    QTemporaryDir m_dir;

private Q_SLOTS:
    // The first argument of a row has to be the command, because badArguments() looks for it,
    // followed by a colon, in the error text.
    void badArguments_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("no port") << QStringList{QStringLiteral("pull"), QStringLiteral("--id"), QStringLiteral("7"),
                                                QStringLiteral("x.kvr")};
        QTest::newRow("no id") << QStringList{QStringLiteral("pull"), QStringLiteral("--port"),
                                              QStringLiteral("/dev/x"), QStringLiteral("x.kvr")};
        // 0 is a readable number but no valid id, so this row needs a range check, while "id text"
        // already fails at reading the number.
        QTest::newRow("id 0") << QStringList{QStringLiteral("push"), QStringLiteral("--port"), QStringLiteral("/dev/x"),
                                             QStringLiteral("--id"), QStringLiteral("0"),      QStringLiteral("x.kvr")};
        QTest::newRow("id text") << QStringList{QStringLiteral("pull"),   QStringLiteral("--port"),
                                                QStringLiteral("/dev/x"), QStringLiteral("--id"),
                                                QStringLiteral("seven"),  QStringLiteral("x.kvr")};
        QTest::newRow("no file") << QStringList{QStringLiteral("pull"), QStringLiteral("--port"),
                                                QStringLiteral("/dev/x"), QStringLiteral("--id"), QStringLiteral("7")};
        // Everything but the ending of the file name is acceptable here, so the ending alone has
        // to cause the refusal.
        QTest::newRow("not kvr") << QStringList{QStringLiteral("pull"),   QStringLiteral("--port"),
                                                QStringLiteral("/dev/x"), QStringLiteral("--id"),
                                                QStringLiteral("7"),      QStringLiteral("x.txt")};
        QTest::newRow("two files") << QStringList{
            QStringLiteral("push"), QStringLiteral("--port"), QStringLiteral("/dev/x"), QStringLiteral("--id"),
            QStringLiteral("7"),    QStringLiteral("a.kvr"),  QStringLiteral("b.kvr")};
        QTest::newRow("unknown option") << QStringList{QStringLiteral("pull"), QStringLiteral("--baud"),
                                                       QStringLiteral("9600")};
    }

    void badArguments()
    {
        QFETCH(QStringList, args);
        const ToolRun r = runTool(args);
        // Code 2 rather than 3 shows that the refusal came from the arguments and not from failing
        // to open /dev/x.
        QCOMPARE(r.exitCode, 2);
        QVERIFY(r.err.contains(args[0] + QLatin1String(": ")));
        QVERIFY(r.err.contains(QLatin1String("usage:")));
        QVERIFY(r.out.isEmpty()); // nothing was tried
    }

    // Device id and program number differ on purpose: the tool is called with 07 for device 7,
    // leading zero included, and has to print "program 09", the number of the program it fetched.
    void pullWritesTheFile()
    {
        SimulatorHost host(HostOptions{.deviceId = 7, .pacing = false});
        ProgramImage program;
        program.setProgramName("Hall");
        program.setOutGain(4, 99);
        program.setProgramId(9);
        QString error;
        QVERIFY2(startHolding(host, program, &error), qPrintable(error));
        const QString file = m_dir.filePath(QStringLiteral("pulled.kvr"));

        const ToolRun r = runTool({QStringLiteral("pull"), QStringLiteral("--port"), host.portPath(),
                                   QStringLiteral("--id"), QStringLiteral("07"), file});
        QCOMPARE(r.exitCode, 0);
        // The messages are matched letter for letter, so a change of wording in the tool has to be
        // made here too. The path after "written to" is left out of both checks, as it changes
        // with the temporary directory.
        QVERIFY(r.out.startsWith(QLatin1String("Connecting...\nConnection Successful...\nUploading Program...\n"
                                               "Uploaded Program ok...\nprogram 09 written to ")));
        QVERIFY(r.out.endsWith(QLatin1String("Disconnecting...!\nDisconnectted Successful...!\n")));
        ProgramImage pulled;
        // Reading the file back proves it is a loadable configuration. The name is compared with
        // what program returns, not with "Hall", because a stored name is padded, as the dots in
        // the rows of pushReadBackDiffers_data() show.
        QVERIFY(ConfigFile::load(file, pulled).ok());
        QCOMPARE(pulled.programId(), 9);
        QCOMPARE(pulled.outGain(4), 99);
        QCOMPARE(pulled.programName(), program.programName());
    }

    // A device behind a serial device server on the network, 100 ms away
    // each way, is named as --port tcp:HOST:PORT.
    void pullOverTheNetwork()
    {
        SimulatorHost host(HostOptions{.deviceId = 7, .pacing = false});
        ProgramImage program;
        program.setOutGain(2, 88);
        program.setProgramId(4);
        QString error;
        QVERIFY2(startHolding(host, program, &error), qPrintable(error));
        // The relay takes the terminal's path when it is built, so the host has to be running by
        // then. The tool is given relay.path() and never sees the terminal itself.
        DelayRelay relay(host.slavePath(), 100);
        QVERIFY2(relay.start(&error), qPrintable(error));
        const QString file = m_dir.filePath(QStringLiteral("network.kvr"));

        const ToolRun r = runTool({QStringLiteral("pull"), QStringLiteral("--port"), relay.path(),
                                   QStringLiteral("--id"), QStringLiteral("07"), file});
        // Checked ahead of the exit code so that a failure prints the tool's own message instead
        // of two bare numbers.
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        QCOMPARE(r.exitCode, 0);
        QVERIFY(r.out.contains(QLatin1String("Uploaded Program ok...\nprogram 04 written to ")));
        // With 100 ms each way an answer comes 200 ms late at the least. That must count as a slow
        // line, not as a lost answer that has to be asked for again.
        QVERIFY(!r.out.contains(QLatin1String("Retring")));
        ProgramImage pulled;
        QVERIFY(ConfigFile::load(file, pulled).ok());
        QCOMPARE(pulled.outGain(2), 88);
    }

    // The first two rows fail while the address is read, the third only when a connection is
    // tried. 70000 is a number but lies above 65535, the highest port there is, so the message has
    // to quote it and give the range.
    void networkPortThatCannotBeUsed_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("says");
        QTest::newRow("no port number") << "tcp:127.0.0.1"
                                        << "tcp:127.0.0.1: no port number (tcp:HOST:PORT)";
        QTest::newRow("port out of range") << "tcp:127.0.0.1:70000"
                                           << "tcp:127.0.0.1:70000: \"70000\" is not a port number (1..65535)";
        // Port 1 is never a device server's, and only root could listen there.
        QTest::newRow("nothing listens") << "tcp:127.0.0.1:1"
                                         << "tcp:127.0.0.1:1: connection refused by 127.0.0.1:1";
    }
    // A bad address ends with 3 like a port that fails to open, not with the 2 of badArguments():
    // the command line is well formed and no usage text is expected. The three rows share one file
    // name, which works because none of them may create the file.
    void networkPortThatCannotBeUsed()
    {
        QFETCH(QString, port);
        QFETCH(QString, says);
        const QString file = m_dir.filePath(QStringLiteral("never.kvr"));
        const ToolRun r = runTool({QStringLiteral("pull"), QStringLiteral("--port"), port, QStringLiteral("--id"),
                                   QStringLiteral("7"), file});
        QCOMPARE(r.exitCode, 3);
        QVERIFY2(r.err.contains(QLatin1String("pull: ") + says), qPrintable(r.err));
        QVERIFY(!QFile::exists(file));
    }

    // Here the port opens without trouble and only the answers are lacking, so the tool has to
    // give up by itself. A failed pull must leave no file behind, or a script could take it for a
    // good copy.
    void pullFromASilentDevice()
    {
        SimulatorHost host(HostOptions{.deviceId = 7, .pacing = false});
        QString error;
        QVERIFY2(host.start(&error), qPrintable(error));
        host.setFaults(Faults{.silent = true});
        const QString file = m_dir.filePath(QStringLiteral("silent.kvr"));
        const ToolRun r = runTool({QStringLiteral("pull"), QStringLiteral("--port"), host.portPath(),
                                   QStringLiteral("--id"), QStringLiteral("7"), file});
        QCOMPARE(r.exitCode, 3);
        QVERIFY(r.out.contains(QLatin1String("Connection Failed...")));
        QVERIFY(!QFile::exists(file));
    }

    // Three numbers are in play: 12 addresses the device, 9 is the program it runs and 33 is the
    // number in the file. The tool has to report 09, because the program number stays the device's
    // own and the file's is not taken over.
    void pushSendsTheFile()
    {
        DeviceLog log;
        SimulatorHost host(HostOptions{.deviceId = 12, .pacing = false});
        // Attached before the host starts, so that the log misses none of the traffic counted
        // below.
        log.attach(host);
        ProgramImage running;
        running.setProgramId(9);
        QString error;
        QVERIFY2(startHolding(host, running, &error), qPrintable(error));
        ProgramImage image;
        image.setLimiterIndex(1, 20);
        // 131071 is 2^17 - 1. Cut to 16 bits anywhere on the way it would arrive as 65535, which
        // the check of the device's state at the end would show.
        image.setDelaySteps(5, 131071);
        image.setProgramInfo("Provisioned");
        // What the device never reports back cannot differ: the program
        // number, the reserved bytes and the trailer.
        image.setProgramId(33);
        image.setBytes(ImageOffset::headerReserved, "\x01\x02\x03\x04\x05\x06");
        image.setBytes(ImageOffset::sysReserved, "\x11\x12\x13\x14\x15\x16\x17\x18");
        image.setBytes(outputOffset(3) + OutputField::outReserved, "\x7f\x80");
        image.setBytes(ImageOffset::imageTrailer, QByteArray(14, '\x5a'));
        const QString file = m_dir.filePath(QStringLiteral("push.kvr"));
        QVERIFY(ConfigFile::save(file, image).ok());

        const ToolRun r = runTool({QStringLiteral("push"), QStringLiteral("--id"), QStringLiteral("12"),
                                   QStringLiteral("--port"), host.portPath(), file});
        QCOMPARE(r.exitCode, 0);
        // An empty error stream is what proves the read-back comparison skipped the marked bytes
        // set above: had they been compared, they would have been listed as differences.
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        QVERIFY(r.out.contains(QLatin1String("Downloading Program...\nDownloading Program Over\n")));
        QVERIFY(r.out.contains(QLatin1String("program 09 on the device\n")));
        // Stopping the host first ends the traffic, so the log and the state are read when neither
        // can change any more.
        host.stop();
        // Exactly one matching frame means the program went out once, addressed to 12 and with the
        // file's bytes, and was not repeated.
        QCOMPARE(log.received(buildDownloadFrame(image, "12")), 1);
        QCOMPARE(host.state().current.delaySteps(5), quint32(131071));
    }

    // A device that keeps something else than it was sent fails the push,
    // and the first fields that differ are named as "show" names them.
    void pushReadBackDiffers_data()
    {
        QTest::addColumn<int>("changed");
        QTest::addColumn<QStringList>("named");
        QTest::newRow("one field")
            << 1
            << QStringList{
                   QStringLiteral("  outputs / Output-C / outGain: sent 150 (-15.5 dB), read back 151 (-15.0 dB)")};
        QTest::newRow("seven fields")
            << 7
            << QStringList{
                   QStringLiteral("  program / programName: sent \"Hall.................\" (program name), "
                                  "read back \"Hall?................\" (program name)"),
                   QStringLiteral("  inputs / IN-2 / inGain: sent 181 (0.0 dB), read back 180 (-0.5 dB)"),
                   QStringLiteral("  outputs / Output-A / bands / band 3 / levelIndex: sent 24 (0.0 dB), "
                                  "read back 25 (0.5 dB)"),
                   QStringLiteral("  outputs / Output-C / outGain: sent 150 (-15.5 dB), read back 151 (-15.0 dB)"),
                   QStringLiteral("  outputs / Output-D / delaySteps: sent 1000 (15.5152 ms, 5.3000 m, "
                                  "0017 ft 4.66 in), read back 1001 (15.5307 ms, 5.3053 m, 0017 ft 4.87 in)"),
                   QStringLiteral("  and 2 more field(s)")};
    }

    void pushReadBackDiffers()
    {
        QFETCH(int, changed);
        QFETCH(QStringList, named);
        SimulatorHost host(HostOptions{.deviceId = 12, .pacing = false});
        QString error;
        QVERIFY2(host.start(&error), qPrintable(error));
        // The fault alters the program as the device keeps it. The frame sent is therefore
        // correct, and only reading the program back can reveal the difference.
        const VirtualDevice::StoreFault storeFault = [changed](ProgramImage &p) {
            p.setOutGain(2, p.outGain(2) + 1);
            if (changed == 1)
                return;
            // "Hall" fills positions 0 to 3, so position 4 is the first padding character and the
            // name reads "Hall?" followed by dots.
            p.setByte(ImageOffset::programName + 4, '?');
            p.setInGain(1, p.inGain(1) - 1);
            p.setByte(outputBandOffset(0, 2) + BandField::levelIndex, 25);
            p.setDelaySteps(3, p.delaySteps(3) + 1);
            // These last two changes, both on the sixth output, are the "2 more" that are counted
            // but not named.
            p.setPhaseInverse(5, 1);
            p.setByte(outputOffset(5) + OutputField::outputOn, 0);
        };
        host.withDevice([&storeFault](VirtualDevice &device) { device.setStoreFault(storeFault); });
        // These three values appear as the "sent" side of the expected lines, together with start
        // values such as level 24 and input gain 181. Changing either kind means changing the rows
        // too.
        ProgramImage image;
        image.setProgramName("Hall");
        image.setOutGain(2, 150);
        image.setDelaySteps(3, 1000);
        const QString file = m_dir.filePath(QStringLiteral("differs.kvr"));
        QVERIFY(ConfigFile::save(file, image).ok());

        const ToolRun r = runTool({QStringLiteral("push"), QStringLiteral("--port"), host.portPath(),
                                   QStringLiteral("--id"), QStringLiteral("12"), file});
        // The transfer itself ran to its end, yet the push counts as failed, and the line that
        // confirms a program "on the device" must not appear.
        QCOMPARE(r.exitCode, 3);
        // Dropping empty parts removes the one after the last line break. value(0) gives an empty
        // string when there are no lines, so an empty error stream fails the comparison instead of
        // reading past the list.
        const QStringList lines = r.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.value(0),
                 QStringLiteral("push: the device holds a program that differs from ") + file + QLatin1Char(':'));
        QCOMPARE(lines.mid(1), named);
        QVERIFY(!r.out.contains(QLatin1String("on the device")));
        QVERIFY(
            r.out.endsWith(QLatin1String("Disconnecting...!\nDisconnectted Successful...!\n"))); // bye is still said
    }

    // /dev/null exists, so a tool that turned to the port first would print its connecting message
    // or end with another code. Code 2 with no output shows the file is checked first.
    void pushAnUnusableFile()
    {
        const QString file = m_dir.filePath(QStringLiteral("short.kvr"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("too short");
        // Closing writes the buffered bytes out; until then the tool could find an empty file.
        f.close();
        const ToolRun r = runTool({QStringLiteral("push"), QStringLiteral("--port"), QStringLiteral("/dev/null"),
                                   QStringLiteral("--id"), QStringLiteral("1"), file});
        QCOMPARE(r.exitCode, 2);
        QVERIFY(r.out.isEmpty()); // the device was never touched
    }

    // What installers script: a busy program pushed and pulled back, with
    // the line paced like 19200 baud.
    void pushThenPullGivesTheFileBack()
    {
        QVERIFY(m_dir.isValid());
        DeviceLog log;
        SimulatorHost host(HostOptions{.deviceId = 12, .linkPath = m_dir.filePath(QStringLiteral("com-tool"))});
        log.attach(host);
        QString error;
        QVERIFY2(host.start(&error), qPrintable(error));
        // Pacing is left at its default in the options above, so this guards the test's purpose:
        // with pacing off it would pass without having tried a slow line.
        QVERIFY(host.pacing());

        const ProgramImage busy = BusyProgram::make();
        const QString sent = m_dir.filePath(QStringLiteral("busy.kvr"));
        QVERIFY(ConfigFile::save(sent, busy).ok());

        const ToolRun push = runTool({QStringLiteral("push"), QStringLiteral("--port"), host.portPath(),
                                      QStringLiteral("--id"), QStringLiteral("12"), sent});
        QVERIFY2(push.err.isEmpty(), qPrintable(push.err));
        QCOMPARE(push.exitCode, 0);
        QCOMPARE(push.out, QStringLiteral("Connecting...\nConnection Successful...\nDownloading Program...\n"
                                          "Downloading Program Over\nprogram 01 on the device\n"
                                          "Disconnecting...!\nDisconnectted Successful...!\n"));
        const ProgramImage device = host.state().current;
        // Builds what the device should now hold: the pushed program, but with the device's own
        // program number and reserved bytes. copyReserved() changes its first argument and reads
        // the second.
        ProgramImage onDevice = busy;
        onDevice.setProgramId(device.programId());
        BusyProgram::copyReserved(onDevice, device);
        // These two runs of reserved bytes are set back to the pushed values, so the comparison
        // demands that the device took them over, unlike the others.
        onDevice.setBytes(ImageOffset::headerReserved, busy.bytes(ImageOffset::headerReserved, 6));
        onDevice.setBytes(ImageOffset::sysReserved, busy.bytes(ImageOffset::sysReserved, 8));
        QStringList diff = BusyProgram::differences(device, onDevice);
        QVERIFY2(diff.isEmpty(), qPrintable(diff.join(QLatin1Char('\n'))));

        const QString pulled = m_dir.filePath(QStringLiteral("pulled-back.kvr"));
        const ToolRun pull = runTool({QStringLiteral("pull"), QStringLiteral("--port"), host.portPath(),
                                      QStringLiteral("--id"), QStringLiteral("12"), pulled});
        QVERIFY2(pull.err.isEmpty(), qPrintable(pull.err));
        QCOMPARE(pull.exitCode, 0);
        QVERIFY(pull.out.contains(QLatin1String("Uploaded Program ok...\nprogram 01 written to ")));
        ProgramImage back;
        QVERIFY(ConfigFile::load(pulled, back).ok());
        // The pulled file starts from the start-up values: its reserved bytes
        // are those, everything else is what was pushed.
        ProgramImage expected = busy;
        // The second expectation describes the file, not the device: the number is the one the
        // device gave, and the reserved bytes come from a fresh ProgramImage.
        expected.setProgramId(device.programId());
        BusyProgram::copyReserved(expected, ProgramImage());
        diff = BusyProgram::differences(back, expected);
        QVERIFY2(diff.isEmpty(), qPrintable(diff.join(QLatin1Char('\n'))));

        host.stop();
        // Push and pull each make a connection of their own, so two greetings and two farewells
        // are due. A retried greeting or a skipped farewell would change the counts.
        QCOMPARE(log.received("(12bye"), 2);
        QCOMPARE(log.received("(12hello"), 2);
    }

    // The device reports sysValueB one higher than it keeps it; a program with
    // 121 there (the top of its range in a file) comes back as 122, out of range.
    // The device holds what was sent: the push is a data error of the reply
    // (exit 1), not a failed push, and the field is not named as a difference.
    void pushOfSysValueBAtTheTop()
    {
        QVERIFY(m_dir.isValid());
        SimulatorHost host(HostOptions{.deviceId = 12, .pacing = false});
        QString error;
        QVERIFY2(host.start(&error), qPrintable(error));

        ProgramImage image;
        image.setByte(ImageOffset::sysValueB, 121);
        image.setOutGain(4, 100);
        const QString file = m_dir.filePath(QStringLiteral("sysb.kvr"));
        QVERIFY(ConfigFile::save(file, image).ok());

        const ToolRun push = runTool({QStringLiteral("push"), QStringLiteral("--port"), host.portPath(),
                                      QStringLiteral("--id"), QStringLiteral("12"), file});
        // The path of the value is 121 in the file, 121 in the device, 122 in the reply. Only the
        // last step is out of range, so the complaint appears among the progress messages while
        // the program is still confirmed as being on the device.
        QCOMPARE(push.exitCode, 1);
        QVERIFY2(!push.err.contains(QLatin1String("differs")), qPrintable(push.err));
        QVERIFY2(push.out.contains(QLatin1String("sysValueB")), qPrintable(push.out));
        QVERIFY(push.out.contains(QLatin1String("program 01 on the device\n")));
        host.stop();
        // Reading the device itself shows that the extra one exists only in its reply. The gain is
        // checked as well, to show that the rest of the program arrived.
        QCOMPARE(int(host.state().current.byte(ImageOffset::sysValueB)), 121);
        QCOMPARE(host.state().current.outGain(4), 100);
    }
};

// Provides a main() that needs no display. The .moc file has to be included after the class,
// because a Q_OBJECT class defined in a .cpp file gets its meta-object code that way.
QTEST_GUILESS_MAIN(TestToolDevice)
#include "tst_tool_device.moc"
