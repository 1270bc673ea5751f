#include "SettingsPin.h"

#include <QRegularExpression>
#include <QSettings>

#include <memory>

namespace {

std::unique_ptr<QSettings> openSettings(const QString &fileName)
{
    if (!fileName.isEmpty())
        return std::make_unique<QSettings>(fileName, QSettings::IniFormat);
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Corvane"),
                                       QStringLiteral("corvane"));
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
    return openSettings(m_fileName)->fileName();
}

bool SettingsPin::write(const QString &value, QString *error)
{
    auto settings = openSettings(m_fileName);
    settings->setValue(m_key, value);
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
    auto settings = openSettings(m_fileName);
    if (settings->status() != QSettings::NoError) {
        if (error)
            *error = QStringLiteral("cannot read %1").arg(settings->fileName());
        return false;
    }
    m_key = QStringLiteral("serial/") + name;
    m_previous = settings->value(m_key);
    settings.reset();
    if (!write(path, error)) {
        m_key.clear();
        return false;
    }
    return true;
}

bool SettingsPin::update(const QString &path, QString *error)
{
    if (m_key.isEmpty())
        return true;
    auto settings = openSettings(m_fileName);
    if (settings->value(m_key).toString() != m_written) {
        if (error)
            *error = QStringLiteral("%1 was changed by someone else; left alone").arg(m_key);
        return false;
    }
    settings.reset();
    return write(path, error);
}

bool SettingsPin::restore(QString *note)
{
    if (m_key.isEmpty())
        return true;
    auto settings = openSettings(m_fileName);
    bool ok = true;
    if (settings->value(m_key).toString() != m_written) {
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
