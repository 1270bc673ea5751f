#include "BusyProgram.h"
#include "EventRecorder.h"
#include "SessionRig.h"
#include "WatchedLink.h"

#include "SimulatorHost.h"

#include "link/CommandBodies.h"
#include "link/DeviceController.h"
#include "link/DeviceSession.h"
#include "link/LinkTexts.h"
#include "link/Waiter.h"
#include "model/ProgramImage.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

constexpr int DeviceNumber = 7;
const QByteArray Id = "07";
// Upper bounds of the waiting loops: far above what the protocol needs, so
// that a busy machine only makes the tests slower, never wrong.
constexpr int LongWaitMs = 15000;

const QString Ok = QString::fromLatin1(LinkText::ResponseOk);
const QString Error = QString::fromLatin1(LinkText::ResponseError);

QString frameText(const QByteArray &body)
{
    return WatchedLink::writeOf('(' + Id + body);
}

// The session's parts against device DeviceNumber, unpaced.
struct Rig : SessionRig {
    explicit Rig(const QString &linkPath)
        : SessionRig(DeviceNumber, linkPath, false)
    { }
};

using ImageEdit = std::function<void(ProgramImage &)>;

} // namespace

// The program's link code (QSerialPort adapter, blocking waits, connect and
// disconnect sequences, command exchange, receive path, meter poll) against
// the virtual device over a pseudo-terminal. These take real time: every
// connect waits 2 s for the upload, as it does with a device.
class TestLinkDevice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void downloadThenUploadBringsBackEveryField();
    void uploadKeepsTheProgramsReservedBytes();
    void parameterCommandsAreEchoedAndApplied();
    void meterFramesFollowTheTickAndTheProgram();
    void silentDeviceGetsSeventeenWritesThenThePortIsReopened();
    void hungUpTerminalIsReportedOnceAndReconnectWorks_data();
    void hungUpTerminalIsReportedOnceAndReconnectWorks();

private:
    QTemporaryDir m_dir;
    int m_runs = 0;
    std::unique_ptr<Rig> m_rig;
};

void TestLinkDevice::init()
{
    QVERIFY(m_dir.isValid());
    m_rig = std::make_unique<Rig>(m_dir.filePath(QStringLiteral("com-%1").arg(++m_runs)));
    QString error;
    QVERIFY2(m_rig->host.start(&error), qPrintable(error));
}

void TestLinkDevice::cleanup()
{
    m_rig.reset();
}

void TestLinkDevice::downloadThenUploadBringsBackEveryField()
{
    Rig &rig = *m_rig;
    const ProgramImage busy = BusyProgram::make();
    QVERIFY(!ProgramImage(busy).checkRanges());

    // The device's own reserved bytes, which a download does not replace.
    DeviceState device = DeviceState::factory();
    BusyProgram::markReserved(device.current, 0x30);
    rig.host.setState(device);
    rig.image = busy;

    const ConnectSequence::Result result = rig.connect(true);
    QCOMPARE(result.outcome, ConnectSequence::Outcome::Connected);
    QVERIFY(result.downloaded);
    QVERIFY(!result.upload.dataError);
    QVERIFY(result.upload.issues.isEmpty());

    // The device runs the program, with its own number, valid flag and the
    // bytes that are not transferred.
    ProgramImage onDevice = busy;
    onDevice.setProgramId(device.current.programId());
    onDevice.setByte(ImageOffset::programValid, 1);
    for (int k = 0; k < ProgramImage::OutputCount; ++k) {
        const int at = outputOffset(k) + OutputField::outReserved;
        onDevice.setBytes(at, device.current.bytes(at, 2));
    }
    onDevice.setBytes(ImageOffset::imageTrailer, device.current.bytes(ImageOffset::imageTrailer, 14));
    QStringList diff = BusyProgram::differences(rig.deviceProgram(), onDevice);
    QVERIFY2(diff.isEmpty(), qPrintable(diff.join(QLatin1Char('\n'))));

    // Every transferred field came back as it was sent; the program number
    // is the device's; the reserved bytes are still the program's own.
    ProgramImage back = busy;
    back.setProgramId(DeviceState::FactorySlot);
    diff = BusyProgram::differences(rig.image, back);
    QVERIFY2(diff.isEmpty(), qPrintable(diff.join(QLatin1Char('\n'))));

    QCOMPARE(rig.observer.events,
             QStringList({
                 QStringLiteral("line:  Device ID: 07       Program ID: 00       Serial Port:  1------No Connected"),
                 QStringLiteral("message: Connecting..."),
                 QStringLiteral("message: Connection Successful..."),
                 QStringLiteral("line:  Device ID: 07       Program ID: 00       Serial Port:  1------Connected"),
                 QStringLiteral("tone: success"),
                 QStringLiteral("message: Downloading Program..."),
                 QStringLiteral("message: Downloading Program Over"),
                 QStringLiteral("tone: success"),
                 QStringLiteral("line:  Device ID: 07       Program ID: 01       Serial Port:  1------Connected"),
                 QStringLiteral("replaced"),
                 QStringLiteral("connected: yes"),
             }));
    QVERIFY(rig.session.connected);
    QVERIFY(rig.session.linkIdle);
    QVERIFY(rig.meterTimer.isActive());
    QTRY_COMPARE(rig.deviceLog.received("(07Q000"), 1);
    QCOMPARE(rig.deviceLog.received("(07hello"), 1);

    const qsizetype mark = rig.observer.events.size();
    QCOMPARE(rig.controller.disconnectDevice(), DisconnectSequence::Outcome::SaidBye);
    QCOMPARE(rig.observer.since(mark), QStringList({
                                           QStringLiteral("message: Disconnecting...!"),
                                           QStringLiteral("message: Disconnectted Successful...!"),
                                           QStringLiteral("tone: success"),
                                           QStringLiteral("connected: no"),
                                       }));
    QVERIFY(!rig.link.isOpen());
    QVERIFY(!rig.meterTimer.isActive());
    QVERIFY(!rig.session.connected);
}

void TestLinkDevice::uploadKeepsTheProgramsReservedBytes()
{
    Rig &rig = *m_rig;
    DeviceState device = DeviceState::factory();
    device.current = BusyProgram::make();
    BusyProgram::markReserved(device.current, 0x30); // sent in the reply, not to be taken
    rig.host.setState(device);
    BusyProgram::markReserved(rig.image, 0x90);
    const ProgramImage before = rig.image;

    const ConnectSequence::Result result = rig.connect(false);
    QCOMPARE(result.outcome, ConnectSequence::Outcome::Connected);
    QVERIFY(!result.downloaded);
    QVERIFY(!result.upload.dataError);

    ProgramImage expected = device.current;
    BusyProgram::copyReserved(expected, before);
    const QStringList diff = BusyProgram::differences(rig.image, expected);
    QVERIFY2(diff.isEmpty(), qPrintable(diff.join(QLatin1Char('\n'))));
    QCOMPARE(rig.observer.messages(), QStringList({
                                          QStringLiteral("Connecting..."),
                                          QStringLiteral("Connection Successful..."),
                                          QStringLiteral("Uploading Program..."),
                                          QStringLiteral("Uploaded Program ok..."),
                                      }));
    QVERIFY(rig.observer.events.contains(
        QStringLiteral("line:  Device ID: 07       Program ID: 23       Serial Port:  1------Connected")));
    QCOMPARE(rig.observer.events.count(QStringLiteral("tone: success")), 2);
    QCOMPARE(rig.observer.events.last(), QStringLiteral("connected: yes"));
    QCOMPARE(rig.deviceLog.received("(07P000"), 0);
}

void TestLinkDevice::parameterCommandsAreEchoedAndApplied()
{
    Rig &rig = *m_rig;
    QCOMPARE(rig.connect(false).outcome, ConnectSequence::Outcome::Connected);
    ProgramImage expected = rig.deviceProgram();
    QVERIFY(BusyProgram::differences(rig.image, expected).isEmpty());

    PeqBand band{5, 121, 48, 72};
    const struct {
        QByteArray body;
        QByteArray text; // what goes on the line after "(07"
        ImageEdit edit;
    } commands[] = {
        {CommandBody::outputGain(2, 150), "$0492150", [](ProgramImage &p) { p.setOutGain(2, 150); }},
        {CommandBody::outputDelay(5, MaxDelaySteps), "$0515131071",
         [](ProgramImage &p) { p.setDelaySteps(5, MaxDelaySteps); }},
        {CommandBody::inputBand(CommandBody::inputDigit(1), 10, band), "$021210005121048072",
         [band](ProgramImage &p) { p.setInputBand(1, 10, band); }},
        {CommandBody::masterDelay(0, 64), "$0381000064", [](ProgramImage &p) { p.setMasterDelay(0, 64); }},
        {CommandBody::outputPolarity(3, true), "$0523001", [](ProgramImage &p) { p.setPhaseInverse(3, 1); }},
    };
    for (const auto &c : commands) {
        QCOMPARE(c.body, c.text);
        c.edit(rig.image);
        c.edit(expected);
        const qsizetype mark = rig.observer.events.size();
        QCOMPARE(rig.controller.sendParameter(c.body), CommandExchange::Outcome::Accepted);
        QCOMPARE(rig.observer.since(mark), QStringList{QLatin1String("message: ") + Ok});
        const QStringList diff = BusyProgram::differences(rig.deviceProgram(), expected);
        QVERIFY2(diff.isEmpty(), qPrintable(c.text + QLatin1Char('\n') + diff.join(QLatin1Char('\n'))));
        QTRY_COMPARE(rig.deviceLog.received('(' + Id + c.body), 1); // answered at the first write
        // the device's log shows the frame before its answer
        const QString frame = QString::fromLatin1('(' + Id + c.body);
        QTRY_VERIFY(rig.deviceLog.lines().contains(QLatin1String("-> ") + frame));
        QVERIFY2(rig.deviceLog.lines().indexOf(QLatin1String("<- ") + frame)
                     < rig.deviceLog.lines().indexOf(QLatin1String("-> ") + frame),
                 qPrintable(rig.deviceLog.lines().join(QLatin1Char('\n'))));
    }
    QVERIFY(rig.session.linkIdle);
    QVERIFY(rig.session.connected);
}

void TestLinkDevice::meterFramesFollowTheTickAndTheProgram()
{
    Rig &rig = *m_rig;
    // Output C: +12 dB into a limiter at -24 dBFS, so it is always limiting.
    DeviceState device = DeviceState::factory();
    device.current.setOutGain(2, 205);
    device.current.setLimiterIndex(2, 53);
    rig.host.setState(device);
    QCOMPARE(rig.connect(false).outcome, ConnectSequence::Outcome::Connected);
    QVERIFY(rig.meterTimer.isActive());

    // About 1.5 s of polling, the frames delivered by the event loop.
    QTRY_VERIFY_WITH_TIMEOUT(rig.observer.readings.size() >= 15, LongWaitMs);
    for (qsizetype i = 0; i < rig.observer.readings.size(); ++i) {
        const MeterReading &r = rig.observer.readings[i];
        const MeterLamps &lamps = rig.observer.lamps[i];
        for (int level : r.inputLevels)
            QVERIFY(level > MeterFrame::MinLevel && level <= MeterFrame::MaxLevel);
        for (int k = 0; k < ProgramImage::OutputCount; ++k) {
            QVERIFY(r.outputLevels[size_t(k)] > MeterFrame::MinLevel);
            QCOMPARE(r.flags[size_t(k)], k == 2 ? 1 : 0);
            QCOMPARE(lamps.outputUpper(k), k == 2);
        }
        QVERIFY(!lamps.outputLower(2)); // held at -24 dBFS
    }
    QVERIFY(rig.deviceLog.received("(07ME") >= rig.observer.readings.size());

    // Muting output B: its level falls to the floor of the scale.
    const qsizetype mark = rig.observer.readings.size();
    const QByteArray mute = CommandBody::outputOn(1, false);
    QCOMPARE(mute, QByteArray("$0531000"));
    rig.image.setOutputOn(1, 0);
    QCOMPARE(rig.controller.sendParameter(mute), CommandExchange::Outcome::Accepted);
    QCOMPARE(rig.observer.lastMessage(), Ok);
    QCOMPARE(rig.deviceProgram().outputOn(1), 0);
    QTRY_VERIFY_WITH_TIMEOUT(rig.observer.readings.size() >= mark + 10, LongWaitMs);
    // The first frame after the command may have been asked for before it.
    for (qsizetype i = mark + 1; i < rig.observer.readings.size(); ++i) {
        const MeterReading &r = rig.observer.readings[i];
        QCOMPARE(r.outputLevels[1], MeterFrame::MinLevel);
        QVERIFY(r.outputLevels[0] > MeterFrame::MinLevel);
        QVERIFY(!rig.observer.lamps[i].outputLower(1));
    }
    // The polling never came between the command and its echo.
    QCOMPARE(rig.deviceLog.received('(' + Id + mute), 1);
    QVERIFY(!rig.observer.events.contains(QLatin1String("message: ") + Error));
}

void TestLinkDevice::silentDeviceGetsSeventeenWritesThenThePortIsReopened()
{
    Rig &rig = *m_rig;
    QCOMPARE(rig.connect(false).outcome, ConnectSequence::Outcome::Connected);
    rig.host.setFaults(Faults{.silent = true});

    const QByteArray body = CommandBody::outputGain(0, 100);
    const qsizetype callMark = rig.link.calls().size();
    const qsizetype eventMark = rig.observer.events.size();
    rig.image.setOutGain(0, 100);
    QCOMPARE(rig.controller.sendParameter(body), CommandExchange::Outcome::Failed);

    QStringList expectedCalls(1 + CommandExchange::MaxResends, frameText(body));
    expectedCalls << QStringLiteral("close") << QStringLiteral("open");
    QCOMPARE(rig.link.callsSince(callMark), expectedCalls);
    QCOMPARE(rig.observer.since(eventMark), QStringList{QLatin1String("message: ") + Error});
    QTRY_COMPARE(rig.deviceLog.received('(' + Id + body), 1 + CommandExchange::MaxResends);
    QVERIFY(rig.link.isOpen());
    QVERIFY(rig.session.connected); // the session goes on
    QVERIFY(rig.session.linkIdle);
    QCOMPARE(rig.image.outGain(0), 100); // nothing is rolled back

    // Once the device answers again, the next command works without a new connect.
    rig.host.setFaults(Faults{});
    const QByteArray next = CommandBody::outputGain(0, 120);
    rig.image.setOutGain(0, 120);
    QCOMPARE(rig.controller.sendParameter(next), CommandExchange::Outcome::Accepted);
    QCOMPARE(rig.observer.lastMessage(), Ok);
    QCOMPARE(rig.deviceProgram().outGain(0), 120);
    QTRY_COMPARE(rig.deviceLog.received('(' + Id + next), 1);

    // and the meters come back on the reopened port
    const qsizetype readings = rig.observer.readings.size();
    QTRY_VERIFY_WITH_TIMEOUT(rig.observer.readings.size() > readings, LongWaitMs);
}

void TestLinkDevice::hungUpTerminalIsReportedOnceAndReconnectWorks_data()
{
    QTest::addColumn<bool>("duringExchange");
    QTest::newRow("while polling") << false;
    QTest::newRow("right after an answer") << true;
}

void TestLinkDevice::hungUpTerminalIsReportedOnceAndReconnectWorks()
{
    QFETCH(bool, duringExchange);
    Rig &rig = *m_rig;
    const QString path = rig.host.portPath();
    QCOMPARE(rig.connect(false).outcome, ConnectSequence::Outcome::Connected);
    QTRY_VERIFY_WITH_TIMEOUT(rig.observer.readings.size() >= 2, LongWaitMs);

    const qsizetype mark = rig.observer.events.size();
    if (!duringExchange) {
        rig.host.hangUp();
    } else {
        // The device answers one more frame, then the line drops. Without
        // the event loop in between, the loss is met inside an exchange.
        rig.host.setFaults(Faults{.hangUpAfter = 1});
        const CommandExchange::Outcome first = rig.controller.sendParameter(CommandBody::outputGain(1, 170));
        QVERIFY(first == CommandExchange::Outcome::Accepted || first == CommandExchange::Outcome::PortLost);
        if (first == CommandExchange::Outcome::Accepted)
            QCOMPARE(rig.controller.sendParameter(CommandBody::outputGain(1, 171)), CommandExchange::Outcome::PortLost);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!rig.session.connected, LongWaitMs);
    // Let the event loop run on: a port left open would report again and again.
    QTest::qWait(500);

    const QStringList after = rig.observer.since(mark);
    QCOMPARE(after.count(QLatin1String("message: ") + QLatin1String(LinkText::PortLost)), 1);
    QCOMPARE(after.count(QStringLiteral("tone: failure")), 1);
    QCOMPARE(after.count(QStringLiteral("connected: no")), 1);
    QVERIFY(after.contains(
        QStringLiteral("line:  Device ID: 07       Program ID: 01       Serial Port:  1------No Connected")));
    QVERIFY(!after.contains(QLatin1String("message: ") + Error));
    QVERIFY(!rig.link.isOpen());
    QVERIFY(!rig.meterTimer.isActive());

    // Editing goes on offline: nothing is sent, nothing is said.
    const qsizetype quiet = rig.observer.events.size();
    QCOMPARE(rig.controller.sendParameter(CommandBody::outputGain(1, 172)), CommandExchange::Outcome::NotSent);
    QCOMPARE(rig.observer.events.size(), quiet);

    // The device comes back on the same path: connecting again works.
    rig.host.setFaults(Faults{});
    QString error;
    QVERIFY2(rig.host.comeBack(&error), qPrintable(error));
    QCOMPARE(rig.host.portPath(), path);
    QCOMPARE(rig.connect(false).outcome, ConnectSequence::Outcome::Connected);
    QVERIFY(rig.meterTimer.isActive());
    const QByteArray body = CommandBody::outputGain(1, 173);
    QCOMPARE(rig.controller.sendParameter(body), CommandExchange::Outcome::Accepted);
    QCOMPARE(rig.observer.lastMessage(), Ok);
    QCOMPARE(rig.deviceProgram().outGain(1), 173);
    const qsizetype readings = rig.observer.readings.size();
    QTRY_VERIFY_WITH_TIMEOUT(rig.observer.readings.size() > readings, LongWaitMs);
}

QTEST_GUILESS_MAIN(TestLinkDevice)
#include "tst_linkdevice.moc"
