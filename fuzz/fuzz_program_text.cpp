// Fuzzes a program text as `corvane-tool compile` reads it: the file
// through the bounded reader and the UTF-8 check, then parsed. A text is
// either refused with at least one error, or gives a program whose every
// field is in range, that saves as a configuration file and reads back the
// same.

#include "files/ConfigFile.h"
#include "files/ProgramText.h"
#include "model/ProgramImage.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

QTemporaryDir *scratch = nullptr;
QString sourcePath;
QString programPath;

[[noreturn]] void broken(const char *what)
{
    std::fprintf(stderr, "fuzz_program_text: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    scratch = new QTemporaryDir;
    if (!scratch->isValid())
        broken("no scratch folder");
    sourcePath = scratch->filePath(QStringLiteral("fuzz.program"));
    programPath = scratch->filePath(QStringLiteral("fuzz.kvr"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    {
        QFile f(sourcePath);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            broken("cannot write the scratch file");
    }
    const ProgramText::Result r = ProgramText::parseFile(sourcePath);
    if (qint64(size) > ProgramText::MaxBytes && r.ok())
        broken("a text over the limit was taken");
    for (const QString &e : r.errors)
        if (e.isEmpty())
            broken("an empty error");
    if (!r.ok())
        return 0;

    ProgramImage checked = r.image;
    QList<RangeCorrection> corrections;
    checked.checkRanges(&corrections);
    for (const RangeCorrection &c : corrections)
        if (!c.kept)
            broken("a compiled program has a field out of range");
    if (r.description.trimmed().isEmpty())
        broken("a compiled program without a description");

    if (!ConfigFile::save(programPath, r.image).ok())
        broken("a compiled program cannot be saved");
    ProgramImage back;
    if (!ConfigFile::load(programPath, back).ok() || !(back == r.image))
        broken("a compiled program does not read back the same");

    // The text as it is, without the file, gives the same result.
    QString text = QString::fromUtf8(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    const ProgramText::Result again = ProgramText::parse(text);
    if (!again.ok() || !(again.image == r.image))
        broken("the text parsed directly differs from the file");
    return 0;
}
