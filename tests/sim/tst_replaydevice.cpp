/*
 * Checks the replay of a recorded line session. A text record is parsed into a ReplayScript, whose
 * steps pair each frame written with the answers read after it, and a ReplayDevice gives these
 * answers out as frames come in. Most tests run a fresh device on the shared Session with made-up
 * times in milliseconds, then look at its answers, its position in the script and its log. The
 * last test starts the simulator program and talks to it over its terminal.
 */
#include "ReplayDevice.h"

#include "link/LineRecordFormat.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

// A record from its lines "ELAPSED DIR BYTES" (the clock and link filled in).
QByteArray recordOf(const QList<QByteArray> &lines)
{
    QByteArray text = LineRecordFormat::headerLine(QStringLiteral("corvane-tool pull"), QStringLiteral("then"));
    // The elapsed time is cut off at the first space and the link name put in behind it: "53 <
    // (01hello" becomes "10:00:00.000 53 tool < (01hello".
    for (const QByteArray &l : lines)
        text += "10:00:00.000 " + l.left(l.indexOf(' ')) + " tool" + l.mid(l.indexOf(' ')) + '\n';
    return text;
}

ReplayScript scriptOf(const QList<QByteArray> &lines)
{
    LineRecordFormat::Record record;
    QString problem;
    ReplayScript script;
    // QVERIFY holds a bare return and cannot be used in a function that returns a value, so a bad
    // record is only warned about here.
    if (!LineRecordFormat::parse(recordOf(lines), &record, &problem)
        || !ReplayScript::fromRecord(record, &script, &problem))
        qWarning("%s", qPrintable(problem));
    return script;
}

// A short session: greeting, a parameter command sent twice (the first got
// no answer), two meter polls, farewell.
const QList<QByteArray> Session{
    "0 # open /dev/pts/3",
    "3 > (01hello",
    "53 < (01hello",
    "60 > (01$0251181",
    "220 > (01$0251181",
    "280 < (01$025",
    "290 < 1181",
    "400 > (01ME",
    "450 < (01M000000000000000000000000000000000000000000000000",
    "500 > (01ME",
    "550 < (01M111111111111111111111111111111111111111111111111",
    "600 > (01bye",
    "800 < (01bye",
};

// Delays and the borders between chunks are lost; a test that needs them compares the answers
// themselves.
QByteArray bytesOf(const QList<Answer> &answers)
{
    QByteArray out;
    for (const Answer &a : answers)
        out += a.bytes;
    return out;
}

QStringList logOf(ReplayDevice &device)
{
    QStringList out;
    for (const LogEntry &e : device.takeLog())
        out << e.format();
    return out;
}

} // namespace

// The replay of a line record: the answers it gives to the frames of a run
// that goes as the recording went, and to one that does not.
class TestReplayDevice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each frame gets what the program read after it, each chunk halfway
    // between the read before it and the read that took it.
    void stepsCarryTheChunksAtTheMiddleOfTheirGaps()
    {
        const ReplayScript script = scriptOf(Session);
        // Six lines of Session are writes (">"): the greeting, the command twice, two polls and
        // the farewell.
        QCOMPARE(script.steps.size(), 6);
        QCOMPARE(script.steps[0].frame, QByteArray("(01hello"));
        QCOMPARE(script.steps[0].lineNumber, 3);
        // Written at 3 and read at 53: (3 + 53) / 2 - 3 = 25 ms after the frame.
        QCOMPARE(script.steps[0].answers, (QList<Answer>{{"(01hello", 25, false}}));
        QVERIFY(script.steps[1].answers.isEmpty()); // the unanswered first send
        // (220 + 280) / 2 - 220, then (280 + 290) / 2 - 220
        QCOMPARE(script.steps[2].answers, (QList<Answer>{{"(01$025", 30, false}, {"1181", 65, false}}));
        // (600 + 800) / 2 - 600 = 100.
        QCOMPARE(script.steps[5].answers, (QList<Answer>{{"(01bye", 100, false}}));
    }

    void aRunAsRecordedGetsTheRecordedAnswers()
    {
        ReplayDevice device(scriptOf(Session));
        QCOMPARE(bytesOf(device.receive("(01hello", 0)), QByteArray("(01hello"));
        // The same frame gets silence first and its answer the second time, as in the recording:
        // the position in the script decides, not the text of the frame alone.
        QVERIFY(device.receive("(01$0251181", 100).isEmpty());
        QCOMPARE(bytesOf(device.receive("(01$0251181", 200)), QByteArray("(01$0251181"));
        // In pieces, and two frames in one read.
        QVERIFY(device.receive("(01", 300).isEmpty());
        // The beginning (01 fits recorded frames and waits; the ME completes it.
        QCOMPARE(bytesOf(device.receive("ME", 301)).left(4), QByteArray("(01M"));
        QCOMPARE(device.receive("(01ME(01bye", 400).size(), 2);
        // All six steps are used up, and a negative deadline says that the device waits for
        // nothing more.
        QCOMPARE(device.position(), 6);
        QVERIFY(device.nextDeadline() < 0);
        const QStringList log = logOf(device);
        QCOMPARE(log.first(), QStringLiteral("<- (01hello"));
        QVERIFY(log.last().contains(QLatin1String("the record ends here")));
        // Lines with "!!" report frames the record does not have; a run that follows the recording
        // has none.
        for (const QString &line : log)
            QVERIFY2(!line.startsWith(QLatin1String("!!")), qPrintable(line));
    }

    void aRunThatStraysIsFollowed_data()
    {
        QTest::addColumn<QList<QByteArray>>("frames");
        QTest::addColumn<QList<QByteArray>>("answers");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("logged");
        // One meter poll more than the recording had: the poll's answer again.
        QTest::newRow("a poll more") << QList<QByteArray>{"(01hello", "(01$0251181", "(01$0251181",
                                                          "(01ME",    "(01ME",       "(01ME"}
                                     << QList<QByteArray>{"(01hello", "",        "(01$0251181",
                                                          "(01M000",  "(01M111", "(01M111"}
                                     << 5 << "answered as on line 11 again";
        // The command went through at once this time: the rest of the
        // record is found further on.
        QTest::newRow("one resend less") << QList<QByteArray>{"(01hello", "(01$0251181", "(01ME"}
                                         << QList<QByteArray>{"(01hello", "", "(01M000"} << 4 << "";
        QTest::newRow("polls left out") << QList<QByteArray>{"(01hello", "(01bye"}
                                        << QList<QByteArray>{"(01hello", "(01bye"} << 6
                                        << "skipped 4 recorded frame(s), from line 5 on";
        // The unknown frame does not move the position. The command after it then meets its
        // recorded first send, which had no answer, and brings the position to 2.
        QTest::newRow("a frame the record lacks")
            << QList<QByteArray>{"(01hello", "(01$0271001", "(01$0251181"} << QList<QByteArray>{"(01hello", "", ""} << 2
            << "!! not in the record, not answered: (01$0271001 (next on line 5: (01$0251181)";
    }

    void aRunThatStraysIsFollowed()
    {
        QFETCH(QList<QByteArray>, frames);
        QFETCH(QList<QByteArray>, answers);
        QFETCH(int, position);
        QFETCH(QString, logged);
        ReplayDevice device(scriptOf(Session));
        qint64 now = 0;
        for (qsizetype i = 0; i < frames.size(); ++i) {
            // Time moves on by 200 ms with each frame.
            const QByteArray got = bytesOf(device.receive(frames[i], now += 200));
            // Only the beginning is compared, so "(01M111" can stand for the whole reply. An empty
            // expectation would match anything this way, so the next check asks whether there was
            // an answer at all.
            QCOMPARE(got.left(answers[i].size()), answers[i]);
            QCOMPARE(got.isEmpty(), answers[i].isEmpty());
        }
        QCOMPARE(device.position(), position);
        const QString log = logOf(device).join(QLatin1Char('\n'));
        QVERIFY2(log.contains(logged), qPrintable(log));
    }

    // A frame that could still become a recorded one waits; once the line
    // is quiet it is taken as it is.
    void aFrameThatStopsShortIsRefusedOnceTheLineIsQuiet()
    {
        ReplayDevice device(scriptOf(Session));
        QVERIFY(device.receive("(01hel", 1000).isEmpty());
        // The quiet time counts from the last bytes received. At 1050 it is still running, by 1100
        // it is over.
        QCOMPARE(device.nextDeadline(), 1000 + ReplayDevice::QuietGapMs);
        QVERIFY(device.idle(1050).isEmpty());
        QVERIFY(device.idle(1100).isEmpty());
        QVERIFY(device.nextDeadline() < 0);
        QVERIFY(logOf(device).join('\n').contains(QLatin1String("not in the record, not answered: (01hel")));
        // Garbage that no recorded frame begins with does not hold up the next frame.
        QCOMPARE(bytesOf(device.receive("\x01\x02(01hello", 1200)), QByteArray("(01hello"));
        // Neither the refused frame nor the garbage used up a step; only the greeting did.
        QCOMPARE(device.position(), 1);
    }

    void recordsWithoutFramesOrDamagedAreRefused_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("problem");
        QTest::newRow("only reads") << recordOf({"0 # open x", "5 < (01hello"}) << "holds no frame written";
        QTest::newRow("damaged line") << recordOf({"5 > (01hello", "9 < \\y"}) << "line 3: unknown escape";
        QTest::newRow("not a record") << QByteArray("{\"json\": 1}\n") << "line 1: not a line record";
        // The literal is split so that the E is not read as one more hex digit of \x7f. The length
        // is given because the bytes contain zeros, at which a constructor without it would stop.
        QTest::newRow("binary") << QByteArray("\x7f"
                                              "ELF\x02\x01\x01\0\0\0\0",
                                              12)
                                << "not a line record";
    }

    void recordsWithoutFramesOrDamagedAreRefused()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, problem);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("r.txt"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
        // Closing writes out what QFile still buffers; load() opens the file by its path and would
        // otherwise miss it.
        f.close();
        ReplayScript script;
        QString why;
        QVERIFY(!ReplayScript::load(path, &script, &why));
        // The message starts with the path, so the user sees which file was refused.
        QVERIFY2(why.startsWith(path + QLatin1String(": ")) && why.contains(problem), qPrintable(why));
        QVERIFY(!ReplayScript::load(dir.filePath(QStringLiteral("missing.txt")), &script, &why));
    }

    // The program itself: a damaged record stops it with the bad-input
    // code; a good one is answered on its terminal.
    void theProgramReplaysOrRefuses()
    {
        QTemporaryDir dir;
        const QString damaged = dir.filePath(QStringLiteral("damaged.txt"));
        const QString good = dir.filePath(QStringLiteral("good.txt"));
        for (const auto &[path, text] :
             {std::pair{damaged, recordOf({"5 > (01hello", "x"})}, std::pair{good, recordOf(Session)}}) {
            // The file is closed at the end of each round, so both records are complete on disk
            // before a program starts.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(text);
        }
        QProcess refused;
        refused.start(QStringLiteral(CORVANE_SIM_PATH), {QStringLiteral("--replay"), damaged});
        QVERIFY(refused.waitForFinished(10000));
        QCOMPARE(refused.exitCode(), 2);
        QVERIFY(refused.readAllStandardError().contains("--replay: " + damaged.toLocal8Bit() + ": line 3:"));
        // The record is good this time: --replay together with --silent is what gets refused, with
        // the same exit code.
        refused.start(QStringLiteral(CORVANE_SIM_PATH), {QStringLiteral("--replay"), good, QStringLiteral("--silent")});
        QVERIFY(refused.waitForFinished(10000));
        QCOMPARE(refused.exitCode(), 2);

        QProcess sim;
        sim.start(QStringLiteral(CORVANE_SIM_PATH), {QStringLiteral("--replay"), good});
        QVERIFY(sim.waitForStarted(5000));
        QElapsedTimer timer;
        timer.start();
        // No event loop runs here, so the output arrives only through waitForReadyRead(), and
        // perhaps in pieces; the loop goes on until a whole line is there or 5 s are over.
        while (!sim.canReadLine() && timer.elapsed() < 5000)
            sim.waitForReadyRead(100);
        const QString line = QString::fromLocal8Bit(sim.readLine()).trimmed();
        QVERIFY2(line.startsWith(QLatin1String("replaying ") + good
                                 + QLatin1String(" (6 frames, written by "
                                                 "corvane-tool pull) on /dev/")),
                 qPrintable(line));
        // The last word of the line is the path of the terminal.
        const QString terminal = line.section(QLatin1Char(' '), -1);
        // O_NOCTTY keeps the terminal from becoming the test's controlling one, and O_NONBLOCK
        // keeps a read without data from hanging.
        const int fd = ::open(QFile::encodeName(terminal).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        QVERIFY(fd >= 0);
        // Raw mode is needed because a terminal otherwise echoes its input and holds it back until
        // a line end, which frames do not have.
        termios tio{};
        ::tcgetattr(fd, &tio);
        ::cfmakeraw(&tio);
        ::tcsetattr(fd, TCSANOW, &tio);
        QCOMPARE(::write(fd, "(01hello", 8), ssize_t(8));
        QByteArray got;
        // The answer may come in pieces. The timer has been running since the program started, so
        // the 10 s include the wait for its first line.
        while (got.size() < 8 && timer.elapsed() < 10000) {
            pollfd p{fd, POLLIN, 0};
            char buffer[64];
            if (::poll(&p, 1, 50) > 0)
                if (const ssize_t n = ::read(fd, buffer, sizeof buffer); n > 0)
                    got.append(buffer, n);
        }
        ::close(fd);
        QCOMPARE(got, QByteArray("(01hello"));
        // terminate() sends SIGTERM here; exit code 0 shows that the program ends in an orderly
        // way on it.
        sim.terminate();
        QVERIFY(sim.waitForFinished(5000));
        QCOMPARE(sim.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TestReplayDevice)
#include "tst_replaydevice.moc"
