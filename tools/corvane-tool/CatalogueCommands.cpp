/*
 * Turns program source texts into configuration files: cmdCompile takes one source and a named
 * file to write, cmdCatalogue takes one or more sources and an existing folder, with file names
 * made from the program descriptions. Both parse through compileSource and save only after parsing
 * has succeeded. cmdCatalogue works in two passes and keeps the parsed programs in memory between
 * them, so that a bad source is found before the first file is written.
 */
#include "ToolCommands.h"

#include "files/Catalogue.h"
#include "files/ConfigFile.h"
#include "files/ProgramText.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace {

// Reads and checks one source; prints its errors.
bool compileSource(const QString &source, ProgramText::Result &result, ToolIo io)
{
    result = ProgramText::parseFile(source);
    for (const QString &e : result.errors)
        io.err << source << ": " << e << "\n";
    return result.ok();
}

} // namespace

int cmdCompile(const QStringList &args, ToolIo io)
{
    QCommandLineParser parser;
    if (const int rc = readArguments(QStringLiteral("compile"), parser, args, io); rc != Exit::Ok)
        return rc;
    const QStringList files = parser.positionalArguments();
    if (files.size() != 2) {
        io.err << "compile: give a source text and the configuration file to write\n";
        return Exit::BadArguments;
    }
    ProgramText::Result program;
    if (!compileSource(files[0], program, io))
        return Exit::Usage;
    const ConfigFile::SaveResult saved = ConfigFile::save(files[1], program.image);
    if (!saved.ok()) {
        io.err << files[1] << ": " << saved.reason << "\n";
        return Exit::Usage;
    }
    return Exit::Ok;
}

int cmdCatalogue(const QStringList &args, ToolIo io)
{
    QCommandLineParser parser;
    if (const int rc = readArguments(QStringLiteral("catalogue"), parser, args, io); rc != Exit::Ok)
        return rc;
    const QStringList files = parser.positionalArguments();
    if (files.size() < 2) {
        io.err << "catalogue: give the folder to write into and at least one source text\n";
        return Exit::BadArguments;
    }
    const QString folder = files[0];
    if (!QFileInfo(folder).isDir()) {
        io.err << folder << ": no such folder\n";
        return Exit::Usage;
    }

    // Every source first: nothing is written unless all of them are good.
    QList<ProgramText::Result> programs;
    QSet<QString> names;
    // Cleared by a bad source or a name clash, but the loop goes on, so that one run reports the
    // problems of all the sources.
    bool good = true;
    for (const QString &source : files.mid(1)) {
        ProgramText::Result program;
        if (!compileSource(source, program, io)) {
            good = false;
            continue;
        }
        // The key is the file name in lower case, so names that differ only in case, such as Hall
        // and hall, clash here. On a file system that ignores case both would mean the same file.
        const QString name = Catalogue::fileNameFor(program.description).toLower();
        if (names.contains(name)) {
            io.err << source << ": another source has the description '" << program.description << "'\n";
            good = false;
        }
        names.insert(name);
        programs.append(program);
    }
    if (!good)
        return Exit::Usage;

    for (const ProgramText::Result &program : programs) {
        const QString path = QDir(folder).filePath(Catalogue::fileNameFor(program.description));
        // The first failed save ends the command; files saved before it stay in the folder.
        const ConfigFile::SaveResult saved = ConfigFile::saveProgram(path, program.image);
        if (!saved.ok()) {
            io.err << path << ": " << saved.reason << "\n";
            return Exit::Usage;
        }
    }
    return Exit::Ok;
}
