#include "FakeSerialLink.h"
#include "FakeWaiter.h"
#include "RecordingObserver.h"
#include "LinkRig.h"
#include "Transcript.h"

#include "link/CommandBodies.h"
#include "link/CommandExchange.h"
#include "link/DeviceSession.h"
#include "link/LinkTexts.h"

#include <QTest>

namespace {

const QByteArray GainFrame = "(07$0251181";

struct Rig : LinkRig {
    CommandExchange exchange{context};

    Rig()
        : LinkRig("07", QStringLiteral("/dev/fake"))
    { }
};


} // namespace

class TestCommandExchange : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void acceptedEchoTranscript()
    {
        Rig rig;
        rig.link.addRule(GainFrame, "(07$025", 10);
        QCOMPARE(rig.exchange.sendCommand(CommandBody::inputGain('1', 181)), CommandExchange::Outcome::Accepted);
        compareWithFixture(rig.transcript, QStringLiteral("command_accepted.txt"));
    }

    void replyChecks_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("echo of seven") << QByteArray("(07$025") << true;
        QTest::newRow("echo and anything after") << QByteArray("(07$025xyz(07M123") << true;
        QTest::newRow("whole frame echoed") << GainFrame << true;
        QTest::newRow("six characters") << QByteArray("(07$02") << false;
        QTest::newRow("other device") << QByteArray("(08$025") << false;
        QTest::newRow("other code") << QByteArray("(07$026") << false;
        QTest::newRow("late meter frame first") << QByteArray("(07M090090090(07$025") << false;
        QTest::newRow("leading noise") << QByteArray("x(07$025") << false;
        QTest::newRow("NUL inside") << QByteArray("(07\0$025", 8) << false;
    }

    void replyChecks()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, accepted);
        Rig rig;
        rig.link.addRule(GainFrame, reply, 10);
        const CommandExchange::Outcome outcome = rig.exchange.sendCommand(CommandBody::inputGain('1', 181));
        if (accepted) {
            QCOMPARE(outcome, CommandExchange::Outcome::Accepted);
            QCOMPARE(rig.link.writes().size(), 1);
            QCOMPARE(rig.observer.messages, QStringList{QString::fromLatin1(LinkText::ResponseOk)});
        } else {
            QCOMPARE(outcome, CommandExchange::Outcome::Failed);
            QCOMPARE(rig.link.writes().size(), 17);
            QCOMPARE(rig.waiter.waits().mid(0, 2), (QList<int>{60, 100}));
            QCOMPARE(rig.observer.messages, QStringList{QString::fromLatin1(LinkText::ResponseError)});
        }
    }

    void splitReplyIsWrittenAgain()
    {
        Rig rig;
        int writes = 0;
        rig.link.setResponder([&writes](FakeSerialLink &link, const QByteArray &) {
            if (++writes == 1) {
                link.queueReply("(07$", 10);
                link.queueReply("025", 70);
            } else {
                link.queueReply("(07$025", 10);
            }
        });
        QCOMPARE(rig.exchange.sendCommand(CommandBody::inputGain('1', 181)), CommandExchange::Outcome::Accepted);
        compareWithFixture(rig.transcript, QStringLiteral("command_split_reply.txt"));
    }

    void sixteenResendsThenReopenAndNextCommandWorks()
    {
        Rig rig;
        int writes = 0;
        rig.link.setResponder([&writes](FakeSerialLink &link, const QByteArray &frame) {
            // Silent until the port was reopened, then a well-behaved device.
            if (++writes > 17)
                link.queueReply(frame.left(7), 10);
        });
        QCOMPARE(rig.exchange.sendCommand(CommandBody::outputBandLevel(2, 1, 30)), CommandExchange::Outcome::Failed);
        QCOMPARE(rig.link.writes().size(), 17);
        QCOMPARE(rig.link.writes().constFirst(), QByteArray("(07$047201030"));
        QCOMPARE(rig.link.writes().constLast(), QByteArray("(07$047201030"));
        // 16 rounds of 60 + 100 ms, then 30 ms between close and open.
        QCOMPARE(rig.waiter.now(), 16 * 160 + 30);
        QCOMPARE(rig.waiter.waits().constLast(), 30);
        QCOMPARE(rig.link.closeCount(), 1);
        QCOMPARE(rig.link.openCount(), 2);
        QVERIFY(rig.link.isOpen());
        QCOMPARE(rig.observer.messages, QStringList{QString::fromLatin1(LinkText::ResponseError)});
        QCOMPARE(rig.transcript.lines().mid(rig.transcript.lines().size() - 4),
                 (QStringList{QStringLiteral("status Responsion.........[ Error ]"), QStringLiteral("close"),
                              QStringLiteral("wait 30"), QStringLiteral("open /dev/fake")}));

        QCOMPARE(rig.exchange.sendCommand(CommandBody::outputGain(0, 181)), CommandExchange::Outcome::Accepted);
        QCOMPARE(rig.observer.messages.constLast(), QString::fromLatin1(LinkText::ResponseOk));
    }

    void portClosedWritesNothing()
    {
        Rig rig;
        rig.link.close();
        rig.transcript.clear();
        QCOMPARE(rig.exchange.sendCommand(CommandBody::inputGain('1', 181)), CommandExchange::Outcome::NotSent);
        QCOMPARE(rig.exchange.sendParameter(CommandBody::inputGain('1', 181)), CommandExchange::Outcome::NotSent);
        QVERIFY(rig.link.writes().isEmpty());
        QVERIFY(rig.observer.messages.isEmpty());
        QVERIFY(rig.transcript.lines().isEmpty()); // no wait either: offline edits cost no time
        QVERIFY(rig.session.linkIdle);
    }

    void parameterHoldsLinkIdleCleared()
    {
        Rig rig;
        bool idleAtWrite = true;
        rig.link.setResponder([&](FakeSerialLink &link, const QByteArray &frame) {
            idleAtWrite = rig.session.linkIdle;
            link.queueReply(frame.left(7), 10);
        });
        rig.session.linkIdle = true;
        QCOMPARE(rig.exchange.sendParameter(CommandBody::outputLimiter(3, 10)), CommandExchange::Outcome::Accepted);
        QVERIFY(!idleAtWrite);
        QVERIFY(rig.session.linkIdle);
        QCOMPARE(rig.waiter.waits().constFirst(), 50);
        QCOMPARE(rig.link.writes(), QList<QByteArray>{"(07$0503010"});
    }

    void deviceLostDuringExchangeStops()
    {
        Rig rig;
        rig.link.setResponder([](FakeSerialLink &link, const QByteArray &) { link.loseDevice(); });
        QCOMPARE(rig.exchange.sendCommand(CommandBody::inputGain('1', 181)), CommandExchange::Outcome::PortLost);
        QCOMPARE(rig.link.writes().size(), 1);
        QVERIFY(rig.observer.messages.isEmpty());
        QCOMPARE(rig.link.openCount(), 1); // no reopen of a vanished device
    }
};

QTEST_GUILESS_MAIN(TestCommandExchange)
#include "tst_commandexchange.moc"
