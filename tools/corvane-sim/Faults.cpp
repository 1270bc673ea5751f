/*
 * Describes the active faults as one comma-separated text, in a fixed order.
 */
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
    if (hangUpAfter > 0)
        parts << QStringLiteral("hangs up after %1 answer(s)").arg(hangUpAfter);
    if (!hangUpOn.isEmpty())
        parts << QStringLiteral("hangs up on %1").arg(QString::fromLatin1(hangUpOn));
    // Extends the hang-up text, which is the last part at this point; a fault added between them
    // would receive this text instead. A return time without a cause for hanging up is not
    // mentioned.
    if ((hangUpAfter > 0 || !hangUpOn.isEmpty()) && backAfterMs > 0)
        parts.last() += QStringLiteral(", back after %1 ms").arg(backAfterMs);
    return parts.isEmpty() ? QStringLiteral("none") : parts.join(QStringLiteral(", "));
}
