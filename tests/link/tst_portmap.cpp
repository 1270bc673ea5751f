/*
 * Checks how five COM entries are filled with port paths and how a scan marks those that work.
 * System ports are sorted, pinned entries keep the path from the settings, and the free ones take
 * the remaining ports in order; a scan then probes the paths and updates the session's usable
 * flags and selected port. Settings live in a temporary folder chosen once before the tests, and
 * the ini file the map tests share is deleted before each test.
 */
#include "link/DeviceSession.h"
#include "link/PortMap.h"
#include "link/PortScan.h"

#include "TestSettings.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

class TestPortMap : public QObject
{
    Q_OBJECT

private:
    // The folder is deleted together with this object, so as a member it outlasts the settings of
    // each single test.
    QTemporaryDir m_config;

    QString settingsPath() const { return m_config.filePath(QStringLiteral("ports.ini")); }

    static QStringList system()
    {
        return PortMap::orderSystemPorts({QStringLiteral("/dev/ttyS1"), QStringLiteral("/dev/ttyUSB1"),
                                          QStringLiteral("/dev/ttyS10"), QStringLiteral("/dev/ttyACM0"),
                                          QStringLiteral("/dev/ttyS2"), QStringLiteral("/dev/ttyUSB0"),
                                          QStringLiteral("/dev/ttyAMA0")});
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Keep the user's own settings out of reach: every QSettings of this
        // program below lives in the temporary folder.
        QVERIFY(m_config.isValid());
        // This has to happen before the first QSettings is made; QTest calls initTestCase() ahead
        // of the tests.
        keepSettingsIn(m_config.path());
    }

    // QTest calls init() before each test, so pins made in one do not reach the next. If there is
    // no file yet, remove() just returns false.
    void init() { QFile::remove(settingsPath()); }

    void systemPortOrder()
    {
        // ACM and USB ports lead, then ttyS, then the rest. Numbers compare as numbers: a plain
        // text sort would put ttyS10 before ttyS2.
        QCOMPARE(system(), (QStringList{QStringLiteral("/dev/ttyACM0"), QStringLiteral("/dev/ttyUSB0"),
                                        QStringLiteral("/dev/ttyUSB1"), QStringLiteral("/dev/ttyS1"),
                                        QStringLiteral("/dev/ttyS2"), QStringLiteral("/dev/ttyS10"),
                                        QStringLiteral("/dev/ttyAMA0")}));
    }

    void defaultsAreTheFirstFive()
    {
        QSettings settings(settingsPath(), QSettings::IniFormat);
        const PortMap map = PortMap::resolve(system(), settings);
        // Seven ports meet five entries, so ttyS10 and ttyAMA0 get no place.
        QCOMPARE(map.paths(), system().mid(0, 5));
        QVERIFY(!map.isPinned(0));
    }

    void fewerPortsLeaveEntriesEmpty()
    {
        QSettings settings(settingsPath(), QSettings::IniFormat);
        const PortMap map = PortMap::resolve({QStringLiteral("/dev/ttyS0")}, settings);
        QCOMPARE(map.path(0), QStringLiteral("/dev/ttyS0"));
        QVERIFY(map.path(1).isEmpty());
        QVERIFY(map.path(4).isEmpty());
        // Index 7 lies past the five entries and still gives an empty path.
        QVERIFY(map.path(7).isEmpty());
    }

    void pinnedEntriesKeepTheirPlace()
    {
        {
            // The inner scope ends this QSettings, whose destructor writes pending changes to
            // disk. Without it, the raw read below could miss the pins.
            QSettings settings(settingsPath(), QSettings::IniFormat);
            PortMap::pin(settings, 0, QStringLiteral("/dev/pts/3"));
            PortMap::pin(settings, 3, QStringLiteral("/dev/ttyUSB0"));
        }
        QFile file(settingsPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray ini = file.readAll();
        QVERIFY(ini.contains("[serial]"));
        QVERIFY(ini.contains("COM1=/dev/pts/3"));
        QVERIFY(ini.contains("COM4=/dev/ttyUSB0"));

        QSettings settings(settingsPath(), QSettings::IniFormat);
        const PortMap map = PortMap::resolve(system(), settings);
        // Indexes count from 0 and keys from 1, so index 3 is COM4. The free entries take the
        // sorted ports in turn, but ttyUSB0 is skipped because COM4 already has it: ttyACM0,
        // ttyUSB1, ttyS1.
        QCOMPARE(map.paths(), (QStringList{QStringLiteral("/dev/pts/3"), QStringLiteral("/dev/ttyACM0"),
                                           QStringLiteral("/dev/ttyUSB1"), QStringLiteral("/dev/ttyUSB0"),
                                           QStringLiteral("/dev/ttyS1")}));
        QVERIFY(map.isPinned(0));
        QVERIFY(!map.isPinned(1));
        QVERIFY(map.isPinned(3));

        // Pinning an empty path removes the key, and the entry is free again.
        PortMap::pin(settings, 0, QString());
        QVERIFY(!settings.contains(QStringLiteral("serial/COM1")));
        QCOMPARE(PortMap::resolve({}, settings).path(0), QString());
    }

    // Installers pin network ports by hand in the settings file.
    void handWrittenNetworkPortsArePinned()
    {
        QFile file(settingsPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The values contain colons and brackets, and COM3 has blanks around the equals sign. COM2
        // is not listed, so it gets the first system port.
        file.write("[serial]\nCOM1=tcp:[fe80::1]:2000\nCOM3 = tcp:10.0.0.5:4001\n");
        file.close();
        QSettings settings(settingsPath(), QSettings::IniFormat);
        const PortMap map = PortMap::resolve(system(), settings);
        QCOMPARE(map.path(0), QStringLiteral("tcp:[fe80::1]:2000"));
        QCOMPARE(map.path(2), QStringLiteral("tcp:10.0.0.5:4001"));
        QVERIFY(map.isPinned(0));
        QVERIFY(map.isPinned(2));
        QCOMPARE(map.path(1), QStringLiteral("/dev/ttyACM0"));
    }

    void userSettingsFile()
    {
        const std::unique_ptr<QSettings> settings = PortMap::userSettings();
        QCOMPARE(settings->format(), QSettings::IniFormat);
        QVERIFY2(settings->fileName().startsWith(m_config.path()), qPrintable(settings->fileName()));
        QVERIFY(settings->fileName().endsWith(QLatin1String("Corvane/corvane.ini")));
        // This pin goes to the user's settings file and not to ports.ini, so init() does not
        // remove it. The other map tests resolve from ports.ini and do not see it.
        PortMap::pin(*settings, 4, QStringLiteral("/dev/pts/9"));
        settings->sync();
        QCOMPARE(PortMap::fromSystem().path(4), QStringLiteral("/dev/pts/9"));
    }

    void scanMarksEntries()
    {
        DeviceSession session;
        session.portIndex = 1;
        QStringList probed;
        // Accepts paths ending in a or c and records each call, which shows afterwards which
        // entries were tried.
        const auto probe = [&probed](const QString &path) {
            probed.append(path);
            return path.endsWith(QLatin1Char('a')) || path.endsWith(QLatin1Char('c'));
        };
        const QStringList paths{QStringLiteral("/dev/a"), QStringLiteral("/dev/b"), QStringLiteral("/dev/c"), QString(),
                                QStringLiteral("/dev/e")};
        const QStringList texts = PortScan::scan(paths, session, probe);
        QCOMPARE(texts, (QStringList{QStringLiteral("COM 1 ....Useable"), QString(18, QLatin1Char(' ')),
                                     QStringLiteral("COM 3 ....Useable"), QString(18, QLatin1Char(' ')),
                                     QString(18, QLatin1Char(' '))}));
        QCOMPARE(session.portUsable, (std::array<bool, 5>{true, false, true, false, false}));
        // The selected entry 1 is /dev/b, which failed its probe, so the selection is dropped. The
        // second scan starts from entry 2, /dev/c, which passes and stays selected.
        QCOMPARE(session.portIndex, int(DeviceSession::NoPort));
        QCOMPARE(probed.size(), 4); // an entry without a path is not tried

        session.portIndex = 2;
        PortScan::scan(paths, session, probe);
        QCOMPARE(session.portIndex, 2);
    }

    void portHeldByUsCountsAsUsable()
    {
        DeviceSession session;
        session.portIndex = 1;
        const QStringList paths{QStringLiteral("/dev/a"), QStringLiteral("/dev/b")};
        // The probe refuses both paths. Entry 1 counts as usable only because its path equals the
        // last argument, the port already held, and so the selection survives.
        PortScan::scan(
            paths, session, [](const QString &) { return false; }, QStringLiteral("/dev/b"));
        QVERIFY(session.portUsable[1]);
        QCOMPARE(session.portIndex, 1);
    }
};

QTEST_GUILESS_MAIN(TestPortMap)
#include "tst_portmap.moc"
