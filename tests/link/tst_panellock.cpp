/*
 * Runs PanelLockExchange against a link with scripted replies, both for asking whether the panel
 * is locked and for locking or unlocking it. A rule pairs a written frame with its reply and a
 * delay, and has to be added before the exchange runs. The exchange writes its frame once and then
 * reads up to sixteen times until a fitting reply is there; if none comes, it sounds one failure
 * tone. Meanwhile session.linkIdle is cleared, and it must be set again at the end, whatever the
 * outcome.
 */
#include "FakeSerialLink.h"
#include "FakeWaiter.h"
#include "RecordingObserver.h"
#include "LinkRig.h"
#include "Transcript.h"

#include "link/DeviceSession.h"
#include "link/PanelLockExchange.h"

#include <QRegularExpression>
#include <QTest>

namespace {

using State = PanelLockExchange::State;
using Outcome = PanelLockExchange::Outcome;

// Device "05" on an open port.
struct Rig {
    // Comes first because the waiter, the link and the observer are given its address as they are
    // built, and all write into this one record.
    Transcript transcript;
    FakeWaiter waiter{&transcript};
    FakeSerialLink link{&waiter, &transcript};
    RecordingObserver observer{&transcript};
    DeviceSession session;
    LinkContext context{link, waiter, session, observer};

    Rig()
    {
        session.deviceId = "05";
        session.connected = true;
        session.linkIdle = true;
        link.setPortName(QStringLiteral("/dev/fake0"));
        link.open();
        // Removes the record of opening the port, so the fixtures hold the exchange alone.
        transcript.clear();
    }

    // Counts the transcript lines whose first word is the given one: "read" must be followed by a
    // blank or the line's end, so "readlen 7" is not counted. The word goes into the pattern
    // unescaped and must hold no special characters.
    int count(const QString &what) const
    {
        return int(
            transcript.lines().filter(QRegularExpression(QLatin1Char('^') + what + QLatin1String("( |$)"))).size());
    }
};


} // namespace

class TestPanelLock : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void queryLockedTranscript()
    {
        Rig rig;
        rig.link.addRule("(05K", "(05KD", 20);
        // Starts as true, so the query has to clear it itself when an answer comes.
        bool noAnswer = true;
        QCOMPARE(PanelLockExchange(rig.context).query(&noAnswer), State::Locked);
        QVERIFY(!noAnswer);
        compareWithFixture(rig.transcript, QStringLiteral("panel_lock_query_locked.txt"));
        QVERIFY(rig.session.linkIdle);
    }

    void queryAnswers_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("afterMs");
        // Kept as an int, so that State need not be made known to QtTest.
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("reads");
        QTest::newRow("locked") << QByteArray("(05KD") << 10 << int(State::Locked) << 1;
        QTest::newRow("unlocked") << QByteArray("(05KE") << 10 << int(State::Unlocked) << 1;
        // Only the first five characters matter; what follows the E is ignored.
        QTest::newRow("unlocked and more") << QByteArray("(05KExyz") << 10 << int(State::Unlocked) << 1;
        // Each read of a query covers 200 ms: a reply after 450 ms is missed at 200 and 400 and
        // found at 600.
        QTest::newRow("third read") << QByteArray("(05KE") << 450 << int(State::Unlocked) << 3;
        // The last chance is 16 x 200 = 3200 ms; one millisecond more and the state stays unknown.
        QTest::newRow("sixteenth read") << QByteArray("(05KD") << 3200 << int(State::Locked) << 16;
        QTest::newRow("too late") << QByteArray("(05KD") << 3201 << int(State::Unknown) << 16;
        // A reply that does not fit does not end the query; it reads on to the sixteenth time.
        QTest::newRow("other device") << QByteArray("(06KD") << 10 << int(State::Unknown) << 16;
        QTest::newRow("neither D nor E") << QByteArray("(05KX") << 10 << int(State::Unknown) << 16;
        // The state is in the fifth character, so the bare head tells nothing.
        QTest::newRow("four characters") << QByteArray("(05K") << 10 << int(State::Unknown) << 16;
    }

    void queryAnswers()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, afterMs);
        QFETCH(int, state);
        QFETCH(int, reads);
        Rig rig;
        rig.link.addRule("(05K", reply, afterMs);
        bool noAnswer = false;
        QCOMPARE(int(PanelLockExchange(rig.context).query(&noAnswer)), state);
        QCOMPARE(rig.count(QStringLiteral("read")), reads);
        QCOMPARE(rig.link.writes(), QList<QByteArray>{"(05K"}); // asked once only
        QCOMPARE(noAnswer, state == int(State::Unknown));
        QCOMPARE(rig.observer.failureTones(), state == int(State::Unknown) ? 1 : 0);
        QVERIFY(rig.observer.messages.isEmpty());
        QVERIFY(rig.session.linkIdle);
    }

    void queryOnAClosedPortAsksNothing()
    {
        Rig rig;
        rig.link.close();
        rig.transcript.clear();
        // Starts as true: a closed port returns Unknown like a silent device, but must not be
        // reported as a missing answer, nor sound a tone.
        bool noAnswer = true;
        QCOMPARE(PanelLockExchange(rig.context).query(&noAnswer), State::Unknown);
        QVERIFY(!noAnswer);
        QVERIFY(rig.link.writes().isEmpty());
        QVERIFY(rig.observer.tones.isEmpty());
        // The query waits 60 before it finds the port closed, and does nothing else to the link.
        QCOMPARE(rig.transcript.lines(), QStringList{QStringLiteral("wait 60")});
    }

    void unlockTranscript()
    {
        Rig rig;
        rig.link.addRule("(05CE", "(05CE", 10);
        QCOMPARE(PanelLockExchange(rig.context).apply(false), Outcome::Done);
        compareWithFixture(rig.transcript, QStringLiteral("panel_unlock.txt"));
        QVERIFY(rig.session.linkIdle);
    }

    void commandAnswers_data()
    {
        QTest::addColumn<bool>("lock");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("afterMs");
        QTest::addColumn<bool>("done");
        QTest::newRow("lock") << true << QByteArray("(05CD") << 10 << true;
        // The reply counts as soon as id and C are there; the letter after them is not needed,
        // unlike in a query.
        QTest::newRow("lock, C is enough") << true << QByteArray("(05C") << 10 << true;
        // Reads after a command are 60 ms apart, so the sixteenth falls at 16 x 60 = 960 ms and a
        // reply at 961 is too late.
        QTest::newRow("unlock on the 16th read") << false << QByteArray("(05CE") << 960 << true;
        QTest::newRow("unlock too late") << false << QByteArray("(05CE") << 961 << false;
        QTest::newRow("other device") << true << QByteArray("(01CD") << 10 << false;
        QTest::newRow("three characters") << true << QByteArray("(05") << 10 << false;
    }

    void commandAnswers()
    {
        QFETCH(bool, lock);
        QFETCH(QByteArray, reply);
        QFETCH(int, afterMs);
        QFETCH(bool, done);
        Rig rig;
        const QByteArray frame = lock ? "(05CD" : "(05CE";
        rig.link.addRule(frame, reply, afterMs);
        QCOMPARE(PanelLockExchange(rig.context).apply(lock), done ? Outcome::Done : Outcome::NoAnswer);
        QCOMPARE(rig.link.writes(), QList<QByteArray>{frame}); // never written twice
        if (done) {
            QCOMPARE(rig.observer.messages,
                     QStringList{lock ? QStringLiteral("Panel Locked...OK!") : QStringLiteral("Panel UnLocked...OK!")});
            QVERIFY(rig.observer.tones.isEmpty());
        } else {
            // Failure is declared only after all sixteen reads, and then by tone alone, without a
            // message.
            QCOMPARE(rig.count(QStringLiteral("read")), 16);
            QVERIFY(rig.observer.messages.isEmpty());
            QCOMPARE(rig.observer.failureTones(), 1);
        }
        QVERIFY(rig.session.linkIdle);
    }

    void unlockEmptiesTheBufferFirst()
    {
        Rig rig;
        // A late meter frame is still waiting when the operator presses OK.
        rig.link.queueReply("(05M090090090090090090090090090000000000000000000000");
        rig.link.addRule("(05CE", "(05CE", 10);
        QCOMPARE(PanelLockExchange(rig.context).apply(false), Outcome::Done);
        QCOMPARE(rig.observer.messages, QStringList{QStringLiteral("Panel UnLocked...OK!")});
    }

    void commandOnAClosedPortSoundsTheFailure()
    {
        Rig rig;
        rig.link.close();
        // Unlike a query, a command on a closed port does sound the failure, as the operator's
        // request was not carried out.
        QCOMPARE(PanelLockExchange(rig.context).apply(true), Outcome::NotSent);
        QVERIFY(rig.link.writes().isEmpty());
        QCOMPARE(rig.observer.failureTones(), 1);
        QVERIFY(rig.session.linkIdle);
    }

    void meterPollIsHeldOffWhileWaiting()
    {
        Rig rig;
        QList<bool> idle;
        // Called for each frame written, so it catches the flag in the middle of the exchange. The
        // query gets "unlocked" and the command its own echo, which is what lets both succeed.
        rig.link.setResponder([&](FakeSerialLink &link, const QByteArray &frame) {
            idle << rig.session.linkIdle;
            link.queueReply(frame.startsWith("(05K") ? QByteArray("(05KE") : frame, 10);
        });
        PanelLockExchange exchange(rig.context);
        QCOMPARE(exchange.query(), State::Unlocked);
        QCOMPARE(exchange.apply(true), Outcome::Done);
        // One entry for each of the two writes, and the flag was cleared at both.
        QCOMPARE(idle, (QList<bool>{false, false}));
        QVERIFY(rig.session.linkIdle);
    }
};

QTEST_GUILESS_MAIN(TestPanelLock)
#include "tst_panellock.moc"
