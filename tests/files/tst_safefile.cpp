#include "TestFiles.h"
#include "files/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

namespace { } // namespace

// The one writer of whole files: a failure of any kind leaves the file that
// was there, and only that, in the folder.
class TestSafeFile : public QObject
{
    Q_OBJECT

private slots:
    void init() { QVERIFY(m_dir.isValid()); }
    void writesAndReplaces();
    void unusablePaths_data();
    void unusablePaths();
    void failedWriteKeepsOldFile_data();
    void failedWriteKeepsOldFile();

private:
    QStringList entries() const
    {
        return QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    QTemporaryDir m_dir;
};

void TestSafeFile::writesAndReplaces()
{
    const QString p = m_dir.filePath(QStringLiteral("a.bin"));
    QVERIFY(SafeFile::write(p, "first").ok());
    QCOMPARE(readFile(p), QByteArray("first"));
    QVERIFY(SafeFile::write(p, "second, longer").ok());
    QCOMPARE(readFile(p), QByteArray("second, longer"));
    QVERIFY(SafeFile::write(p, QByteArray()).ok());
    QCOMPARE(QFileInfo(p).size(), 0);
    QCOMPARE(entries(), QStringList{QStringLiteral("a.bin")});
    QFile::remove(p);
}

void TestSafeFile::unusablePaths_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("folder") << "folder";
    QTest::newRow("missing folder") << "no/such/x.bin";
    QTest::newRow("under a file") << "plain.bin/x.bin";
}

void TestSafeFile::unusablePaths()
{
    QFETCH(QString, name);
    QDir(m_dir.path()).mkpath(QStringLiteral("folder"));
    writeFile(m_dir.filePath(QStringLiteral("plain.bin")), "plain");

    const SafeFile::Result r = SafeFile::write(m_dir.filePath(name), "bytes");
    QCOMPARE(r.status, SafeFile::Status::CannotCreate);
    QVERIFY(!r.reason.isEmpty());
    QCOMPARE(readFile(m_dir.filePath(QStringLiteral("plain.bin"))), QByteArray("plain"));
    QCOMPARE(entries(), (QStringList{QStringLiteral("folder"), QStringLiteral("plain.bin")}));
    QDir(m_dir.filePath(QStringLiteral("folder"))).removeRecursively();
    QFile::remove(m_dir.filePath(QStringLiteral("plain.bin")));
}

void TestSafeFile::failedWriteKeepsOldFile_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("size");
    // Nothing fits; part of it fits; all but the last byte fits.
    QTest::newRow("first byte") << 0 << 674;
    QTest::newRow("middle") << 300 << 674;
    QTest::newRow("last byte") << 673 << 674;
    // A larger file: the writes a buffered file would leave to its final
    // flush (once committed unchecked) must fail here too.
    QTest::newRow("large, tail") << 70000 << 70001;
}

void TestSafeFile::failedWriteKeepsOldFile()
{
    QFETCH(int, limit);
    QFETCH(int, size);
    const QString p = m_dir.filePath(QStringLiteral("keep.bin"));
    const QByteArray old("the file that was there");
    writeFile(p, old);

    SafeFile::Result r;
    {
        SizeLimit sizeLimit{rlim_t(limit)};
        QVERIFY(sizeLimit.isSet());
        r = SafeFile::write(p, QByteArray(size, 'n'));
    }
    QCOMPARE(r.status, SafeFile::Status::WriteFailed);
    QVERIFY2(r.reason.contains(QLatin1String("too large"), Qt::CaseInsensitive), qPrintable(r.reason));
    QCOMPARE(readFile(p), old);
    QCOMPARE(entries(), QStringList{QStringLiteral("keep.bin")});
}

QTEST_GUILESS_MAIN(TestSafeFile)
#include "tst_safefile.moc"
