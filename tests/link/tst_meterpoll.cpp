/*
 * Follows the meter levels from the frame text through decodeMeterFrame to MeterLamps, and checks
 * when MeterPoller asks for frames or reopens the port. With PollRig a frame is fed straight into
 * the ReceivePath, and the next tick takes it out and requests another. The controller tests go
 * the longer way, from a FakeDevice over the link to the observer. The poller is steered by two
 * session flags: connected allows requests and reopening, and a cleared linkIdle holds them off
 * while an exchange runs.
 */
#include "FakeDevice.h"
#include "FakeSerialLink.h"
#include "FakeWaiter.h"
#include "RecordingObserver.h"

#include "link/DeviceController.h"
#include "link/DeviceSession.h"
#include "link/LinkTexts.h"
#include "link/MeterFrame.h"
#include "link/MeterPoller.h"
#include "link/ReceivePath.h"

#include "model/ProgramImage.h"

#include <QTest>

namespace {

// Levels 0 and 1 are the inputs and 2 to 7 the outputs; the flags hold one digit for each output
// and are 0 unless given.
QByteArray frame(const std::array<int, 8> &levels, const std::array<int, 6> &flags = {})
{
    return FakeDevice::meterFrameText("07", levels, flags);
}

// Members are built in the order declared, and later ones refer to earlier ones: the link to the
// waiter, receive to the session, the poller to them all. Keep that order when adding to the rig.
struct PollRig {
    FakeWaiter waiter;
    FakeSerialLink link{&waiter};
    RecordingObserver observer;
    DeviceSession session;
    ReceivePath receive{session};
    MeterPoller poller{LinkContext{link, waiter, session, observer}, receive};

    PollRig()
    {
        session.deviceId = "07";
        session.connected = true;
        session.linkIdle = true;
        link.setPortName(QStringLiteral("/dev/fake"));
        // Counts as the first open, so openCount() is 1 before the first tick and 2 after one
        // reopen.
        link.open();
    }

    // Counts the writes that equal the request exactly, so other traffic does not matter.
    int meterRequests() const { return int(link.writes().count("(07ME")); }
};

} // namespace

class TestMeterPoll : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fieldNumbers_data()
    {
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<int>("number");
        QTest::newRow("095") << QByteArray("095") << 95;
        QTest::newRow("200") << QByteArray("200") << 200;
        // Reading stops at the first character that is no digit, so the second 9 is ignored.
        QTest::newRow("9x9") << QByteArray("9x9") << 9;
        QTest::newRow("no digits") << QByteArray("abc") << 0;
        // Neither blanks nor a sign are skipped, unlike in atoi; a field has to begin with a digit
        // to count.
        QTest::newRow("leading blank") << QByteArray(" 95") << 0;
        QTest::newRow("sign") << QByteArray("-95") << 0;
        QTest::newRow("empty") << QByteArray() << 0;
    }

    void fieldNumbers()
    {
        QFETCH(QByteArray, field);
        QFETCH(int, number);
        QCOMPARE(MeterFrame::leadingNumber(field), number);
    }

    void levelsAreLimited()
    {
        // Levels are held between 15 and 130: 200, 999 and 131 become 130, 0 and 14 become 15, and
        // the limits themselves and 90 pass unchanged.
        const MeterReading r = decodeMeterFrame(frame({200, 0, 999, 15, 130, 14, 131, 90}));
        QCOMPARE(r.inputLevels, (std::array<int, 2>{130, 15}));
        QCOMPARE(r.outputLevels, (std::array<int, 6>{130, 15, 130, 15, 130, 90}));

        QByteArray garbage = frame({50, 50, 50, 50, 50, 50, 50, 50});
        // The fields are three characters wide and start after the four of "(07M", so this spoils
        // the first input and the next line the second. Both then read as 0, which is raised to
        // 15. The array is built with a size because a literal of NULs would count as empty.
        garbage.replace(4, 3, QByteArray(3, '\0'));
        garbage.replace(7, 3, "x12");
        QCOMPARE(decodeMeterFrame(garbage).inputLevels, (std::array<int, 2>{15, 15}));
        // A short frame: the missing fields have no digits.
        QCOMPARE(decodeMeterFrame("(07M120").outputLevels, (std::array<int, 6>{15, 15, 15, 15, 15, 15}));
    }

    void inputLampAt200()
    {
        MeterLamps lamps;
        // 200 is cut to 130 in decoding and must still light the lamp; 89 stays just below the 90
        // at which the output lamps light.
        lamps.update(decodeMeterFrame(frame({200, 89, 50, 50, 50, 50, 50, 50})), ProgramImage());
        QVERIFY(lamps.inputLower(0));
        QVERIFY(!lamps.inputLower(1));
    }

    void outputLampFollowsTheLimiter_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("limiter");
        QTest::addColumn<bool>("lit");
        // The limiter column is an index, not a level: up to 4 the lamp still lights at 95, from 5
        // on it stays dark.
        QTest::newRow("95, limiter 10") << 95 << 10 << false;
        QTest::newRow("95, limiter off") << 95 << 0 << true;
        QTest::newRow("95, limiter +0.5 dBFS") << 95 << 4 << true;
        QTest::newRow("95, limiter 0 dBFS") << 95 << 5 << false;
        // 90 is the lowest level that lights the lamp, as the next row shows with 89.
        QTest::newRow("90, limiter off") << 90 << 0 << true;
        QTest::newRow("89, limiter off") << 89 << 0 << false;
    }

    void outputLampFollowsTheLimiter()
    {
        QFETCH(int, level);
        QFETCH(int, limiter);
        QFETCH(bool, lit);
        ProgramImage image;
        image.setLimiterIndex(2, limiter);
        MeterLamps lamps;
        // Output 2 is the fifth level in the frame, after two inputs and outputs 0 and 1. Its
        // neighbour at 50 must stay dark.
        lamps.update(decodeMeterFrame(frame({50, 50, 50, 50, level, 50, 50, 50})), image);
        QCOMPARE(lamps.outputLower(2), lit);
        QVERIFY(!lamps.outputLower(1));
    }

    void upperLampsFromFlagDigits()
    {
        MeterLamps lamps;
        const ProgramImage image;
        // Lamps keep their state between updates, so all are lit first; the second frame then
        // proves that a 0 puts them out.
        lamps.update(decodeMeterFrame(frame({50, 50, 50, 50, 50, 50, 50, 50}, {1, 1, 1, 1, 1, 1})), image);
        lamps.update(decodeMeterFrame(frame({50, 50, 50, 50, 50, 50, 50, 50}, {0, 1, 0, 0, 0, 0})), image);
        for (int k = 0; k < 6; ++k)
            QCOMPARE(lamps.outputUpper(k), k == 1);

        // 7 leaves a lamp as it is; a non-digit counts as 0.
        QByteArray odd = frame({50, 50, 50, 50, 50, 50, 50, 50}, {7, 7, 0, 0, 0, 0});
        // The flag digits of outputs 0 to 3 stand at positions 46 to 49 and are written into the
        // text directly, since 'x' cannot be passed as an int.
        odd[46] = '7';
        odd[47] = '7';
        odd[48] = '1';
        odd[49] = 'x';
        lamps.update(decodeMeterFrame(odd), image);
        // Before this frame only lamp 1 was lit. The two 7s therefore leave lamp 0 dark and lamp 1
        // lit, while the 1 lights lamp 2.
        QVERIFY(!lamps.outputUpper(0));
        QVERIFY(lamps.outputUpper(1));
        QVERIFY(lamps.outputUpper(2));
        QVERIFY(!lamps.outputUpper(3));
    }

    void readyFrameIsDecodedAndNextOneAskedFor()
    {
        PollRig rig;
        // Three ticks without a frame come first, too few for a request, so the zero counters
        // below are the work of the frame.
        for (int i = 0; i < 3; ++i)
            rig.poller.tick();
        rig.receive.feed(frame({60, 61, 62, 63, 64, 65, 66, 67}));
        const std::optional<MeterReading> r = rig.poller.tick();
        QVERIFY(r.has_value());
        QCOMPARE(r->outputLevels[5], 67);
        QVERIFY(!rig.receive.meterFrameReady());
        // The tick that takes the frame also sends the next request, without waiting for the six
        // idle ticks.
        QCOMPARE(rig.meterRequests(), 1);
        QCOMPARE(rig.poller.requestCounter(), 0);
        QCOMPARE(rig.poller.silenceCounter(), 0);
        QVERIFY(!rig.poller.tick().has_value());
    }

    void readyFrameWhileAnExchangeRunsAsksForNothing()
    {
        PollRig rig;
        // A frame that has already arrived is still decoded, but a request now would mix with the
        // running exchange.
        rig.session.linkIdle = false;
        rig.receive.feed(frame({60, 61, 62, 63, 64, 65, 66, 67}));
        QVERIFY(rig.poller.tick().has_value());
        QCOMPARE(rig.meterRequests(), 0);
    }

    void sixIdleTicksRepeatTheRequestOnce()
    {
        PollRig rig;
        for (int i = 0; i < 5; ++i)
            rig.poller.tick();
        QCOMPARE(rig.meterRequests(), 0);
        rig.poller.tick();
        QCOMPARE(rig.meterRequests(), 1);
        QCOMPARE(rig.link.openCount(), 1);
    }

    void twentyOneSilentTicksReopenOnce()
    {
        PollRig rig;
        // The 21st tick without a frame closes and opens the port, with a single wait of 30.
        for (int i = 0; i < 20; ++i)
            rig.poller.tick();
        QCOMPARE(rig.link.closeCount(), 0);
        rig.poller.tick();
        QCOMPARE(rig.link.closeCount(), 1);
        QCOMPARE(rig.link.openCount(), 2);
        QVERIFY(rig.link.isOpen());
        QCOMPARE(rig.waiter.waits(), QList<int>{30});
        QCOMPARE(rig.meterRequests(), 3); // ticks 6, 12 and 18
        // Twenty more ticks stay one short of the next reopen; a silence count that was not
        // started afresh would close the port again here.
        for (int i = 0; i < 20; ++i)
            rig.poller.tick();
        QCOMPARE(rig.link.closeCount(), 1);
    }

    void exchangeHoldsTheCounters()
    {
        PollRig rig;
        // Brings the counters off zero, so the loop also proves that an exchange resets them
        // instead of just freezing them.
        for (int i = 0; i < 4; ++i)
            rig.poller.tick();
        rig.session.linkIdle = false;
        // Far more ticks than the 6 for a request or the 21 for a reopen.
        for (int i = 0; i < 100; ++i) {
            rig.poller.tick();
            QCOMPARE(rig.poller.requestCounter(), 0);
            QCOMPARE(rig.poller.silenceCounter(), 0);
        }
        QVERIFY(rig.link.writes().isEmpty());
        QCOMPARE(rig.link.closeCount(), 0);
    }

    void notConnectedNeitherAsksNorReopens()
    {
        PollRig rig;
        rig.session.connected = false;
        // Enough ticks for two reopens if the session were connected.
        for (int i = 0; i < 50; ++i)
            rig.poller.tick();
        QVERIFY(rig.link.writes().isEmpty());
        QCOMPARE(rig.link.closeCount(), 0);
    }

    void controllerCarriesFramesToTheObserver()
    {
        FakeWaiter waiter;
        FakeSerialLink link(&waiter);
        FakeDevice device(link, "07");
        // Has to be in place before connecting, because the connect ends by asking for a meter
        // frame.
        device.meterFrame = frame({95, 50, 50, 50, 95, 50, 50, 50}, {0, 0, 1, 0, 0, 0});
        RecordingObserver observer;
        DeviceSession session;
        session.portIndex = 0;
        ProgramImage image;
        device.program.setLimiterIndex(2, 0);
        DeviceController controller(link, waiter, session, image, observer);
        ConnectRequest request;
        request.deviceNumber = 7;
        request.portPath = QStringLiteral("/dev/fake");
        QCOMPARE(controller.connectDevice(request).outcome, ConnectSequence::Outcome::Connected);

        // The event loop announces the meter frame asked for at the end of the connect.
        waiter.wait(20);
        Q_EMIT link.dataReceived();
        QVERIFY(controller.receivePath().meterFrameReady());
        controller.meterTick();
        QCOMPARE(observer.readings.size(), 1);
        QCOMPARE(observer.readings[0].inputLevels[0], 95);
        QVERIFY(observer.lastLamps.inputLower(0));
        QVERIFY(observer.lastLamps.outputLower(2)); // limiter of C is off
        QVERIFY(observer.lastLamps.outputUpper(2));
        // One request came from the connect, the other from the tick that took the frame.
        QCOMPARE(link.writes().count("(07ME"), 2);
    }

    // The port may still be gathering when the tick comes: the tick takes
    // what is readable before it looks for a frame.
    void tickTakesAFrameNotYetAnnounced()
    {
        FakeWaiter waiter;
        FakeSerialLink link(&waiter);
        FakeDevice device(link, "07");
        device.meterFrame = frame({80, 50, 50, 50, 95, 50, 50, 50}, {0, 0, 0, 0, 0, 0});
        RecordingObserver observer;
        DeviceSession session;
        session.portIndex = 0;
        ProgramImage image;
        DeviceController controller(link, waiter, session, image, observer);
        ConnectRequest request;
        request.deviceNumber = 7;
        request.portPath = QStringLiteral("/dev/fake");
        QCOMPARE(controller.connectDevice(request).outcome, ConnectSequence::Outcome::Connected);

        waiter.wait(20); // readable, never announced
        // Makes sure the frame has not come in by another way, so the reading below can only come
        // from the tick's own look at the port.
        QVERIFY(!controller.receivePath().meterFrameReady());
        controller.meterTick();
        QCOMPARE(observer.readings.size(), 1);
        QCOMPARE(observer.readings[0].inputLevels[0], 80);
        QCOMPARE(link.writes().count("(07ME"), 2);
    }

    void lostDeviceEndsTheSessionOnce()
    {
        FakeWaiter waiter;
        FakeSerialLink link(&waiter);
        FakeDevice device(link, "07");
        RecordingObserver observer;
        DeviceSession session;
        // The index counts from 0 and the status line from 1, so 2 appears there as "Serial Port:
        // 3".
        session.portIndex = 2;
        ProgramImage image;
        DeviceController controller(link, waiter, session, image, observer);
        ConnectRequest request;
        request.deviceNumber = 7;
        request.portPath = QStringLiteral("/dev/fake");
        QCOMPARE(controller.connectDevice(request).outcome, ConnectSequence::Outcome::Connected);
        // Clears what the connect reported; the exact comparisons below then show that the loss
        // gives one message and one tone.
        observer.messages.clear();
        observer.tones.clear();

        link.loseDevice();
        QCOMPARE(observer.messages, QStringList{QString::fromLatin1(LinkText::PortLost)});
        QCOMPARE(observer.tones, QList<LinkObserver::Tone>{LinkObserver::Tone::Failure});
        QVERIFY(!session.connected);
        QCOMPARE(observer.connectedChanges.constLast(), false);
        QCOMPARE(observer.lines.constLast(),
                 QStringLiteral(" Device ID: 07       Program ID: 01       Serial Port:  3------No Connected"));

        const int writes = int(link.writes().size());
        QCOMPARE(controller.sendParameter("$0490181"), CommandExchange::Outcome::NotSent);
        // More than the 21 silent ticks that reopen a port in a connected session; after the loss
        // they must neither write nor open.
        for (int i = 0; i < 30; ++i)
            controller.meterTick();
        QCOMPARE(link.writes().size(), writes);
        QCOMPARE(link.openCount(), 1);

        // The device is back: connecting again works.
        QCOMPARE(controller.connectDevice(request).outcome, ConnectSequence::Outcome::Connected);
        QCOMPARE(controller.sendParameter("$0490181"), CommandExchange::Outcome::Accepted);
    }
};

// Runs on a QCoreApplication, so no display is needed. The moc output is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestMeterPoll)
#include "tst_meterpoll.moc"
