#pragma once

#include "files/ConfigFile.h"

#include <QDateTime>
#include <QList>
#include <QString>

class ProgramImage;

// The custom configuration catalogue: ready-made programs installed with the
// software, read only. Below a base folder, "tovplant/tovadmin" holds the
// entries; each entry is one program of 674 bytes (the configuration file
// format) in a file named after its description followed directly by
// "tovplant", without a dot.
namespace Catalogue {

constexpr const char *RootFolder = "tovplant";  // below the base folder
constexpr const char *EntryFolder = "tovadmin"; // below the root folder
constexpr const char *Suffix = "tovplant";      // ends every entry's file name
constexpr int SuffixLength = 8;

// The base folder of the installed program, <prefix>/share/corvane, fixed
// when the program was built.
QString installedBase();
// The catalogue the build generates beside the programs it builds,
// <build>/share/corvane.
QString buildTreeBase();
// The base for a program that lives in `programDir`: the build tree's when
// the program was started from inside the build tree, the installed one
// otherwise.
QString baseForProgramIn(const QString &programDir);
// The base for the running program (its own folder decides, as above).
QString defaultBase();

// base + "/tovplant/tovadmin"
QString entryFolder(const QString &base);

// What the list shows for a file name: the name without an extension
// (everything from the last dot), trailing spaces removed, without its last
// eight characters. A name that contains a dot loses more than the suffix.
QString descriptionOf(const QString &fileName);
// The file name of an entry with the given description.
QString fileNameFor(const QString &description);

struct Entry {
    int number = 0;      // position in the list, from 0
    QString description; // as descriptionOf(file name)
    QDateTime written;   // last write time, local
    QString path;        // the entry's own file: loading uses it as it is
};

struct Listing {
    bool found = false;   // the entry folder exists, is a folder and can be read
    QString folder;       // the entry folder looked at
    QList<Entry> entries; // files whose names end in "tovplant", by name
};

// Lists the entry folder below `base`. Only files count; the list is sorted
// by name, ignoring case. The catalogue is only read, never changed.
Listing list(const QString &base);

// Loads one entry into `image`. Exactly 674 bytes are taken and range-checked
// (dataError, with the corrected values in the image); anything else leaves
// the image as it was: CannotOpen (also for an empty path, when no entry was
// chosen), WrongLength, ReadFailed.
ConfigFile::LoadResult load(const QString &path, ProgramImage &image);

} // namespace Catalogue
