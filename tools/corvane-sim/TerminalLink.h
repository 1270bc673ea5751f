#pragma once

#include <QString>

// A symbolic link at a path of the user's choice that points at the
// simulator's terminal, so the program can be given a path that stays the
// same from run to run (and across a hang-up).
//
// Safe form: an existing file is replaced only when it is our own link, or a
// dangling link into /dev/pts left behind by an earlier run. Anything else
// (a regular file, a directory, a link that leads somewhere else or to a
// terminal in use) is refused. The link is changed by renaming a new link
// over it, so it never disappears in between, and removed on exit only when
// it still points where we put it.
class TerminalLink
{
public:
    TerminalLink() = default;
    ~TerminalLink() = default;
    TerminalLink(const TerminalLink &) = delete;
    TerminalLink &operator=(const TerminalLink &) = delete;

    bool point(const QString &linkPath, const QString &target, QString *error);
    // Removes the link if it is still ours; false (and a reason) otherwise.
    bool remove(QString *note = nullptr);

    bool isSet() const { return !m_path.isEmpty(); }
    QString path() const { return m_path; }
    QString target() const { return m_target; }

    // Where the link at `path` points, or an empty string.
    static QString readLink(const QString &path);

private:
    QString m_path;
    QString m_target;
};
