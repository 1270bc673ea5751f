/*
 * Makes bytes printable, loads a fixture as lines and reports the first place where two line lists
 * differ.
 */
#include "Transcript.h"

#include <QFile>

QString Transcript::show(const QByteArray &bytes)
{
    QString out;
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        // The backslash is escaped as well, so that a backslash in the data cannot be mistaken for
        // the start of an escaped byte.
        if (u < 0x20 || u > 0x7E || c == '\\')
            out += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
        else
            out += QLatin1Char(c);
    }
    // The limit counts bytes, not escaped characters: 41 bytes become the first 16 and "...[41]".
    // The inner call gets 16 bytes and so never comes here again.
    if (bytes.size() > 40) {
        const QString head = show(bytes.left(16));
        return head + QStringLiteral("...[%1]").arg(bytes.size());
    }
    return out;
}

QStringList Transcript::load(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        if (error)
            *error = path + QLatin1String(": ") + file.errorString();
        return {};
    }
    QStringList lines;
    const QStringList all = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : all) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
            continue;
        // The untrimmed line is kept, so spaces at its ends count in the comparison.
        lines.append(line.endsWith(QLatin1Char('\r')) ? line.chopped(1) : line);
    }
    return lines;
}

QString Transcript::difference(const QStringList &expected, const QStringList &actual)
{
    const qsizetype n = qMin(expected.size(), actual.size());
    for (qsizetype i = 0; i < n; ++i) {
        if (expected[i] != actual[i])
            return QStringLiteral("line %1: expected \"%2\", got \"%3\"").arg(i + 1).arg(expected[i], actual[i]);
    }
    // The first n lines are equal here, and at most one list has more.
    if (expected.size() > n)
        return QStringLiteral("line %1: expected \"%2\", transcript ended").arg(n + 1).arg(expected[n]);
    if (actual.size() > n)
        return QStringLiteral("line %1: unexpected \"%2\"").arg(n + 1).arg(actual[n]);
    return {};
}
