/*
 * Loads programs for the tool's commands and implements new, show and check. loadForTool is the
 * common entry: it picks the loader by file name and by the wanted checking, and prints the reason
 * when loading fails, so that callers just return an exit code. show takes the values as stored,
 * while check uses the checked load and reports the corrections it collected.
 */
#include "ImageDescription.h"
#include "ToolCommands.h"

#include "files/Catalogue.h"
#include "files/ConfigFile.h"
#include "model/ProgramImage.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// A catalogue entry ("...tovplant", no extension) or a configuration file.
bool isCatalogueEntry(const QString &path)
{
    // Just the last part of the path counts, so a directory with that ending does not turn the
    // files in it into catalogue entries.
    return QFileInfo(path).fileName().endsWith(QLatin1String(Catalogue::Suffix), Qt::CaseInsensitive);
}

// Two choices, kind of file and checking, lead to four loaders. Both unchecked ones belong to
// ConfigFile, also for a catalogue entry.
ConfigFile::LoadResult loadProgramFile(const QString &path, ProgramImage &image, Loading how)
{
    const bool checked = how == Loading::Checked;
    if (isCatalogueEntry(path))
        return checked ? Catalogue::load(path, image) : ConfigFile::loadProgramUnchecked(path, image);
    return checked ? ConfigFile::load(path, image) : ConfigFile::loadUnchecked(path, image);
}

} // namespace

bool loadForTool(const QString &path, ProgramImage &image, Loading how, ToolIo io, ConfigFile::LoadResult *result)
{
    const ConfigFile::LoadResult r = loadProgramFile(path, image, how);
    if (!r.ok())
        io.err << path << ": " << r.reason << "\n";
    // The result is handed over after a failure too; callers that need just success or failure
    // leave the pointer null.
    if (result)
        *result = r;
    return r.ok();
}

int cmdNew(const QStringList &args, ToolIo io)
{
    QCommandLineParser parser;
    if (const int rc = readArguments(QStringLiteral("new"), parser, args, io); rc != Exit::Ok)
        return rc;
    const QStringList files = parser.positionalArguments();
    if (files.size() != 1) {
        io.err << "new: give exactly one file name\n";
        return Exit::BadArguments;
    }
    ProgramImage image;
    image.resetToDefaults();
    const ConfigFile::SaveResult r = ConfigFile::save(files[0], image);
    if (!r.ok()) {
        io.err << files[0] << ": " << r.reason << "\n";
        return Exit::Usage;
    }
    return Exit::Ok;
}

int cmdShow(const QStringList &args, ToolIo io)
{
    QCommandLineParser parser;
    const QCommandLineOption jsonOption(QStringLiteral("json"));
    parser.addOption(jsonOption);
    if (const int rc = readArguments(QStringLiteral("show"), parser, args, io); rc != Exit::Ok)
        return rc;
    const QStringList files = parser.positionalArguments();
    if (files.size() != 1) {
        io.err << "show: give one file name, and --json for JSON\n";
        return Exit::BadArguments;
    }
    const bool json = parser.isSet(jsonOption);
    ProgramImage image;
    // Stored values are wanted here, since describeImage marks the out-of-range ones itself. After
    // a checked load they would already be replaced and go unseen.
    if (!loadForTool(files[0], image, Loading::AsStored, io))
        return Exit::Usage;
    const DescriptionNode root = describeImage(image);
    if (json)
        io.out << QJsonDocument(descriptionJson(root).toObject()).toJson(QJsonDocument::Indented);
    else
        io.out << descriptionText(root);
    return Exit::Ok;
}

int cmdCheck(const QStringList &args, ToolIo io)
{
    QCommandLineParser parser;
    if (const int rc = readArguments(QStringLiteral("check"), parser, args, io); rc != Exit::Ok)
        return rc;
    const QStringList files = parser.positionalArguments();
    if (files.size() != 1) {
        io.err << "check: give exactly one file name\n";
        return Exit::BadArguments;
    }
    ProgramImage image;
    ConfigFile::LoadResult r;
    // The corrections come from the checked load. They are made in memory; this command does not
    // write the file back.
    if (!loadForTool(files[0], image, Loading::Checked, io, &r))
        return Exit::Usage;
    // Each correction either kept the value found or replaced it, and the line says which.
    for (const RangeCorrection &c : r.corrections) {
        io.out << c.field.label() << ": found " << c.found;
        if (c.kept)
            io.out << ", kept (shown as XX)\n";
        else
            io.out << ", reset to " << c.resetTo << "\n";
    }
    // dataError alone decides the exit code. The number printed is that of the whole list, kept
    // fields included.
    if (r.dataError) {
        io.out << r.corrections.size() << " field(s) out of range\n";
        return Exit::DataError;
    }
    io.out << "all fields in range\n";
    return Exit::Ok;
}
