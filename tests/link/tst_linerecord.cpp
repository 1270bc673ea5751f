#include "TestFiles.h"
#include "TestPty.h"

#include "link/LineRecord.h"
#include "link/LineRecordFormat.h"
#include "link/LinkTap.h"
#include "link/PortLink.h"
#include "link/Waiter.h"

#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using LineRecordFormat::Direction;
using LineRecordFormat::Entry;
using LineRecordFormat::Record;

namespace {

// A record's text: the header, then `lines` (each without its "\n").
QByteArray recordText(const QList<QByteArray> &lines)
{
    QByteArray text = LineRecordFormat::headerLine(QStringLiteral("test"), QStringLiteral("now"));
    for (const QByteArray &l : lines)
        text += l + '\n';
    return text;
}

Record parsed(const QByteArray &text)
{
    Record record;
    QString problem;
    if (!LineRecordFormat::parse(text, &record, &problem))
        qWarning("%s", qPrintable(problem));
    return record;
}

} // namespace

// The line record: its text read back to the exact bytes, damaged records
// refused with the line that is wrong, and the file written so that nothing
// is replaced and a killed writer leaves every line it finished.
class TestLineRecord : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    int m_files = 0;
    QString freshPath() { return m_dir.filePath(QStringLiteral("record-%1.txt").arg(++m_files)); }

private Q_SLOTS:
    void everyByteValueComesBack()
    {
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all += char(b);
        // Each byte on its own too: a space or backslash at the end of a
        // line is where a reader goes wrong.
        QList<QByteArray> chunks{all, all + ' ', QByteArray(" "), QByteArray("\\"), QByteArray("\\x41")};
        for (int b = 0; b < 256; ++b)
            chunks << QByteArray(1, char(b));
        QByteArray text = LineRecordFormat::headerLine(QStringLiteral("test"), QStringLiteral("now"));
        QList<Entry> written;
        for (const QByteArray &c : std::as_const(chunks)) {
            Entry e;
            e.wallClock = QTime(23, 59, 59, 999);
            e.elapsedMs = written.size() * 1000;
            e.link = "main";
            e.direction = written.size() % 2 ? Direction::Received : Direction::Sent;
            e.bytes = c;
            const QByteArray line = LineRecordFormat::entryLine(e);
            // One line each, never ending in white space.
            QCOMPARE(line.count('\n'), 1);
            QVERIFY(!line.chopped(1).endsWith(' '));
            text += line;
            written << e;
        }
        Record record;
        QString problem;
        QVERIFY2(LineRecordFormat::parse(text, &record, &problem), qPrintable(problem));
        QCOMPARE(record.entries.size(), written.size());
        for (qsizetype i = 0; i < written.size(); ++i) {
            QCOMPARE(record.entries[i].bytes, written[i].bytes);
            QCOMPARE(record.entries[i].direction, written[i].direction);
            QCOMPARE(record.entries[i].elapsedMs, written[i].elapsedMs);
            QCOMPARE(record.entries[i].wallClock, written[i].wallClock);
            QCOMPARE(record.entries[i].link, QByteArray("main"));
            QCOMPARE(record.entries[i].lineNumber, int(i + 2));
        }
        QVERIFY(!record.cutShort);
        QCOMPARE(record.writer, QStringLiteral("test"));
    }

    void readableEscapes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("frame") << QByteArray("(07$0251181") << QByteArray("(07$0251181");
        QTest::newRow("inner spaces") << QByteArray("(01J0002Hall A  x") << QByteArray("(01J0002Hall A  x");
        QTest::newRow("control") << QByteArray("\r\n\t\x1b") << QByteArray("\\r\\n\\t\\x1b");
        QTest::newRow("high bytes") << QByteArray("\xff\x80\x7f") << QByteArray("\\xff\\x80\\x7f");
        QTest::newRow("backslash") << QByteArray("a\\b") << QByteArray("a\\\\b");
        QTest::newRow("trailing space") << QByteArray("ab ") << QByteArray("ab\\x20");
    }

    void readableEscapes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, text);
        QCOMPARE(LineRecordFormat::escape(bytes), text);
    }

    void damagedRecordsAreRefused_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("problem");
        const QByteArray good = "00:00:01.000 5 main > (01hello";
        QTest::newRow("empty") << QByteArray() << "empty";
        QTest::newRow("not a record") << QByteArray("hello\n") << "line 1: not a line record";
        QTest::newRow("no version") << QByteArray("corvane line record x; a; b\n") << "line 1: no format version";
        QTest::newRow("newer format") << QByteArray("corvane line record 9; a; b\n") << "line 1: format 9 is newer";
        QTest::newRow("unknown escape") << recordText({good, "00:00:01.000 6 main < (01\\q"})
                                        << "line 3: unknown escape";
        QTest::newRow("short hex") << recordText({"00:00:01.000 6 main < \\x4"}) << "line 2: \\x wants two hex";
        QTest::newRow("bad hex") << recordText({"00:00:01.000 6 main < \\xzz"}) << "line 2: \\x wants two hex";
        QTest::newRow("bad direction") << recordText({"00:00:01.000 6 main ! x"}) << "line 2: the direction";
        QTest::newRow("bad time") << recordText({"25:00:01.000 6 main > x"}) << "line 2: \"25:00:01.000\" is no time";
        QTest::newRow("negative ms") << recordText({"00:00:01.000 -6 main > x"}) << "line 2: \"-6\" is no count";
        QTest::newRow("fields missing") << recordText({good, good, "00:00:01.000 6"}) << "line 4: expected time";
        QTest::newRow("double space") << recordText({"00:00:01.000  6 main > x"}) << "line 2: expected time";
    }

    void damagedRecordsAreRefused()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, problem);
        Record record;
        QString why;
        QVERIFY(!LineRecordFormat::parse(text, &record, &why));
        QVERIFY2(why.contains(problem), qPrintable(why));
    }

    void aLineCutShortIsLeftOut()
    {
        const QByteArray whole = recordText({"00:00:01.000 5 tool > (01hello", "00:00:01.060 65 tool < (01hel"});
        const Record record = parsed(whole + "00:00:01.120 125 tool < lo\\x");
        QCOMPARE(record.entries.size(), 2);
        QVERIFY(record.cutShort);
        QCOMPARE(record.entries.last().bytes, QByteArray("(01hel"));
        // Blank lines (an editor's) are nothing.
        QCOMPARE(parsed(whole + "\n\n").entries.size(), 2);
    }

    // Every line is in the file as soon as it is written: read back while
    // the record is still open, as after a kill.
    void linesAreInTheFileAtOnce()
    {
        const QString path = freshPath();
        QString error;
        const auto record = LineRecord::create(path, QStringLiteral("corvane 1.0"), &error);
        QVERIFY2(record, qPrintable(error));
        LinkTap *tap = record->tap("main");
        tap->event(QStringLiteral("open /dev/pts/9"));
        tap->sent("(01hello");
        tap->received(QByteArray("(01hello\r\xff", 10));

        const Record early = parsed(readFile(path));
        QCOMPARE(early.writer, QStringLiteral("corvane 1.0"));
        QCOMPARE(early.entries.size(), 3);
        QCOMPARE(early.entries[0].direction, Direction::Event);
        QCOMPARE(early.entries[0].bytes, QByteArray("open /dev/pts/9"));
        QCOMPARE(early.entries[1].direction, Direction::Sent);
        QCOMPARE(early.entries[2].bytes, QByteArray("(01hello\r\xff", 10));
        QVERIFY(early.entries[1].elapsedMs <= early.entries[2].elapsedMs);
        QVERIFY(record->problem().isEmpty());
    }

    void anExistingFileIsNeverReplaced()
    {
        const QString path = freshPath();
        writeFile(path, "the installer's notes");
        QString error;
        QVERIFY(!LineRecord::create(path, QStringLiteral("corvane"), &error));
        QVERIFY2(error.contains(QLatin1String("there is a file of that name already")), qPrintable(error));
        QCOMPARE(readFile(path), QByteArray("the installer's notes"));
    }

    void aPlantedLinkIsNotFollowed()
    {
        const QString target = freshPath();
        const QString planted = freshPath();
        QVERIFY(QFile::link(target, planted)); // dangling: the target does not exist yet
        QString error;
        QVERIFY(!LineRecord::create(planted, QStringLiteral("corvane"), &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFile::exists(target));
    }

    void aFolderThatIsNotThereSaysSo()
    {
        QString error;
        const QString path = m_dir.filePath(QStringLiteral("no-such-folder/record.txt"));
        QVERIFY(!LineRecord::create(path, QStringLiteral("corvane"), &error));
        QVERIFY2(error.startsWith(path + QLatin1String(": ")), qPrintable(error));
    }

    // A full disk: the record says so once and stops; whoever writes
    // through its taps goes on.
    void aFailedWriteStopsTheRecordQuietly()
    {
        const QString path = freshPath();
        QString error;
        const auto record = LineRecord::create(path, QStringLiteral("corvane"), &error);
        QVERIFY2(record, qPrintable(error));
        const qint64 header = QFileInfo(path).size();
        LinkTap *tap = record->tap("tool");
        {
            SizeLimit limit(rlim_t(header + 40));
            QVERIFY(limit.isSet());
            tap->sent("(01hello");
            tap->sent(QByteArray(200, 'A'));
            tap->sent("(01bye");
        }
        QVERIFY(record->problem().contains(QLatin1String("writing the record failed")));
        tap->sent("(01bye"); // nothing more, even with room again
        const Record back = parsed(readFile(path).left(QFileInfo(path).size()));
        QCOMPARE(back.entries.size(), 1);
        QCOMPARE(back.entries[0].bytes, QByteArray("(01hello"));
    }

    // A PortLink on a pseudo-terminal, watched: its events, what it wrote
    // and what its reads returned, in order; the record's end leaves the
    // link unwatched, and a link that goes first leaves the record whole.
    void watchesAPortLink()
    {
        TestPty pty;
        QVERIFY(pty.isValid());
        const QString path = freshPath();
        QString error;
        auto record = LineRecord::create(path, QStringLiteral("corvane"), &error);
        QVERIFY2(record, qPrintable(error));
        auto link = std::make_unique<PortLink>();
        record->watch(*link, "main");
        QVERIFY(link->tap());
        link->setPortName(pty.slavePath());
        QVERIFY(link->open());
        link->write("(01hello");
        QCOMPARE(pty.read(2000, 8), QByteArray("(01hello"));
        pty.write("(01hello");
        QByteArray got;
        for (int i = 0; i < 100 && got.size() < 8; ++i) {
            BlockingWaiter().wait(10);
            got += link->read();
        }
        QCOMPARE(got, QByteArray("(01hello"));
        link->close();

        auto *other = new PortLink;
        record->watch(*other, "list");
        delete other;
        record.reset();
        QVERIFY(!link->tap());
        link->write("(01bye"); // closed and unwatched: nothing to see

        const Record back = parsed(readFile(path));
        QStringList seen;
        QByteArray read;
        for (const Entry &e : back.entries) {
            if (e.direction == Direction::Received) {
                read += e.bytes;
                continue;
            }
            seen << QString::fromLatin1(e.link + ' ' + char(e.direction) + ' ' + e.bytes);
        }
        QCOMPARE(read, QByteArray("(01hello"));
        QCOMPARE(seen,
                 (QStringList{QStringLiteral("main # watched"), QStringLiteral("main # open ") + pty.slavePath(),
                              QStringLiteral("main > (01hello"), QStringLiteral("main # close ") + pty.slavePath(),
                              QStringLiteral("list # watched")}));
    }
};

QTEST_GUILESS_MAIN(TestLineRecord)
#include "tst_linerecord.moc"
