#pragma once

#include <QString>
#include <QVariant>

// Points one of the program's serial entries ("COM1".."COM5", kept in the
// settings as "serial/COMn") at the simulator's terminal while it runs, and
// puts back what was there before (or removes the entry) when it stops. If
// someone else changed the entry meanwhile, it is left alone.
class SettingsPin
{
public:
    // The program's own settings file (INI, organisation "Corvane",
    // application "corvane"), or `fileName` when given (tests).
    explicit SettingsPin(const QString &fileName = QString());
    ~SettingsPin() = default;
    SettingsPin(const SettingsPin &) = delete;
    SettingsPin &operator=(const SettingsPin &) = delete;

    // "COM1".."COM5" (any case) as "COMn"; an empty string for anything else.
    static QString portName(const QString &text);

    bool pin(const QString &portName, const QString &path, QString *error);
    // The terminal moved (it came back after a hang-up).
    bool update(const QString &path, QString *error = nullptr);
    // Restores the entry; `note` says what happened.
    bool restore(QString *note = nullptr);

    bool isPinned() const { return !m_key.isEmpty(); }
    QString key() const { return m_key; }
    QString settingsFile() const;

private:
    bool write(const QString &value, QString *error);

    QString m_fileName;
    QString m_key;
    QString m_written;
    QVariant m_previous;
};
