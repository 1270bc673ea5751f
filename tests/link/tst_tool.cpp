#include "ToolProcess.h"
#include "FakeDevice.h"
#include "TestPty.h"

#include "files/ConfigFile.h"
#include "link/ProgramFrames.h"
#include "model/ProgramImage.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <mutex>
#include <thread>

namespace {

// A device on the master side of a pseudo-terminal, in a thread of its own:
// greets, takes a download, answers "Q000" with its program and says bye.
class PtyDevice
{
public:
    PtyDevice(TestPty &pty, const QByteArray &id, bool silent = false)
        : m_pty(pty)
        , m_id(id)
        , m_silent(silent)
    {
        m_thread = std::thread([this] { run(); });
    }

    ~PtyDevice()
    {
        m_stop = true;
        m_thread.join();
    }

    ProgramImage program() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_program;
    }
    void setProgram(const ProgramImage &image)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_program = image;
    }
    QByteArray lastDownload() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_download;
    }

private:
    void run()
    {
        QByteArray seen;
        while (!m_stop) {
            seen += m_pty.read(10);
            const int start = int(seen.indexOf('('));
            if (start < 0) {
                seen.clear();
                continue;
            }
            seen.remove(0, start);
            if (m_silent) {
                seen.clear();
                continue;
            }
            const QByteArray head = '(' + m_id;
            if (seen.startsWith(head + "hello")) {
                m_pty.write(seen.left(8));
                seen.remove(0, 8);
            } else if (seen.startsWith(head + "bye")) {
                m_pty.write(seen.left(6));
                seen.remove(0, 6);
            } else if (seen.startsWith(head + "Q000")) {
                seen.remove(0, 7);
                std::lock_guard<std::mutex> lock(m_mutex);
                m_pty.write(FakeDevice::uploadReply(m_program, m_id, 9));
            } else if (seen.startsWith(head + "P000") && seen.size() >= 1022) {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_download = seen.left(1022);
                FakeDevice::takeDownload(m_download, m_program);
                seen.remove(0, 1022);
                m_pty.write(head + "P001");
            } else if (seen.size() > 8 && !seen.startsWith(head + "P000")) {
                seen.remove(0, 1); // unknown: skip to the next frame
            }
        }
    }

    TestPty &m_pty;
    QByteArray m_id;
    bool m_silent;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    ProgramImage m_program;
    QByteArray m_download;
    std::thread m_thread;
};


} // namespace

// corvane-tool pull and push against a device on a pseudo-terminal. These
// take real time: the transfers wait 2 s each, as they do with a device.
class TestTool : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private Q_SLOTS:
    void badArguments_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("no port") << QStringList{QStringLiteral("pull"), QStringLiteral("--id"), QStringLiteral("7"),
                                                QStringLiteral("x.kvr")};
        QTest::newRow("no id") << QStringList{QStringLiteral("pull"), QStringLiteral("--port"), QStringLiteral("/dev/x"),
                                              QStringLiteral("x.kvr")};
        QTest::newRow("id 0") << QStringList{QStringLiteral("push"), QStringLiteral("--port"), QStringLiteral("/dev/x"),
                                             QStringLiteral("--id"), QStringLiteral("0"), QStringLiteral("x.kvr")};
        QTest::newRow("id text") << QStringList{QStringLiteral("pull"), QStringLiteral("--port"),
                                                QStringLiteral("/dev/x"), QStringLiteral("--id"),
                                                QStringLiteral("seven"), QStringLiteral("x.kvr")};
        QTest::newRow("no file") << QStringList{QStringLiteral("pull"), QStringLiteral("--port"),
                                                QStringLiteral("/dev/x"), QStringLiteral("--id"), QStringLiteral("7")};
        QTest::newRow("not kvr") << QStringList{QStringLiteral("pull"), QStringLiteral("--port"),
                                                QStringLiteral("/dev/x"), QStringLiteral("--id"), QStringLiteral("7"),
                                                QStringLiteral("x.txt")};
        QTest::newRow("two files") << QStringList{QStringLiteral("push"), QStringLiteral("--port"),
                                                  QStringLiteral("/dev/x"), QStringLiteral("--id"), QStringLiteral("7"),
                                                  QStringLiteral("a.kvr"), QStringLiteral("b.kvr")};
        QTest::newRow("unknown option") << QStringList{QStringLiteral("pull"), QStringLiteral("--baud"),
                                                       QStringLiteral("9600")};
    }

    void badArguments()
    {
        QFETCH(QStringList, args);
        const ToolRun r = runTool(args);
        QCOMPARE(r.exitCode, 2);
        QVERIFY(r.err.contains(args[0] + QLatin1String(": ")));
        QVERIFY(r.err.contains(QLatin1String("usage:")));
        QVERIFY(r.out.isEmpty()); // nothing was tried
    }

    void pullWritesTheFile()
    {
        TestPty pty;
        PtyDevice device(pty, "07");
        ProgramImage program;
        program.setProgramName("Hall");
        program.setOutGain(4, 99);
        device.setProgram(program);
        const QString file = m_dir.filePath(QStringLiteral("pulled.kvr"));

        const ToolRun r = runTool({QStringLiteral("pull"), QStringLiteral("--port"), pty.slavePath(), QStringLiteral("--id"),
                            QStringLiteral("07"), file});
        QCOMPARE(r.exitCode, 0);
        QVERIFY(r.out.startsWith(QLatin1String("Connecting...\nConnection Successful...\nUploading Program...\n"
                                               "Uploaded Program ok...\nprogram 09 written to ")));
        QVERIFY(r.out.endsWith(QLatin1String("Disconnecting...!\nDisconnectted Successful...!\n")));
        ProgramImage pulled;
        QVERIFY(ConfigFile::load(file, pulled).ok());
        QCOMPARE(pulled.programId(), 9);
        QCOMPARE(pulled.outGain(4), 99);
        QCOMPARE(pulled.programName(), program.programName());
    }

    void pullFromASilentDevice()
    {
        TestPty pty;
        PtyDevice device(pty, "07", true);
        const QString file = m_dir.filePath(QStringLiteral("silent.kvr"));
        const ToolRun r = runTool({QStringLiteral("pull"), QStringLiteral("--port"), pty.slavePath(), QStringLiteral("--id"),
                            QStringLiteral("7"), file});
        QCOMPARE(r.exitCode, 3);
        QVERIFY(r.out.contains(QLatin1String("Connection Failed...")));
        QVERIFY(!QFile::exists(file));
    }

    void pushSendsTheFile()
    {
        TestPty pty;
        PtyDevice device(pty, "12");
        ProgramImage image;
        image.setLimiterIndex(1, 20);
        image.setDelaySteps(5, 131071);
        image.setProgramInfo("Provisioned");
        const QString file = m_dir.filePath(QStringLiteral("push.kvr"));
        QVERIFY(ConfigFile::save(file, image).ok());

        const ToolRun r = runTool({QStringLiteral("push"), QStringLiteral("--id"), QStringLiteral("12"),
                            QStringLiteral("--port"), pty.slavePath(), file});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        QVERIFY(r.out.contains(QLatin1String("Downloading Program...\nDownloading Program Over\n")));
        QCOMPARE(device.lastDownload(), buildDownloadFrame(image, "12"));
        QCOMPARE(device.program().delaySteps(5), quint32(131071));
    }

    void pushAnUnusableFile()
    {
        const QString file = m_dir.filePath(QStringLiteral("short.kvr"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("too short");
        f.close();
        const ToolRun r = runTool({QStringLiteral("push"), QStringLiteral("--port"), QStringLiteral("/dev/null"),
                            QStringLiteral("--id"), QStringLiteral("1"), file});
        QCOMPARE(r.exitCode, 2);
        QVERIFY(r.out.isEmpty()); // the device was never touched
    }
};

QTEST_GUILESS_MAIN(TestTool)
#include "tst_tool.moc"
