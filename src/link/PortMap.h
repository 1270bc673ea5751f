#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QSettings;

// The five port entries "COM1" .. "COM5", each standing for one serial
// device path. By default they are the serial ports the system reports: USB
// adapters (ttyUSB*, ttyACM*) first, then built-in ports (ttyS*), then any
// others, each group in name order (ttyS2 before ttyS10), at most five. Any
// entry can be pinned to a path in the user's settings (keys "serial/COM1"
// .. "serial/COM5"); pinning is how pseudo-terminals are reached, since the
// system never lists them. Pinned entries keep their place; the others take
// the system ports not pinned elsewhere, in order. An entry without a path
// is empty.
class PortMap
{
public:
    static constexpr int EntryCount = 5;

    // Orders device paths as described above (all of them).
    static QStringList orderSystemPorts(const QStringList &paths);
    // The system's serial ports, ordered.
    static QStringList systemPorts();
    // The settings key of entry `index` (0 = "serial/COM1").
    static QString settingsKey(int index);

    // The entries from the given system ports and pinned settings.
    static PortMap resolve(const QStringList &systemPaths, const QSettings &settings);
    // The entries from the system and the user's settings file.
    static PortMap fromSystem();

    // Pins entry `index` to `path` in `settings`; an empty path removes the pin.
    static void pin(QSettings &settings, int index, const QString &path);
    // The user's settings file, <config>/Corvane/corvane.ini (config: the
    // XDG configuration folder, ~/.config by default).
    static QString userSettingsPath();
    // The settings in that file (INI format). A file that cannot be read as
    // one (a FIFO, a device, a file far too large for settings) is never
    // opened: the settings start empty, nothing is written, and stderr says
    // so once. A folder in its place reads as empty settings too.
    static std::unique_ptr<QSettings> userSettings();
    // Settings files are a few lines; anything larger is not one.
    static constexpr qint64 MaxSettingsBytes = 1024 * 1024;

    QString path(int index) const;
    bool isPinned(int index) const;
    QStringList paths() const { return m_paths; }

private:
    QStringList m_paths = QStringList(EntryCount, QString());
    QList<bool> m_pinned = QList<bool>(EntryCount, false);
};
