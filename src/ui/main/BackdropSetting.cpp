/*
 * Stores the choice as 0 or 1 and reads it back; a text that is no number counts as shown, and
 * sync() writes each change out at once.
 */
#include "BackdropSetting.h"

#include "link/PortMap.h"

#include <QSettings>

namespace {

const char *const Key = "backdrop/hidden";

} // namespace

namespace BackdropSetting {

bool hidden()
{
    auto settings = PortMap::userSettings();
    bool ok = false;
    const int value = settings->value(QLatin1String(Key), 0).toInt(&ok);
    return ok && value != 0;
}

void setHidden(bool hide)
{
    auto settings = PortMap::userSettings();
    settings->setValue(QLatin1String(Key), hide ? 1 : 0);
    settings->sync();
}

} // namespace BackdropSetting
