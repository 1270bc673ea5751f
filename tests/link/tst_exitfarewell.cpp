#include "FakeSerialLink.h"
#include "FakeWaiter.h"
#include "RecordingObserver.h"
#include "Transcript.h"

#include "link/DeviceSession.h"
#include "link/ExitFarewell.h"
#include "link/LinkTexts.h"

#include <QRegularExpression>
#include <QTest>

namespace {

// An open, connected session with device "01", as after a connect.
struct Rig {
    Transcript transcript;
    FakeWaiter waiter{&transcript};
    FakeSerialLink link{&waiter, &transcript};
    RecordingObserver observer{&transcript};
    DeviceSession session;
    LinkContext context{link, waiter, session, observer};

    Rig()
    {
        session.deviceId = "01";
        session.portIndex = 0;
        session.connected = true;
        session.linkIdle = true;
        link.setPortName(QStringLiteral("/dev/fake0"));
        link.open();
        link.setReadLength(0);
        transcript.clear();
    }

    int reads() const
    {
        return int(transcript.lines().filter(QRegularExpression(QStringLiteral("^read( |$)"))).size());
    }
};

} // namespace

class TestExitFarewell : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void deviceAnswersAtOnce()
    {
        Rig rig;
        rig.link.addRule("(01bye", "(01bye", 10);
        QVERIFY(ExitFarewell(rig.context).run());
        const QStringList expected = {
            QStringLiteral("wait 100"),
            QStringLiteral("status Disconnecting...!"),
            QStringLiteral("discard"),
            QStringLiteral("write (01bye"),
            QStringLiteral("wait 200"),
            QStringLiteral("read (01bye"),
            QStringLiteral("status Disconnect Success!"),
            QStringLiteral("close"),
            QStringLiteral("connected 0"),
        };
        QCOMPARE(rig.transcript.lines(), expected);
        QVERIFY(!rig.session.linkIdle);
        QVERIFY(!rig.session.connected);
        QVERIFY(rig.observer.tones.isEmpty());
    }

    void readsUntilTheAnswer_data()
    {
        QTest::addColumn<int>("replyAfterMs"); // -1: never
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("reads");
        QTest::addColumn<bool>("answered");

        QTest::newRow("first read") << 150 << QByteArray("(01bye") << 1 << true;
        QTest::newRow("second read") << 201 << QByteArray("(01bye") << 2 << true;
        QTest::newRow("fourth read") << 800 << QByteArray("(01bye") << 4 << true;
        QTest::newRow("too late") << 801 << QByteArray("(01bye") << 4 << false;
        QTest::newRow("never") << -1 << QByteArray() << 4 << false;
        QTest::newRow("another device") << 10 << QByteArray("(02bye") << 4 << false;
        QTest::newRow("cut short") << 10 << QByteArray("(01by") << 4 << false;
        QTest::newRow("more after it") << 10 << QByteArray("(01bye\r\n") << 1 << true;
    }

    void readsUntilTheAnswer()
    {
        QFETCH(int, replyAfterMs);
        QFETCH(QByteArray, reply);
        QFETCH(int, reads);
        QFETCH(bool, answered);

        Rig rig;
        if (replyAfterMs >= 0)
            rig.link.addRule("(01bye", reply, replyAfterMs);
        QCOMPARE(ExitFarewell(rig.context).run(), answered);
        QCOMPARE(rig.reads(), reads);
        QCOMPARE(rig.waiter.waits(), QList<int>{100} + QList<int>(reads, 200));
        QCOMPARE(rig.link.writes(), QList<QByteArray>{"(01bye"});
        QVERIFY(!rig.link.isOpen());
        QCOMPARE(rig.link.closeCount(), 1);
        QCOMPARE(rig.observer.messages.contains(QString::fromLatin1(ExitFarewell::Success)), answered);
        QCOMPARE(rig.observer.messages.first(), QString::fromLatin1(LinkText::Disconnecting));
        QVERIFY(rig.observer.tones.isEmpty());
        QVERIFY(!rig.session.linkIdle);
        QVERIFY(!rig.session.connected);
    }

    void portClosedWritesNothing()
    {
        Rig rig;
        rig.link.close();
        rig.session.connected = false;
        rig.transcript.clear();
        QVERIFY(!ExitFarewell(rig.context).run());
        QCOMPARE(rig.transcript.lines(), QStringList{QStringLiteral("wait 100")});
        QVERIFY(rig.link.writes().isEmpty());
        QVERIFY(rig.observer.messages.isEmpty());
        QVERIFY(rig.observer.connectedChanges.isEmpty());
        QVERIFY(!rig.session.linkIdle);
    }

    // A device lost under a connected session: nothing to write, but the
    // session is over.
    void portClosedUnderASessionEndsIt()
    {
        Rig rig;
        rig.link.close();
        QVERIFY(!ExitFarewell(rig.context).run());
        QVERIFY(rig.link.writes().isEmpty());
        QVERIFY(!rig.session.connected);
        QCOMPARE(rig.observer.connectedChanges, QList<bool>{false});
    }

    // A meter frame still in the buffer, and a read length that returns it
    // in pieces: it is all thrown away before "bye", so the answer is seen.
    void staleInputIsEmptiedFirst()
    {
        Rig rig;
        rig.link.setReadLength(8);
        rig.link.queueReply(QByteArray("(01M") + QByteArray(48, '0'));
        rig.link.addRule("(01bye", "(01bye", 10);
        QVERIFY(ExitFarewell(rig.context).run());
        QCOMPARE(rig.reads(), 1);
    }

    void deviceLostWhileWaiting()
    {
        Rig rig;
        rig.link.setResponder([](FakeSerialLink &link, const QByteArray &) { link.loseDevice(); });
        QVERIFY(!ExitFarewell(rig.context).run());
        QCOMPARE(rig.reads(), 0);
        QVERIFY(!rig.link.isOpen());
    }
};

QTEST_GUILESS_MAIN(TestExitFarewell)
#include "tst_exitfarewell.moc"
