#include "FakeSerialLink.h"
#include "FakeWaiter.h"
#include "RecordingObserver.h"
#include "LinkRig.h"
#include "Transcript.h"

#include "link/DeviceController.h"
#include "link/DeviceSession.h"
#include "link/InputSelectExchange.h"
#include "model/ProgramImage.h"

#include <QRegularExpression>
#include <QTest>

namespace {

using Outcome = InputSelectExchange::Outcome;

// Device "03" on an open port, reads limited as while the dialog is open.
struct Rig {
    Transcript transcript;
    FakeWaiter waiter{&transcript};
    FakeSerialLink link{&waiter, &transcript};
    RecordingObserver observer{&transcript};
    DeviceSession session;
    LinkContext context{link, waiter, session, observer};

    explicit Rig(int readLength = InputSelectExchange::ReadLength)
    {
        session.deviceId = "03";
        session.connected = true;
        session.linkIdle = true;
        link.setPortName(QStringLiteral("/dev/fake0"));
        link.open();
        link.setReadLength(readLength);
        transcript.clear();
    }

    int count(const QString &what) const
    {
        return int(
            transcript.lines().filter(QRegularExpression(QLatin1Char('^') + what + QLatin1String("( |$)"))).size());
    }
};


} // namespace

class TestInputSelect : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void echoEndsTheExchange()
    {
        Rig rig;
        rig.link.addRule("(03$007002", "(03$007002", 10);
        QCOMPARE(InputSelectExchange(rig.context).send(2), Outcome::Accepted);
        compareWithFixture(rig.transcript, QStringLiteral("input_select_accepted.txt"));
        QVERIFY(rig.observer.messages.isEmpty()); // nothing shown on success
        QVERIFY(rig.session.linkIdle);
    }

    void wrongAnswerIsThrownAwayAndTheFrameWrittenAgain()
    {
        Rig rig;
        rig.link.addRule("(03$007004", "(04$007004", 10, 1);
        rig.link.addRule("(03$007004", "(03$007004", 10);
        QCOMPARE(InputSelectExchange(rig.context).send(4), Outcome::Accepted);
        compareWithFixture(rig.transcript, QStringLiteral("input_select_second_try.txt"));
    }

    void lateMeterFrameIsEmptiedAwayFirst()
    {
        Rig rig; // reads of 10 characters
        rig.link.queueReply("(03M090090090090090090090090090000000000000000000000");
        rig.link.addRule("(03$007001", "(03$007001", 10);
        QCOMPARE(InputSelectExchange(rig.context).send(1), Outcome::Accepted);
        QCOMPARE(rig.link.writes().size(), 1);
        QCOMPARE(rig.count(QStringLiteral("discard")), 6);
    }

    void replyChecks_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("readLength");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("seven characters") << QByteArray("(03$007") << 10 << true;
        QTest::newRow("whole echo") << QByteArray("(03$007001") << 10 << true;
        QTest::newRow("six characters") << QByteArray("(03$00") << 10 << false;
        QTest::newRow("other code") << QByteArray("(03$040") << 10 << false;
        QTest::newRow("meter frame in front") << QByteArray("(03M090090(03$007001") << 0 << false;
        // A burst of more than 100 characters: only its first 11 count.
        QTest::newRow("echo leading a burst") << QByteArray("(03$007001" + QByteArray(120, 'x')) << 0 << true;
    }

    void replyChecks()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, readLength);
        QFETCH(bool, accepted);
        Rig rig(readLength);
        rig.link.addRule("(03$007001", reply, 10, 1);
        const Outcome outcome = InputSelectExchange(rig.context).send(1);
        QCOMPARE(outcome, accepted ? Outcome::Accepted : Outcome::Failed);
        QCOMPARE(rig.count(QStringLiteral("write")), accepted ? 1 : 17);
    }

    void silentDeviceGivesUpAfterSixteenRepeats()
    {
        Rig rig;
        QCOMPARE(InputSelectExchange(rig.context).send(3), Outcome::Failed);
        // One write and 16 repetitions; the reply to the last one is not
        // waited for.
        QCOMPARE(rig.link.writes().size(), 17);
        for (const QByteArray &w : rig.link.writes())
            QCOMPARE(w, QByteArray("(03$007003"));
        QCOMPARE(rig.count(QStringLiteral("read")), 16);
        QCOMPARE(rig.waiter.now(), 50 + 16 * 50);
        QCOMPARE(rig.observer.messages, QStringList{QStringLiteral("Responsion Error...!")});
        QCOMPARE(rig.transcript.lines().constLast(), QStringLiteral("status Responsion Error...!"));
        QVERIFY(rig.observer.tones.isEmpty());
        QVERIFY(rig.link.isOpen()); // not reopened
        QCOMPARE(rig.link.closeCount(), 0);
        QVERIFY(rig.session.linkIdle);
    }

    void closedPortSendsNothing()
    {
        Rig rig;
        rig.link.close();
        rig.session.linkIdle = false;
        rig.transcript.clear();
        QCOMPARE(InputSelectExchange(rig.context).send(0), Outcome::NotSent);
        QVERIFY(rig.link.writes().isEmpty());
        QVERIFY(rig.observer.messages.isEmpty());
        QCOMPARE(rig.transcript.lines(), QStringList{QStringLiteral("wait 50")});
        QVERIFY(rig.session.linkIdle);
    }

    void lostPortEndsTheLoop()
    {
        Rig rig;
        rig.link.setResponder([](FakeSerialLink &link, const QByteArray &) { link.loseDevice(); });
        QCOMPARE(InputSelectExchange(rig.context).send(0), Outcome::PortLost);
        QCOMPARE(rig.link.writes().size(), 1);
        QVERIFY(rig.observer.messages.isEmpty());
        QVERIFY(rig.session.linkIdle);
    }

    void meterFramesArriveWholeWhileReadsAreLimited()
    {
        // While the dialog limits reads to 10 characters, a meter frame that
        // arrives is still taken in whole.
        Rig rig;
        ProgramImage image;
        DeviceController controller(rig.link, rig.waiter, rig.session, image, rig.observer);
        const QByteArray frame = "(03M090090090090090090090090090000000000000000000000";
        QCOMPARE(frame.size(), 52);
        rig.link.arrive(frame);
        QVERIFY(controller.receivePath().meterFrameReady());
        QCOMPARE(controller.receivePath().meterFrame(), frame);
        QCOMPARE(rig.link.bytesAvailable(), 0);
    }

    void meterPollIsHeldOffDuringTheExchange()
    {
        Rig rig;
        QList<bool> idleAtWrite;
        rig.link.setResponder([&](FakeSerialLink &link, const QByteArray &frame) {
            idleAtWrite << rig.session.linkIdle;
            link.queueReply(frame, 10);
        });
        QCOMPARE(InputSelectExchange(rig.context).send(0), Outcome::Accepted);
        QCOMPARE(idleAtWrite, QList<bool>{false});
        QVERIFY(rig.session.linkIdle);
    }
};

QTEST_GUILESS_MAIN(TestInputSelect)
#include "tst_inputselect.moc"
