/*
 * Redirects one serial entry of an INI settings file for a while and puts the former value back
 * later. pin() remembers the old value, update() replaces the redirected one and restore() ends
 * it; m_key marks a pin in force, and m_written is compared with the file to notice a change made
 * by others. Each operation opens the settings afresh, so it sees what is in the file at that
 * moment.
 */
#include "SettingsPin.h"

#include "files/BoundedFile.h"
#include "link/PortMap.h"

#include <QRegularExpression>
#include <QSettings>

#include <memory>

namespace {

QString pathOf(const QString &fileName)
{
    return fileName.isEmpty() ? PortMap::userSettingsPath() : fileName;
}

// The settings, or nothing with the reason in `error` when the file is not
// one QSettings can read without waiting or reading without end (a FIFO, a
// device, a folder, a huge file). It is looked at before QSettings opens it.
std::unique_ptr<QSettings> openSettings(const QString &fileName, QString *error = nullptr)
{
    const QString path = pathOf(fileName);
    const BoundedFile::Result looked
        = BoundedFile::inspect(path, PortMap::MaxSettingsBytes, QStringLiteral("a settings file"), true);
    // A file that cannot be opened is passed on, because QSettings can start from a missing file
    // and reports other trouble through its status. Other refusals end here.
    if (!looked.ok() && looked.status != BoundedFile::Status::CannotOpen) {
        if (error)
            *error = QStringLiteral("cannot use %1: %2").arg(path, looked.reason);
        return nullptr;
    }
    return std::make_unique<QSettings>(path, QSettings::IniFormat);
}

} // namespace

SettingsPin::SettingsPin(const QString &fileName)
    : m_fileName(fileName)
{ }

QString SettingsPin::portName(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^COM([1-5])$"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = pattern.match(text.trimmed());
    return m.hasMatch() ? QStringLiteral("COM") + m.captured(1) : QString();
}

QString SettingsPin::settingsFile() const
{
    return pathOf(m_fileName);
}

// Needs m_key to be set. m_written is changed after a successful sync, so a failed write leaves
// the last value known to be stored.
bool SettingsPin::write(const QString &value, QString *error)
{
    auto settings = openSettings(m_fileName, error);
    if (!settings)
        return false;
    settings->setValue(m_key, value);
    // Without sync() the value might reach the file later, and status() could not yet tell of a
    // failed write.
    settings->sync();
    if (settings->status() != QSettings::NoError) {
        if (error)
            *error = QStringLiteral("cannot write %1").arg(settings->fileName());
        return false;
    }
    m_written = value;
    return true;
}

bool SettingsPin::pin(const QString &port, const QString &path, QString *error)
{
    const QString name = portName(port);
    if (name.isEmpty()) {
        if (error)
            *error = QStringLiteral("\"%1\" is not one of COM1..COM5").arg(port);
        return false;
    }
    auto settings = openSettings(m_fileName, error);
    if (!settings)
        return false;
    if (settings->status() != QSettings::NoError) {
        if (error)
            *error = QStringLiteral("cannot read %1").arg(settings->fileName());
        return false;
    }
    m_key = QStringLiteral("serial/") + name;
    // The value is an invalid QVariant when the entry did not exist; restore() then removes the
    // entry instead of writing an empty one.
    m_previous = settings->value(m_key);
    settings.reset();
    // A failed write clears the key again, so isPinned() stays false and restore() touches
    // nothing.
    if (!write(path, error)) {
        m_key.clear();
        return false;
    }
    return true;
}

bool SettingsPin::update(const QString &path, QString *error)
{
    // Without a pin there is nothing to move, which counts as success.
    if (m_key.isEmpty())
        return true;
    auto settings = openSettings(m_fileName, error);
    if (!settings)
        return false;
    if (settings->value(m_key).toString() != m_written) {
        if (error)
            *error = QStringLiteral("%1 was changed by someone else; left alone").arg(m_key);
        return false;
    }
    settings.reset();
    return write(path, error);
}

// The pin is forgotten whatever the outcome, so a failed restore is not tried again: a second call
// returns true and leaves `note` as it was.
bool SettingsPin::restore(QString *note)
{
    if (m_key.isEmpty())
        return true;
    QString unusable;
    auto settings = openSettings(m_fileName, &unusable);
    bool ok = true;
    if (!settings) {
        if (note)
            *note = unusable + QStringLiteral("; ") + m_key + QStringLiteral(" left alone");
        ok = false;
    } else if (settings->value(m_key).toString() != m_written) {
        if (note)
            *note = QStringLiteral("%1 was changed by someone else; left alone").arg(m_key);
        ok = false;
    } else {
        if (m_previous.isValid())
            settings->setValue(m_key, m_previous);
        else
            settings->remove(m_key);
        settings->sync();
        ok = settings->status() == QSettings::NoError;
        if (note)
            *note = !ok                    ? QStringLiteral("cannot write %1").arg(settings->fileName())
                    : m_previous.isValid() ? QStringLiteral("%1 is back to %2").arg(m_key, m_previous.toString())
                                           : QStringLiteral("%1 removed").arg(m_key);
    }
    m_key.clear();
    m_written.clear();
    m_previous = QVariant();
    return ok;
}
