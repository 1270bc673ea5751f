#include "link/TelnetStream.h"

#include <QTest>

namespace {

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

constexpr int Iac = 0xFF, Do = 0xFD, Dont = 0xFE, Will = 0xFB, Wont = 0xFC, Sb = 0xFA, Se = 0xF0;
constexpr int Echo = 1, ComPort = 44;

} // namespace

// The telnet framing of a device server with remote line settings: the
// device's data taken out of what the server sends, and the answers to its
// option requests.
class TestTelnetStream : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dataBytesFFAreDoubledOnTheWire()
    {
        QCOMPARE(TelnetStream::escape("(07hello"), QByteArray("(07hello"));
        QCOMPARE(TelnetStream::escape(bytes({'a', Iac, 'b', Iac})), bytes({'a', Iac, Iac, 'b', Iac, Iac}));
    }

    void lineIsSetTo19200EightNoParityOneStop()
    {
        const QByteArray expected = bytes({Iac, Will,    ComPort, Iac,  Will, 0,    Iac,  Do,  0,  Iac,
                                           Sb,  ComPort, 1,       0x00, 0x00, 0x4B, 0x00, Iac, Se, // 19200 baud
                                           Iac, Sb,      ComPort, 2,    8,    Iac,  Se,            // 8 data bits
                                           Iac, Sb,      ComPort, 3,    1,    Iac,  Se,            // no parity
                                           Iac, Sb,      ComPort, 4,    1,    Iac,  Se,            // 1 stop bit
                                           Iac, Sb,      ComPort, 5,    1,    Iac,  Se});          // no flow control
        QCOMPARE(TelnetStream::lineSettings(), expected);
    }

    // What the server sends, in the pieces it arrives in; the data in it and
    // the answers owed.
    void commandsAreTakenOutOfTheData_data()
    {
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QByteArray>("replies");
        QTest::newRow("plain data") << QList<QByteArray>{"(07$047", "0"} << QByteArray("(07$0470") << QByteArray();
        QTest::newRow("doubled FF is one data byte")
            << QList<QByteArray>{bytes({'a', Iac, Iac, 'b'})} << bytes({'a', Iac, 'b'}) << QByteArray();
        QTest::newRow("doubled FF split")
            << QList<QByteArray>{bytes({'a', Iac}), bytes({Iac, 'b'})} << bytes({'a', Iac, 'b'}) << QByteArray();
        QTest::newRow("unknown option refused")
            << QList<QByteArray>{bytes({'(', Iac, Do, Echo, '0', Iac, Will, Echo, '7'})} << QByteArray("(07")
            << bytes({Iac, Wont, Echo, Iac, Dont, Echo});
        QTest::newRow("option split over three arrivals")
            << QList<QByteArray>{bytes({'x', Iac}), bytes({Do}), bytes({Echo, 'y'})} << QByteArray("xy")
            << bytes({Iac, Wont, Echo});
        QTest::newRow("asked twice, answered once") << QList<QByteArray>{bytes({Iac, Do, Echo}), bytes({Iac, Do, Echo})}
                                                    << QByteArray() << bytes({Iac, Wont, Echo});
        QTest::newRow("suppress go-ahead agreed") << QList<QByteArray>{bytes({Iac, Will, 3, Iac, Do, 3})}
                                                  << QByteArray() << bytes({Iac, Do, 3, Iac, Will, 3});
        QTest::newRow("refusals need no answer")
            << QList<QByteArray>{bytes({Iac, Dont, Echo, Iac, Wont, 0, 'k'})} << QByteArray("k") << QByteArray();
        QTest::newRow("what was offered is not confirmed")
            << QList<QByteArray>{bytes({Iac, Do, ComPort, Iac, Do, 0, Iac, Will, 0})} << QByteArray() << QByteArray();
        QTest::newRow("server's line answers skipped, FF inside too")
            << QList<QByteArray>{bytes({'a', Iac, Sb, ComPort, 101, 0, 0, Iac, Iac, 0}),
                                 bytes({Iac, Se, 'b', Iac, 0xF1, 'c'})}
            << QByteArray("abc") << QByteArray();
    }
    void commandsAreTakenOutOfTheData()
    {
        QFETCH(QList<QByteArray>, pieces);
        QFETCH(QByteArray, data);
        QFETCH(QByteArray, replies);
        TelnetStream stream;
        QByteArray got;
        for (const QByteArray &piece : pieces)
            got += stream.take(piece);
        QCOMPARE(got, data);
        QCOMPARE(stream.takeReplies(), replies);
        QCOMPARE(stream.takeReplies(), QByteArray());
    }

    void serverAgreesToSetTheLine()
    {
        TelnetStream stream;
        QVERIFY(!stream.comPortAgreed());
        stream.take(bytes({Iac, Do}));
        QVERIFY(!stream.comPortAgreed());
        stream.take(bytes({ComPort}));
        QVERIFY(stream.comPortAgreed());
    }
};

QTEST_GUILESS_MAIN(TestTelnetStream)
#include "tst_telnetstream.moc"
