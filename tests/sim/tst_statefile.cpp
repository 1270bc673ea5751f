#include "StateFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestStateFile : public QObject
{
    Q_OBJECT

private slots:
    void saveAndLoadGiveTheSameState();
    void missingFileGivesTheFactoryState();
    void unusableFileGivesTheFactoryState_data();
    void unusableFileGivesTheFactoryState();
    void valuesOutOfRangeAreCorrected();
    void factoryProgramStaysProtected();
    void unusableFileIsKeptAside();
    void saveReplacesTheFileWhole();

private:
    QString write(const QByteArray &content);
    QTemporaryDir m_dir;
};

QString TestStateFile::write(const QByteArray &content)
{
    const QString path = m_dir.filePath(QStringLiteral("state.json"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write the test file");
    file.write(content);
    return path;
}

void TestStateFile::saveAndLoadGiveTheSameState()
{
    DeviceState state = DeviceState::factory();
    state.panelLocked = true;
    state.deviceInfo = padText(QByteArray("Rack \xe9\x01\x00 2", 10), 256);
    state.current.setOutGain(3, 99);
    state.current.setProgramId(9);
    state.programSlots[9].used = true;
    state.programSlots[9].image = state.current;
    state.programSlots[50].used = true;
    state.programSlots[50].image.setProgramName("Last \xff");

    const QString path = m_dir.filePath(QStringLiteral("roundtrip.json"));
    QString error;
    QVERIFY2(StateFile::save(path, state, &error), qPrintable(error));
    DeviceState loaded;
    QString message;
    QCOMPARE(StateFile::load(path, &loaded, &message), StateFile::LoadResult::Loaded);
    QVERIFY2(message.isEmpty(), qPrintable(message));
    QVERIFY(loaded == state);
}

void TestStateFile::missingFileGivesTheFactoryState()
{
    DeviceState state;
    QString message;
    QCOMPARE(StateFile::load(m_dir.filePath(QStringLiteral("none.json")), &state, &message),
             StateFile::LoadResult::Missing);
    QVERIFY(state == DeviceState::factory());
    QVERIFY(!message.isEmpty());
}

void TestStateFile::unusableFileGivesTheFactoryState_data()
{
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    // Each row spoils a good file by one replacement.
    QTest::newRow("not JSON") << QByteArray("{") << QByteArray("[[");
    QTest::newRow("another kind") << QByteArray("corvane-sim state") << QByteArray("something else");
    QTest::newRow("another version") << QByteArray("\"version\": 1") << QByteArray("\"version\": 9");
    QTest::newRow("short image") << QByteArray("\"current\": \"01") << QByteArray("\"current\": \"");
    QTest::newRow("not hex") << QByteArray("\"current\": \"01") << QByteArray("\"current\": \"0G");
    QTest::newRow("slot 0") << QByteArray("\"slot\": 1") << QByteArray("\"slot\": 0");
    QTest::newRow("slot 51") << QByteArray("\"slot\": 1") << QByteArray("\"slot\": 51");
    QTest::newRow("slot as text") << QByteArray("\"slot\": 1") << QByteArray("\"slot\": \"1\"");
    QTest::newRow("short information") << QByteArray("\"deviceInfo\": \"C") << QByteArray("\"deviceInfo\": \"");
    QTest::newRow("information beyond Latin-1")
        << QByteArray("\"deviceInfo\": \"C") << QByteArray("\"deviceInfo\": \"\\u20ac");
    QTest::newRow("no slot list") << QByteArray("\"slots\"") << QByteArray("\"slotz\"");
}

void TestStateFile::unusableFileGivesTheFactoryState()
{
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    DeviceState good = DeviceState::factory();
    QByteArray json = StateFile::toJson(good);
    QVERIFY2(json.contains(from), json.constData());
    json.replace(json.indexOf(from), from.size(), to);
    DeviceState state = good;
    state.panelLocked = true;
    QString message;
    QCOMPARE(StateFile::load(write(json), &state, &message), StateFile::LoadResult::Unusable);
    QVERIFY(state == DeviceState::factory());
    QVERIFY(message.contains(QLatin1String("not a usable state file")));
}

void TestStateFile::valuesOutOfRangeAreCorrected()
{
    DeviceState state = DeviceState::factory();
    state.current.setLimiterIndex(2, 60);
    state.programSlots[4].used = true;
    state.programSlots[4].image.setOutGain(0, 250);
    DeviceState loaded;
    QString message;
    QCOMPARE(StateFile::load(write(StateFile::toJson(state)), &loaded, &message), StateFile::LoadResult::Loaded);
    QCOMPARE(loaded.current.limiterIndex(2), 0);
    QCOMPARE(loaded.programSlots[4].image.outGain(0), 0);
    QVERIFY(message.contains(QLatin1String("2 values")));
}

void TestStateFile::factoryProgramStaysProtected()
{
    DeviceState state = DeviceState::factory();
    state.programSlots[1].image.setByte(ImageOffset::writeProtect, 0);
    QByteArray json = StateFile::toJson(state);
    DeviceState loaded;
    QCOMPARE(StateFile::load(write(json), &loaded, nullptr), StateFile::LoadResult::Loaded);
    QVERIFY(loaded.programSlots[1].isProtected());

    state.programSlots[1] = ProgramSlot{};
    QCOMPARE(StateFile::load(write(StateFile::toJson(state)), &loaded, nullptr), StateFile::LoadResult::Loaded);
    QVERIFY(loaded.programSlots[1].used);
    QVERIFY(loaded.programSlots[1].isProtected());
}

void TestStateFile::unusableFileIsKeptAside()
{
    const QString path = write("not a state");
    const QString first = StateFile::keepAside(path);
    QCOMPARE(first, path + QLatin1String(".bad"));
    QVERIFY(!QFile::exists(path));
    write("not a state either");
    QCOMPARE(StateFile::keepAside(path), path + QLatin1String(".bad.1"));
    QFile kept(first);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("not a state"));
}

void TestStateFile::saveReplacesTheFileWhole()
{
    const QString path = write(QByteArray(200000, 'x'));
    QVERIFY(StateFile::save(path, DeviceState::factory(), nullptr));
    DeviceState loaded;
    QCOMPARE(StateFile::load(path, &loaded, nullptr), StateFile::LoadResult::Loaded);
    QString error;
    QVERIFY(!StateFile::save(m_dir.filePath(QStringLiteral("no/such/dir/state.json")), loaded, &error));
    QVERIFY(!error.isEmpty());
}

QTEST_GUILESS_MAIN(TestStateFile)
#include "tst_statefile.moc"
