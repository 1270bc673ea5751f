/*
 * Checks saving and loading of the 674-byte program image: what is saved comes back byte for byte,
 * a file that can't be used leaves the caller's image as it was, and a failed save leaves the old
 * file as it was. busyImage() supplies a marked image, while writeFile() and readFile() reach the
 * disk without ConfigFile, so that saving and loading can be checked apart. The temporary folder
 * is shared and not cleared between tests, so they rely on different file names.
 */
#include "files/ConfigFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// A file that can't be opened reads as empty, so a comparison with saved bytes fails instead of
// passing unnoticed.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// An image with something in every kind of field, reserved bytes and trailer included.
ProgramImage busyImage()
{
    ProgramImage image;
    image.setProgramId(17);
    image.setProgramName("Main hall");
    // Each reserved byte gets a value of its own, so a lost, shifted or zeroed one shows up.
    for (int i = 0; i < 6; ++i)
        image.setByte(ImageOffset::headerReserved + i, quint8(0xA0 + i));
    for (int i = 0; i < 8; ++i)
        image.setByte(ImageOffset::sysReserved + i, quint8(0xB0 + i));
    for (int k = 0; k < 6; ++k) {
        image.setByte(outputOffset(k) + OutputField::outReserved, quint8(0xC0 + k));
        image.setDelaySteps(k, quint32(1000 * k + 7));
        // Gives 10 to 15, inside the limiter's range, so a load has nothing to correct.
        image.setLimiterIndex(k, 10 + k);
    }
    for (int i = 0; i < 14; ++i)
        image.setByte(ImageOffset::imageTrailer + i, quint8(0xD0 + i));
    // 131071 is 2^17 - 1, so the value survives only if more than its lower 16 bits are stored.
    image.setMasterDelay(1, 131071);
    return image;
}

} // namespace

class TestConfigFile : public QObject
{
    Q_OBJECT

private slots:
    void init() { QVERIFY(m_dir.isValid()); }
    void startUpImageSavedByteForByte();
    void saveThenOpenIsIdentical();
    void extension_data();
    void extension();
    void wrongLengthLeavesImageUnchanged_data();
    void wrongLengthLeavesImageUnchanged();
    void unusablePaths_data();
    void unusablePaths();
    void outOfRangeFieldIsCorrected();
    void failedSaveKeepsPreviousFile();
    void saveIntoMissingFolderFails();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

void TestConfigFile::startUpImageSavedByteForByte()
{
    ProgramImage image;
    image.resetToDefaults();
    const QString p = path("start.kvr");
    QVERIFY(ConfigFile::save(p, image).ok());
    const QByteArray bytes = readFile(p);
    QCOMPARE(bytes.size(), 674);
    QCOMPARE(bytes, image.toByteArray());
    // Literal bytes at fixed places: comparing the file with toByteArray() alone would still pass
    // if the layout changed in both.
    QCOMPARE(bytes.mid(4, 6), QByteArray(6, ' '));
    QCOMPARE(bytes.mid(492, 28).toHex(), QByteArray("2001000100450045182e0045182e0045182eb500000000000001"
                                                    "0000"));
}

void TestConfigFile::saveThenOpenIsIdentical()
{
    const ProgramImage saved = busyImage();
    const QString p = path("round.kvr");
    QVERIFY(ConfigFile::save(p, saved).ok());
    // save again over the existing file
    QVERIFY(ConfigFile::save(p, saved).ok());

    ProgramImage loaded;
    const ConfigFile::LoadResult r = ConfigFile::load(p, loaded);
    QVERIFY(r.ok());
    QVERIFY(!r.dataError);
    QCOMPARE(loaded.toByteArray(), saved.toByteArray());
}

void TestConfigFile::extension_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("lower") << "a.kvr" << true;
    QTest::newRow("upper") << "A.KVR" << true;
    QTest::newRow("mixed") << "a.Kvr" << true;
    QTest::newRow("other") << "a.txt" << false;
    QTest::newRow("none") << "kvr" << false;
    QTest::newRow("double") << "a.kvr.bak" << false;
    // Only the part after the last slash counts, so the folder's extension doesn't help a file
    // named "a".
    QTest::newRow("folder named .kvr") << "x.kvr/a" << false;
}

void TestConfigFile::extension()
{
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    QCOMPARE(ConfigFile::hasConfigExtension(name), accepted);
    // The folder x.kvr is not created here, so a save would fail for a reason that has nothing to
    // do with the extension.
    if (name.contains(QLatin1Char('/')))
        return;
    const ProgramImage image = busyImage();
    const ConfigFile::SaveResult s = ConfigFile::save(path(name), image);
    QCOMPARE(s.ok(), accepted);
    if (!accepted) {
        QCOMPARE(s.status, ConfigFile::Status::WrongExtension);
        QVERIFY(!QFile::exists(path(name)));
        return;
    }
    ProgramImage loaded;
    QVERIFY(ConfigFile::load(path(name), loaded).ok());
    QVERIFY(loaded == image);
}

void TestConfigFile::wrongLengthLeavesImageUnchanged_data()
{
    QTest::addColumn<int>("length");
    QTest::newRow("673") << 673;
    QTest::newRow("675") << 675;
    QTest::newRow("empty") << 0;
    QTest::newRow("one byte") << 1;
    QTest::newRow("large") << 5'000'000;
}

void TestConfigFile::wrongLengthLeavesImageUnchanged()
{
    QFETCH(int, length);
    const QString p = path("bad.kvr");
    writeFile(p, QByteArray(length, '\x07'));

    ProgramImage image = busyImage();
    const QByteArray before = image.toByteArray();
    const ConfigFile::LoadResult r = ConfigFile::load(p, image);
    QCOMPARE(r.status, ConfigFile::Status::WrongLength);
    QCOMPARE(r.length, qint64(length));
    QVERIFY(r.reason.contains(QString::number(length)));
    QCOMPARE(image.toByteArray(), before);
}

void TestConfigFile::unusablePaths_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("status");
    QTest::newRow("missing") << "missing.kvr" << int(ConfigFile::Status::CannotOpen);
    QTest::newRow("folder") << "folder.kvr" << int(ConfigFile::Status::CannotOpen);
    // The name has to be refused before reading starts, because this device never reports an end
    // of file.
    QTest::newRow("device") << "/dev/zero" << int(ConfigFile::Status::WrongExtension);
}

void TestConfigFile::unusablePaths()
{
    QFETCH(QString, name);
    QFETCH(int, status);
    QVERIFY(m_dir.path().size() > 0);
    QDir(m_dir.path()).mkpath(QStringLiteral("folder.kvr"));
    const QString p = name.startsWith(QLatin1Char('/')) ? name : path(name);

    ProgramImage image = busyImage();
    const QByteArray before = image.toByteArray();
    const ConfigFile::LoadResult r = ConfigFile::load(p, image);
    QCOMPARE(int(r.status), status);
    QVERIFY(!r.reason.isEmpty());
    QCOMPARE(image.toByteArray(), before);
    // The folder row has the right extension, so it gets past the name check and has to fail when
    // opened, for saving too.
    if (name == QLatin1String("folder.kvr"))
        QVERIFY(!ConfigFile::save(p, image).ok());
}

void TestConfigFile::outOfRangeFieldIsCorrected()
{
    ProgramImage bad = busyImage();
    // busyImage() gave output C index 12. 60 lies past 53, the index of the lowest level, -24
    // dBFS, so the load puts 0 there and lists one correction; the neighbour B keeps its 11.
    bad.setLimiterIndex(2, 60);
    QByteArray bytes = bad.toByteArray();
    const QString p = path("limiter.kvr");
    writeFile(p, bytes);

    ProgramImage image;
    const ConfigFile::LoadResult r = ConfigFile::load(p, image);
    QVERIFY(r.ok());
    QVERIFY(r.dataError);
    QCOMPARE(r.corrections.size(), 1);
    QCOMPARE(r.corrections[0].field.name, QStringLiteral("limiterIndex"));
    QCOMPARE(r.corrections[0].field.location, QStringLiteral("output C"));
    QCOMPARE(image.limiterIndex(2), 0);
    QCOMPARE(image.limiterIndex(1), 11);

    // The tool's view of the same file: the bytes as they are.
    ProgramImage raw;
    QVERIFY(ConfigFile::loadUnchecked(p, raw).ok());
    QCOMPARE(raw.limiterIndex(2), 60);
}

void TestConfigFile::failedSaveKeepsPreviousFile()
{
    const QString p = path("keep.kvr");
    ProgramImage first = busyImage();
    QVERIFY(ConfigFile::save(p, first).ok());
    const QByteArray good = readFile(p);

    // Make every file write of this process fail beyond 100 bytes, as a full
    // disk would. Root ignores permissions, so a size limit is the way.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again afterwards. 100 bytes is less than the 674 of an image, and with SIGXFSZ ignored the
    // write returns an error instead of ending the process.
    rlimit small = old;
    small.rlim_cur = 100;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);

    ProgramImage second;
    second.setProgramName("second");
    const ConfigFile::SaveResult r = ConfigFile::save(p, second);

    // Lifted before the first check of the result, because a failing QVERIFY returns at once and
    // would leave the limit in force for the tests after it.
    setrlimit(RLIMIT_FSIZE, &old);
    QVERIFY(!r.ok());
    QCOMPARE(r.status, ConfigFile::Status::WriteFailed);
    // The old content must be complete, so a save may replace the file only once the new one is
    // fully written.
    QCOMPARE(readFile(p), good);
    // no temporary file left behind
    QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("keep*")}, QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("keep.kvr")});
}

void TestConfigFile::saveIntoMissingFolderFails()
{
    const ConfigFile::SaveResult r = ConfigFile::save(path("no/such/folder/x.kvr"), ProgramImage());
    // Missing folders are not created, and the status differs from that of a write that breaks off
    // halfway, see failedSaveKeepsPreviousFile().
    QCOMPARE(r.status, ConfigFile::Status::CannotOpen);
    QVERIFY(!r.reason.isEmpty());
}

QTEST_GUILESS_MAIN(TestConfigFile)
#include "tst_configfile.moc"
