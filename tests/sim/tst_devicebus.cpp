/*
 * Checks how several virtual devices share one line: who answers, in what order, whose state
 * changes, and where foreign or broken input is logged and counted. Most tests go through Bus,
 * which feeds bytes with a made-up time and hands back the answers as plain bytes, so no test has
 * to wait. Each test builds its own line, so nothing carries over between them. The last test is
 * apart from the bus and checks the state file names.
 */
#include "DeviceBus.h"
#include "StateFile.h"

#include <QTest>

namespace {

// Drives a bus with a clock that moves 10 ms per call.
struct Bus {
    explicit Bus(const QList<int> &ids = {1, 3, 7})
        : bus(ids)
    { }

    // The clock moves before the bytes go in, so the first input arrives at 10 ms and no two
    // inputs share a time.
    QByteArray send(const QByteArray &bytes)
    {
        now += 10;
        return joined(bus.receive(bytes, now));
    }
    // Passes time without input, for frames that no further "(" brings to an end.
    QByteArray idleFor(qint64 ms)
    {
        now += ms;
        return joined(bus.idle(now));
    }
    // Joining loses the number of answers and the borders between them; a test that needs these
    // calls bus.receive() itself.
    static QByteArray joined(const QList<Answer> &answers)
    {
        QByteArray out;
        for (const Answer &a : answers)
            out += a.bytes;
        return out;
    }
    // Entries of other kinds that come with the same takeLog() call are dropped here.
    QStringList texts(LogEntry::Kind kind)
    {
        QStringList out;
        for (const LogEntry &e : bus.takeLog())
            if (e.kind == kind)
                out << e.text;
        return out;
    }
    const ProgramImage &current(int id) const { return bus.device(id).state().current; }

    DeviceBus bus;
    qint64 now = 0;
};

} // namespace

// Several virtual devices sharing one line.
class TestDeviceBus : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void eachAnswersOnlyItsOwnFrames_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("01") << QByteArray("(01hello") << QByteArray("(01hello");
        QTest::newRow("03") << QByteArray("(03bye") << QByteArray("(03bye");
        QTest::newRow("07") << QByteArray("(07K") << QByteArray("(07KE");
        // An empty answer means that the line stays silent.
        QTest::newRow("02, not on the bus") << QByteArray("(02hello") << QByteArray();
        QTest::newRow("50, not on the bus") << QByteArray("(50Q000") << QByteArray();
    }

    void eachAnswersOnlyItsOwnFrames()
    {
        QFETCH(QByteArray, frame);
        QFETCH(QByteArray, answer);
        Bus line;
        QCOMPARE(line.send(frame), answer);
    }

    void eachKeepsItsOwnState()
    {
        Bus line;
        // After 049 comes the output, then the gain code: output 1 goes to 150 in device 3, while
        // the other two keep the 181 of a fresh program.
        QCOMPARE(line.send("(03$0491150"), QByteArray("(03$0491150"));
        QCOMPARE(line.send("(07CD"), QByteArray("(07CD"));
        QCOMPARE(line.current(3).outGain(1), 150);
        QCOMPARE(line.current(1).outGain(1), 181);
        QCOMPARE(line.current(7).outGain(1), 181);
        QVERIFY(line.bus.device(7).state().panelLocked);
        QVERIFY(!line.bus.device(3).state().panelLocked);
        QVERIFY(line.bus.device(3).takeStateChanged());
        QVERIFY(!line.bus.device(1).takeStateChanged());
        // Each answers from its own program.
        QCOMPARE(line.send("(03Q000").mid(0, 4), QByteArray("(03Q"));
        QCOMPARE(line.send("(01I002"), QByteArray("(01e11"));
        QCOMPARE(line.send("(03S000"), QByteArray("(03S002"));
        QCOMPARE(line.send("(01I002"), QByteArray("(01e11"));
        // The S command filled slot 2 in device 3 alone: device 1 answers I002 with the same e11
        // before and after it.
        QVERIFY(line.bus.device(3).state().programSlots[2].used);
    }

    // Frames for other ids go by, each noted once for the whole bus.
    void foreignFramesGoBy()
    {
        Bus line;
        // The "(" of the next frame ends a frame, so (05CD is still open after this input, and the
        // third note needs the send further down.
        QCOMPARE(line.send("(05hello(05$0491150(05CD"), QByteArray());
        for (const int id : {1, 3, 7}) {
            QCOMPARE(line.current(id).outGain(1), 181);
            QVERIFY(!line.bus.device(id).state().panelLocked);
        }
        QCOMPARE(line.send("(01hello"), QByteArray("(01hello")); // ends the last foreign frame
        const QStringList notes = line.texts(LogEntry::Note);
        QCOMPARE(notes.size(), 3);
        QVERIFY(notes.first().startsWith(QLatin1String("frame for device 05 ignored: (05hello")));
        // Passing over a foreign frame is a note, not a refusal.
        QCOMPARE(line.bus.refusedCount(), 0);
    }

    // Frames in one piece of input are answered in their order, whoever they are for.
    void answersInTheOrderOfTheFrames()
    {
        Bus line;
        // Five frames give four answers, since no device has id 02.
        const QList<Answer> answers = line.bus.receive("(07hello(02hello(01hello(03ME(07bye", 10);
        QCOMPARE(answers.size(), 4);
        QCOMPARE(answers[0].bytes, QByteArray("(07hello"));
        QCOMPARE(answers[1].bytes, QByteArray("(01hello"));
        QCOMPARE(answers[2].bytes.left(4), QByteArray("(03M"));
        // An M reply has 4 characters of head, 8 levels of 3 digits, 18 zeros and 6 flags: 4 + 24
        // + 18 + 6 = 52.
        QCOMPARE(answers[2].bytes.size(), 52);
        QCOMPARE(answers[3].bytes, QByteArray("(07bye"));
    }

    // A frame cut short by the next one is its own device's concern.
    void downloadCutShortIsAskedForAgainByItsDevice()
    {
        Bus line;
        QCOMPARE(line.send("(03P00000FF"), QByteArray());
        // The new "(" shows that the download will not be finished, so device 3 asks again with
        // (03P000 before device 1 gets its turn.
        QCOMPARE(line.send("(01hello"), QByteArray("(03P000(01hello"));
        const QStringList complaints = line.texts(LogEntry::Complaint);
        QCOMPARE(complaints.size(), 1);
        QVERIFY(complaints.first().startsWith(QLatin1String("03: incomplete frame dropped")));
    }

    void inputNoDeviceTakesIsRefusedOnce()
    {
        Bus line;
        QCOMPARE(line.send("xyz(0Ahello"), QByteArray());
        // No "(" follows, so the quiet time is there to close what is still open before the log is
        // read.
        QCOMPARE(line.idleFor(200), QByteArray());
        const QStringList complaints = line.texts(LogEntry::Complaint);
        QCOMPARE(complaints.size(), 2);
        QVERIFY(complaints[0].startsWith(QLatin1String("3 bytes outside a frame")));
        QVERIFY(complaints[1].startsWith(QLatin1String("no device id")));
        QCOMPARE(line.bus.refusedCount(), 2);
        QCOMPARE(line.send("(07zz"), QByteArray()); // an unknown command to 07 is 07's
        QCOMPARE(line.idleFor(200), QByteArray());
        // A frame with a valid id is counted by the device it names; the bus's own count above
        // covers input that reached no device.
        QCOMPARE(line.bus.device(7).refusedCount(), 1);
    }

    void faultsOfOneDevice()
    {
        Bus line;
        // The other faults keep their defaults, and only device 3 is touched: 01 and 07 still
        // answer from the same input.
        line.bus.device(3).setFaults(Faults{.silent = true});
        QCOMPARE(line.send("(01hello(03hello(07hello"), QByteArray("(01hello(07hello"));
        QVERIFY(line.texts(LogEntry::Note).contains(QLatin1String("03: not answered on purpose (silent fault)")));
    }

    // One device alone is the device as it always was.
    void oneDeviceIsTheDeviceAlone()
    {
        Bus line({7});
        QCOMPARE(line.bus.ids(), QList<int>{7});
        // (01hello is still open here; the "(" of the next send ends it, so the note is read after
        // that.
        QCOMPARE(line.send("(07hello(01hello"), QByteArray("(07hello"));
        QCOMPARE(line.send("(07bye"), QByteArray("(07bye"));
        const QStringList notes = line.texts(LogEntry::Note);
        QCOMPARE(notes.size(), 1);
        QVERIFY(notes.first().startsWith(QLatin1String("frame for device 01 ignored")));
    }

    void unknownIdIsRefused()
    {
        DeviceBus bus({1, 3});
        // An id that is not on the bus throws and does not create a device.
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, bus.device(2));
    }

    void stateFileOfEachId_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("file");
        // The id goes in as two digits before the last extension of the file name. A dot in a
        // folder name or at the start of the file name begins no extension, so there the id goes
        // at the end.
        QTest::newRow("extension") << QStringLiteral("/tmp/bus.json") << QStringLiteral("/tmp/bus-07.json");
        QTest::newRow("none") << QStringLiteral("bus") << QStringLiteral("bus-07");
        QTest::newRow("dot in the folder") << QStringLiteral("/tmp/a.d/bus") << QStringLiteral("/tmp/a.d/bus-07");
        QTest::newRow("hidden") << QStringLiteral("/tmp/.bus") << QStringLiteral("/tmp/.bus-07");
        QTest::newRow("two dots") << QStringLiteral("bus.state.json") << QStringLiteral("bus.state-07.json");
    }

    void stateFileOfEachId()
    {
        QFETCH(QString, path);
        QFETCH(QString, file);
        QCOMPARE(StateFile::pathForId(path, 7), file);
    }
};

QTEST_GUILESS_MAIN(TestDeviceBus)
#include "tst_devicebus.moc"
