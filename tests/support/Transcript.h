#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// One ordered record of what happened in a test: frames written and read,
// waits, and what the user interface was told. The fakes write into it;
// tests compare it with a small text fixture.
//
// Line forms: "open PATH", "open PATH failed", "close", "readlen N",
// "write TEXT", "read TEXT", "discard TEXT" (TEXT left out when nothing was
// read), "wait MS", and from RecordingObserver "status TEXT", "line TEXT",
// "tone success", "tone failure", "warning TITLE: TEXT", "replaced",
// "connected 1" / "connected 0", "meters". Texts show control bytes as \xNN
// and are shortened to "first 16 characters...[length]" above 40 characters.
class Transcript
{
public:
    void add(const QString &line) { m_lines.append(line); }
    QStringList lines() const { return m_lines; }
    void clear() { m_lines.clear(); }

    // TEXT as it appears in a line.
    static QString show(const QByteArray &bytes);

    // A fixture file: one line per entry; blank lines and lines starting with
    // "#" are left out. Returns an empty list (and says why) when unreadable.
    static QStringList load(const QString &path, QString *error = nullptr);
    // The first place where the two differ, as readable text; empty when equal.
    static QString difference(const QStringList &expected, const QStringList &actual);

private:
    QStringList m_lines;
};
