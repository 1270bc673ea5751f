#include "EventRecorder.h"
#include "SessionRig.h"
#include "WatchedLink.h"

#include "SimulatorHost.h"

#include "link/CommandBodies.h"
#include "link/DeviceController.h"
#include "link/DeviceSession.h"
#include "link/InputSelectExchange.h"
#include "link/LinkTexts.h"
#include "link/PanelLockExchange.h"
#include "link/Waiter.h"
#include "model/LinkGroups.h"
#include "model/ProgramImage.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

constexpr int DeviceNumber = 3;
const QByteArray Id = "03";
constexpr int LongWaitMs = 15000;

// The session's parts against device DeviceNumber, unpaced; connected by init().
struct Rig : SessionRig {
    explicit Rig(const QString &linkPath)
        : SessionRig(DeviceNumber, linkPath, false)
    { }
};

} // namespace

// The routing and front-panel commands against the virtual device: the link
// masks "$054", the input select mode "$007" with its own loop, and the
// panel lock question "K" and commands "CD" / "CE", with the device
// answering and with it silent. Real time: each connect waits about 2.5 s.
class TestRoutingDevice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void linkMasksReachTheDevice();
    void inputSelectModeReachesTheDevice();
    void panelLockRoundTrip();
    void silentDevice();

private:
    QTemporaryDir m_dir;
    int m_runs = 0;
    std::unique_ptr<Rig> m_rig;
};

void TestRoutingDevice::init()
{
    QVERIFY(m_dir.isValid());
    m_rig = std::make_unique<Rig>(m_dir.filePath(QStringLiteral("com-%1").arg(++m_runs)));
    QString error;
    QVERIFY2(m_rig->host.start(&error), qPrintable(error));
    QCOMPARE(m_rig->connect().outcome, ConnectSequence::Outcome::Connected);
    QVERIFY(m_rig->session.linkIdle);
}

void TestRoutingDevice::cleanup()
{
    m_rig.reset();
}

void TestRoutingDevice::linkMasksReachTheDevice()
{
    Rig &rig = *m_rig;
    // C joins A in row 1; E and F share row 5.
    const LinkGroups::Masks masks = LinkGroups::masksFromGroups({0, 1, 0, 3, 4, 4});
    for (int k = 0; k < 6; ++k)
        rig.image.setLinkMask(k, masks[size_t(k)]);
    const QByteArray body = CommandBody::linkMasks(rig.image);
    QCOMPARE(body, QByteArray("$054040016040004003"));

    // As the link dialog does: the poll held off, 50 ms for a meter frame
    // already asked for.
    rig.session.linkIdle = false;
    rig.waiter.wait(50);
    rig.controller.receivePath().feed(rig.link.read());
    QCOMPARE(rig.controller.sendCommand(body), CommandExchange::Outcome::Accepted);
    rig.session.linkIdle = true;
    QCOMPARE(rig.observer.lastMessage(), QString::fromLatin1(LinkText::ResponseOk));
    QCOMPARE(rig.writesOf('(' + Id + body), 1);
    const ProgramImage device = rig.deviceProgram();
    for (int k = 0; k < 6; ++k)
        QCOMPARE(device.linkMask(k), masks[size_t(k)]); // F's from the others
}

void TestRoutingDevice::inputSelectModeReachesTheDevice()
{
    Rig &rig = *m_rig;
    rig.link.setReadLength(InputSelectExchange::ReadLength); // as while the dialog is open
    const qsizetype mark = rig.observer.events.size();
    for (int mode : {2, 4, 0}) {
        rig.image.setInputSelectMode(mode);
        QCOMPARE(InputSelectExchange(rig.controller.context()).send(mode), InputSelectExchange::Outcome::Accepted);
        QCOMPARE(rig.deviceProgram().inputSelectMode(), mode);
        QCOMPARE(rig.writesOf('(' + Id + CommandBody::inputSelectMode(mode)), 1);
    }
    rig.link.setReadLength(0);
    QVERIFY(rig.observer.since(mark).isEmpty()); // nothing shown while it works
    QVERIFY(rig.session.linkIdle);

    // The meter poll goes on afterwards.
    const qsizetype readings = rig.observer.readings.size();
    QTRY_VERIFY_WITH_TIMEOUT(rig.observer.readings.size() > readings + 2, LongWaitMs);
}

void TestRoutingDevice::panelLockRoundTrip()
{
    Rig &rig = *m_rig;
    PanelLockExchange exchange(rig.controller.context());
    bool noAnswer = true;
    QCOMPARE(exchange.query(&noAnswer), PanelLockExchange::State::Unlocked);
    QVERIFY(!noAnswer);

    QCOMPARE(exchange.apply(true), PanelLockExchange::Outcome::Done);
    QCOMPARE(rig.observer.lastMessage(), QStringLiteral("Panel Locked...OK!"));
    QTRY_VERIFY(rig.host.state().panelLocked);
    QCOMPARE(exchange.query(), PanelLockExchange::State::Locked);

    QCOMPARE(exchange.apply(false), PanelLockExchange::Outcome::Done);
    QCOMPARE(rig.observer.lastMessage(), QStringLiteral("Panel UnLocked...OK!"));
    QCOMPARE(exchange.query(), PanelLockExchange::State::Unlocked);
    QVERIFY(!rig.observer.events.contains(QStringLiteral("tone: failure")));
    QCOMPARE(rig.writesOf('(' + Id + "CD"), 1);
    QCOMPARE(rig.writesOf('(' + Id + "CE"), 1);
    QVERIFY(rig.session.linkIdle);
}

void TestRoutingDevice::silentDevice()
{
    Rig &rig = *m_rig;
    rig.meterTimer.stop();
    rig.host.setFaults(Faults{.silent = true});

    // "$054": the standard exchange gives up and reopens the port.
    const QByteArray masks = CommandBody::linkMasks(rig.image);
    QCOMPARE(rig.controller.sendCommand(masks), CommandExchange::Outcome::Failed);
    QCOMPARE(rig.writesOf('(' + Id + masks), 17);
    QCOMPARE(rig.observer.lastMessage(), QString::fromLatin1(LinkText::ResponseError));
    QVERIFY(rig.link.isOpen());

    // "$007": its own loop, 17 writes, "Responsion Error...!", the port as it was.
    rig.link.setReadLength(InputSelectExchange::ReadLength);
    const int opens = int(rig.link.calls().count(QStringLiteral("open")));
    QCOMPARE(InputSelectExchange(rig.controller.context()).send(3), InputSelectExchange::Outcome::Failed);
    rig.link.setReadLength(0);
    QCOMPARE(rig.writesOf('(' + Id + "$007003"), 17);
    QCOMPARE(rig.observer.lastMessage(), QStringLiteral("Responsion Error...!"));
    QCOMPARE(int(rig.link.calls().count(QStringLiteral("open"))), opens);

    // The panel lock: asked once, commanded once, the failure signal each time.
    PanelLockExchange exchange(rig.controller.context());
    const int failures = int(rig.observer.events.count(QStringLiteral("tone: failure")));
    bool noAnswer = false;
    QCOMPARE(exchange.query(&noAnswer), PanelLockExchange::State::Unknown);
    QVERIFY(noAnswer);
    QCOMPARE(exchange.apply(true), PanelLockExchange::Outcome::NoAnswer);
    QCOMPARE(rig.writesOf('(' + Id + "K"), 1);
    QCOMPARE(rig.writesOf('(' + Id + "CD"), 1);
    QCOMPARE(int(rig.observer.events.count(QStringLiteral("tone: failure"))) - failures, 2);
    QVERIFY(rig.host.state().panelLocked); // taken in; only the answer was lost
    QVERIFY(rig.session.linkIdle);

    // The device answers again: so do the commands.
    rig.host.setFaults(Faults{});
    QCOMPARE(exchange.query(), PanelLockExchange::State::Locked);
}

QTEST_GUILESS_MAIN(TestRoutingDevice)
#include "tst_routingdevice.moc"
