#include "Faults.h"

#include <QStringList>

QString Faults::describe() const
{
    QStringList parts;
    if (silent)
        parts << QStringLiteral("silent");
    if (lateMs > 0)
        parts << QStringLiteral("late %1 ms").arg(lateMs);
    if (dropEvery > 0)
        parts << QStringLiteral("drops every frame number %1").arg(dropEvery);
    if (truncate)
        parts << QStringLiteral("answers one character short");
    if (garble)
        parts << QStringLiteral("one wrong byte at position %1 of each answer").arg(garbleAt);
    if (hangUpAfter > 0) {
        QString h = QStringLiteral("hangs up after %1 answer(s)").arg(hangUpAfter);
        if (backAfterMs > 0)
            h += QStringLiteral(", back after %1 ms").arg(backAfterMs);
        parts << h;
    }
    return parts.isEmpty() ? QStringLiteral("none") : parts.join(QStringLiteral(", "));
}
