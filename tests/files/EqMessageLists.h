#pragma once

#include "files/EqFilter.h"

#include <QList>
#include <QString>
#include <QStringList>

// What the equaliser tests look for in a list of messages.

// The lines of the messages of one kind, in order.
inline QList<int> linesOf(const QList<EqMessage> &messages, EqMessage::Kind kind)
{
    QList<int> lines;
    for (const EqMessage &m : messages)
        if (m.kind == kind)
            lines << m.line;
    return lines;
}

inline bool hasKind(const QList<EqMessage> &messages, EqMessage::Kind kind)
{
    return !linesOf(messages, kind).isEmpty();
}

// Every message as the report shows it, one per line.
inline QString allText(const QList<EqMessage> &messages)
{
    QStringList out;
    for (const EqMessage &m : messages)
        out << m.lineText();
    return out.join(QLatin1Char('\n'));
}
