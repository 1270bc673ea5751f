/*
 * Runs corvane-tool with --record against a SimulatorHost and examines the record it leaves. One
 * test records a push, loads that record as a ReplayScript and repeats the push against the
 * replay; the others kill the tool during a transfer and name a record file that already exists.
 * framesOf reduces a record to the bytes sent and received, so that runs with different times and
 * ports can be compared. All tests share one temporary directory, and because --record refuses an
 * existing file, each recording needs a name of its own.
 */
#include "DeviceLog.h"
#include "TestFiles.h"
#include "ToolProcess.h"

#include "ReplayDevice.h"
#include "SimulatorHost.h"

#include "files/ConfigFile.h"
#include "link/LineRecordFormat.h"
#include "model/ProgramImage.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using LineRecordFormat::Direction;

namespace {

// What went over the line, without times, links or port events: each frame
// written, and all that was read after it up to the next one.
QStringList framesOf(const QString &path)
{
    // Filled by parse and used only when it succeeds.
    LineRecordFormat::Record record;
    QString problem;
    if (!LineRecordFormat::parse(readFile(path), &record, &problem)) {
        qWarning("%s: %s", qPrintable(path), qPrintable(problem));
        return {QStringLiteral("unreadable")};
    }
    QStringList out;
    for (const LineRecordFormat::Entry &e : std::as_const(record.entries)) {
        // Where a reply is split into reads depends on timing, so received pieces are joined:
        // "(07he" and "llo" become one line "< (07hello". A frame sent in between starts a new
        // line.
        if (e.direction == Direction::Sent)
            out << QLatin1String("> ") + QString::fromLatin1(LineRecordFormat::escape(e.bytes));
        else if (e.direction == Direction::Received && !out.isEmpty() && out.last().startsWith(QLatin1Char('<')))
            out.last() += QString::fromLatin1(LineRecordFormat::escape(e.bytes));
        else if (e.direction == Direction::Received)
            out << QLatin1String("< ") + QString::fromLatin1(LineRecordFormat::escape(e.bytes));
    }
    return out;
}

// Starts the device and then gives it the program to hold. The state is read, changed in one field
// and set back, which leaves its other fields as the start made them. When the start fails, the
// state is not touched and error is there for the caller to print.
bool startHolding(SimulatorHost &host, const ProgramImage &program, QString *error)
{
    if (!host.start(error))
        return false;
    DeviceState state = host.state();
    state.current = program;
    host.setState(state);
    return true;
}

} // namespace

// corvane-tool --record against the virtual device, and corvane-sim's
// replay of what it recorded. These take real time: the transfers wait 2 s
// each, as they do with a device.
class TestToolRecord : public QObject
{
    Q_OBJECT

private:
    // Removed with its contents when the test object goes, records included.
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }

private Q_SLOTS:
    // A push (download, then upload to check) recorded against the device,
    // then the same push against the replay of that record: the second
    // record holds the same frames both ways as the first.
    void aReplayedPushRecordsTheSameFrames()
    {
        ProgramImage program;
        program.setProgramName("Stage left");
        program.setOutGain(2, 190);
        QVERIFY(ConfigFile::save(path(QStringLiteral("stage.kvr")), program).ok());
        const QStringList push{QStringLiteral("push"), QStringLiteral("--id"), QStringLiteral("07"),
                               path(QStringLiteral("stage.kvr"))};

        // Declared outside the block because its output is compared after the device is gone. The
        // block ends the life of the first device before the replay starts.
        ToolRun live;
        {
            SimulatorHost device(HostOptions{.deviceId = 7, .pacing = false});
            QString error;
            // The device starts with a default program, which differs from the pushed one in name
            // and in one output gain.
            QVERIFY2(startHolding(device, ProgramImage(), &error), qPrintable(error));
            live = runTool(push
                           + QStringList{QStringLiteral("--port"), device.portPath(), QStringLiteral("--record"),
                                         path(QStringLiteral("a.txt"))});
            QCOMPARE(live.exitCode, 0);
        }
        const QStringList a = framesOf(path(QStringLiteral("a.txt")));
        // An unreadable record has one entry and stops here. The checks after it make sure that
        // the record covers the greeting, the download and the upload, so that two equal but
        // incomplete records cannot pass.
        QVERIFY(a.size() >= 6);
        QVERIFY(a.first().startsWith(QLatin1String("> (07hello")));
        QVERIFY(a.join(QLatin1Char(0x0a)).contains(QLatin1String("> (07P000")));
        QVERIFY(a.join(QLatin1Char(0x0a)).contains(QLatin1String("> (07Q000")));

        auto script = std::make_shared<ReplayScript>();
        QString problem;
        QVERIFY2(ReplayScript::load(path(QStringLiteral("a.txt")), script.get(), &problem), qPrintable(problem));
        DeviceLog log;
        SimulatorHost replay(HostOptions{.pacing = false, .replay = script});
        // Attached before the start, so that the log also covers the beginning of the run.
        log.attach(replay);
        QString error;
        QVERIFY2(replay.start(&error), qPrintable(error));
        // The same arguments, apart from the port and the record file. b.txt has to be a new name,
        // as a.txt would be refused.
        const ToolRun again = runTool(push
                                      + QStringList{QStringLiteral("--port"), replay.portPath(),
                                                    QStringLiteral("--record"), path(QStringLiteral("b.txt"))});
        replay.stop();
        QCOMPARE(again.exitCode, 0);
        // The two runs record to different files, so the path of the record must not appear on
        // standard output.
        QCOMPARE(again.out, live.out);
        QCOMPARE(framesOf(path(QStringLiteral("b.txt"))), a);
        // Every frame was the record's next one.
        for (const QString &line : log.lines())
            QVERIFY2(!line.startsWith(QLatin1String("!!")) && !line.contains(QLatin1String("not the record's next")),
                     qPrintable(line));
    }

    // The tool killed in the middle of a transfer leaves a record that reads
    // up to its last line.
    void aKilledToolLeavesAReadableRecord()
    {
        SimulatorHost device(HostOptions{.deviceId = 7, .pacing = false});
        QString error;
        QVERIFY2(startHolding(device, ProgramImage(), &error), qPrintable(error));
        const QString record = path(QStringLiteral("killed.txt"));
        QProcess tool;
        // Started through QProcess and not runTool, which returns an exit code and so comes back
        // too late to kill a running tool.
        tool.start(QStringLiteral(CORVANE_TOOL_PATH),
                   {QStringLiteral("pull"), QStringLiteral("--port"), device.portPath(), QStringLiteral("--id"),
                    QStringLiteral("7"), path(QStringLiteral("never.kvr")), QStringLiteral("--record"), record});
        QVERIFY(tool.waitForStarted(5000));
        // The upload is asked for, and its 2 s wait runs: kill it there.
        QElapsedTimer timer;
        timer.start();
        // Watches the record file itself, so this also requires each entry to reach the file while
        // the tool is running. The 20 s bound ends the loop if the request never appears; the
        // comparison of the frames then fails.
        while (!readFile(record).contains("> (07Q000") && timer.elapsed() < 20000)
            QTest::qWait(20);
        tool.kill();
        QVERIFY(tool.waitForFinished(5000));
        // A killed process is reported as CrashExit. A normal exit here would mean that the tool
        // had finished before the kill and the test had proved nothing.
        QCOMPARE(tool.exitStatus(), QProcess::CrashExit);

        LineRecordFormat::Record back;
        QString problem;
        QVERIFY2(LineRecordFormat::parse(readFile(record), &back, &problem), qPrintable(problem));
        // The heading of the record names the command, and it has to be there even though the tool
        // never got to close the file.
        QCOMPARE(back.writer, QStringLiteral("corvane-tool pull"));
        // Only the first three lines are compared, since part of the reply may have been recorded
        // before the kill. "--id 7" goes over the line as 07.
        QCOMPARE(framesOf(record).mid(0, 3), (QStringList{QStringLiteral("> (07hello"), QStringLiteral("< (07hello"),
                                                          QStringLiteral("> (07Q000")}));
        // An upload that was broken off must not leave a program file.
        QVERIFY(!QFile::exists(path(QStringLiteral("never.kvr"))));
    }

    // A record is never written over a file that is there: the command
    // stops before it sends anything.
    void anExistingFileStopsTheCommandBeforeTheDevice_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("pull") << QStringList{QStringLiteral("pull"), QStringLiteral("--id"), QStringLiteral("7"),
                                             QStringLiteral("x.kvr")};
        QTest::newRow("push") << QStringList{QStringLiteral("push"), QStringLiteral("--id"), QStringLiteral("7"),
                                             QStringLiteral("<file>")};
        QTest::newRow("apply") << QStringList{QStringLiteral("apply"), QStringLiteral("--id"), QStringLiteral("7"),
                                              QStringLiteral("<file>")};
        QTest::newRow("diff") << QStringList{QStringLiteral("diff"), QStringLiteral("--id"), QStringLiteral("7"),
                                             QStringLiteral("<file>")};
        QTest::newRow("scan") << QStringList{QStringLiteral("scan"), QStringLiteral("--ids"), QStringLiteral("7")};
    }

    void anExistingFileStopsTheCommandBeforeTheDevice()
    {
        QFETCH(QStringList, args);
        const QString file = path(QStringLiteral("program.kvr"));
        // The rows share this file: the first one saves it, and for the later ones it is enough
        // that it exists.
        QVERIFY(ConfigFile::save(file, ProgramImage()).ok() || QFile::exists(file));
        args.replaceInStrings(QStringLiteral("<file>"), file);
        const QString record = path(QStringLiteral("notes.txt"));
        // Written anew for every row, so each command meets the same foreign text.
        writeFile(record, "the installer's own notes\n");

        DeviceLog log;
        SimulatorHost device(HostOptions{.deviceId = 7, .pacing = false});
        log.attach(device);
        QString error;
        QVERIFY2(device.start(&error), qPrintable(error));
        const ToolRun r = runTool(
            args + QStringList{QStringLiteral("--port"), device.portPath(), QStringLiteral("--record"), record});
        // The device is stopped before the log is read.
        device.stop();
        QCOMPARE(r.exitCode, 2);
        // The message names the command first and then the file, for example "pull: ", the path
        // and ": there is a file".
        QVERIFY2(r.err.contains(args.first() + QLatin1String(": ") + record + QLatin1String(": there is a file")),
                 qPrintable(r.err));
        // Refusing is not enough: the file must still hold the same bytes, neither emptied nor
        // added to.
        QCOMPARE(readFile(record), QByteArray("the installer's own notes\n"));
        // A line with "<-" would mean that something had reached the device, so the file has to be
        // checked before the first frame is sent.
        for (const QString &line : log.lines())
            QVERIFY2(!line.startsWith(QLatin1String("<-")), qPrintable(line));
    }
};

QTEST_GUILESS_MAIN(TestToolRecord)
#include "tst_tool_record.moc"
