#include "FakeDevice.h"

#include "link/DeviceSession.h"
#include "link/ReceivePath.h"

#include <QTest>

namespace {

const QByteArray Frame07 = FakeDevice::meterFrameText("07", {90, 80, 70, 60, 50, 40, 30, 20}, {0, 1, 0, 0, 0, 0});

} // namespace

class TestReceivePath : public QObject
{
    Q_OBJECT

private:
    DeviceSession m_session;

private Q_SLOTS:
    void init()
    {
        m_session = DeviceSession();
        m_session.deviceId = "07";
    }

    void frameLength() { QCOMPARE(Frame07.size(), 52); }

    void threePieces()
    {
        ReceivePath path(m_session);
        path.feed(Frame07.left(10));
        QVERIFY(!path.meterFrameReady());
        path.feed(Frame07.mid(10, 30));
        QVERIFY(!path.meterFrameReady());
        path.feed(Frame07.mid(40));
        QVERIFY(path.meterFrameReady());
        QCOMPARE(path.meterFrame(), Frame07);
    }

    void fiftyThreeCharactersNeverCount()
    {
        ReceivePath path(m_session);
        path.feed(Frame07 + 'x');
        QVERIFY(!path.meterFrameReady());
        path.feed("(");
        QCOMPARE(path.accumulator(), QByteArray("("));
        path.feed(Frame07.mid(1));
        QVERIFY(path.meterFrameReady());
    }

    void twoFramesInOneRead_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("ready");
        const QByteArray other = FakeDevice::meterFrameText("07", {1, 2, 3, 4, 5, 6, 7, 8});
        QTest::newRow("complete then complete") << Frame07 + other << true;
        QTest::newRow("complete then partial") << Frame07 + other.left(20) << false;
        QTest::newRow("echo then frame") << QByteArray("(07$025") + Frame07 << true;
    }

    void twoFramesInOneRead()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, ready);
        ReceivePath path(m_session);
        path.feed(bytes);
        QCOMPARE(path.meterFrameReady(), ready);
        if (ready)
            QCOMPARE(path.meterFrame(), bytes.right(52));
    }

    void anotherDevicesFrame()
    {
        ReceivePath path(m_session);
        path.feed(FakeDevice::meterFrameText("08", {90, 80, 70, 60, 50, 40, 30, 20}));
        QVERIFY(!path.meterFrameReady());
    }

    void zeroBytesAddNothing()
    {
        ReceivePath path(m_session);
        QByteArray withZeros;
        for (const char c : Frame07)
            withZeros += QByteArray(1, c) + QByteArray(2, '\0');
        path.feed(withZeros);
        QVERIFY(path.meterFrameReady());
        QCOMPARE(path.meterFrame(), Frame07);
    }

    void readyFrameStaysUnchanged()
    {
        ReceivePath path(m_session);
        path.feed(Frame07);
        path.feed("(07M123");
        QVERIFY(path.meterFrameReady());
        QCOMPARE(path.meterFrame(), Frame07); // what the poll decodes is the complete frame
        QCOMPARE(path.accumulator(), QByteArray("(07M123"));
        path.clearMeterFrame();
        QVERIFY(!path.meterFrameReady());
        QVERIFY(path.meterFrame().isEmpty());
    }

    void endlessStreamStaysSmall()
    {
        ReceivePath path(m_session);
        const QByteArray noise(4096, '\xff');
        for (int i = 0; i < 256; ++i)
            path.feed(noise);
        QVERIFY(path.accumulator().size() <= ReceivePath::AccumulatorLimit);
        QVERIFY(!path.meterFrameReady());
        path.feed(Frame07);
        QVERIFY(path.meterFrameReady());
    }

    void highBytesCount()
    {
        ReceivePath path(m_session);
        QByteArray frame = Frame07;
        frame[20] = '\xe9';
        path.feed(frame);
        QVERIFY(path.meterFrameReady());
    }
};

QTEST_GUILESS_MAIN(TestReceivePath)
#include "tst_receivepath.moc"
