#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Cuts the byte stream from the line into frames. Every frame starts with
// "(" and the two-digit device id (one id, or each id of the devices that
// share the line); there is no terminator, so a frame ends
// when its body has the exact length of its command (CommandTable). A "("
// always starts a new frame and abandons one that is still open; a frame
// that stops arriving is dropped after a quiet gap. Nothing that arrives is
// kept beyond the longest known frame, so endless streams cost nothing.
class FrameAssembler
{
public:
    struct Event {
        enum Kind {
            Frame,        // a complete frame for this device (for one of its ids)
            ForeignFrame, // a frame for another device id (ignored)
            Incomplete,   // a frame of ours that stopped short
            Unknown,      // a frame that is no known command (or has a bad id)
            Garbage,      // bytes outside any frame
        };
        Kind kind = Frame;
        QByteArray bytes;    // the frame, or the first bytes of what was ignored
        qsizetype extra = 0; // bytes ignored beyond those in `bytes`
        QString reason;
    };

    static constexpr int DefaultQuietGapMs = 100;
    static constexpr int SampleLength = 64; // bytes kept to show ignored input
    static constexpr int GarbageReportEvery = 4096;

    explicit FrameAssembler(const QByteArray &id = "01");

    void setId(const QByteArray &id) { m_ids = {id}; }
    // Every id whose frames are ours (devices sharing one line).
    void setIds(const QList<QByteArray> &ids) { m_ids = ids; }
    void setQuietGapMs(int ms) { m_quietGapMs = ms; }
    int quietGapMs() const { return m_quietGapMs; }

    // Bytes that arrived at `nowMs` (any monotonic millisecond clock).
    QList<Event> feed(const QByteArray &bytes, qint64 nowMs);
    // Ends whatever is still open when the line has been quiet long enough.
    QList<Event> expire(qint64 nowMs);
    // When expire() will next have something to do, or -1.
    qint64 deadline() const;
    // Forgets everything (a new line).
    void reset();

private:
    enum class Mode { Idle, Collecting, Foreign, Rejected };

    void closeOpen(QList<Event> &events, const QString &incompleteReason);
    void flushGarbage(QList<Event> &events);
    void keepSample(char c);

    QList<QByteArray> m_ids;
    int m_quietGapMs = DefaultQuietGapMs;
    Mode m_mode = Mode::Idle;
    QByteArray m_frame; // the open frame (Collecting) or its first bytes (Foreign, Rejected)
    qsizetype m_frameExtra = 0;
    int m_expected = -1; // body length of the open frame, once its command is known
    QString m_rejectReason;
    QByteArray m_garbage; // first bytes outside a frame
    qsizetype m_garbageCount = 0;
    qint64 m_lastByteMs = 0;
};
