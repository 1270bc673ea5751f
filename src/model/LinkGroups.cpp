#include "LinkGroups.h"

namespace LinkGroups {

QString linkText(int mask)
{
    return QStringLiteral("%1").arg(mask & 0xFF, 8, 2, QLatin1Char('0'));
}

int leadOutput(int mask)
{
    for (int x = 0; x < 6; ++x)
        if (contains(mask, x))
            return x;
    return 0;
}

} // namespace LinkGroups
