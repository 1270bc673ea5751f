/*
 * Checks that a LinkGuard puts the link back in order at the end of its scope, whichever way the
 * scope is left. The guard tests build a Rig, let a guard live in an inner block or in
 * silentExchange, and look at session.linkIdle, the read length and the transcript once the guard
 * is gone. The restoring happens when the guard is destroyed, so the rig has to outlive it. The
 * last test covers deviceFrame, which builds the text the exchange writes.
 */
#include "FakeSerialLink.h"
#include "FakeWaiter.h"
#include "RecordingObserver.h"
#include "LinkRig.h"
#include "Transcript.h"

#include "link/DeviceSession.h"
#include "link/LinkGuard.h"

#include <QTest>

#include <stdexcept>

namespace {

const QByteArray Id = "07";

struct Rig : LinkRig {
    Rig()
        : LinkRig(Id, QStringLiteral("/dev/fake1"))
    {
        // Idle at the start, so that a guard clearing the flag is visible, and 10 differs from the
        // 8 that silentExchange sets.
        session.linkIdle = true;
        link.setReadLength(10);
        // Drops what the set-up recorded; the tests compare whole transcripts, and flagAtTheEnd
        // expects an empty one.
        transcript.clear();
    }
};

enum class WayOut { Return, Exception };

// An exchange that gives up when the device stays silent, by returning or
// by throwing.
bool silentExchange(Rig &rig, WayOut way, bool *idleDuring)
{
    // Declared before anything that can leave the function, so both the return and the throw run
    // its destructor.
    LinkGuard busy(rig.context);
    busy.limitReads(8);
    rig.link.discard();
    rig.link.write(deviceFrame(Id, "S000"));
    rig.waiter.wait(100);
    *idleDuring = rig.session.linkIdle;
    if (rig.link.read().isEmpty()) {
        if (way == WayOut::Exception)
            throw std::runtime_error("no reply");
        return false;
    }
    return true;
}

} // namespace

// Lets QtTest carry WayOut in a data column. The macro belongs at global scope, outside the
// unnamed namespace.
Q_DECLARE_METATYPE(WayOut)

class TestLinkGuard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void failureRestoresFlagAndReadLength_data()
    {
        QTest::addColumn<WayOut>("way");
        QTest::newRow("early return") << WayOut::Return;
        QTest::newRow("exception") << WayOut::Exception;
    }

    void failureRestoresFlagAndReadLength()
    {
        QFETCH(WayOut, way);
        Rig rig;
        // Starts with the value the test does not want, so an exchange that never reports the flag
        // fails.
        bool idleDuring = true;
        bool threw = false;
        try {
            QVERIFY(!silentExchange(rig, way, &idleDuring));
        } catch (const std::runtime_error &) {
            threw = true;
        }
        // Unwinding destroys the guard before the handler runs, so from here on both rows see the
        // state it left behind.
        QCOMPARE(threw, way == WayOut::Exception);
        QVERIFY(!idleDuring);
        QVERIFY(rig.session.linkIdle);
        QCOMPARE(rig.link.readLength(), 10);

        // One fixture serves both rows: the link traffic must not depend on the way out.
        compareWithFixture(rig.transcript, QStringLiteral("guard_no_reply.txt"));
    }

    // How the flag ends: set again, left cleared (a session that ends), or
    // left to an outer holder.
    void flagAtTheEnd_data()
    {
        QTest::addColumn<LinkGuard::Idle>("idle");
        QTest::addColumn<bool>("before");
        QTest::addColumn<bool>("during");
        QTest::addColumn<bool>("after");
        // Starts cleared and ends set: SetAgain sets the flag to true rather than putting back the
        // value it found.
        QTest::newRow("set again") << LinkGuard::Idle::SetAgain << false << false << true;
        QTest::newRow("stays cleared") << LinkGuard::Idle::StaysCleared << true << false << false;
        QTest::newRow("untouched, held outside") << LinkGuard::Idle::Untouched << false << false << false;
        QTest::newRow("untouched, idle") << LinkGuard::Idle::Untouched << true << true << true;
    }

    void flagAtTheEnd()
    {
        QFETCH(LinkGuard::Idle, idle);
        QFETCH(bool, before);
        QFETCH(bool, during);
        QFETCH(bool, after);
        Rig rig;
        rig.session.linkIdle = before;
        {
            const LinkGuard guard(rig.context, idle);
            QCOMPARE(rig.session.linkIdle, during);
        }
        QCOMPARE(rig.session.linkIdle, after);
        QVERIFY(rig.transcript.lines().isEmpty()); // the read length was never touched
    }

    // A hold for a dialog's lifetime that nests a short exchange: the inner
    // guard leaves the flag to the outer one.
    void nestedHoldKeepsTheFlagCleared()
    {
        Rig rig;
        {
            const LinkGuard dialog(rig.context);
            {
                // With the default mode, the end of this inner guard would set the flag while the
                // dialog still holds the link.
                LinkGuard reads(rig.context, LinkGuard::Idle::Untouched);
                reads.limitReads(7);
                // Takes effect at the end of the block and replaces the 10 the rig began with,
                // hence the 0 below.
                reads.restoreReadsTo(0);
            }
            QVERIFY(!rig.session.linkIdle);
            QCOMPARE(rig.link.readLength(), 0);
        }
        QVERIFY(rig.session.linkIdle);
        QCOMPARE(rig.transcript.lines(), (QStringList{QStringLiteral("readlen 7"), QStringLiteral("readlen 0")}));
    }

    // A length to restore "while the port is open" is not set on a port that
    // closed meanwhile (the next open sets its own).
    void restoreOnlyWhileOpen()
    {
        Rig rig;
        {
            LinkGuard reads(rig.context, LinkGuard::Idle::Untouched);
            reads.limitReads(0, LinkGuard::When::PortOpen);
            reads.restoreReadsTo(0, LinkGuard::When::PortOpen);
            rig.link.loseDevice();
        }
        // Both lengths are 0, so readLength() could not tell the cases apart; a restore would show
        // as a second "readlen 0" after "close".
        QCOMPARE(rig.transcript.lines(), (QStringList{QStringLiteral("readlen 0"), QStringLiteral("close")}));
    }

    void frames_data()
    {
        QTest::addColumn<QByteArray>("id");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("frame");
        QTest::newRow("store") << QByteArray("07") << QByteArray("S000") << QByteArray("(07S000");
        QTest::newRow("head only") << QByteArray("50") << QByteArray() << QByteArray("(50");
    }

    void frames()
    {
        QFETCH(QByteArray, id);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, frame);
        QCOMPARE(deviceFrame(id, body), frame);
    }
};

QTEST_MAIN(TestLinkGuard)
#include "tst_linkguard.moc"
