/*
 * Saves a program under one of two letters and reads it back in two parts: the image goes through
 * ConfigFile into its own file, the band switches go as a string of digits into the user settings.
 * Keeping writes the file first and touches the settings only once that has worked. Loading first
 * derives switches from the image, then replaces them with the stored digits if those can be used.
 */
#include "AbSnapshots.h"

#include "files/ConfigFile.h"
#include "link/PortMap.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {

// The live and the saved input switches have the same size, hence the 2.
constexpr int FlagCount = 2 * ProgramImage::InputCount * ProgramImage::InputBandCount
                          + ProgramImage::OutputCount * ProgramImage::OutputBandCount;

QString flagsKey(AbSnapshots::Slot slot)
{
    return QStringLiteral("snapshots/%1BandSwitches").arg(AbSnapshots::letter(slot).toLower());
}

// Every switch as one digit: the live input switches, their saved copies,
// then the output switches.
QString flagsText(const BandActiveFlags &flags)
{
    QString text;
    text.reserve(FlagCount);
    const auto add = [&text](const auto &rows) {
        for (const auto &row : rows)
            for (int on : row)
                text += on != 0 ? QLatin1Char('1') : QLatin1Char('0');
    };
    add(flags.input);
    add(flags.savedInput);
    add(flags.output);
    return text;
}

bool flagsFromText(const QString &text, BandActiveFlags &flags)
{
    // The whole text is checked before the first switch is written, so a wrong length or any other
    // character leaves `flags` untouched.
    if (text.size() != FlagCount)
        return false;
    for (QChar c : text)
        if (c != QLatin1Char('0') && c != QLatin1Char('1'))
            return false;
    int at = 0;
    const auto take = [&](auto &rows) {
        for (auto &row : rows)
            for (int &on : row)
                on = text[at++] == QLatin1Char('1') ? 1 : 0;
    };
    // The same order as in flagsText(): only its position tells which switch a digit belongs to.
    take(flags.input);
    take(flags.savedInput);
    take(flags.output);
    return true;
}

} // namespace

QString AbSnapshots::folder()
{
    return QFileInfo(PortMap::userSettingsPath()).absolutePath();
}

QString AbSnapshots::path(Slot slot)
{
    return folder() + QStringLiteral("/ab-%1.kvr").arg(letter(slot).toLower());
}

bool AbSnapshots::has(Slot slot)
{
    return QFileInfo(path(slot)).isFile();
}

QString AbSnapshots::keep(Slot slot, const ProgramState &state)
{
    if (!QDir().mkpath(folder()))
        return QStringLiteral("the folder %1 cannot be made").arg(QDir::toNativeSeparators(folder()));
    const ConfigFile::SaveResult saved = ConfigFile::save(path(slot), state.image);
    if (!saved.ok())
        return saved.reason.isEmpty() ? QStringLiteral("the file cannot be written") : saved.reason;
    auto settings = PortMap::userSettings();
    settings->setValue(flagsKey(slot), flagsText(state.flags));
    settings->sync();
    return QString();
}

AbSnapshots::Loaded AbSnapshots::load(Slot slot)
{
    Loaded out;
    if (!has(slot)) {
        out.reason = QStringLiteral("nothing is kept as %1").arg(letter(slot));
        return out;
    }
    const ConfigFile::LoadResult r = ConfigFile::load(path(slot), out.state.image);
    if (!r.ok()) {
        out.reason = r.reason.isEmpty() ? QStringLiteral("the file cannot be read") : r.reason;
        return out;
    }
    out.ok = true;
    out.corrected = r.dataError;
    // Switches that fit the band types come first. The stored ones replace them only if no field
    // was reset, since they were kept for the image as it was before the correction.
    out.state.flags.setFromImage(out.state.image);
    auto settings = PortMap::userSettings();
    BandActiveFlags kept;
    if (!r.dataError && flagsFromText(settings->value(flagsKey(slot)).toString(), kept))
        out.state.flags = kept;
    return out;
}
