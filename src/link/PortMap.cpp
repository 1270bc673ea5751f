/*
 * Turns the system's serial ports and the user's pins into a fixed row of entries. fromSystem()
 * feeds the ordered port list and the settings file into resolve(), which places the pins first
 * and then deals out the remaining ports. Nothing is kept between calls except the warnings
 * already printed, so a changed pin or a newly plugged adapter shows only in a map resolved
 * afterwards.
 */
#include "PortMap.h"

#include "files/BoundedFile.h"

#include <QFileInfo>
#include <QSerialPortInfo>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>

namespace {

struct PortName {
    int group = 2;  // 0 USB adapters, 1 built-in, 2 others
    QString prefix; // name without its trailing number
    qint64 number = -1;
    QString path;
};

// Counts back over the trailing digits of the last path component, so /dev/ttyS10 gives prefix
// "ttyS" and number 10. A name without them gets number -1 and sorts before its numbered siblings.
PortName splitName(const QString &path)
{
    PortName n;
    n.path = path;
    const QString name = QFileInfo(path).fileName();
    int cut = int(name.size());
    while (cut > 0 && name[cut - 1].isDigit())
        --cut;
    n.prefix = name.left(cut);
    bool ok = false;
    // Nine digits fit the number, so a longer run cannot overflow; names that agree in those nine
    // are then told apart by their paths.
    const qint64 number = name.mid(cut).left(9).toLongLong(&ok);
    n.number = ok ? number : -1;
    if (n.prefix == QLatin1String("ttyUSB") || n.prefix == QLatin1String("ttyACM"))
        n.group = 0;
    else if (n.prefix == QLatin1String("ttyS"))
        n.group = 1;
    return n;
}

} // namespace

QStringList PortMap::orderSystemPorts(const QStringList &paths)
{
    QList<PortName> names;
    for (const QString &p : paths)
        names.append(splitName(p));
    std::stable_sort(names.begin(), names.end(), [](const PortName &a, const PortName &b) {
        if (a.group != b.group)
            return a.group < b.group;
        if (a.prefix != b.prefix)
            return a.prefix < b.prefix;
        if (a.number != b.number)
            return a.number < b.number;
        return a.path < b.path;
    });
    QStringList ordered;
    for (const PortName &n : names)
        ordered.append(n.path);
    return ordered;
}

QStringList PortMap::systemPorts()
{
    QStringList paths;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        paths.append(info.systemLocation());
    return orderSystemPorts(paths);
}

QString PortMap::settingsKey(int index)
{
    return QStringLiteral("serial/COM%1").arg(index + 1);
}

// With COM1 pinned to /dev/pts/3 and ttyUSB0 and ttyS0 reported, COM2 becomes ttyUSB0 and COM3
// ttyS0. A pin is taken as written, even when the system does not report its path, and two entries
// may share one.
PortMap PortMap::resolve(const QStringList &systemPaths, const QSettings &settings)
{
    PortMap map;
    QStringList pinnedPaths;
    for (int i = 0; i < EntryCount; ++i) {
        const QString pinned = settings.value(settingsKey(i)).toString().trimmed();
        if (pinned.isEmpty())
            continue;
        map.m_paths[i] = pinned;
        map.m_pinned[i] = true;
        pinnedPaths.append(pinned);
    }
    QStringList free;
    // A pinned port must stay out of this list, or it would turn up again under an unpinned entry;
    // the second test drops ports reported twice.
    for (const QString &p : systemPaths)
        if (!pinnedPaths.contains(p) && !free.contains(p))
            free.append(p);
    for (int i = 0; i < EntryCount && !free.isEmpty(); ++i)
        if (!map.m_pinned[i])
            map.m_paths[i] = free.takeFirst();
    return map;
}

PortMap PortMap::fromSystem()
{
    const std::unique_ptr<QSettings> settings = userSettings();
    return resolve(systemPorts(), *settings);
}

void PortMap::pin(QSettings &settings, int index, const QString &path)
{
    if (index < 0 || index >= EntryCount)
        return;
    if (path.trimmed().isEmpty())
        settings.remove(settingsKey(index));
    else
        settings.setValue(settingsKey(index), path.trimmed());
}

QString PortMap::userSettingsPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QLatin1String("/Corvane/corvane.ini");
}

std::unique_ptr<QSettings> PortMap::userSettings()
{
    const QString path = userSettingsPath();
    // Looked at before QSettings touches it: QSettings would wait for a
    // writer on a FIFO, and read a device or a huge file without end.
    const BoundedFile::Result looked
        = BoundedFile::inspect(path, MaxSettingsBytes, QStringLiteral("a settings file"), true);
    if (looked.ok() || looked.status == BoundedFile::Status::CannotOpen)
        return std::make_unique<QSettings>(path, QSettings::IniFormat);

    // Lives as long as the process, so repeated calls print each distinct message once.
    static QSet<QString> told;
    const QString message = QStringLiteral("%1: %2: starting with the default settings").arg(path, looked.reason);
    if (!told.contains(message)) {
        told.insert(message);
        std::fprintf(stderr, "corvane: %s\n", qPrintable(message));
    }
    // A folder is left to QSettings, which reads nothing from it and cannot
    // write it. Anything else is replaced by a name below it that can be
    // neither read nor created.
    if (looked.status == BoundedFile::Status::NotAFile && QFileInfo(path).isDir())
        return std::make_unique<QSettings>(path, QSettings::IniFormat);
    // No name can exist below something that is not a folder, so changed settings last only as
    // long as this object.
    return std::make_unique<QSettings>(path + QLatin1String("/unusable.ini"), QSettings::IniFormat);
}

QString PortMap::path(int index) const
{
    return index >= 0 && index < EntryCount ? m_paths[index] : QString();
}

bool PortMap::isPinned(int index) const
{
    return index >= 0 && index < EntryCount && m_pinned[index];
}
