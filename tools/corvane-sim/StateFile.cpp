/*
 * Turns a device state into indented JSON and back, and moves that JSON to and from disk. Loading
 * reads the file under a size limit, parses it into a separate state, checks the value ranges of
 * its programs and only then hands it to the caller. Saving builds the JSON and passes it to the
 * file writer in one step. The functions keep nothing between calls; the writing and the reading
 * side are tied together only by the kind, the version and the key names, so a change to one side
 * must be matched in the other.
 */
#include "StateFile.h"

#include "files/BoundedFile.h"
#include "files/SafeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cctype>

namespace StateFile {

namespace {

// fromJson() demands an exact match of both, so raising the version makes load() report files
// written earlier as Unusable.
const QLatin1String Kind("corvane-sim state");
constexpr int Version = 1;

// A missing key or a value that is not a string becomes empty text and fails the length test. With
// 674 bytes in an image, exactly 1348 digits are accepted, in either case.
bool imageFromHex(const QJsonValue &value, ProgramImage *image)
{
    const QByteArray hex = value.toString().toLatin1();
    if (hex.size() != 2 * ProgramImage::Size)
        return false;
    // QByteArray::fromHex() skips characters that are not hex digits instead of failing, so a
    // damaged digit would shorten or shift the image unnoticed. The cast is needed because
    // isxdigit() is undefined for negative char values.
    for (char c : hex)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    return image->assign(QByteArray::fromHex(hex));
}

} // namespace

QByteArray toJson(const DeviceState &state)
{
    QJsonObject root;
    root[QLatin1String("kind")] = Kind;
    root[QLatin1String("version")] = Version;
    // Latin-1 maps each byte to the character with the same code, so bytes above 0x7F survive the
    // trip through JSON and back.
    root[QLatin1String("deviceInfo")] = QString::fromLatin1(state.deviceInfo);
    root[QLatin1String("panelLocked")] = state.panelLocked;
    root[QLatin1String("current")] = QString::fromLatin1(state.current.toByteArray().toHex().toUpper());
    QJsonArray slotArray;
    for (int n = 0; n < DeviceState::SlotCount; ++n) {
        const ProgramSlot &s = state.programSlots[size_t(n)];
        // Unused slots are left out. Each entry carries its own number, so gaps survive: with only
        // slots 1 and 5 used, the list has two entries.
        if (!s.used)
            continue;
        QJsonObject o;
        o[QLatin1String("slot")] = n;
        o[QLatin1String("image")] = QString::fromLatin1(s.image.toByteArray().toHex().toUpper());
        slotArray.append(o);
    }
    root[QLatin1String("slots")] = slotArray;
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

bool fromJson(const QByteArray &json, DeviceState *state, QString *problem)
{
    auto fail = [problem](const QString &why) {
        if (problem)
            *problem = why;
        return false;
    };
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (doc.isNull())
        return fail(QStringLiteral("not JSON (%1 at offset %2)").arg(error.errorString()).arg(error.offset));
    // For a document that is an array this gives an empty object, which the kind test then
    // refuses.
    const QJsonObject root = doc.object();
    if (root.value(QLatin1String("kind")).toString() != Kind)
        return fail(QStringLiteral("not a corvane-sim state"));
    // A missing version, or one that is not a whole number, reads as 0 and is refused as well.
    if (root.value(QLatin1String("version")).toInt() != Version)
        return fail(QStringLiteral("version %1 is not known").arg(root.value(QLatin1String("version")).toInt()));

    // Everything is gathered here and copied to the caller at the end, so a failure half way
    // leaves `state` untouched.
    DeviceState next;
    const QJsonValue info = root.value(QLatin1String("deviceInfo"));
    const QString infoText = info.toString();
    // Characters above 0xFF have no Latin-1 byte and would be lost in toLatin1() below, so they
    // are refused first.
    if (!info.isString() || infoText.size() != DeviceState::InfoLength
        || std::any_of(infoText.cbegin(), infoText.cend(), [](QChar c) { return c.unicode() > 0xFF; }))
        return fail(
            QStringLiteral("deviceInfo is not a text of %1 single-byte characters").arg(DeviceState::InfoLength));
    next.deviceInfo = infoText.toLatin1();
    // Unlike the other keys this one is optional: missing or not a boolean means unlocked.
    next.panelLocked = root.value(QLatin1String("panelLocked")).toBool(false);
    if (!imageFromHex(root.value(QLatin1String("current")), &next.current))
        return fail(QStringLiteral("the current program is not %1 bytes in hex").arg(ProgramImage::Size));

    const QJsonValue slotsValue = root.value(QLatin1String("slots"));
    if (!slotsValue.isArray())
        return fail(QStringLiteral("no list of slots"));
    for (const QJsonValue &v : slotsValue.toArray()) {
        const QJsonObject o = v.toObject();
        const int n = o.value(QLatin1String("slot")).toInt(-1);
        // A missing or non-integer number has become -1 and is refused here too. The test also
        // guards the array index below.
        if (n <= DeviceState::ReservedSlot || n >= DeviceState::SlotCount)
            return fail(QStringLiteral("slot number %1 is not 001..050").arg(n));
        ProgramSlot &s = next.programSlots[size_t(n)];
        // The flag doubles as the mark for numbers already seen, since `next` starts out fresh and
        // the flag is set only once an image was accepted.
        if (s.used)
            return fail(QStringLiteral("slot %1 is listed twice").arg(n));
        if (!imageFromHex(o.value(QLatin1String("image")), &s.image))
            return fail(QStringLiteral("slot %1 is not %2 bytes in hex").arg(n).arg(ProgramImage::Size));
        s.used = true;
    }
    // The factory program is always there, and always protected.
    ProgramSlot &factory = next.programSlots[DeviceState::FactorySlot];
    if (!factory.used) {
        factory.used = true;
        factory.image = DeviceState::factoryProgram();
    }
    // Set on an image from the file too, so editing the file cannot unprotect the factory program.
    factory.image.setByte(ImageOffset::writeProtect, 1);
    *state = next;
    return true;
}

LoadResult load(const QString &path, DeviceState *state, QString *message)
{
    *state = DeviceState::factory();
    // A state file is about 70 KB; anything far larger is not one.
    const BoundedFile::Result read = BoundedFile::read(path, 4 * 1024 * 1024, QStringLiteral("a state file"));
    if (read.status == BoundedFile::Status::Missing) {
        if (message)
            *message = QStringLiteral("%1 does not exist yet: starting from the factory state").arg(path);
        return LoadResult::Missing;
    }
    if (!read.ok()) {
        if (message)
            *message = QStringLiteral("%1 cannot be read (%2): starting from the factory state").arg(path, read.reason);
        return LoadResult::Unusable;
    }
    const QByteArray &json = read.bytes;
    QString problem;
    DeviceState loaded;
    if (!fromJson(json, &loaded, &problem)) {
        if (message)
            *message = QStringLiteral("%1 is not a usable state file (%2): starting from the factory state")
                           .arg(path, problem);
        return LoadResult::Unusable;
    }
    int corrected = 0;
    // One list collects the corrections of all programs. Entries marked `kept` are not counted:
    // three entries with one kept are reported as 2.
    QList<RangeCorrection> fixes;
    loaded.current.checkRanges(&fixes);
    for (ProgramSlot &s : loaded.programSlots)
        if (s.used)
            s.image.checkRanges(&fixes);
    for (const RangeCorrection &c : fixes)
        corrected += c.kept ? 0 : 1;
    *state = loaded;
    // Also clears the message after a load without resets, so the caller can test it for being
    // empty.
    if (message)
        *message = corrected > 0 ? QStringLiteral("%1: %2 values out of range were reset").arg(path).arg(corrected)
                                 : QString();
    return LoadResult::Loaded;
}

bool save(const QString &path, const DeviceState &state, QString *error)
{
    const SafeFile::Result r = SafeFile::write(path, toJson(state));
    if (!r.ok() && error)
        *error = QStringLiteral("%1 cannot be written (%2)").arg(path, r.reason);
    return r.ok();
}

// "run/bus.json" with id 7: the name starts at 4 and the dot is at 7, giving "run/bus-07.json". A
// dot in a directory name lies before the name and is ignored. Ids above 99 simply take more
// digits.
QString pathForId(const QString &path, int id)
{
    const QString tag = QStringLiteral("-%1").arg(id, 2, 10, QLatin1Char('0'));
    const qsizetype nameStart = path.lastIndexOf(QLatin1Char('/')) + 1;
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // A leading dot names a hidden file, not an extension.
    if (dot <= nameStart)
        return path + tag;
    return path.left(dot) + tag + path.mid(dot);
}

QString keepAside(const QString &path)
{
    QString target = path + QLatin1String(".bad");
    for (int n = 1; QFileInfo::exists(target) && n < 1000; ++n)
        target = path + QLatin1String(".bad.") + QString::number(n);
    // The loop may also end because every name up to .bad.999 is taken, hence the second look. On
    // failure the file stays at `path`.
    if (QFileInfo::exists(target) || !QFile::rename(path, target))
        return QString();
    return target;
}

} // namespace StateFile
