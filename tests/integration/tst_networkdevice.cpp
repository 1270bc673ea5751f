#include "BusyProgram.h"
#include "DeviceLog.h"
#include "EventRecorder.h"

#include "DelayRelay.h"
#include "Ser2NetServer.h"
#include "SimulatorHost.h"

#include "link/CommandBodies.h"
#include "link/DeviceController.h"
#include "link/DeviceSession.h"
#include "link/LinkTap.h"
#include "link/LinkTexts.h"
#include "link/PortLink.h"
#include "link/TcpLink.h"
#include "link/Waiter.h"
#include "model/ProgramImage.h"

#include <QFile>
#include <QTest>
#include <QTimer>

#include <memory>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int DeviceNumber = 7;
constexpr int LongWaitMs = 15000;
const QString Ok = QString::fromLatin1(LinkText::ResponseOk);

// Counts the frames the program writes, as the line record sees them.
class WriteCount : public LinkTap
{
public:
    void sent(const QByteArray &bytes) override { frames.append(bytes); }
    void received(const QByteArray &) override { }
    void event(const QString &) override { }
    int of(const QByteArray &frame) const { return int(frames.count(frame)); }
    QList<QByteArray> frames;
};

// A session as the main window holds it (the link the program uses, real
// waits, the meter poll from connect to disconnect), against the virtual
// device on a pseudo-terminal, paced like the line.
struct NetworkRig {
    NetworkRig()
        : host(HostOptions{.deviceId = DeviceNumber, .pacing = true})
    {
        deviceLog.attach(host);
        session.portIndex = 0;
        link.setTap(&writes);
        meterTimer.setInterval(100);
        QObject::connect(&meterTimer, &QTimer::timeout, &controller, &DeviceController::meterTick);
        observer.onConnectedChanged = [this](bool on) {
            if (on)
                meterTimer.start();
            else
                meterTimer.stop();
        };
    }

    ConnectSequence::Result connect(const QString &path, bool download)
    {
        ConnectRequest request;
        request.deviceNumber = DeviceNumber;
        request.portPath = path;
        request.download = download;
        return controller.connectDevice(request);
    }

    // Parameter commands that each must be accepted at their first write.
    void sendEachOnce(const QList<QByteArray> &bodies)
    {
        for (const QByteArray &body : bodies) {
            const QByteArray frame = "(07" + body;
            QCOMPARE(controller.sendParameter(body), CommandExchange::Outcome::Accepted);
            QCOMPARE(observer.lastMessage(), Ok);
            QCOMPARE(writes.of(frame), 1);
        }
    }

    DeviceLog deviceLog;
    SimulatorHost host;
    WriteCount writes;
    PortLink link;
    BlockingWaiter waiter;
    DeviceSession session;
    ProgramImage image;
    EventRecorder observer;
    DeviceController controller{link, waiter, session, image, observer};
    QTimer meterTimer;
};

// The speed the terminal is set to now.
speed_t terminalSpeed(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios t{};
    const bool read = fd >= 0 && ::tcgetattr(fd, &t) == 0;
    if (fd >= 0)
        ::close(fd);
    return read ? cfgetospeed(&t) : speed_t(B0);
}

const QList<QByteArray> SomeParameters = {CommandBody::outputGain(0, 120), CommandBody::outputGain(1, 131),
                                          CommandBody::outputGain(2, 142), CommandBody::outputGain(3, 153)};

} // namespace

// The program's link code against the virtual device reached over the
// network: through a relay that holds every byte back, and through Debian's
// ser2net on the loopback. These take real time, as every connect does.
class TestNetworkDevice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_rig = std::make_unique<NetworkRig>();
        QString error;
        QVERIFY2(m_rig->host.start(&error), qPrintable(error));
    }
    void cleanup() { m_rig.reset(); }

    // Up to 250 ms of added round trip: the waits grow by the round trip
    // measured on the way, so every exchange still succeeds, each command
    // at its first write.
    void relayedDeviceAnswersEveryExchange_data()
    {
        QTest::addColumn<int>("eachWayMs");
        QTest::newRow("100 ms each way") << 100;
        QTest::newRow("250 ms round trip") << 125;
    }
    void relayedDeviceAnswersEveryExchange()
    {
        QFETCH(int, eachWayMs);
        NetworkRig &rig = *m_rig;
        DelayRelay relay(rig.host.slavePath(), eachWayMs);
        QString error;
        QVERIFY2(relay.start(&error), qPrintable(error));

        rig.image = BusyProgram::make();
        const ConnectSequence::Result result = rig.connect(relay.path(), true);
        QCOMPARE(result.outcome, ConnectSequence::Outcome::Connected);
        QVERIFY(result.downloaded);
        QCOMPARE(rig.writes.of("(07hello"), 1);
        QCOMPARE(rig.writes.of("(07Q000"), 1);
        QVERIFY2(rig.link.addedWaitMs() >= 2 * eachWayMs, qPrintable(QString::number(rig.link.addedWaitMs())));

        rig.sendEachOnce(SomeParameters);
        QCOMPARE(rig.host.state().current.outGain(3), 153);
        QCOMPARE(rig.controller.disconnectDevice(), DisconnectSequence::Outcome::SaidBye);
    }

    void ser2netConnectDownloadUpload()
    {
        if (Ser2NetServer::program().isEmpty())
            QSKIP(Ser2NetServer::Missing);
        NetworkRig &rig = *m_rig;
        Ser2NetServer server(rig.host.slavePath());
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));

        // Download: the device runs the program sent.
        const ProgramImage busy = BusyProgram::make();
        rig.image = busy;
        ConnectSequence::Result result = rig.connect(server.path(), true);
        QCOMPARE(result.outcome, ConnectSequence::Outcome::Connected);
        QVERIFY(result.downloaded);
        QCOMPARE(rig.observer.messages(), QStringList({
                                              QStringLiteral("Connecting..."),
                                              QStringLiteral("Connection Successful..."),
                                              QStringLiteral("Downloading Program..."),
                                              QStringLiteral("Downloading Program Over"),
                                          }));
        QCOMPARE(rig.host.state().current.outGain(4), busy.outGain(4));
        QCOMPARE(rig.host.state().current.programName(), busy.programName());
        rig.sendEachOnce(SomeParameters);
        QCOMPARE(rig.controller.disconnectDevice(), DisconnectSequence::Outcome::SaidBye);

        // Upload: the device's program comes back into the image.
        DeviceState state = rig.host.state();
        state.current.setOutGain(5, 77);
        rig.host.setState(state);
        rig.image = ProgramImage();
        const qsizetype mark = rig.observer.events.size();
        result = rig.connect(server.path(), false);
        QCOMPARE(result.outcome, ConnectSequence::Outcome::Connected);
        QVERIFY(rig.observer.messages(mark).contains(QLatin1String(LinkText::UploadOk)));
        QCOMPARE(rig.image.outGain(5), 77);
        QCOMPARE(rig.image.outGain(3), 153);
        QCOMPARE(rig.image.programName(), busy.programName());
        // The meter frames come through too.
        QTRY_VERIFY_WITH_TIMEOUT(rig.observer.readings.size() >= 2, LongWaitMs);
    }

    // ser2net going away drops the connection: the device is lost, said once
    // with the serial port's texts; connecting again works once it is back.
    void ser2netGoneIsALostDevice()
    {
        if (Ser2NetServer::program().isEmpty())
            QSKIP(Ser2NetServer::Missing);
        NetworkRig &rig = *m_rig;
        auto server = std::make_unique<Ser2NetServer>(rig.host.slavePath());
        QString error;
        QVERIFY2(server->start(&error), qPrintable(error));
        QCOMPARE(rig.connect(server->path(), false).outcome, ConnectSequence::Outcome::Connected);
        QTRY_VERIFY_WITH_TIMEOUT(rig.observer.readings.size() >= 1, LongWaitMs);

        const qsizetype mark = rig.observer.events.size();
        server->stop();
        QTRY_VERIFY_WITH_TIMEOUT(!rig.session.connected, LongWaitMs);
        QTest::qWait(300);
        const QStringList after = rig.observer.since(mark);
        QCOMPARE(after.count(QLatin1String("message: ") + QLatin1String(LinkText::PortLost)), 1);
        QCOMPARE(after.count(QStringLiteral("tone: failure")), 1);
        QCOMPARE(after.count(QStringLiteral("connected: no")), 1);
        QVERIFY(after.contains(
            QStringLiteral("line:  Device ID: 07       Program ID: 01       Serial Port:  1------No Connected")));
        QVERIFY(!rig.link.isOpen());
        QVERIFY(!rig.meterTimer.isActive());
        QCOMPARE(rig.controller.sendParameter(CommandBody::outputGain(1, 172)), CommandExchange::Outcome::NotSent);

        // Nothing listens any more: connecting says the port failed.
        const ConnectSequence::Result refused = rig.connect(server->path(), false);
        QCOMPARE(refused.outcome, ConnectSequence::Outcome::PortFailed);
        QCOMPARE(rig.observer.lastMessage(), QString::fromLatin1(LinkText::PortInitFailed));
        QVERIFY2(rig.link.errorText().contains(QLatin1String("refused")), qPrintable(rig.link.errorText()));

        QVERIFY2(server->start(&error), qPrintable(error));
        QCOMPARE(rig.connect(server->path(), false).outcome, ConnectSequence::Outcome::Connected);
        rig.sendEachOnce({CommandBody::outputGain(1, 173)});
    }

    // The program, a relay adding 100 ms each way, ser2net and the device.
    void ser2netBehindASlowNetwork()
    {
        if (Ser2NetServer::program().isEmpty())
            QSKIP(Ser2NetServer::Missing);
        NetworkRig &rig = *m_rig;
        Ser2NetServer server(rig.host.slavePath());
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));
        DelayRelay relay(server.path(), 100);
        QVERIFY2(relay.start(&error), qPrintable(error));

        QCOMPARE(rig.connect(relay.path(), false).outcome, ConnectSequence::Outcome::Connected);
        QCOMPARE(rig.writes.of("(07Q000"), 1);
        rig.sendEachOnce(SomeParameters);
        QCOMPARE(rig.host.state().current.outGain(2), 142);
    }

    // Through ser2net's telnet accepter the program sets the line itself:
    // a server set to 9600 baud is at 19200 once the program is connected.
    void rfc2217SetsTheLineAndCarriesTheData()
    {
        if (Ser2NetServer::program().isEmpty())
            QSKIP(Ser2NetServer::Missing);
        NetworkRig &rig = *m_rig;
        Ser2NetServer server(rig.host.slavePath(), true, QStringLiteral("9600n81"));
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));
        QVERIFY(server.path().startsWith(QLatin1String("rfc2217:")));

        rig.image = BusyProgram::make();
        QCOMPARE(rig.connect(server.path(), true).outcome, ConnectSequence::Outcome::Connected);
        QCOMPARE(terminalSpeed(rig.host.slavePath()), speed_t(B19200));
        QCOMPARE(rig.writes.of("(07hello"), 1);
        QCOMPARE(rig.host.state().current.programName(), rig.image.programName());
        rig.sendEachOnce(SomeParameters);
        QCOMPARE(rig.host.state().current.outGain(1), 131);
        QTRY_VERIFY_WITH_TIMEOUT(rig.observer.readings.size() >= 2, LongWaitMs);
        QCOMPARE(rig.controller.disconnectDevice(), DisconnectSequence::Outcome::SaidBye);
    }

private:
    std::unique_ptr<NetworkRig> m_rig;
};

QTEST_GUILESS_MAIN(TestNetworkDevice)
#include "tst_networkdevice.moc"
