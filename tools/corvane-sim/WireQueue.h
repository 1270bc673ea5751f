#pragma once

#include <QByteArray>
#include <QList>

// Answers waiting for the line, paced like a 19200 baud 8N1 line (1920
// characters a second: a 1030-character upload takes about 0.54 s, a
// 52-character meter frame about 27 ms). A pseudo-terminal has no baud rate,
// so the pacing is done here, in both directions: what the program writes
// arrives at once, so the line from the program is paced here too, and an
// answer never starts before the frame it answers has crossed that line.
// Time is any millisecond clock the caller passes.
class WireQueue
{
public:
    static constexpr double CharsPerSecond = 1920.0;

    struct Item {
        QByteArray bytes;
        qint64 dueMs = 0; // not before this time
        bool hangUpAfter = false;
        qsizetype written = 0;
        double startMs = -1.0; // when its first character went out (pacing)
    };

    void setPacing(bool on) { m_pacing = on; }
    bool pacing() const { return m_pacing; }

    void push(const QByteArray &bytes, qint64 dueMs, bool hangUpAfter = false);
    // The line is to drop once the last answer waiting has gone out; false
    // when none is waiting.
    bool hangUpAfterLast();

    // The bytes of the first answer that may go out at `nowMs`.
    QByteArray ready(qint64 nowMs);
    // `count` of those bytes went out; returns the answers now complete.
    QList<Item> written(qsizetype count, qint64 nowMs);
    // When ready() next has bytes (nowMs when it has them now), or -1.
    qint64 nextMs(qint64 nowMs) const;

    // `count` characters from the program arrived at `nowMs`; returns when
    // the last of them would have crossed the line (nowMs without pacing).
    qint64 arrived(qsizetype count, qint64 nowMs);

    bool isEmpty() const { return m_items.isEmpty(); }
    qsizetype pendingBytes() const;
    void clear();

private:
    bool m_pacing = true;
    QList<Item> m_items;
    double m_wireFreeMs = -1e18;    // the line is busy until then
    double m_inboundFreeMs = -1e18; // the line from the program is busy until then
};
