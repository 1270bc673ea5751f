#include "LinkRig.h"

#include "link/BusScan.h"

#include <QTest>

namespace {

using Found = BusScan::Found;

// A line with the fake port open at whole reads, as the receive path leaves
// it, and a device answering at `ids` (greeting and bye, 10 ms later).
struct BusRig : LinkRig {
    explicit BusRig(const QList<int> &answering = {})
        : LinkRig("00", QStringLiteral("/dev/fakebus"))
    {
        link.setReadLength(0);
        for (const int id : answering)
            answer(id);
        transcript.clear();
    }

    void answer(int id, bool bye = true)
    {
        const QByteArray head = '(' + DeviceSession::deviceIdText(id);
        link.addRule(head + "hello", head + "hello", 10);
        if (bye)
            link.addRule(head + "bye", head + "bye", 10);
    }

    BusScan::Result scan(const QList<int> &ids)
    {
        return BusScan(context).run(ids, [this](int id, bool answers, bool saidBye) {
            progress.append(QStringLiteral("%1 %2 %3").arg(id).arg(answers).arg(saidBye));
        });
    }

    int writes(const QByteArray &frame) const { return int(link.writes().count(frame)); }

    QStringList progress;
};

QList<int> range(int first, int last)
{
    QList<int> out;
    for (int id = first; id <= last; ++id)
        out.append(id);
    return out;
}

} // namespace

class TestBusScan : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void transcriptOfASilentAndAnAnsweringId()
    {
        BusRig rig({3});
        const BusScan::Result r = rig.scan({3, 4});
        QCOMPARE(r.answering, (QList<Found>{{3, true}}));
        compareWithFixture(rig.transcript, QStringLiteral("bus_scan.txt"));
    }

    // Silent ids cost the greeting's sixteen 50 ms waits and nothing more;
    // an answering id its first read and the bye's first read.
    void waitsAreThoseOfTheExchanges_data()
    {
        QTest::addColumn<QList<int>>("ids");
        QTest::addColumn<QList<int>>("answering");
        QTest::newRow("nobody") << range(1, 5) << QList<int>{};
        QTest::newRow("two of five") << range(1, 5) << QList<int>{2, 4};
        QTest::newRow("all three") << QList<int>{1, 3, 7} << QList<int>{1, 3, 7};
        QTest::newRow("1..50, three answer") << range(1, 50) << QList<int>{1, 3, 7};
    }

    void waitsAreThoseOfTheExchanges()
    {
        QFETCH(QList<int>, ids);
        QFETCH(QList<int>, answering);
        BusRig rig(answering);
        const BusScan::Result r = rig.scan(ids);
        QCOMPARE(r.ids(), answering);
        QCOMPARE(r.scanned, ids.size());
        QVERIFY(!r.portLost);
        const int silent = int(ids.size() - answering.size());
        QCOMPARE(rig.waiter.now(), qint64(BusScan::waitsFor(silent, int(answering.size()))));
        QCOMPARE(int(rig.waiter.waits().count(50)), silent * 16 + int(answering.size()));
        QCOMPARE(int(rig.waiter.waits().count(200)), int(answering.size()));
        for (const int id : ids) {
            const QByteArray head = '(' + DeviceSession::deviceIdText(id);
            // The greeting is never written again; only who answered hears bye.
            QCOMPARE(rig.writes(head + "hello"), 1);
            QCOMPARE(rig.writes(head + "bye"), answering.contains(id) ? 1 : 0);
        }
        QCOMPARE(rig.progress.size(), ids.size());
    }

    void lateAnswerEndsTheWaitAtItsRead()
    {
        BusRig rig;
        rig.link.addRule("(09hello", "(09hello", 120);
        rig.link.addRule("(09bye", "(09bye", 10);
        const BusScan::Result r = rig.scan({9});
        QCOMPARE(r.ids(), QList<int>{9});
        QCOMPARE(rig.waiter.now(), qint64(150 + 200)); // answered at the third read
    }

    void answerSplitOverTwoReads()
    {
        BusRig rig;
        rig.link.setResponder([](FakeSerialLink &link, const QByteArray &frame) {
            if (frame == "(05hello") {
                link.queueReply("(05he", 40);
                link.queueReply("llo", 60);
            } else if (frame == "(05bye") {
                link.queueReply("(05bye", 10);
            }
        });
        QCOMPARE(rig.scan({5}).answering, (QList<Found>{{5, true}}));
    }

    void answersThatAreNotTheEchoDoNotCount_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("another id") << QByteArray("(04hello");
        QTest::newRow("cut short") << QByteArray("(03hell");
        QTest::newRow("garbled") << QByteArray("(03he?lo");
    }

    void answersThatAreNotTheEchoDoNotCount()
    {
        QFETCH(QByteArray, reply);
        BusRig rig;
        rig.link.addRule("(03hello", reply, 10);
        const BusScan::Result r = rig.scan({3});
        QVERIFY(r.answering.isEmpty());
        QCOMPARE(rig.waiter.now(), qint64(800));
    }

    // A late echo still waiting on the line is not taken for an answer.
    void staleInputIsThrownAwayBeforeTheGreeting()
    {
        BusRig rig;
        rig.link.queueReply("(03hello");
        QVERIFY(rig.scan({3}).answering.isEmpty());
    }

    void byeNotAnsweredIsReported()
    {
        BusRig rig;
        rig.answer(6, false);
        const BusScan::Result r = rig.scan({6, 7});
        QCOMPARE(r.answering, (QList<Found>{{6, false}}));
        QCOMPARE(rig.progress, (QStringList{QStringLiteral("6 1 0"), QStringLiteral("7 0 0")}));
        QCOMPARE(rig.waiter.now(), qint64(50 + 10 * 200 + 800));
    }

    void lostPortEndsTheScan()
    {
        BusRig rig({1});
        rig.link.setResponder([](FakeSerialLink &link, const QByteArray &frame) {
            if (frame == "(02hello")
                link.loseDevice();
        });
        const BusScan::Result r = rig.scan(range(1, 5));
        QVERIFY(r.portLost);
        QCOMPARE(r.scanned, 2);
        QCOMPARE(r.ids(), QList<int>{1});
        QCOMPARE(rig.writes("(03hello"), 0);
    }

    void closedPortWritesNothing()
    {
        BusRig rig({1});
        rig.link.close();
        const BusScan::Result r = rig.scan({1});
        QVERIFY(r.portLost);
        QCOMPARE(r.scanned, 0);
        QVERIFY(rig.link.writes().isEmpty());
    }

    // The session stays as it was: its device, its link-idle flag, the read length.
    void sessionIsLeftAlone_data()
    {
        QTest::addColumn<bool>("idle");
        QTest::newRow("meter poll running") << true;
        QTest::newRow("no session") << false;
    }

    void sessionIsLeftAlone()
    {
        QFETCH(bool, idle);
        BusRig rig({2});
        rig.session.deviceId = "12";
        rig.session.linkIdle = idle;
        bool idleDuringScan = true;
        BusScan(rig.context).run({1, 2}, [&](int, bool, bool) { idleDuringScan = rig.session.linkIdle; });
        QVERIFY(!idleDuringScan);
        QCOMPARE(rig.session.linkIdle, idle);
        QCOMPARE(rig.session.deviceId, QByteArray("12"));
        QCOMPARE(rig.link.readLength(), 0);
        QVERIFY(rig.observer.messages.isEmpty());
        QVERIFY(rig.observer.tones.isEmpty());
    }

    void idLists_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("ids");
        QTest::addColumn<QString>("problem");
        QTest::newRow("list") << QStringLiteral("1,3,7") << QList<int>{1, 3, 7} << QString();
        QTest::newRow("ranges") << QStringLiteral("1-5,9") << QList<int>{1, 2, 3, 4, 5, 9} << QString();
        QTest::newRow("all") << QStringLiteral("01-50") << range(1, 50) << QString();
        QTest::newRow("sorted, once") << QStringLiteral("7, 3,1-3") << QList<int>{1, 2, 3, 7} << QString();
        QTest::newRow("one range of one") << QStringLiteral("4-4") << QList<int>{4} << QString();
        QTest::newRow("zero") << QStringLiteral("0,1") << QList<int>{}
                              << QStringLiteral("\"0\" is not a device id from 01 to 50");
        QTest::newRow("51") << QStringLiteral("1-51") << QList<int>{}
                            << QStringLiteral("\"51\" is not a device id from 01 to 50");
        QTest::newRow("backwards") << QStringLiteral("5-1") << QList<int>{}
                                   << QStringLiteral("\"5-1\": a range runs from the lower id to the higher");
        QTest::newRow("empty part") << QStringLiteral("1,,3") << QList<int>{}
                                    << QStringLiteral("\"\" is not a device id from 01 to 50");
        QTest::newRow("word") << QStringLiteral("seven") << QList<int>{}
                              << QStringLiteral("\"seven\" is not a device id from 01 to 50");
        QTest::newRow("two dashes") << QStringLiteral("1-2-3") << QList<int>{}
                                    << QStringLiteral("\"1-2-3\" is neither an id nor a range of ids");
        QTest::newRow("nothing") << QStringLiteral(" ") << QList<int>{}
                                 << QStringLiteral("no device ids given (e.g. 1,3,7 or 1-5,9)");
    }

    void idLists()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, ids);
        QFETCH(QString, problem);
        QList<int> got{99};
        QString why;
        QCOMPARE(BusScan::parseIds(text, &got, &why), problem.isEmpty());
        QCOMPARE(why, problem);
        QCOMPARE(got, problem.isEmpty() ? ids : QList<int>{99}); // untouched on failure
    }
};

QTEST_GUILESS_MAIN(TestBusScan)
#include "tst_busscan.moc"
