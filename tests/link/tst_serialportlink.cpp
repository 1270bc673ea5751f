#include "FakeWaiter.h"
#include "RecordingObserver.h"
#include "TestPty.h"

#include "link/CommandExchange.h"
#include "link/DeviceSession.h"
#include "link/PortScan.h"
#include "link/SerialPortLink.h"
#include "link/Waiter.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <atomic>
#include <thread>

#include <termios.h>

// The QSerialPort adapter over real pseudo-terminals. Nothing here runs the
// event loop unless the test says so: the exchanges block the
// user-interface thread, and the adapter must move bytes by itself.
class TestSerialPortLink : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void opensAt19200EightNoParityOneStop()
    {
        TestPty pty;
        QVERIFY(pty.isValid());
        SerialPortLink link;
        link.setPortName(pty.slavePath());
        QVERIFY2(link.open(), qPrintable(link.errorText()));
        QVERIFY(link.isOpen());
        termios t{};
        QCOMPARE(::tcgetattr(pty.masterFd(), &t), 0);
        QCOMPARE(cfgetospeed(&t), speed_t(B19200));
        QCOMPARE(t.c_cflag & CSIZE, tcflag_t(CS8));
        QCOMPARE(t.c_cflag & (PARENB | CSTOPB | CRTSCTS), tcflag_t(0));
        link.close();
        QVERIFY(!link.isOpen());
    }

    void readsWhileTheThreadIsBlocked()
    {
        TestPty pty;
        SerialPortLink link;
        link.setPortName(pty.slavePath());
        QVERIFY(link.open());
        QSignalSpy announced(&link, &SerialLink::dataReceived);

        pty.write("(07$0251181");
        BlockingWaiter().wait(60); // no event loop runs
        link.setReadLength(7);
        QCOMPARE(link.read(), QByteArray("(07$025"));
        QCOMPARE(link.bytesAvailable(), 4);
        link.setReadLength(0);
        QCOMPARE(link.read(), QByteArray("1181"));
        QCOMPARE(link.read(), QByteArray());
        QCOMPARE(announced.count(), 0); // taken inside an exchange, not announced
    }

    void leftoversAreAnnouncedAfterTheExchange()
    {
        TestPty pty;
        SerialPortLink link;
        link.setPortName(pty.slavePath());
        QVERIFY(link.open());
        QSignalSpy announced(&link, &SerialLink::dataReceived);
        pty.write("(07hello(07M050");
        BlockingWaiter().wait(30);
        link.setReadLength(8);
        QCOMPARE(link.read(), QByteArray("(07hello"));
        QCOMPARE(announced.count(), 0);
        QCoreApplication::processEvents();
        QCOMPARE(announced.count(), 1);
        link.setReadLength(0);
        QCOMPARE(link.read(), QByteArray("(07M050"));
        QCoreApplication::processEvents();
        QCOMPARE(announced.count(), 1);
    }

    void writesWhileTheThreadIsBlocked()
    {
        TestPty pty;
        SerialPortLink link;
        link.setPortName(pty.slavePath());
        QVERIFY(link.open());
        const QByteArray frame(1022, 'P');
        link.write("(07hello");
        link.write(frame);
        QCOMPARE(pty.read(1000, 8 + 1022), QByteArray("(07hello") + frame);
    }

    void announcesDataFromTheEventLoop()
    {
        TestPty pty;
        SerialPortLink link;
        link.setPortName(pty.slavePath());
        QVERIFY(link.open());
        QSignalSpy announced(&link, &SerialLink::dataReceived);
        pty.write("(07M");
        QTRY_VERIFY(announced.count() > 0);
        QCOMPARE(link.read(), QByteArray("(07M"));
    }

    // A reply that trickles in, a character or two at a time as at 19200
    // baud, is announced once, whole, after the gathering time.
    void trickledReplyIsAnnouncedOnce()
    {
        TestPty pty;
        SerialPortLink link;
        link.setGathering(SerialPortLink::MeterGatherMs);
        link.setPortName(pty.slavePath());
        QVERIFY(link.open());
        QByteArray received;
        int announcements = 0;
        connect(&link, &SerialLink::dataReceived, &link, [&] {
            ++announcements;
            received += link.read();
        });
        const QByteArray reply = "(07M050060070080090100";
        QElapsedTimer clock;
        clock.start();
        for (qsizetype i = 0; i < reply.size(); i += 2) {
            pty.write(reply.mid(i, 2));
            BlockingWaiter().wait(1);
            if (i == 0)
                QCoreApplication::processEvents(); // the first arrival starts the gathering
        }
        const bool withinGathering = clock.elapsed() < SerialPortLink::MeterGatherMs;
        QCOMPARE(announcements, 0);
        QTRY_COMPARE(received, reply);
        if (withinGathering) // a busy machine may have split it
            QCOMPARE(announcements, 1);
        QTest::qWait(3 * SerialPortLink::MeterGatherMs);
        QVERIFY(announcements <= 2);

        // The next arrival is announced again.
        pty.write("(07hello");
        QTRY_COMPARE(received, reply + "(07hello");
    }

    // After a read the gathering port stays quiet: the next read (the meter
    // tick's) takes what came meanwhile; without one, the end of the
    // gathering announces it.
    void readLeavesTheGatheringPortQuiet()
    {
        TestPty pty;
        SerialPortLink link;
        link.setGathering(SerialPortLink::MeterGatherMs);
        link.setPortName(pty.slavePath());
        QVERIFY(link.open());
        QSignalSpy announced(&link, &SerialLink::dataReceived);
        QCOMPARE(link.read(), QByteArray());

        pty.write("(07M050");
        QTest::qWait(SerialPortLink::MeterGatherMs / 3); // the event loop runs
        QCOMPARE(announced.count(), 0);
        QCOMPARE(link.read(), QByteArray("(07M050"));

        pty.write("(07M060");
        QTRY_COMPARE(announced.count(), 1);
        QCOMPARE(link.read(), QByteArray("(07M060"));
        QTest::qWait(2 * SerialPortLink::MeterGatherMs); // nothing more came: no announcement
        QCOMPARE(announced.count(), 1);
    }

    void hangUpWhileGatheringIsReportedOnce()
    {
        TestPty pty;
        SerialPortLink link;
        link.setPortName(pty.slavePath());
        QVERIFY(link.open());
        link.setGathering(SerialPortLink::MeterGatherMs);
        QSignalSpy lost(&link, &SerialLink::deviceLost);
        connect(&link, &SerialLink::dataReceived, &link, [&] { link.read(); });
        pty.write("(07M0");
        BlockingWaiter().wait(5);
        QCoreApplication::processEvents(); // gathering
        pty.hangUp();
        QTRY_COMPARE(lost.count(), 1);
        QVERIFY(!link.isOpen());
        QTest::qWait(3 * SerialPortLink::MeterGatherMs);
        QCOMPARE(lost.count(), 1);
    }

    void hangUpIsReportedOnce()
    {
        TestPty pty;
        SerialPortLink link;
        link.setPortName(pty.slavePath());
        QVERIFY(link.open());
        QSignalSpy lost(&link, &SerialLink::deviceLost);
        pty.hangUp();
        QTRY_COMPARE(lost.count(), 1);
        QVERIFY(!link.isOpen());
        QTest::qWait(200); // the port would keep raising errors if it were left open
        QCOMPARE(lost.count(), 1);
        link.write("(07ME");
        QCOMPARE(link.read(), QByteArray());
    }

    void hangUpDuringAnExchange()
    {
        TestPty pty;
        SerialPortLink link;
        link.setPortName(pty.slavePath());
        QVERIFY(link.open());
        QSignalSpy lost(&link, &SerialLink::deviceLost);
        pty.hangUp();
        BlockingWaiter().wait(20);
        QCOMPARE(link.read(), QByteArray());
        QCOMPARE(lost.count(), 1);
        QVERIFY(!link.isOpen());
        link.read();
        link.write("(07$0251181");
        QCoreApplication::processEvents();
        QCOMPARE(lost.count(), 1);
    }

    void opensAgainOnceTheDeviceIsBack()
    {
        SerialPortLink link;
        {
            TestPty first;
            link.setPortName(first.slavePath());
            QVERIFY(link.open());
            first.hangUp();
            QTRY_VERIFY(!link.isOpen());
        }
        TestPty second;
        link.setPortName(second.slavePath());
        QVERIFY2(link.open(), qPrintable(link.errorText()));
        link.write("(07hello");
        QCOMPARE(second.read(1000, 8), QByteArray("(07hello"));
        second.write("(07hello");
        BlockingWaiter().wait(20);
        QCOMPARE(link.read(), QByteArray("(07hello"));
    }

    void portIsHeldExclusively()
    {
        TestPty pty;
        QVERIFY(PortScan::probe(pty.slavePath()));
        SerialPortLink holder;
        holder.setPortName(pty.slavePath());
        QVERIFY(holder.open());
        QVERIFY(!PortScan::probe(pty.slavePath()));
        SerialPortLink second;
        second.setPortName(pty.slavePath());
        QVERIFY(!second.open());
        QVERIFY(!second.errorText().isEmpty());
        holder.close();
        QVERIFY(PortScan::probe(pty.slavePath()));
    }

    void missingDevice()
    {
        SerialPortLink link;
        QSignalSpy lost(&link, &SerialLink::deviceLost);
        link.setPortName(QStringLiteral("/dev/corvane-no-such-port"));
        QVERIFY(!link.open());
        QVERIFY(!link.errorText().isEmpty());
        QVERIFY(!PortScan::probe(QStringLiteral("/dev/corvane-no-such-port")));
        QVERIFY(!PortScan::probe(QString()));
        QCoreApplication::processEvents();
        QCOMPARE(lost.count(), 0);
    }

    void floodIsBounded()
    {
        TestPty pty;
        SerialPortLink link;
        link.setPortName(pty.slavePath());
        QVERIFY(link.open());
        qint64 written = 0;
        for (int i = 0; i < 64; ++i)
            written += pty.write(QByteArray(4096, '\xff'));
        QVERIFY(written > 0);
        qint64 taken = 0;
        for (int i = 0; i < 100 && taken < written; ++i) {
            const QByteArray chunk = link.read();
            QVERIFY(chunk.size() <= SerialPortLink::ReadBufferLimit);
            taken += chunk.size();
        }
        QCOMPARE(taken, written);
    }

    void commandExchangeWithARealPort()
    {
        TestPty pty;
        SerialPortLink link;
        link.setPortName(pty.slavePath());
        QVERIFY(link.open());
        std::atomic<bool> stop{false};
        std::thread device([&] {
            QByteArray seen;
            while (!stop) {
                seen += pty.read(20);
                if (seen.size() >= 11) {
                    pty.write(seen.left(7)); // the echo of the first seven characters
                    seen.remove(0, 11);
                }
            }
        });
        BlockingWaiter waiter;
        RecordingObserver observer;
        DeviceSession session;
        session.deviceId = "07";
        CommandExchange exchange(LinkContext{link, waiter, session, observer});
        const CommandExchange::Outcome outcome = exchange.sendCommand("$0251181");
        stop = true;
        device.join();
        QCOMPARE(outcome, CommandExchange::Outcome::Accepted);
        QCOMPARE(observer.messages, QStringList{QStringLiteral("Responsion..................[ Ok ]")});
    }
};

QTEST_GUILESS_MAIN(TestSerialPortLink)
#include "tst_serialportlink.moc"
