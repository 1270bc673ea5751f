/*
 * Tests an installation from the outside. initTestCase() installs the build once below a temporary
 * folder, and most tests then examine that shared tree: the desktop entry, the programs, the icon,
 * the catalogue, and what the program prints for its options and for wrong arguments. The package
 * test instead builds a .deb from the build folder and inspects that. Child processes go through
 * run(), and installed() turns an absolute install path into its place below the temporary folder.
 */
#include "files/Catalogue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

Run run(const QString &program, const QStringList &args,
        const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment(), int timeoutMs = 120000)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    Run r;
    // This is also false when the program could not be started, so a missing executable gives -1
    // with empty output, just as a timeout does.
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    // A crash has no useful exit code; -2 keeps it apart from the 0 and 2 that the tests expect.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// "Key=Value" lines of the [Desktop Entry] group.
QHash<QString, QString> desktopEntry(const QString &path)
{
    QHash<QString, QString> keys;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return keys;
    bool inGroup = false;
    for (const QByteArray &raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        // Each group header switches the collecting on or off, so an Exec line in a later group,
        // such as a desktop action, does not replace the main one. Only the first '=' divides a
        // line: "Exec=a b=c" gives "a b=c".
        if (line.startsWith(QLatin1Char('[')))
            inGroup = line == QLatin1String("[Desktop Entry]");
        else if (inGroup && line.contains(QLatin1Char('=')) && !line.startsWith(QLatin1Char('#')))
            keys.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
    }
    return keys;
}

QStringList catalogueNames(const QString &folder)
{
    // Sorted by name, so that the lists of two folders can be compared directly.
    return QDir(folder).entryList({QStringLiteral("*tovplant")}, QDir::Files, QDir::Name);
}

} // namespace

class TestInstall : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void installedTreeHoldsWhatTheDesktopEntryNames();
    void installedCatalogueIsWhereTheProgramLooks();
    void helpAndVersionNeedNoWindow_data();
    void helpAndVersionNeedNoWindow();
    void wrongArgumentsNeedNoWindow_data();
    void wrongArgumentsNeedNoWindow();
    void packageHoldsProgramDesktopEntryIconAndCatalogue();

private:
    // The two parts are simply joined, so `absolute` has to begin with a slash: "/tmp/x" and
    // "/usr/bin" give "/tmp/x/usr/bin".
    QString installed(const QString &absolute) const { return m_dest.path() + absolute; }
    QString bin(const QString &name) const { return installed(QStringLiteral(CORVANE_BINDIR "/") + name); }

    // Holds the installed tree for all tests and removes it together with the test object.
    QTemporaryDir m_dest;
    Run m_install;
};

void TestInstall::initTestCase()
{
    QVERIFY(m_dest.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // DESTDIR puts the whole tree below the temporary folder, while the install paths known to the
    // program keep their normal form.
    env.insert(QStringLiteral("DESTDIR"), m_dest.path());
    m_install
        = run(QStringLiteral(CORVANE_CMAKE), {QStringLiteral("--install"), QStringLiteral(CORVANE_BUILD_DIR)}, env);
    // When this fails, Qt Test skips the test functions, which would have no tree to look at.
    QVERIFY2(m_install.exitCode == 0, qPrintable(m_install.out + m_install.err));
}

void TestInstall::installedTreeHoldsWhatTheDesktopEntryNames()
{
    const QString desktopPath = installed(QStringLiteral(CORVANE_DATADIR "/applications/corvane.desktop"));
    const QHash<QString, QString> entry = desktopEntry(desktopPath);
    QVERIFY2(!entry.isEmpty(), qPrintable(desktopPath));
    QCOMPARE(entry.value(QStringLiteral("Type")), QStringLiteral("Application"));
    QCOMPARE(entry.value(QStringLiteral("Name")), QStringLiteral("Corvane"));
    QVERIFY(!entry.value(QStringLiteral("Comment")).isEmpty());
    const QStringList categories
        = entry.value(QStringLiteral("Categories")).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    QVERIFY(categories.contains(QStringLiteral("AudioVideo")));
    QVERIFY(categories.contains(QStringLiteral("Audio")));

    // The program it starts, found on the installed PATH.
    const QString exec = entry.value(QStringLiteral("Exec")).section(QLatin1Char(' '), 0, 0);
    // The entry must give a bare name, which the desktop looks up on the PATH; bin() also relies
    // on that below.
    QVERIFY(!exec.contains(QLatin1Char('/')));
    for (const QString &program : {exec, QStringLiteral("corvane-tool"), QStringLiteral("corvane-sim")}) {
        const QFileInfo info(bin(program));
        QVERIFY2(info.isFile() && info.isExecutable(), qPrintable(info.filePath()));
    }

    // The icon it names, in the hicolor theme as a drawing of our own.
    const QString icon = installed(QStringLiteral(CORVANE_DATADIR "/icons/hicolor/scalable/apps/")
                                   + entry.value(QStringLiteral("Icon")) + QStringLiteral(".svg"));
    QFile svg(icon);
    QVERIFY2(svg.open(QIODevice::ReadOnly), qPrintable(icon));
    QVERIFY(svg.readAll().contains("<svg"));
}

void TestInstall::installedCatalogueIsWhereTheProgramLooks()
{
    // The installed program reports the folder it reads; DESTDIR holds it.
    const Run help = run(bin(QStringLiteral("corvane")), {QStringLiteral("--help")});
    QCOMPARE(help.exitCode, 0);
    // This is the path as the program knows it, without DESTDIR. It is compared with the help text
    // in this form, and installed() is applied only where files are opened.
    const QString folder = Catalogue::entryFolder(QStringLiteral(CORVANE_INSTALL_DATADIR));
    QVERIFY2(help.out.contains(folder), qPrintable(help.out));

    const QString built = Catalogue::entryFolder(QStringLiteral(CORVANE_BUILD_DATADIR));
    const QStringList names = catalogueNames(installed(folder));
    // The lower bound matters because two empty lists would pass the comparison that follows.
    QVERIFY(names.size() >= 5);
    QCOMPARE(names, catalogueNames(built));
    for (const QString &name : names) {
        QFile a(installed(folder) + QLatin1Char('/') + name);
        QFile b(built + QLatin1Char('/') + name);
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        QCOMPARE(a.readAll(), b.readAll());
        QVERIFY(!(a.permissions() & (QFileDevice::WriteGroup | QFileDevice::WriteOther)));
        // The installed tool, not the one in the build folder, has to accept each installed entry.
        const Run check = run(bin(QStringLiteral("corvane-tool")), {QStringLiteral("check"), a.fileName()});
        QVERIFY2(check.exitCode == 0, qPrintable(name + check.out + check.err));
    }
}

void TestInstall::helpAndVersionNeedNoWindow_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("expected");
    // The line end is part of the expected text, so the version must end there: for a version 1.2,
    // "corvane 1.2.1" would not match.
    QTest::newRow("--version") << "--version"
                               << "corvane " CORVANE_VERSION "\n";
    QTest::newRow("-v") << "-v"
                        << "corvane " CORVANE_VERSION "\n";
    QTest::newRow("--help") << "--help"
                            << "Usage: corvane [--help | --version]";
    // The short option is checked against a different part of the help text than the long one.
    QTest::newRow("-h") << "-h"
                        << "dialout";
}

void TestInstall::helpAndVersionNeedNoWindow()
{
    QFETCH(QString, option);
    QFETCH(QString, expected);
    // No display of any kind: a window could not open.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The platform variable has to go too: with "offscreen" inherited from the test run, a window
    // could open without a display.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QLatin1String(name));
    const Run r = run(bin(QStringLiteral("corvane")), {option}, env, 20000);
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.out.contains(expected), qPrintable(r.out));
    // Even a single warning on the error output fails the test.
    QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
}

void TestInstall::wrongArgumentsNeedNoWindow_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("named");
    QTest::newRow("--bogus") << QStringList{"--bogus"} << "'--bogus'";
    QTest::newRow("a file") << QStringList{"program.kvr"} << "'program.kvr'";
    // The toolkit option and its value are passed over, and the error has to name the argument
    // after them.
    QTest::newRow("after a toolkit option") << QStringList{"-platform", "offscreen", "-x"} << "'-x'";
    // With its value missing, the toolkit option itself is the argument to be named.
    QTest::newRow("toolkit option without its value") << QStringList{"-style"} << "'-style'";
}

void TestInstall::wrongArgumentsNeedNoWindow()
{
    QFETCH(QStringList, args);
    QFETCH(QString, named);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QLatin1String(name));
    const Run r = run(bin(QStringLiteral("corvane")), args, env, 20000);
    // 2 can come only from the program itself, since run() reports its own failures as negative
    // numbers.
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains(QLatin1String("unknown argument ") + named), qPrintable(r.err));
    QVERIFY2(r.err.contains(QLatin1String("Usage: corvane [--help | --version]")), qPrintable(r.err));
    QVERIFY(r.out.isEmpty());
}

void TestInstall::packageHoldsProgramDesktopEntryIconAndCatalogue()
{
    const QString dpkgDeb = QStandardPaths::findExecutable(QStringLiteral("dpkg-deb"));
    if (dpkgDeb.isEmpty())
        QSKIP("dpkg-deb is not installed");
    if (!QFileInfo::exists(QStringLiteral(CORVANE_CPACK)))
        QSKIP("cpack is not installed");

    // The package is written to a folder of its own, so the search below cannot find one left from
    // an earlier build.
    QTemporaryDir out;
    QVERIFY(out.isValid());
    const Run pack = run(QStringLiteral(CORVANE_CPACK),
                         {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
                          QStringLiteral(CORVANE_BUILD_DIR "/CPackConfig.cmake"), QStringLiteral("-B"), out.path()});
    QVERIFY2(pack.exitCode == 0, qPrintable(pack.out + pack.err));
    const QStringList debs = QDir(out.path()).entryList({QStringLiteral("*.deb")}, QDir::Files);
    // Exactly one package is required, because first() below needs one and a second would make the
    // choice arbitrary.
    QCOMPARE(debs.size(), 1);
    const QString deb = out.filePath(debs.first());

    const Run contents = run(dpkgDeb, {QStringLiteral("--contents"), deb});
    QCOMPARE(contents.exitCode, 0);
    QStringList files;
    for (const QString &line : contents.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // "-rwxr-xr-x root/root 123 2024-01-01 00:00 ./usr/bin/corvane"
        const qsizetype at = line.indexOf(QLatin1String(" ./"));
        // Directories, whose mode starts with 'd', are left out. Skipping two characters drops the
        // space and the dot, so the example above yields "/usr/bin/corvane".
        if (at >= 0 && !line.startsWith(QLatin1Char('d')))
            files << line.mid(at + 2);
    }
    const QString prefix = QStringLiteral(CORVANE_PREFIX);
    for (const QString &expected :
         {QStringLiteral(CORVANE_BINDIR "/corvane"), QStringLiteral(CORVANE_BINDIR "/corvane-tool"),
          QStringLiteral(CORVANE_BINDIR "/corvane-sim"),
          QStringLiteral(CORVANE_DATADIR "/applications/corvane.desktop"),
          QStringLiteral(CORVANE_DATADIR "/icons/hicolor/scalable/apps/corvane.svg")})
        QVERIFY2(files.contains(expected),
                 qPrintable(expected + QLatin1String(" not in\n") + files.join(QLatin1Char('\n'))));
    // The slash at the end makes mid() below leave bare file names, the form that catalogueNames()
    // returns.
    const QString catalogue = Catalogue::entryFolder(QStringLiteral(CORVANE_INSTALL_DATADIR)) + QLatin1Char('/');
    QStringList entries;
    for (const QString &f : files)
        if (f.startsWith(catalogue))
            entries << f.mid(catalogue.size());
    // The archive lists files in its own order, while the list compared with is sorted.
    entries.sort();
    QCOMPARE(entries, catalogueNames(Catalogue::entryFolder(QStringLiteral(CORVANE_BUILD_DATADIR))));
    // Nothing may be installed outside the prefix. The added slash keeps a sibling out: "/usr/"
    // does not match "/usrdata/x".
    for (const QString &f : files)
        QVERIFY2(f.startsWith(prefix + QLatin1Char('/')), qPrintable(f));

    // Asked for two fields, dpkg-deb puts the name before each value, which the check for
    // "Package: corvane" depends on.
    const Run fields
        = run(dpkgDeb, {QStringLiteral("--field"), deb, QStringLiteral("Package"), QStringLiteral("Depends")});
    QCOMPARE(fields.exitCode, 0);
    QVERIFY2(fields.out.contains(QLatin1String("Package: corvane")), qPrintable(fields.out));
    // Only part of the text is matched, so a package name with a suffix, such as "libqt6core6t64",
    // passes too.
    for (const char *lib : {"libqt6core6", "libqt6gui6", "libqt6widgets6", "libqt6serialport6", "libqt6multimedia6"})
        QVERIFY2(fields.out.contains(QLatin1String(lib)), qPrintable(fields.out));
}

// The test opens no windows of its own, so it runs without a display.
QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"
