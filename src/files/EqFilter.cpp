/*
 * Works out the import verdict and line prefixes from stored messages.
 */
#include "EqFilter.h"

bool EqFilterList::refused() const
{
    for (const EqMessage &m : messages)
        if (m.kind == EqMessage::Kind::Refused)
            return true;
    // An empty message list also ends here.
    return false;
}

QString EqMessage::lineText() const
{
    return line > 0 ? QStringLiteral("line %1: %2").arg(line).arg(text) : text;
}
