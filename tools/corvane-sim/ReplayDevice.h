#pragma once

#include "VirtualDevice.h"

#include "link/LineRecordFormat.h"

#include <QByteArray>
#include <QList>
#include <QString>

// What a line record holds for a device to say again: each frame the
// program wrote, with the chunks its reads returned up to the next frame.
// Links and port events do not matter here: the record is one line, in the
// order its lines were written.
struct ReplayStep {
    QByteArray frame;
    int lineNumber = 0;    // of the frame in the record
    QList<Answer> answers; // each chunk with its delay after the frame arrived
};

struct ReplayScript {
    QString source; // the file, for messages
    QString writer; // what wrote the record
    QList<ReplayStep> steps;
    int answersBeforeFirstFrame = 0; // chunks read before anything was written (not given again)

    // A record made into steps; false with the reason when it holds no frame.
    static bool fromRecord(const LineRecordFormat::Record &record, ReplayScript *script, QString *problem);
    // The same from a file; false with the reason ("FILE: line 7: ...").
    static bool load(const QString &path, ReplayScript *script, QString *problem);

    // Records far beyond a day of meter polling are refused unread.
    static constexpr qint64 MaxFileBytes = 512LL * 1024 * 1024;
};

// A device that answers as a record says the real one did. A frame that
// matches the next frame of the record gets the chunks the program read
// after it in the recording, each at the middle of its gap there: after the
// read before it, before the read that took it, so that the program's reads
// see the same pieces they saw then.
//
// A frame that is not the next one is looked for, in this order, among the
// recent frames already answered (a meter poll or a resend more than the
// recording had: the same answer again, in place), then further on (frames
// the recording has and this run did not send are skipped). A frame found
// nowhere is logged as a complaint and gets no answer. Like VirtualDevice it
// knows nothing of terminals or threads; time is the caller's clock.
class ReplayDevice
{
public:
    static constexpr int QuietGapMs = 100; // a frame that stops arriving for this long is whole
    static constexpr int LookBack = 64;    // recent frames that may be answered again

    explicit ReplayDevice(const ReplayScript &script);

    QList<Answer> receive(const QByteArray &bytes, qint64 nowMs);
    QList<Answer> idle(qint64 nowMs);
    qint64 nextDeadline() const;
    void restartLine();
    QList<LogEntry> takeLog();

    // The step the next frame is expected to match (steps().size() at the end).
    int position() const { return m_next; }
    const ReplayScript &script() const { return m_script; }

private:
    QList<Answer> process(bool quiet);
    int findBack(const QByteArray &frame) const;
    int findAhead(const QByteArray &frame) const;
    bool couldGrow(const QByteArray &frame) const;
    void answer(int step, QList<Answer> &out);
    void log(LogEntry::Kind kind, const QString &text, const QByteArray &frame = {});

    ReplayScript m_script;
    int m_next = 0;
    bool m_endNoted = false;
    QByteArray m_buffer;
    qint64 m_lastByteMs = 0;
    QList<LogEntry> m_log;
};
