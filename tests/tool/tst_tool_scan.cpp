#include "DeviceLog.h"
#include "ToolProcess.h"

#include "SimulatorHost.h"

#include <QTest>

namespace {

QString idText(int id)
{
    return QStringLiteral("%1").arg(id, 2, 10, QLatin1Char('0'));
}

} // namespace

// corvane-tool scan against the virtual device serving a bus of ids on a
// pseudo-terminal, paced like the line. Every silent id costs the
// greeting's 0.8 s, so the scans here stay short.
class TestToolScan : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void findsTheDevicesOfTheBusAndLeavesThemAsTheyWere()
    {
        DeviceLog log;
        SimulatorHost host(HostOptions{.deviceIds = {1, 3, 7}});
        log.attach(host);
        // Each device with a program of its own.
        for (const int id : {1, 3, 7}) {
            DeviceState state = DeviceState::factory();
            state.current.setOutGain(2, quint8(100 + id));
            state.panelLocked = id == 3;
            host.setState(id, state);
        }
        QString error;
        QVERIFY2(host.start(&error), qPrintable(error));
        QList<DeviceState> before;
        for (const int id : {1, 3, 7})
            before.append(host.state(id));

        const ToolRun r = runTool({QStringLiteral("scan"), QStringLiteral("--port"), host.portPath(),
                                   QStringLiteral("--ids"), QStringLiteral("1-9")});
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        QCOMPARE(r.out, QStringLiteral("01 answers\n03 answers\n07 answers\n3 of 9 ids answer: 01 03 07\n"));
        QCOMPARE(r.exitCode, 0);
        host.stop();

        int n = 0;
        for (const int id : {1, 3, 7})
            QCOMPARE(host.state(id), before[n++]);
        // Each device heard its greeting and its bye, the bye last: no session is left open.
        const QStringList lines = log.lines();
        for (int id = 1; id <= 9; ++id) {
            const QByteArray head = '(' + idText(id).toLatin1();
            const bool onBus = id == 1 || id == 3 || id == 7;
            QCOMPARE(log.received(head + "hello"), onBus ? 1 : 0);
            QCOMPARE(log.received(head + "bye"), onBus ? 1 : 0);
            if (onBus) {
                QStringList own;
                for (const QString &line : lines)
                    if (line.startsWith(QLatin1String("<- ") + QLatin1String(head)))
                        own << line;
                QCOMPARE(own.constLast(), QLatin1String("<- ") + QLatin1String(head) + QLatin1String("bye"));
            }
        }
    }

    void noDeviceAnswers()
    {
        SimulatorHost host(HostOptions{.pacing = false, .deviceIds = {20, 21}});
        QString error;
        QVERIFY2(host.start(&error), qPrintable(error));
        const ToolRun r = runTool({QStringLiteral("scan"), QStringLiteral("--ids"), QStringLiteral("1,2"),
                                   QStringLiteral("--port"), host.portPath()});
        QCOMPARE(r.exitCode, 3);
        QCOMPARE(r.out, QStringLiteral("0 of 2 ids answer\n"));
    }

    void portThatCannotBeOpened()
    {
        const ToolRun r = runTool({QStringLiteral("scan"), QStringLiteral("--port"),
                                   QStringLiteral("/dev/no-such-port"), QStringLiteral("--ids"), QStringLiteral("1")});
        QCOMPARE(r.exitCode, 3);
        QVERIFY2(r.err.startsWith(QLatin1String("scan: /dev/no-such-port: ")), qPrintable(r.err));
        QVERIFY(r.out.isEmpty());
    }

    void helpNamesTheCommand()
    {
        const ToolRun r = runTool({QStringLiteral("scan"), QStringLiteral("--help")});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.contains(QLatin1String("\n  scan --port PATH [--ids 1-50] ")), qPrintable(r.out));
    }

    void badArguments_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("why");
        QTest::newRow("no port") << QStringList{QStringLiteral("--ids"), QStringLiteral("1-3")}
                                 << QStringLiteral("give the serial device with --port PATH");
        QTest::newRow("id 0") << QStringList{QStringLiteral("--port"), QStringLiteral("/dev/x"),
                                             QStringLiteral("--ids"), QStringLiteral("0-3")}
                              << QStringLiteral("--ids: \"0\" is not a device id from 01 to 50");
        QTest::newRow("backwards") << QStringList{QStringLiteral("--port"), QStringLiteral("/dev/x"),
                                                  QStringLiteral("--ids"), QStringLiteral("9-3")}
                                   << QStringLiteral("--ids: \"9-3\": a range runs from the lower id to the higher");
        QTest::newRow("stray argument") << QStringList{QStringLiteral("--port"), QStringLiteral("/dev/x"),
                                                       QStringLiteral("7")}
                                        << QStringLiteral("unexpected argument \"7\"");
        QTest::newRow("unknown option") << QStringList{QStringLiteral("--id"), QStringLiteral("7")}
                                        << QStringLiteral("unknown option --id");
    }

    void badArguments()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, why);
        const ToolRun r = runTool(QStringList{QStringLiteral("scan")} + args);
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.startsWith(QLatin1String("scan: ") + why + QLatin1Char('\n')), qPrintable(r.err));
        QVERIFY(r.err.contains(QLatin1String("usage:")));
        QVERIFY(r.out.isEmpty()); // nothing was tried
    }
};

QTEST_GUILESS_MAIN(TestToolScan)
#include "tst_tool_scan.moc"
