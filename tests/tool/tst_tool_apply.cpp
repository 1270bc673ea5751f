/*
 * Runs the apply command against a simulated device and checks the exit code, the printed text and
 * what the device received or holds afterwards. The device usually starts with the program from
 * running(), and the file is that same program with a few setters called on it, so those setters
 * are what apply has to find. The host is started before the command line is built, because that
 * line carries its port path. Exit codes expected here are 0 for success, 2 for bad input, 3 for a
 * device that holds something else and 4 for one that sends no program.
 */
#include "DeviceLog.h"
#include "ToolProcess.h"

#include "SimulatorHost.h"

#include "files/ConfigFile.h"
#include "link/ProgramFrames.h"
#include "model/ProgramComparison.h"
#include "model/ProgramImage.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// Starts the host first and then swaps its program. If the start fails, `error` is left to the
// host and no state is touched.
bool startHolding(SimulatorHost &host, const ProgramImage &program, QString *error)
{
    if (!host.start(error))
        return false;
    // Read, change one member, write back: the rest of the device's state stays as the host set it
    // up.
    DeviceState state = host.state();
    state.current = program;
    host.setState(state);
    return true;
}

// The frames of parameter commands the device received, in order.
QStringList parameterFrames(const DeviceLog &log)
{
    QStringList out;
    // The id is fixed to 12, the one given to the hosts and to deviceArgs(). mid(3) cuts the "<- "
    // mark, so "<- (12$0490160" becomes "(12$0490160".
    for (const QString &line : log.lines())
        if (line.startsWith(QLatin1String("<- (12$")))
            out << line.mid(3);
    return out;
}

// A program as a stage runs it: a few settings away from the start-up ones.
ProgramImage running()
{
    // Built afresh on each call with the same values, so a test can call it once for the device
    // and again for the file and know that both start equal.
    ProgramImage p;
    p.setProgramId(4);
    p.setProgramName("Stage");
    p.setOutGain(0, 170);
    p.setHpType(3, 2);
    p.setHpFreqIndex(3, 30);
    p.setInputBand(0, 2, PeqBand{1, 60, 30, 40});
    p.setPeqOn(0, 1);
    return p;
}

} // namespace

// corvane-tool apply against the virtual device on a pseudo-terminal.
class TestToolApply : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QString save(const ProgramImage &image, const QString &name)
    {
        // The folder is shared by the tests, so each uses a file name of its own. A failed save
        // gives an empty string instead of a path.
        const QString file = m_dir.filePath(name);
        return ConfigFile::save(file, image).ok() ? file : QString();
    }

    static QStringList deviceArgs(const SimulatorHost &host, const QString &file)
    {
        // The file comes last, but the list can still be extended: the dry run appends its option
        // after it.
        return {QStringLiteral("apply"), QStringLiteral("--port"), host.portPath(),
                QStringLiteral("--id"),  QStringLiteral("12"),     file};
    }

private Q_SLOTS:
    // Three fields apart: three commands, no download, and the device holds
    // the file.
    void threeFieldsByThreeCommands()
    {
        // Declared before the host, so it is destroyed after it and outlives the host it is
        // attached to.
        DeviceLog log;
        SimulatorHost host(HostOptions{.deviceId = 12, .pacing = false});
        log.attach(host);
        QString error;
        QVERIFY2(startHolding(host, running(), &error), qPrintable(error));
        ProgramImage wanted = running();
        wanted.setOutGain(0, 160);
        // Writes a single byte, the start of the band plus the offset of the field, so the other
        // settings of the band stay equal. None of the values running() gives that band is 34, so
        // this is a real difference.
        wanted.setByte(inputBandOffset(0, 2) + BandField::levelIndex, 34);
        wanted.setDelaySteps(4, 640);
        const QString file = save(wanted, QStringLiteral("three.kvr"));

        const ToolRun r = runTool(deviceArgs(host, file));
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        QVERIFY(r.out.contains(QLatin1String("sent 3 of 3 command(s)\n")));
        QVERIFY(r.out.contains(QLatin1String("program 04 on the device\n")));
        // Stopped before the log and the state are read, so neither can still change during the
        // checks.
        host.stop();
        // The order is that of the frames, not of the setters above: the band goes before the gain
        // although it was set after it. The new values end the frames: 034, 160 and 000640.
        QCOMPARE(parameterFrames(log), (QStringList{QStringLiteral("(12$023102034"), QStringLiteral("(12$0490160"),
                                                    QStringLiteral("(12$0514000640")}));
        QCOMPARE(log.received(buildDownloadFrame(wanted, "12")), 0);
        QVERIFY(ProgramComparison::compare(host.state().current, wanted, ProgramComparison::Scope::DeviceTransfer)
                    .isEmpty());
    }

    // A new name goes only by download; the device then holds the file.
    void aNameGoesByDownload()
    {
        DeviceLog log;
        SimulatorHost host(HostOptions{.deviceId = 12, .pacing = false});
        log.attach(host);
        QString error;
        QVERIFY2(startHolding(host, running(), &error), qPrintable(error));
        ProgramImage wanted = running();
        wanted.setProgramName("Encore");
        // A gain could go by command, but once the name forces a download it travels with that;
        // hence no parameter frame is expected below.
        wanted.setOutGain(0, 160);
        const QString file = save(wanted, QStringLiteral("named.kvr"));

        const ToolRun r = runTool(deviceArgs(host, file));
        QCOMPARE(r.exitCode, 0);
        QVERIFY(r.out.contains(QLatin1String("Downloading Program Over\n")));
        host.stop();
        QVERIFY(parameterFrames(log).isEmpty());
        // The name comes back padded with dots to 21 characters: the 6 of "Encore" and 15 dots.
        QCOMPARE(host.state().current.programName(), QByteArray("Encore").leftJustified(21, '.'));
    }

    // A device that keeps another value than it was sent: exit 3, the
    // field named as push names it.
    void aDeviceThatStoresAByteWrong()
    {
        SimulatorHost host(HostOptions{.deviceId = 12, .pacing = false});
        QString error;
        QVERIFY2(startHolding(host, running(), &error), qPrintable(error));
        // The fault adds one step to the gain after a parameter command, so the 150 sent is kept
        // as 151. The message below shows such a step as half a decibel, -15.5 against -15.0.
        host.withDevice([](VirtualDevice &device) {
            device.setParameterFault([](ProgramImage &p) { p.setOutGain(0, p.outGain(0) + 1); });
        });
        ProgramImage wanted = running();
        wanted.setOutGain(0, 150);
        const QString file = save(wanted, QStringLiteral("wrong.kvr"));

        const ToolRun r = runTool(deviceArgs(host, file));
        QCOMPARE(r.exitCode, 3);
        const QStringList lines = r.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // value() gives an empty string for a line that is not there, so short output fails the
        // comparison instead of stopping the program.
        QCOMPARE(lines.value(0),
                 QStringLiteral("apply: the device holds a program that differs from ") + file + QLatin1Char(':'));
        QCOMPARE(lines.value(1),
                 QStringLiteral("  outputs/Output-A/outGain: sent 150 (-15.5 dB), read back 151 (-15.0 dB)"));
        QVERIFY(!r.out.contains(QLatin1String("on the device")));
        QVERIFY(r.out.endsWith(QLatin1String("Disconnectted Successful...!\n"))); // bye is still said
    }

    // --dry-run lists the commands and both estimates, and changes nothing.
    void dryRunSendsNothing()
    {
        DeviceLog log;
        SimulatorHost host(HostOptions{.deviceId = 12, .pacing = false});
        log.attach(host);
        QString error;
        QVERIFY2(startHolding(host, running(), &error), qPrintable(error));
        ProgramImage wanted = running();
        wanted.setPeqOn(0, 0);
        wanted.setOutputOn(5, 0);
        const QString file = save(wanted, QStringLiteral("dry.kvr"));

        const ToolRun r = runTool(deviceArgs(host, file) << QStringLiteral("--dry-run"));
        QCOMPARE(r.exitCode, 0);
        // Both estimates include the 2.00 s read-back, which leaves 0.22 s for the two commands
        // against 2.00 s for the download, so commands win. The listed commands lack the "(12"
        // that starts a frame on the line.
        QVERIFY(r.out.contains(QLatin1String("\n$0261000\n$0535000\n2 command(s)\n"
                                             "by commands: 2.22 s\nby download: 4.00 s\n"
                                             "(both with the read-back of 2.00 s)\nthe way taken: commands\n")));
        host.stop();
        QVERIFY(parameterFrames(log).isEmpty());
        QCOMPARE(host.state().current, running());
    }

    // The port exists and opens, but the device on it says nothing. Its own program does not
    // matter, so the host keeps its initial one.
    void noDevice()
    {
        SimulatorHost host(HostOptions{.deviceId = 12, .pacing = false});
        QString error;
        QVERIFY2(host.start(&error), qPrintable(error));
        host.setFaults(Faults{.silent = true});
        const QString file = save(running(), QStringLiteral("silent.kvr"));
        const ToolRun r = runTool(deviceArgs(host, file));
        QCOMPARE(r.exitCode, 4);
        QVERIFY(r.err.contains(QLatin1String("apply: no program from the device\n")));
    }

    // Qt Test calls this for the rows and then runs badInput() once for each. The first two rows
    // name a file that is not made here and still expect the message about the argument, so
    // arguments have to be judged before the file is read.
    void badInput_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("why");
        QTest::newRow("no port") << QStringList{QStringLiteral("--id"), QStringLiteral("12"), QStringLiteral("a.kvr")}
                                 << QStringLiteral("apply: give the serial device with --port PATH");
        QTest::newRow("id 51") << QStringList{QStringLiteral("--port"), QStringLiteral("/dev/null"),
                                              QStringLiteral("--id"), QStringLiteral("51"), QStringLiteral("a.kvr")}
                               << QStringLiteral("apply: the device id is a number from 01 to 50, not \"51\"");
        QTest::newRow("missing file") << QStringList{QStringLiteral("--port"), QStringLiteral("/dev/null"),
                                                     QStringLiteral("--id"), QStringLiteral("1"),
                                                     QStringLiteral("/nonexistent/a.kvr")}
                                      << QStringLiteral("/nonexistent/a.kvr");
    }

    // Compares just the start of the error text, so whatever follows the expected words may vary.
    void badInput()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, why);
        const ToolRun r = runTool(QStringList{QStringLiteral("apply")} + args);
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.startsWith(why), qPrintable(r.err));
    }
};

// Supplies a main() with no GUI application, so no display is needed. The .moc include after it is
// required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestToolApply)
#include "tst_tool_apply.moc"
