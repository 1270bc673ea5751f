#pragma once

#include <QFile>
#include <QString>
#include <QtGlobal>

// Keeps the operator's own settings (port pins, backdrop) out of a test's
// reach: every QSettings this process makes from now on lives below
// `folder`. Call it before the first one is made.
inline void keepSettingsIn(const QString &folder)
{
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder));
}

// keepSettingsIn() for one scope: the variable is gone again afterwards.
class SettingsFolderScope
{
public:
    explicit SettingsFolderScope(const QString &folder) { keepSettingsIn(folder); }
    ~SettingsFolderScope() { qunsetenv("XDG_CONFIG_HOME"); }
    SettingsFolderScope(const SettingsFolderScope &) = delete;
    SettingsFolderScope &operator=(const SettingsFolderScope &) = delete;
};
