#include "FakeDevice.h"
#include "FakeSerialLink.h"
#include "FakeWaiter.h"
#include "RecordingObserver.h"
#include "LinkRig.h"
#include "Transcript.h"

#include "link/ConnectSequence.h"
#include "link/DeviceSession.h"
#include "link/DisconnectSequence.h"
#include "link/LinkTexts.h"

#include <QTest>

namespace {

using Outcome = ConnectSequence::Outcome;

struct Rig {
    Transcript transcript;
    FakeWaiter waiter{&transcript};
    FakeSerialLink link{&waiter, &transcript};
    RecordingObserver observer{&transcript};
    DeviceSession session;
    ProgramImage image;
    LinkContext context{link, waiter, session, observer};

    ConnectSequence::Result connect(int device, bool download = false, int portIndex = 1)
    {
        session.portIndex = portIndex;
        ConnectRequest request;
        request.deviceNumber = device;
        request.portPath = QStringLiteral("/dev/fake%1").arg(portIndex);
        request.download = download;
        return ConnectSequence(context, image).run(request);
    }

    int writesStartingWith(const QByteArray &start) const
    {
        int n = 0;
        for (const QByteArray &w : link.writes())
            n += w.startsWith(start) ? 1 : 0;
        return n;
    }
};


// Something is always waiting on this port.
class EndlessLink : public FakeSerialLink
{
public:
    int bytesAvailable() override { return isOpen() ? 1 : 0; }
    void discard() override
    {
        ++discards;
        FakeSerialLink::discard();
    }
    int discards = 0;
};

QString text(const char *t)
{
    return QString::fromLatin1(t);
}

} // namespace

class TestConnectSequence : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void noPortSelectedChangesNothing()
    {
        Rig rig;
        FakeDevice device(rig.link, "07");
        const ProgramImage before = rig.image;
        const ConnectSequence::Result r = rig.connect(7, false, DeviceSession::NoPort);
        QCOMPARE(r.outcome, Outcome::NotStarted);
        QVERIFY(rig.transcript.lines().isEmpty());
        QCOMPARE(rig.session.deviceId, QByteArray("00"));
        QCOMPARE(rig.image, before);
        QVERIFY(!rig.session.connected);
    }

    void uploadTranscript()
    {
        Rig rig;
        FakeDevice device(rig.link, "07");
        device.programId = 17;
        const ConnectSequence::Result r = rig.connect(7);
        QCOMPARE(r.outcome, Outcome::Connected);
        compareWithFixture(rig.transcript, QStringLiteral("connect_upload.txt"));
        QVERIFY(rig.session.connected);
        QVERIFY(rig.session.linkIdle);
        QVERIFY(rig.session.lastReply.isEmpty());
        QCOMPARE(rig.link.readLength(), 0);
        QCOMPARE(rig.image.programId(), 17);
    }

    void downloadTranscript()
    {
        Rig rig;
        FakeDevice device(rig.link, "03");
        device.replyDelayMs = 30;
        // This device takes a download without a word.
        rig.link.addRule("(03P000", QByteArray(), 0);
        const ConnectSequence::Result r = rig.connect(3, true, 0);
        QCOMPARE(r.outcome, Outcome::Connected);
        QVERIFY(r.downloaded);
        compareWithFixture(rig.transcript, QStringLiteral("connect_download.txt"));
    }

    void downloadThenUploadRoundTripsEveryField()
    {
        Rig rig;
        FakeDevice device(rig.link, "12");
        // A program with every transferred field away from its start-up value.
        int n = 0;
        for (const FieldInfo &f : ProgramImage::rangedFields()) {
            const quint32 v = f.min + quint32(n++ * 5 + 1) % (f.max - f.min + 1);
            if (f.size == 4)
                rig.image.setU32(f.offset, v);
            else
                rig.image.setByte(f.offset, quint8(v));
        }
        rig.image.setByte(ImageOffset::sysValueB, 100);
        rig.image.setProgramName("Stage left");
        rig.image.setInGain(1, 77);
        rig.image.setMasterDelay(0, 4242);
        rig.image.setByte(ImageOffset::recallLock, 1);
        const ProgramImage sent = rig.image;

        const ConnectSequence::Result r = rig.connect(12, true);
        QCOMPARE(r.outcome, Outcome::Connected);
        QCOMPARE(device.downloads, 1);
        QVERIFY(!r.upload.dataError);
        for (int offset = ImageOffset::programValid; offset < ImageOffset::imageTrailer; ++offset)
            QVERIFY2(rig.image.byte(offset) == sent.byte(offset), qPrintable(QString::number(offset)));
        QCOMPARE(device.program.bytes(ImageOffset::headerReserved, 6), sent.bytes(ImageOffset::headerReserved, 6));
    }

    void silentDownloadCountsAsDoneThenUploadFailsAfterSevenWrites()
    {
        Rig rig;
        FakeDevice device(rig.link, "07");
        rig.link.addRule("(07P000", QByteArray(), 0);
        rig.link.addRule("(07Q000", QByteArray(), 0);
        const ProgramImage before = rig.image;
        const ConnectSequence::Result r = rig.connect(7, true);
        QCOMPARE(r.outcome, Outcome::UploadFailed);
        QVERIFY(r.downloaded);
        QCOMPARE(rig.writesStartingWith("(07P000"), 1);
        QCOMPARE(rig.writesStartingWith("(07Q000"), 7);
        QVERIFY(rig.observer.messages.contains(text(LinkText::DownloadOver)));
        // After a download the upload's own retry texts stay away.
        QVERIFY(!rig.observer.messages.contains(text(LinkText::UploadRetrying)));
        QVERIFY(!rig.observer.messages.contains(text(LinkText::Uploading)));
        QCOMPARE(rig.observer.messages.mid(rig.observer.messages.size() - 2),
                 (QStringList{text(LinkText::UploadFailed), text(LinkText::CheckHardware)}));
        QCOMPARE(rig.observer.tones.constLast(), LinkObserver::Tone::Failure);
        QVERIFY(!rig.link.isOpen());
        QVERIFY(!rig.session.connected);
        QVERIFY(!rig.session.linkIdle);
        QCOMPARE(rig.image, before);
        QVERIFY(rig.observer.connectedChanges.isEmpty());
    }

    void refusedDownloadIsWrittenSevenTimes()
    {
        Rig rig;
        FakeDevice device(rig.link, "07");
        rig.link.addRule("(07P000", "(07P000", 10);
        const ConnectSequence::Result r = rig.connect(7, true);
        QCOMPARE(r.outcome, Outcome::DownloadFailed);
        QCOMPARE(rig.writesStartingWith("(07P000"), 7);
        QCOMPARE(rig.writesStartingWith("(07Q000"), 0);
        QCOMPARE(int(rig.observer.messages.count(text(LinkText::DownloadRetrying))), 6);
        QCOMPARE(rig.observer.messages.constLast(), text(LinkText::DownloadFailed));
        QCOMPARE(rig.observer.failureTones(), 1);
        QCOMPARE(rig.waiter.waits().count(2000), 6);
        QVERIFY(!rig.link.isOpen());
    }

    void downloadReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("done");
        QTest::newRow("silence") << QByteArray() << true;
        QTest::newRow("exactly (07P000") << QByteArray("(07P000") << false;
        QTest::newRow("(07P000 and more") << QByteArray("(07P000OK") << false; // a read returns seven at most
        QTest::newRow("six characters") << QByteArray("(07P00") << true;
        QTest::newRow("other answer") << QByteArray("(07P001") << true;
    }

    void downloadReplies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, done);
        Rig rig;
        FakeDevice device(rig.link, "07");
        rig.link.addRule("(07P000", reply, 10);
        const ConnectSequence::Result r = rig.connect(7, true);
        QCOMPARE(r.outcome, done ? Outcome::Connected : Outcome::DownloadFailed);
    }

    void uploadReplyLength_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("accepted");
        const QByteArray good = FakeDevice::uploadReply(ProgramImage(), "07", 1);
        QTest::newRow("1030") << good << true;
        QTest::newRow("1029") << good.left(1029) << false;
        QTest::newRow("1031") << good + '0' << false;
        QTest::newRow("1030 for device 08") << QByteArray("(08") + good.mid(3) << false;
        QTest::newRow("1030 not starting Q") << QByteArray("(07R") + good.mid(4) << false;
        QTest::newRow("2000 bytes of junk") << QByteArray(2000, '\xff') << false;
    }

    void uploadReplyLength()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, accepted);
        Rig rig;
        FakeDevice device(rig.link, "07");
        rig.link.addRule("(07Q000", reply, 10);
        const ConnectSequence::Result r = rig.connect(7);
        QCOMPARE(r.outcome, accepted ? Outcome::Connected : Outcome::UploadFailed);
        QCOMPARE(rig.writesStartingWith("(07Q000"), accepted ? 1 : 7);
        if (!accepted) {
            QCOMPARE(int(rig.observer.messages.count(text(LinkText::UploadRetrying))), 6);
            QCOMPARE(rig.observer.messages.constLast(), text(LinkText::CheckHardware));
        }
    }

    void uploadDataErrorStillConnects()
    {
        Rig rig;
        FakeDevice device(rig.link, "07");
        device.programId = 0x33;
        device.program.setOutGain(2, 100);
        const ConnectSequence::Result r = rig.connect(7);
        QCOMPARE(r.outcome, Outcome::Connected);
        QVERIFY(r.upload.dataError);
        QCOMPARE(rig.observer.lines.constLast(),
                 QStringLiteral(" Device ID: 07       Program ID: XX       Serial Port:  2------Connected"));
        QCOMPARE(rig.observer.warnings, QStringList{QStringLiteral("Warnning: Error existed in Program data!")});
        QCOMPARE(rig.image.outGain(2), 100);
        QVERIFY(rig.session.connected);
        // failure tone with the warning, then the success of the upload
        QCOMPARE(rig.observer.tones,
                 (QList<LinkObserver::Tone>{LinkObserver::Tone::Success, LinkObserver::Tone::Failure,
                                            LinkObserver::Tone::Success}));
        const QStringList lines = rig.transcript.lines();
        QVERIFY(lines.indexOf(QStringLiteral("warning Warnning: Error existed in Program data!"))
                < lines.indexOf(QStringLiteral("status Uploaded Program ok...")));
    }

    void sysValueBZeroIsStoredAsZero()
    {
        Rig rig;
        FakeDevice device(rig.link, "07");
        QByteArray reply = FakeDevice::uploadReply(ProgramImage(), "07", 1);
        reply.replace(314, 2, "00");
        rig.link.addRule("(07Q000", reply, 10);
        const ConnectSequence::Result r = rig.connect(7);
        QCOMPARE(r.outcome, Outcome::Connected);
        QVERIFY(r.upload.dataError);
        QCOMPARE(int(rig.image.byte(ImageOffset::sysValueB)), 0);
    }

    void silentDeviceFailsHandshake()
    {
        Rig rig;
        FakeDevice device(rig.link, "07");
        device.silent = true;
        const ConnectSequence::Result r = rig.connect(7);
        QCOMPARE(r.outcome, Outcome::HandshakeFailed);
        QCOMPARE(rig.link.writes(), QList<QByteArray>{"(07hello"}); // never written again
        QCOMPARE(rig.waiter.waits(), QList<int>(16, 50));
        QCOMPARE(rig.observer.tones, QList<LinkObserver::Tone>{LinkObserver::Tone::Failure});
        QCOMPARE(rig.observer.messages.constLast(), text(LinkText::ConnectionFailed));
        QCOMPARE(rig.observer.lines.constLast(),
                 QStringLiteral(" Device ID: 07       Program ID: 00       Serial Port:  2------No Connected"));
        QVERIFY(!rig.link.isOpen());
        QVERIFY(!rig.session.linkIdle);
    }

    void otherDeviceDoesNotGreet()
    {
        Rig rig;
        FakeDevice device(rig.link, "08");
        QCOMPARE(rig.connect(7).outcome, Outcome::HandshakeFailed);
    }

    void lateGreetingWithinSixteenReads()
    {
        Rig rig;
        FakeDevice device(rig.link, "07");
        device.replyDelayMs = 790; // read 16 happens at 800 ms
        QCOMPARE(rig.connect(7).outcome, Outcome::Connected);
    }

    // A late upload reply, one character short of 1030, came while the port
    // was closed. The open throws all of it away, so the handshake's reads of
    // eight characters find the greeting at once.
    void staleInputIsEmptiedAtOpen()
    {
        Rig rig;
        FakeDevice device(rig.link, "07");
        device.programId = 17;
        rig.link.queueReply("(07Q" + QByteArray(1025, '0'));
        const ConnectSequence::Result r = rig.connect(7);
        QCOMPARE(r.outcome, Outcome::Connected);
        compareWithFixture(rig.transcript, QStringLiteral("connect_stale_input.txt"));
        QCOMPARE(rig.link.writes().count("(07hello"), 1);
    }

    // A device that never stops sending cannot hold the open: the reads
    // stop after a fixed number, and the caller's read length is set again.
    void endlessInputCannotHoldTheOpen()
    {
        EndlessLink link;
        QVERIFY(openPort(link, QStringLiteral("/dev/fake1"), 8));
        QCOMPARE(link.discards, 1 + MaxDiscardRounds);
        QCOMPARE(link.readLength(), 8);
    }

    void portThatWillNotOpen()
    {
        Rig rig;
        rig.link.setOpenSucceeds(false);
        const ConnectSequence::Result r = rig.connect(7);
        QCOMPARE(r.outcome, Outcome::PortFailed);
        QCOMPARE(rig.observer.messages, (QStringList{text(LinkText::Connecting), text(LinkText::PortInitFailed)}));
        QVERIFY(rig.observer.tones.isEmpty());
        QVERIFY(rig.link.writes().isEmpty());
    }

    void disconnectTranscript()
    {
        Rig rig;
        FakeDevice device(rig.link, "07");
        QCOMPARE(rig.connect(7).outcome, Outcome::Connected);
        rig.transcript.clear();
        QCOMPARE(DisconnectSequence(rig.context).run(), DisconnectSequence::Outcome::SaidBye);
        compareWithFixture(rig.transcript, QStringLiteral("disconnect.txt"));
        QVERIFY(!rig.session.connected);
        QVERIFY(!rig.session.linkIdle);
        QVERIFY(!rig.link.isOpen());
    }

    void disconnectWithoutAnswer()
    {
        Rig rig;
        FakeDevice device(rig.link, "07");
        QCOMPARE(rig.connect(7).outcome, Outcome::Connected);
        const QString lineBefore = rig.observer.lines.constLast();
        device.silent = true;
        rig.observer.messages.clear();
        rig.observer.tones.clear();
        QCOMPARE(DisconnectSequence(rig.context).run(), DisconnectSequence::Outcome::NoAnswer);
        QCOMPARE(rig.link.writes().count("(07bye"), 1);
        QCOMPARE(rig.observer.messages, (QStringList{text(LinkText::Disconnecting), text(LinkText::DisconnectFails),
                                                     text(LinkText::DisconnectIgnored)}));
        QCOMPARE(rig.observer.tones, QList<LinkObserver::Tone>{LinkObserver::Tone::Failure});
        QCOMPARE(rig.observer.connectedChanges.constLast(), false);
        QCOMPARE(rig.observer.lines.constLast(), lineBefore); // not changed by a disconnect
        QVERIFY(!rig.session.connected);
        QVERIFY(!rig.link.isOpen());
    }

    void disconnectAfterThePortWasLost()
    {
        Rig rig;
        FakeDevice device(rig.link, "07");
        QCOMPARE(rig.connect(7).outcome, Outcome::Connected);
        rig.link.loseDevice();
        const int writes = int(rig.link.writes().size());
        QCOMPARE(DisconnectSequence(rig.context).run(), DisconnectSequence::Outcome::PortClosed);
        QCOMPARE(rig.link.writes().size(), writes);
        QVERIFY(!rig.session.connected); // so that "Connect" works again
        QCOMPARE(rig.observer.connectedChanges.constLast(), false);

        QCOMPARE(rig.connect(7).outcome, Outcome::Connected);
    }

    void connectionStatusLines()
    {
        QCOMPARE(initialConnectionStatusLine(),
                 QStringLiteral(" Device ID: 00       Program ID: 00       Serial Port: 1------No Connected"));
        QCOMPARE(connectionStatusLine("50", QStringLiteral("XX"), 4, true),
                 QStringLiteral(" Device ID: 50       Program ID: XX       Serial Port:  5------Connected"));
    }
};

QTEST_GUILESS_MAIN(TestConnectSequence)
#include "tst_connectsequence.moc"
