/*
 * Checks how the tool makes catalogue entries from program texts and how its other commands read
 * them. One group of tests works on the entries of the build folder and compares them with their
 * source texts; both folders come in as macros set by the build. The other group writes small
 * texts into a temporary folder and compiles them there. Entries are named by the description
 * inside the text, not by the name of the text file, and a refused text must leave no output
 * behind.
 */
#include "TestFiles.h"
#include "ToolProcess.h"

#include "files/Catalogue.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// Full paths sorted by name. The macro has to be a string literal for QStringLiteral to accept it.
QStringList shippedSources()
{
    QStringList paths;
    const QDir dir(QStringLiteral(CORVANE_CATALOGUE_SOURCE_DIR));
    for (const QString &name : dir.entryList({QStringLiteral("*.program")}, QDir::Files, QDir::Name))
        paths << dir.filePath(name);
    return paths;
}

// The suffix follows the description directly, so the description must match the one in the source
// text letter for letter, spaces included.
QString shippedEntry(const char *description)
{
    return Catalogue::entryFolder(QStringLiteral(CORVANE_BUILD_DATADIR)) + QLatin1Char('/') + QLatin1String(description)
           + QLatin1String(Catalogue::Suffix);
}

// The %1 is filled by QByteArray::replace() on a copy, not by arg(), so a description is put in as
// raw bytes.
const char *const Minimal = "[program]\ndescription = %1\n[output A]\ngain = -3 dB\n";

} // namespace

class TestToolCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void shippedEntriesCheckClean();
    void compileMatchesTheShippedEntry();
    void showReadsACatalogueEntry();
    void diffReadsCatalogueEntries();
    void eqImportReadsACatalogueEntry();
    void pushTakesACatalogueEntry();
    void catalogueWritesEntriesNamedByDescription();
    void badSourceWritesNothing();
    void sameDescriptionTwiceIsRefused();
    void compileRefusesWhatIsNotAText_data();
    void compileRefusesWhatIsNotAText();

private:
    // Shared by the tests of the class, so each uses its own file and folder names; "two-way.kvr"
    // and "two-way-for-diff.kvr" are apart for that reason.
    QTemporaryDir m_dir;
};

void TestToolCatalogue::shippedEntriesCheckClean()
{
    const QString folder = Catalogue::entryFolder(QStringLiteral(CORVANE_BUILD_DATADIR));
    const QStringList names = QDir(folder).entryList({QStringLiteral("*tovplant")}, QDir::Files);
    // The loop visits just the entries that exist, so without this count an entry missing from the
    // build would go unnoticed.
    QCOMPARE(names.size(), shippedSources().size());
    for (const QString &name : names) {
        const ToolRun r = runTool({QStringLiteral("check"), folder + QLatin1Char('/') + name});
        QVERIFY2(r.exitCode == 0, qPrintable(name + QLatin1String(": ") + r.out + r.err));
        QCOMPARE(r.out.trimmed(), QStringLiteral("all fields in range"));
    }
}

void TestToolCatalogue::compileMatchesTheShippedEntry()
{
    // Adjacent literals are joined by the compiler, which works because the macro expands to a
    // literal.
    const QString source = QStringLiteral(CORVANE_CATALOGUE_SOURCE_DIR "/stereo-2-way-mono-sub.program");
    const QString out = m_dir.filePath(QStringLiteral("two-way.kvr"));
    const ToolRun r = runTool({QStringLiteral("compile"), source, out});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    const QString entry = Catalogue::entryFolder(QStringLiteral(CORVANE_BUILD_DATADIR))
                          + QStringLiteral("/Stereo 2-Way LR24 2 kHz with Mono Subtovplant");
    // Checked before the comparison, so two empty results cannot pass as equal. The equality after
    // it means that a configuration file and an entry hold the same bytes for the same source.
    QCOMPARE(readFile(out).size(), 674);
    QCOMPARE(readFile(out), readFile(entry));
    QCOMPARE(runTool({QStringLiteral("check"), out}).exitCode, 0);
}

void TestToolCatalogue::showReadsACatalogueEntry()
{
    const QString entry = Catalogue::entryFolder(QStringLiteral(CORVANE_BUILD_DATADIR))
                          + QStringLiteral("/Stereo 2-Way LR24 2 kHz with Mono Subtovplant");
    const ToolRun r = runTool({QStringLiteral("show"), entry});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    // This is the program name stored inside the entry, which is a different text from the
    // description that names the file.
    QVERIFY2(r.out.contains(QLatin1String("2WAY 2K + MONO SUB")), qPrintable(r.out));
}

void TestToolCatalogue::diffReadsCatalogueEntries()
{
    const QString twoWay = shippedEntry("Stereo 2-Way LR24 2 kHz with Mono Sub");
    const ToolRun same = runTool({QStringLiteral("diff"), twoWay, twoWay});
    QVERIFY2(same.exitCode == 0, qPrintable(same.err));
    QCOMPARE(same.out, QStringLiteral("no differences\n"));

    // An entry against the configuration file compiled from its own source,
    // and against another entry.
    const QString compiled = m_dir.filePath(QStringLiteral("two-way-for-diff.kvr"));
    QCOMPARE(runTool({QStringLiteral("compile"),
                      QStringLiteral(CORVANE_CATALOGUE_SOURCE_DIR "/stereo-2-way-mono-sub.program"), compiled})
                 .exitCode,
             0);
    // The two files have different name endings but the same content, so diff has to accept the
    // mixture and find nothing.
    QCOMPARE(runTool({QStringLiteral("diff"), compiled, twoWay}).exitCode, 0);
    const ToolRun other = runTool({QStringLiteral("diff"), twoWay, shippedEntry("Flat Full Range Pass-Through")});
    // For diff, 1 means that differences were found, as 0 means none; it is not a failure of the
    // run.
    QVERIFY2(other.exitCode == 1, qPrintable(other.err));
    QVERIFY2(other.out.contains(QLatin1String("programName: ")), qPrintable(other.out));
}

void TestToolCatalogue::eqImportReadsACatalogueEntry()
{
    const QString entry = shippedEntry("Stereo 2-Way LR24 2 kHz with Mono Sub");
    const QString filters = m_dir.filePath(QStringLiteral("filters.txt"));
    writeFile(filters, "Filter 1: ON PK Fc 63 Hz Gain -5 dB Q 4.33\n");
    const QString out = m_dir.filePath(QStringLiteral("imported.kvr"));
    const ToolRun r = runTool({QStringLiteral("eq"), QStringLiteral("import"), entry, QStringLiteral("--input"),
                               QStringLiteral("1"), filters, QStringLiteral("-o"), out});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));

    // Only the first band changed (of both inputs: the entry links them);
    // the rest is the entry's.
    const ToolRun d = runTool({QStringLiteral("diff"), entry, out});
    QCOMPARE(d.exitCode, 1);
    // Two alternatives: a path in band 1 of input 1 or 2, anchored at the start, or the closing
    // count line, anchored at the end. "inputs/IN-2/bands/band 1/freqIndex" passes, a path under
    // outputs does not, and the slash after the 1 keeps out band 10.
    const QRegularExpression band(QStringLiteral("^inputs/IN-[12]/bands/band 1/|field\\(s\\) differ$"));
    for (const QString &line : d.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        QVERIFY2(band.match(line).hasMatch(), qPrintable(line));
    // The loop can only rule out foreign changes; this shows that the filter itself arrived.
    QVERIFY2(d.out.contains(QLatin1String("band 1/freqIndex")), qPrintable(d.out));
}

void TestToolCatalogue::pushTakesACatalogueEntry()
{
    // The entry is read (no complaint about its name); the missing serial
    // device ends the push.
    const ToolRun r
        = runTool({QStringLiteral("push"), QStringLiteral("--port"), m_dir.filePath(QStringLiteral("no-such-port")),
                   QStringLiteral("--id"), QStringLiteral("1"), shippedEntry("Flat Full Range Pass-Through")});
    // Bad arguments or a bad source give 2 elsewhere in these tests, so 3 places the failure
    // later, at the port.
    QCOMPARE(r.exitCode, 3);
    QVERIFY2(!r.err.contains(QLatin1String(".kvr")), qPrintable(r.err));
}

void TestToolCatalogue::catalogueWritesEntriesNamedByDescription()
{
    const QString folder = m_dir.filePath(QStringLiteral("written"));
    // The target folder is made beforehand; the command gets it first and the source texts after
    // it.
    QVERIFY(QDir().mkpath(folder));
    const QString a = m_dir.filePath(QStringLiteral("a.txt"));
    const QString b = m_dir.filePath(QStringLiteral("b.txt"));
    writeFile(a, QByteArray(Minimal).replace("%1", "Large Hall"));
    writeFile(b, QByteArray(Minimal).replace("%1", "Small Room"));
    const ToolRun r = runTool({QStringLiteral("catalogue"), folder, a, b});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    // The names come from the descriptions, not from a.txt and b.txt, and sorting by name puts
    // "Large" before "Small".
    QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name),
             (QStringList{QStringLiteral("Large Halltovplant"), QStringLiteral("Small Roomtovplant")}));
    QCOMPARE(readFile(folder + QStringLiteral("/Large Halltovplant")).size(), 674);
}

void TestToolCatalogue::badSourceWritesNothing()
{
    const QString folder = m_dir.filePath(QStringLiteral("bad"));
    QVERIFY(QDir().mkpath(folder));
    const QString good = m_dir.filePath(QStringLiteral("good.txt"));
    const QString bad = m_dir.filePath(QStringLiteral("bad.txt"));
    writeFile(good, QByteArray(Minimal).replace("%1", "Good"));
    // The refused setting stands on the fourth line of the text, which is the line number the
    // message has to give.
    writeFile(bad, "[program]\ndescription = Bad\n[output A]\nhigh-pass = LR24 305 Hz\n");
    // The good text is listed first, so the folder stays empty only if all texts are judged before
    // the first entry is written.
    const ToolRun r = runTool({QStringLiteral("catalogue"), folder, good, bad});
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains(QLatin1String("bad.txt: line 4:")), qPrintable(r.err));
    QVERIFY(QDir(folder).isEmpty());

    const ToolRun c = runTool({QStringLiteral("compile"), bad, m_dir.filePath(QStringLiteral("bad.kvr"))});
    QCOMPARE(c.exitCode, 2);
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("bad.kvr"))));
}

void TestToolCatalogue::sameDescriptionTwiceIsRefused()
{
    const QString folder = m_dir.filePath(QStringLiteral("twice"));
    QVERIFY(QDir().mkpath(folder));
    const QString a = m_dir.filePath(QStringLiteral("one.txt"));
    const QString b = m_dir.filePath(QStringLiteral("two.txt"));
    writeFile(a, QByteArray(Minimal).replace("%1", "Same"));
    // Differs from the first in letter case alone and still counts as the same; on a file system
    // that ignores case, both entries would be one file.
    writeFile(b, QByteArray(Minimal).replace("%1", "same"));
    const ToolRun r = runTool({QStringLiteral("catalogue"), folder, a, b});
    QCOMPARE(r.exitCode, 2);
    QVERIFY(QDir(folder).isEmpty());
}

// Sources without a leading slash are short names, which the test completes with its folder and
// creates. The size in the "too large" row is 256 * 1024 + 1, the length of the file written for
// it.
void TestToolCatalogue::compileRefusesWhatIsNotAText_data()
{
    QTest::addColumn<QString>("source"); // "fifo", "big", "damaged": made in the test folder
    QTest::addColumn<QString>("message");
    QTest::newRow("/dev/zero") << "/dev/zero"
                               << "/dev/zero: cannot read the file: a device file, not a regular file";
    QTest::newRow("FIFO") << "fifo"
                          << "fifo: cannot read the file: a FIFO (named pipe), not a regular file";
    QTest::newRow("folder") << "/"
                            << "/: cannot read the file: a folder, not a regular file";
    QTest::newRow("too large") << "big"
                               << "big: cannot read the file: 262145 bytes is too large for a program text";
    QTest::newRow("damaged UTF-8") << "damaged"
                                   << "damaged: line 2: bytes that are not UTF-8 text";
}

void TestToolCatalogue::compileRefusesWhatIsNotAText()
{
    QFETCH(QString, source);
    QFETCH(QString, message);
    // A new folder for each row, so an out.kvr from an earlier row cannot spoil the last check.
    QTemporaryDir dir;
    // The message starts with the source name, so both get the same folder in front: "fifo:
    // cannot..." becomes "<folder>/fifo: cannot...". The rows with absolute paths stay as they are
    // and match no branch below.
    if (!source.startsWith(QLatin1Char('/'))) {
        source = dir.filePath(source);
        message = dir.filePath(message);
    }
    // Opening a FIFO without a writer can block, and /dev/zero has no end, so the tool must look
    // at the kind of file before reading. Mode 0600 lets the owner open it, so permissions are not
    // the cause. In the damaged text, E9 announces a longer UTF-8 sequence, but a line end follows
    // it.
    if (source.endsWith(QLatin1String("fifo")))
        QCOMPARE(::mkfifo(QFile::encodeName(source).constData(), 0600), 0);
    else if (source.endsWith(QLatin1String("big")))
        writeFile(source, QByteArray(256 * 1024 + 1, '#'));
    else if (source.endsWith(QLatin1String("damaged")))
        writeFile(source, "[program]\ndescription = caf\xE9\n");
    const QString out = dir.filePath(QStringLiteral("out.kvr"));
    // A tool that waited would be killed after ten seconds (exit code -1).
    const ToolRun r = runTool({QStringLiteral("compile"), source, out}, 10000);
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.startsWith(message), qPrintable(r.err));
    QVERIFY(!QFile::exists(out));
}

QTEST_GUILESS_MAIN(TestToolCatalogue)
#include "tst_tool_catalogue.moc"
