/*
 * Checks that program entries stored as files in a folder are listed, named, loaded and
 * range-checked as expected, and that a program written as text parses to the right bytes. Before
 * a test runs, init() rebuilds an empty entry folder below m_dir; the test writes image bytes
 * there with writeFile(), asks Catalogue::list() for rows and passes a row's path to
 * Catalogue::load(). marked() supplies images that can be told apart, so a comparison shows which
 * file was read. The shipped-catalogue tests read the build tree instead, and the program text
 * tests work in memory.
 */
#include "files/Catalogue.h"
#include "files/ProgramText.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A failed check in here returns from this helper only: the test is marked as failed, but its
// caller runs on. The file closes when f goes out of scope, so the bytes are on disk before the
// caller lists or loads them.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(f.write(bytes), bytes.size());
}

// A program that differs from the start-up one, so a load shows.
ProgramImage marked(int id)
{
    // The id goes into three fields: marked(7) has program id 7, the name "Entry 7" and 107 delay
    // steps on output index 2. Images of different ids therefore compare unequal.
    ProgramImage image;
    image.setProgramId(id);
    image.setProgramName("Entry " + QByteArray::number(id));
    image.setDelaySteps(2, quint32(100 + id));
    return image;
}

// Returns a pointer into listing.entries, so the listing must outlive it and must not change
// meanwhile. With equal descriptions the first row wins; without a match the result is null, which
// callers check before use.
const Catalogue::Entry *entryNamed(const Catalogue::Listing &listing, const QString &description)
{
    for (const Catalogue::Entry &e : listing.entries)
        if (e.description == description)
            return &e;
    return nullptr;
}

} // namespace

class TestCatalogue : public QObject
{
    Q_OBJECT

private slots:
    // QTest calls this before each test function and again before each row of a data-driven one,
    // so rows don't see each other's files.
    void init();

    void descriptionOfName_data();
    void descriptionOfName();
    void entryIsListedUnderItsDescriptionAndLoadsThatFile();
    void dottedNameLoadsTheFileListed();
    void listingIsSortedAndKeepsOnlyEntryFiles();
    void writtenTimeIsTheFilesLastWrite();
    void emptyFolderGivesEmptyList();
    void missingOrUnusableFolder_data();
    void missingOrUnusableFolder();
    void wrongLengthLeavesImageUnchanged_data();
    void wrongLengthLeavesImageUnchanged();
    void noEntryChosenCannotOpen();
    void outOfRangeFieldIsCorrectedAndReported();
    void catalogueIsNeverWritten();
    void baseFollowsWhereTheProgramRuns();

    void shippedCatalogueIsBuiltFromItsSources();
    void shippedEntriesPassTheRangeCheck();

    void programTextSetsWhatItSays();
    void programTextRefusesMistakes_data();
    void programTextRefusesMistakes();

private:
    QString entries() const { return Catalogue::entryFolder(m_dir.path()); }
    QString entry(const QString &name) const { return entries() + QLatin1Char('/') + name; }

    QTemporaryDir m_dir;
};

void TestCatalogue::init()
{
    QVERIFY(m_dir.isValid());
    QDir(m_dir.path()).removeRecursively();
    QVERIFY(QDir().mkpath(entries()));
}

// The expected values fit one rule: drop trailing blanks, cut at the dot, then take off the last
// eight characters, the length of "tovplant", whatever they are. Without a dot those eight are the
// suffix itself.
void TestCatalogue::descriptionOfName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::newRow("plain") << "Large Halltovplant"
                           << "Large Hall";
    QTest::newRow("blank before suffix") << "Large Hall tovplant"
                                         << "Large Hall ";
    QTest::newRow("trailing blanks") << "Large Halltovplant  "
                                     << "Large Hall";
    QTest::newRow("suffix alone") << "tovplant"
                                  << "";
    // Cutting at the dot leaves "Club 2", six characters, fewer than the eight to take off, so
    // nothing remains.
    QTest::newRow("dot cuts the title") << "Club 2.0 Systemtovplant"
                                        << "";
    // "Stage Left v1" has 13 characters; less eight, the first five remain: "Stage".
    QTest::newRow("dot near the end") << "Stage Left v1.2tovplant"
                                      << "Stage";
}

void TestCatalogue::descriptionOfName()
{
    QFETCH(QString, name);
    QFETCH(QString, description);
    QCOMPARE(Catalogue::descriptionOf(name), description);
}

void TestCatalogue::entryIsListedUnderItsDescriptionAndLoadsThatFile()
{
    writeFile(entry("Large Halltovplant"), marked(7).toByteArray());
    writeFile(entry("Small Halltovplant"), marked(8).toByteArray());

    const Catalogue::Listing listing = Catalogue::list(m_dir.path());
    QVERIFY(listing.found);
    const Catalogue::Entry *hall = entryNamed(listing, QStringLiteral("Large Hall"));
    QVERIFY(hall);
    QCOMPARE(QFileInfo(hall->path).fileName(), QStringLiteral("Large Halltovplant"));

    ProgramImage image;
    const ConfigFile::LoadResult r = Catalogue::load(hall->path, image);
    QVERIFY(r.ok());
    QVERIFY(!r.dataError);
    QCOMPARE(image, marked(7));
}

// A name with a dot shows a shortened description; the row still loads the
// very file it was listed from (rebuilding the path from the description
// would name a file that does not exist).
void TestCatalogue::dottedNameLoadsTheFileListed()
{
    writeFile(entry("Stage Left v1.2tovplant"), marked(12).toByteArray());

    const Catalogue::Listing listing = Catalogue::list(m_dir.path());
    QCOMPARE(listing.entries.size(), 1);
    const Catalogue::Entry &e = listing.entries.first();
    QCOMPARE(e.description, QStringLiteral("Stage"));
    QVERIFY(!QFile::exists(entry(e.description + QLatin1String("tovplant"))));

    ProgramImage image;
    QVERIFY(Catalogue::load(e.path, image).ok());
    QCOMPARE(image, marked(12));
}

void TestCatalogue::listingIsSortedAndKeepsOnlyEntryFiles()
{
    writeFile(entry("delta tovplant"), marked(1).toByteArray());
    writeFile(entry("Alphatovplant"), marked(2).toByteArray());
    writeFile(entry("charlietovplant"), marked(3).toByteArray());
    writeFile(entry("Bravotovplant"), marked(4).toByteArray());
    // Three things that must stay out: a file with another name, a file that holds a valid image
    // but has the suffix at the front instead of the end, and a folder whose name does end in the
    // suffix.
    writeFile(entry("notes.txt"), "not an entry");
    writeFile(entry("tovplant.bak"), marked(5).toByteArray());
    QVERIFY(QDir().mkpath(entry("Foldertovplant")));

    const Catalogue::Listing listing = Catalogue::list(m_dir.path());
    QStringList descriptions;
    for (const Catalogue::Entry &e : listing.entries) {
        // descriptions still lacks the current row here, so its size is the row's zero-based
        // position: 0 for Alpha up to 3 for delta.
        QCOMPARE(e.number, int(descriptions.size()));
        descriptions << e.description;
    }
    QCOMPARE(descriptions, (QStringList{"Alpha", "Bravo", "charlie", "delta "}));
}

void TestCatalogue::writtenTimeIsTheFilesLastWrite()
{
    const QString path = entry("Large Halltovplant");
    writeFile(path, marked(1).toByteArray());
    const QDateTime when(QDate(2021, 3, 4), QTime(5, 6, 7));
    {
        // setFileTime() needs an open file, and ReadWrite opens it without truncating. The time is
        // set after the image was written, because a later write would replace it; the block
        // closes the file before the folder is listed.
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(when, QFileDevice::FileModificationTime));
    }
    const Catalogue::Listing listing = Catalogue::list(m_dir.path());
    QCOMPARE(listing.entries.size(), 1);
    QCOMPARE(listing.entries.first().written.toLocalTime(), when);
}

void TestCatalogue::emptyFolderGivesEmptyList()
{
    const Catalogue::Listing listing = Catalogue::list(m_dir.path());
    // found tells an empty folder from a missing one: the list is empty in both cases, see
    // missingOrUnusableFolder().
    QVERIFY(listing.found);
    QVERIFY(listing.entries.isEmpty());
}

void TestCatalogue::missingOrUnusableFolder_data()
{
    QTest::addColumn<QString>("layout");
    QTest::newRow("no base") << "none";
    QTest::newRow("no entry folder") << "root only";
    QTest::newRow("entry folder is a file") << "file";
}

void TestCatalogue::missingOrUnusableFolder()
{
    QFETCH(QString, layout);
    QDir(m_dir.path()).removeRecursively();
    QString base = m_dir.path();
    if (layout == QLatin1String("none")) {
        base += QLatin1String("/not-here");
    } else {
        // Creates the parent only. For "root only" the entry folder below it stays missing; for
        // "file" a regular file takes its place, with a valid image inside so that only its kind
        // is wrong.
        QVERIFY(QDir().mkpath(base + QLatin1String("/tovplant")));
        if (layout == QLatin1String("file"))
            writeFile(entries(), marked(1).toByteArray());
    }
    const Catalogue::Listing listing = Catalogue::list(base);
    QVERIFY(!listing.found);
    QVERIFY(listing.entries.isEmpty());
    QCOMPARE(listing.folder, Catalogue::entryFolder(base));
}

void TestCatalogue::wrongLengthLeavesImageUnchanged_data()
{
    QTest::addColumn<int>("length");
    QTest::newRow("673") << 673;
    QTest::newRow("675") << 675;
    QTest::newRow("empty") << 0;
}

void TestCatalogue::wrongLengthLeavesImageUnchanged()
{
    QFETCH(int, length);
    QByteArray bytes = marked(3).toByteArray();
    // Cuts the image or pads it with a zero byte. A whole image has 674 bytes, so 673 and 675 miss
    // by one on either side and the length alone is the reason to refuse.
    bytes.resize(length, '\0');
    writeFile(entry("Brokentovplant"), bytes);
    ProgramImage image = marked(9);
    const ConfigFile::LoadResult r = Catalogue::load(entry("Brokentovplant"), image);
    QCOMPARE(r.status, ConfigFile::Status::WrongLength);
    QCOMPARE(image, marked(9));
}

void TestCatalogue::noEntryChosenCannotOpen()
{
    ProgramImage image = marked(9);
    QCOMPARE(Catalogue::load(QString(), image).status, ConfigFile::Status::CannotOpen);
    QCOMPARE(Catalogue::load(entry("Gonetovplant"), image).status, ConfigFile::Status::CannotOpen);
    QCOMPARE(Catalogue::load(entries(), image).status, ConfigFile::Status::CannotOpen);
    QCOMPARE(image, marked(9));
}

void TestCatalogue::outOfRangeFieldIsCorrectedAndReported()
{
    ProgramImage bad = marked(4);
    // The limiter level is 2.5 - 0.5 * index, as worked out in programTextSetsWhatItSays(), and
    // the lowest one is -24 dBFS, index 53. Index 60 is past the end and comes back as 0, off.
    bad.setLimiterIndex(2, 60);
    writeFile(entry("Hottovplant"), bad.toByteArray());
    ProgramImage image;
    const ConfigFile::LoadResult r = Catalogue::load(entry("Hottovplant"), image);
    QVERIFY(r.ok());
    // A correction is not a failure: ok() and dataError are both true, and a caller has to look at
    // both.
    QVERIFY(r.dataError);
    QCOMPARE(image.limiterIndex(2), 0);
    QCOMPARE(image.programName(), bad.programName());
}

void TestCatalogue::catalogueIsNeverWritten()
{
    const QString path = entry("Large Halltovplant");
    writeFile(path, marked(1).toByteArray());
    // A write would now fail for an ordinary user. Root ignores the permission, so the checks of
    // the write time and of the file count below still have work to do.
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner));
    const QDateTime before = QFileInfo(path).lastModified();
    ProgramImage image;
    Catalogue::list(m_dir.path());
    QVERIFY(Catalogue::load(path, image).ok());
    QCOMPARE(QFileInfo(path).lastModified(), before);
    QCOMPARE(QDir(entries()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

void TestCatalogue::baseFollowsWhereTheProgramRuns()
{
    QVERIFY(Catalogue::installedBase().endsWith(QLatin1String("/share/corvane")));
    QVERIFY(QDir::isAbsolutePath(Catalogue::installedBase()));
    // CORVANE_BUILD_DIR is a string literal from the build, joined to the literal after it at
    // compile time. A program in the build folder or below it gets the build tree's base; the two
    // folders outside it get the installed one.
    QCOMPARE(Catalogue::baseForProgramIn(QStringLiteral(CORVANE_BUILD_DIR "/src/app")), Catalogue::buildTreeBase());
    QCOMPARE(Catalogue::baseForProgramIn(QStringLiteral(CORVANE_BUILD_DIR)), Catalogue::buildTreeBase());
    QCOMPARE(Catalogue::baseForProgramIn(QStringLiteral("/usr/bin")), Catalogue::installedBase());
    QCOMPARE(Catalogue::baseForProgramIn(m_dir.path()), Catalogue::installedBase());
    // This test runs from the build tree.
    QCOMPARE(Catalogue::defaultBase(), Catalogue::buildTreeBase());
    QCOMPARE(Catalogue::entryFolder(QStringLiteral("/x")), QStringLiteral("/x/tovplant/tovadmin"));
}

// Every text in the repository has its entry in the build tree, byte for
// byte what the text says, and nothing else is there.
void TestCatalogue::shippedCatalogueIsBuiltFromItsSources()
{
    const QStringList sources = QDir(QStringLiteral(CORVANE_CATALOGUE_SOURCE_DIR))
                                    .entryList({QStringLiteral("*.program")}, QDir::Files, QDir::Name);
    // Guards the loop below: with a wrong source folder there would be no sources, no iterations
    // and a test that passes without checking anything.
    QVERIFY(sources.size() >= 5);
    const Catalogue::Listing listing = Catalogue::list(Catalogue::buildTreeBase());
    QVERIFY(listing.found);
    QCOMPARE(listing.entries.size(), sources.size());
    for (const QString &source : sources) {
        const ProgramText::Result program
            = ProgramText::parseFile(QStringLiteral(CORVANE_CATALOGUE_SOURCE_DIR "/") + source);
        QVERIFY2(program.ok(), qPrintable(source + QLatin1String(": ") + program.errors.join(QLatin1Char('\n'))));
        const Catalogue::Entry *e = entryNamed(listing, program.description);
        QVERIFY2(e, qPrintable(program.description));
        QFile f(e->path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Compares raw bytes instead of going through Catalogue::load(), because a load corrects
        // out-of-range fields and could hide a difference.
        QCOMPARE(f.readAll(), program.image.toByteArray());
    }
}

void TestCatalogue::shippedEntriesPassTheRangeCheck()
{
    const Catalogue::Listing listing = Catalogue::list(Catalogue::buildTreeBase());
    QVERIFY(listing.entries.size() >= 5);
    for (const Catalogue::Entry &e : listing.entries) {
        QVERIFY2(!e.description.isEmpty(), qPrintable(e.path));
        ProgramImage image;
        const ConfigFile::LoadResult r = Catalogue::load(e.path, image);
        QVERIFY2(r.ok(), qPrintable(e.path));
        QVERIFY2(!r.dataError, qPrintable(e.description));
        QVERIFY2(image.programId() == 0 && image.byte(ImageOffset::programValid) == 1, qPrintable(e.description));
        // Every link group is named alike by each of its members.
        for (int k = 0; k < ProgramImage::OutputCount; ++k)
            for (int j = 0; j < ProgramImage::OutputCount; ++j)
                if (image.linkMask(k) & ownLinkBit(j))
                    QCOMPARE(image.linkMask(j), image.linkMask(k));
    }
}

void TestCatalogue::programTextSetsWhatItSays()
{
    const ProgramText::Result r = ProgramText::parse(QStringLiteral(R"(
# a comment
[program]
description = Test Rig
name = RIG 1
info = For the test.   # trailing comment
input select = Digital Mono Mix

[inputs]
link = on
gain = -1.5 dB
peq = on
band 3 = Lo-Shelf 100 Hz +3 dB q 0.71

[input 2]
delay = 1 ms
mute = yes

[outputs]
high-pass = off
low-pass = off

[output A]
source = MIX
link = A C
high-pass = LR24 90 Hz
low-pass = LR24 2 kHz
gain = -3 dB
limiter = -6 dBFS
delay = 5.3 m
polarity = inverse
band 1 = peaking 1 kHz -3 dB q 1.37

[output C]
link = A, C
source = IN_2
gain = off
limiter = off
mute = yes
)"));
    QVERIFY2(r.ok(), qPrintable(r.errors.join(QLatin1Char('\n'))));
    const ProgramImage &im = r.image;
    QCOMPARE(r.description, QStringLiteral("Test Rig"));
    QCOMPARE(im.programName(), QByteArray("RIG 1................"));
    // "For the test." is 13 characters long, so the 14th is already padding. It is a dot, not a
    // blank, which shows that the comment and the blanks before it were cut off.
    QCOMPARE(im.programInfo().left(14), QByteArray("For the test.."));
    QCOMPARE(im.inputSelectMode(), 3);
    QVERIFY(im.inputLink());
    for (int i = 0; i < 2; ++i) {
        // Gain is stored as 181 + 2 * dB: -1.5 dB gives 178 here, -3 dB gives 175 on output A, and
        // the start-up 0 dB is 181. "off" is 0, one below the 1 of -90 dB.
        QCOMPARE(im.inGain(i), 178);
        QCOMPARE(im.peqOn(i), 1);
        // The fields are type, frequency, level and Q index. The level is 24 + 2 * dB, so +3 dB
        // gives 30; "band 3" in the text is index 2 here.
        QCOMPARE(im.inputBand(i, 2), (PeqBand{4, 29, 30, 15}));
    }
    QCOMPARE(im.masterDelay(0), 0u);
    QCOMPARE(im.masterDelay(1), 64u);
    QCOMPARE(im.inMute(0), 0);
    QCOMPARE(im.inMute(1), 1);

    QCOMPARE(im.source(0), 0);
    // Output A has bit 0x20, B 0x10 and C 0x08, so A with C is 0x28. Both members store the same
    // mask, and the blank or comma between the letters makes no difference.
    QCOMPARE(im.linkMask(0), 0x28);
    QCOMPARE(im.hpType(0), 11);
    QCOMPARE(im.hpFreqIndex(0), 27); // 90 Hz is entry 26
    QCOMPARE(im.lpType(0), 11);
    QCOMPARE(im.lpFreqIndex(0), 81); // 2.00 kHz is entry 80
    QCOMPARE(im.outGain(0), 175);
    QCOMPARE(im.limiterIndex(0), 17); // 2.5 - 0.5 * 17 = -6
    QCOMPARE(im.delaySteps(0), 1000u);
    QCOMPARE(im.phaseInverse(0), 1);
    QCOMPARE(im.outputBand(0, 0), (PeqBand{1, 69, 18, 26}));
    // Outputs store on, inputs store mute: A has no mute line and is on, while "mute = yes" makes
    // outputOn 0 for C but inMute 1 for input 2.
    QCOMPARE(im.outputOn(0), 1);

    QCOMPARE(im.linkMask(2), 0x28);
    QCOMPARE(im.source(2), 2);
    QCOMPARE(im.outGain(2), 0);
    QCOMPARE(im.limiterIndex(2), 0);
    QCOMPARE(im.outputOn(2), 0);
    QCOMPARE(im.hpFreqIndex(2), HighPassOff);
    QCOMPARE(im.lpFreqIndex(2), LowPassOff);

    // Untouched fields keep their start-up values.
    QCOMPARE(im.source(1), 1);
    QCOMPARE(im.linkMask(1), 0x10);
    QCOMPARE(im.outGain(1), 181);
    QCOMPARE(im.programId(), 0);
}

void TestCatalogue::programTextRefusesMistakes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    const QString head = QStringLiteral("[program]\ndescription = X\n");
    QTest::newRow("no description") << "[program]\nname = A\n"
                                    << "needs a description";
    QTest::newRow("dot in description") << "[program]\ndescription = Hall 1.5\n"
                                        << "must not contain a dot";
    QTest::newRow("slash in description") << "[program]\ndescription = A/B\n"
                                          << "must not contain a dot or a slash";
    QTest::newRow("name too long") << head + "name = 0123456789012345678901\n"
                                   << "the device keeps 21";
    QTest::newRow("unknown section") << head + "[output G]\n"
                                     << "line 3: unknown section";
    QTest::newRow("unknown key") << head + "[output A]\nvolume = 3 dB\n"
                                 << "line 4: unknown key 'volume'";
    QTest::newRow("outside a section") << "gain = 0 dB\n[program]\ndescription = X\n"
                                       << "line 1: 'gain' stands outside";
    QTest::newRow("frequency between steps") << head + "[output A]\nhigh-pass = LR24 305 Hz\n"
                                             << "not near a frequency step";
    QTest::newRow("frequency without unit") << head + "[output A]\nlow-pass = LR24 2000\n"
                                            << "is no frequency";
    QTest::newRow("unknown slope") << head + "[output A]\nlow-pass = LR48 2 kHz\n"
                                   << "write off, or a slope";
    QTest::newRow("gain off the grid") << head + "[output A]\ngain = -3.2 dB\n"
                                       << "steps of 0.5 dB";
    QTest::newRow("gain too high") << head + "[output A]\ngain = 13 dB\n"
                                   << "-90 .. +12 dB";
    // Far beyond what an int holds. Converting such a double to int is undefined in C++, so the
    // range has to be checked on the number as read, before it becomes an index.
    QTest::newRow("gain beyond an int") << head + "[output A]\ngain = -200000000000000000000000000000000000000000 dB\n"
                                        << "-90 .. +12 dB";
    QTest::newRow("limiter beyond an int") << head + "[output A]\nlimiter = 99999999999999999999 dBFS\n"
                                           << "+2 .. -24 dBFS";
    QTest::newRow("limiter too high") << head + "[output A]\nlimiter = 3 dBFS\n"
                                      << "+2 .. -24 dBFS";
    QTest::newRow("delay too long") << head + "[output A]\ndelay = 2100 ms\n"
                                    << "0 .. 2033 ms";
    QTest::newRow("band beyond three") << head + "[output A]\nband 4 = none\n"
                                       << "bands 1 .. 3";
    QTest::newRow("band level too high") << head + "[input 1]\nband 1 = peaking 1 kHz +13 dB q 1.41\n"
                                         << "-12 .. +12 dB";
    // A group has to be named by all its members. B still has its start-up mask, itself alone, so
    // A naming B is refused.
    QTest::newRow("link not shared") << head + "[output A]\nlink = A B\n"
                                     << "output A is linked with B, but output B names another";
    QTest::newRow("link without itself") << head + "[output A]\nlink = B\n"
                                         << "output A: its link group must include itself";
    QTest::newRow("input link on one input") << head + "[input 1]\nlink = on\n"
                                             << "belongs to [inputs]";
    QTest::newRow("bad source") << head + "[output A]\nsource = IN-3\n"
                                << "MIX, IN-1 or IN-2";
}

void TestCatalogue::programTextRefusesMistakes()
{
    QFETCH(QString, text);
    QFETCH(QString, error);
    const ProgramText::Result r = ProgramText::parse(text);
    QVERIFY(!r.ok());
    QVERIFY2(r.errors.join(QLatin1Char('\n')).contains(error), qPrintable(r.errors.join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
