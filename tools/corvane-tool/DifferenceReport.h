#pragma once

#include "ToolCommands.h"

#include <QList>
#include <QString>
#include <QStringList>

// How push and apply report a read-back that differs from what was sent.
// `fieldOf(d)` gives a difference's name, the value sent and the value read
// back: push and apply compare with different tools, each with its own kind
// of difference.
struct ReportedField {
    QString name;
    QString sent;
    QString readBack;
};

template <typename Difference, typename FieldOf>
void printDifferences(const QList<Difference> &differences, const QString &lead, const QString &file, ToolIo io,
                      FieldOf fieldOf)
{
    constexpr int Named = 5;
    io.err << lead << "the device holds a program that differs from " << file << ":\n";
    for (qsizetype i = 0; i < differences.size() && i < Named; ++i) {
        const ReportedField f = fieldOf(differences[i]);
        io.err << "  " << f.name << ": sent " << f.sent << ", read back " << f.readBack << "\n";
    }
    if (differences.size() > Named)
        io.err << "  and " << differences.size() - Named << " more field(s)\n";
}

// "outGain C, inGain 2 and 3 more"
template <typename Difference, typename FieldOf>
QString differingNames(const QList<Difference> &differences, FieldOf fieldOf)
{
    constexpr int Named = 3;
    QStringList names;
    for (qsizetype i = 0; i < differences.size() && i < Named; ++i)
        names << fieldOf(differences[i]).name;
    QString text = names.join(QLatin1String(", "));
    if (differences.size() > Named)
        text += QStringLiteral(" and %1 more").arg(differences.size() - Named);
    return text;
}
