#include "LineRecordFormat.h"

namespace LineRecordFormat {

namespace {

constexpr char TimeFormat[] = "hh:mm:ss.zzz";

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool validLinkName(const QByteArray &name)
{
    if (name.isEmpty())
        return false;
    for (const char c : name)
        if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7F)
            return false;
    return true;
}

// One line without its "\n"; false with the reason (without the line number).
bool parseEntry(const QByteArray &line, Entry *entry, QString *problem)
{
    // TIME ELAPSED LINK DIR [BYTES]: four fields, each ended by one space,
    // the last of them by the end of the line when there are no bytes.
    QByteArray fields[4];
    qsizetype at = 0;
    for (int i = 0; i < 4; ++i) {
        qsizetype end = line.indexOf(' ', at);
        if (end < 0 && i == 3)
            end = line.size();
        if (end <= at) {
            *problem = QStringLiteral("expected time, milliseconds, link, direction and bytes");
            return false;
        }
        fields[i] = line.mid(at, end - at);
        at = end + 1;
    }
    entry->wallClock = QTime::fromString(QString::fromLatin1(fields[0]), QLatin1String(TimeFormat));
    if (!entry->wallClock.isValid() || fields[0].size() != 12) {
        *problem = QStringLiteral("\"%1\" is no time of day (hh:mm:ss.zzz)").arg(QString::fromLatin1(fields[0]));
        return false;
    }
    bool ok = false;
    entry->elapsedMs = fields[1].toLongLong(&ok);
    if (!ok || entry->elapsedMs < 0 || fields[1].startsWith('+')) {
        *problem = QStringLiteral("\"%1\" is no count of milliseconds").arg(QString::fromLatin1(fields[1]));
        return false;
    }
    if (!validLinkName(fields[2])) {
        *problem = QStringLiteral("bad link name");
        return false;
    }
    entry->link = fields[2];
    if (fields[3].size() != 1 || (fields[3][0] != '>' && fields[3][0] != '<' && fields[3][0] != '#')) {
        *problem = QStringLiteral("the direction is >, < or #, not \"%1\"").arg(QString::fromLatin1(fields[3]));
        return false;
    }
    entry->direction = Direction(fields[3][0]);
    const QByteArray text = at < line.size() ? line.mid(at) : QByteArray();
    return unescape(text, &entry->bytes, problem);
}

} // namespace

QByteArray escape(const QByteArray &bytes)
{
    static const char Hex[] = "0123456789abcdef";
    QByteArray out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto u = static_cast<unsigned char>(bytes[i]);
        const bool last = i == bytes.size() - 1;
        if (u == '\\')
            out += "\\\\";
        else if (u == '\r')
            out += "\\r";
        else if (u == '\n')
            out += "\\n";
        else if (u == '\t')
            out += "\\t";
        else if (u < 0x20 || u >= 0x7F || (u == ' ' && last)) {
            out += "\\x";
            out += Hex[u >> 4];
            out += Hex[u & 0xF];
        } else {
            out += char(u);
        }
    }
    return out;
}

bool unescape(const QByteArray &text, QByteArray *bytes, QString *problem)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\\') {
            out += c;
            continue;
        }
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        switch (next) {
        case '\\':
            out += '\\';
            ++i;
            continue;
        case 'r':
            out += '\r';
            ++i;
            continue;
        case 'n':
            out += '\n';
            ++i;
            continue;
        case 't':
            out += '\t';
            ++i;
            continue;
        case 'x': {
            const int high = i + 2 < text.size() ? hexValue(text[i + 2]) : -1;
            const int low = i + 3 < text.size() ? hexValue(text[i + 3]) : -1;
            if (high < 0 || low < 0) {
                *problem = QStringLiteral("\\x wants two hex digits (column %1)").arg(i + 1);
                return false;
            }
            out += char(high * 16 + low);
            i += 3;
            continue;
        }
        default:
            *problem = QStringLiteral("unknown escape at column %1").arg(i + 1);
            return false;
        }
    }
    *bytes = out;
    return true;
}

QByteArray headerLine(const QString &writer, const QString &started)
{
    // The writer's own text may hold anything; it is kept to one line.
    QString safe = writer;
    safe.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    safe.replace(QLatin1Char(';'), QLatin1Char(','));
    return QByteArray(Magic) + QByteArray::number(Version) + "; " + safe.toUtf8() + "; started " + started.toUtf8()
           + '\n';
}

QByteArray entryLine(const Entry &entry)
{
    QByteArray line = entry.wallClock.toString(QLatin1String(TimeFormat)).toLatin1();
    line += ' ';
    line += QByteArray::number(entry.elapsedMs);
    line += ' ';
    line += entry.link;
    line += ' ';
    line += char(entry.direction);
    line += ' ';
    line += escape(entry.bytes);
    line += '\n';
    return line;
}

bool parse(const QByteArray &text, Record *record, QString *problem)
{
    Record out;
    QList<QByteArray> lines = text.split('\n');
    // The last piece is what followed the final "\n": nothing in a whole
    // record, a line cut short in one whose writer was killed.
    const QByteArray tail = lines.takeLast();
    out.cutShort = !tail.isEmpty();
    if (lines.isEmpty()) {
        *problem = text.isEmpty() ? QStringLiteral("the record is empty")
                                  : QStringLiteral("line 1: not a line record (no whole first line)");
        return false;
    }

    const QByteArray &header = lines.first();
    if (!header.startsWith(Magic)) {
        *problem = QStringLiteral("line 1: not a line record (it does not begin \"%1\")").arg(QLatin1String(Magic));
        return false;
    }
    const QList<QByteArray> parts = header.mid(qsizetype(sizeof Magic) - 1).split(';');
    bool ok = false;
    const int version = parts.first().trimmed().toInt(&ok);
    if (!ok || version < 1) {
        *problem = QStringLiteral("line 1: no format version after \"%1\"").arg(QLatin1String(Magic));
        return false;
    }
    if (version > Version) {
        *problem = QStringLiteral("line 1: format %1 is newer than this program reads (%2)").arg(version).arg(Version);
        return false;
    }
    out.writer = QString::fromUtf8(parts.value(1).trimmed());
    QByteArray started = parts.value(2).trimmed();
    if (started.startsWith("started "))
        started = started.mid(8);
    out.started = QString::fromUtf8(started);

    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray &line = lines[i];
        if (line.isEmpty())
            continue;
        Entry entry;
        QString why;
        if (!parseEntry(line, &entry, &why)) {
            *problem = QStringLiteral("line %1: %2").arg(i + 1).arg(why);
            return false;
        }
        entry.lineNumber = int(i + 1);
        out.entries.append(entry);
    }
    *record = out;
    return true;
}

} // namespace LineRecordFormat
