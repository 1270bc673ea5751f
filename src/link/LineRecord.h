#pragma once

#include "LineRecordFormat.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

class LinkTap;
class PortLink;

// A record of what went over the line, for whoever supports an installer:
// every frame written, every chunk read and every port event of the links
// it watches, as lines of text (LineRecordFormat). Several links may write
// into one record (the main window's port and the program list's own); each
// has a name of its own in the lines.
//
// The file is made new: a file (or a link) that is already at the name is
// never replaced. Each line goes to the file with one write as it happens,
// so a record stays readable up to its last line when the program is killed.
// When a write fails, the record says why once and writes nothing more; the
// program goes on.
//
//     QString error;
//     auto record = LineRecord::create(path, "corvane-tool pull", &error);
//     if (!record) ... error ...
//     record->watch(link, "tool");
class LineRecord
{
public:
    // Makes the file and writes the header; nullptr with the reason.
    static std::unique_ptr<LineRecord> create(const QString &path, const QString &writer, QString *error);
    // Stops watching every link that is still there and closes the file.
    ~LineRecord();
    LineRecord(const LineRecord &) = delete;
    LineRecord &operator=(const LineRecord &) = delete;

    QString path() const { return m_file.fileName(); }

    // Watches `link` under `name` from now on, until the link is destroyed
    // or the record ends.
    void watch(PortLink &link, const QByteArray &name);
    // A tap writing under `name`, for a link that is not a PortLink; it
    // belongs to the record and lives as long as it.
    LinkTap *tap(const QByteArray &name);

    // Why writing failed, or "" while every line went to the file.
    QString problem() const;

    // One line, as a tap writes it (from any thread).
    void write(const QByteArray &link, LineRecordFormat::Direction direction, const QByteArray &bytes);

private:
    LineRecord() = default;

    class Tap;
    struct Watched {
        QPointer<PortLink> link;
        LinkTap *tap;
    };

    mutable QMutex m_mutex;
    QFile m_file;
    QElapsedTimer m_clock;
    QString m_problem;
    std::vector<std::unique_ptr<Tap>> m_taps;
    std::vector<Watched> m_watched;
};
