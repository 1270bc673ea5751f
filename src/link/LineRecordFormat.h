#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTime>

// The text of a line record: what went over one or more links, one line per
// chunk, readable in any text viewer and read back to the exact bytes.
//
//     corvane line record 1; corvane-tool pull; started 2026-12-17T00:38:20.123+00:00
//     00:38:20.130 7 tool # open /dev/pts/4
//     00:38:20.181 58 tool > (07hello
//     00:38:20.243 120 tool < (07hello
//     00:38:22.410 2287 tool > (07P000A0B1...
//
// The first line names the format ("corvane line record", its version),
// what wrote the record and when it began. Every other line is
//
//     TIME ELAPSED LINK DIR BYTES
//
// separated by single spaces:
//   TIME     the wall clock, hh:mm:ss.zzz (local time)
//   ELAPSED  milliseconds since the record began (the order of the lines)
//   LINK     which link moved the bytes ("main", "list", "tool"), no spaces
//   DIR      ">" written to the device, "<" returned by a read, "#" a port
//            event (opened, closed, lost; the text of the event as BYTES)
//   BYTES    the chunk, exactly as one write() sent it or one read()
//            returned it: printable ASCII as it is, "\\" for a backslash,
//            "\r", "\n", "\t", and "\xhh" (two hex digits) for every other
//            byte; a space at the very end is written "\x20", so that no
//            line ends in white space an editor could drop.
// Every line ends in "\n". A record cut short (the writer was killed) ends
// in a line without it, which the reader leaves out.
namespace LineRecordFormat {

constexpr int Version = 1;
inline constexpr char Magic[] = "corvane line record ";

enum class Direction : char { Sent = '>', Received = '<', Event = '#' };

struct Entry {
    QTime wallClock;
    qint64 elapsedMs = 0;
    QByteArray link;
    Direction direction = Direction::Sent;
    QByteArray bytes;
    int lineNumber = 0; // where it was read (1 is the header); 0 for one not read from text

    bool operator==(const Entry &) const = default;
};

struct Record {
    QString writer;  // what wrote it, as its header says
    QString started; // when it began, as its header says
    QList<Entry> entries;
    bool cutShort = false; // the last line had no end and was left out
};

// The bytes as BYTES above.
QByteArray escape(const QByteArray &bytes);
// The bytes of an escaped text; false with the reason on a backslash that
// starts no known escape.
bool unescape(const QByteArray &text, QByteArray *bytes, QString *problem);

// The header line and one entry's line, each with its "\n".
QByteArray headerLine(const QString &writer, const QString &started);
QByteArray entryLine(const Entry &entry);

// Reads a whole record; false with the reason ("line 7: ...") when it is not
// one or a line is damaged.
bool parse(const QByteArray &text, Record *record, QString *problem);

} // namespace LineRecordFormat
