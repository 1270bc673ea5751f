/*
 * Runs a small state machine over the incoming bytes and turns them into events. "(" opens a frame
 * in Collecting, where its id and command decide whether it completes, turns Foreign or is
 * Rejected; the last two last until the next "(" or a quiet gap. Garbage gathers only in Idle and
 * is flushed before a frame opens, so the two never wait together and events come out in order of
 * arrival.
 */
#include "FrameAssembler.h"

#include "CommandTable.h"

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

FrameAssembler::FrameAssembler(const QByteArray &id)
    : m_ids{id}
{ }

void FrameAssembler::reset()
{
    // The ids and the quiet gap are settings and stay; the time of the last byte may stay too, as
    // deadline() ignores it while nothing is open.
    m_mode = Mode::Idle;
    m_frame.clear();
    m_frameExtra = 0;
    m_expected = -1;
    m_rejectReason.clear();
    m_garbage.clear();
    m_garbageCount = 0;
}

qint64 FrameAssembler::deadline() const
{
    if (m_mode == Mode::Idle && m_garbageCount == 0)
        return -1;
    return m_lastByteMs + m_quietGapMs;
}

QList<FrameAssembler::Event> FrameAssembler::expire(qint64 nowMs)
{
    QList<Event> events;
    const qint64 due = deadline();
    if (due < 0 || nowMs < due)
        return events;
    closeOpen(events, QStringLiteral("the line went quiet"));
    flushGarbage(events);
    return events;
}

QList<FrameAssembler::Event> FrameAssembler::feed(const QByteArray &bytes, qint64 nowMs)
{
    // Must come before the new bytes, or a late byte would continue a frame that has already timed
    // out. With a gap of 100 ms and the last byte at 1000, a byte at 1100 finds the old frame
    // closed.
    QList<Event> events = expire(nowMs);
    for (const char c : bytes) {
        if (c == '(') {
            closeOpen(events, QStringLiteral("a new frame started"));
            flushGarbage(events);
            m_mode = Mode::Collecting;
            m_frame = QByteArray(1, c);
            m_expected = -1;
            continue;
        }
        switch (m_mode) {
        case Mode::Idle:
            if (m_garbage.size() < SampleLength)
                m_garbage.append(c);
            // An endless stream is reported in portions: 64 bytes as the sample and 4032 as
            // `extra`.
            if (++m_garbageCount >= GarbageReportEvery)
                flushGarbage(events);
            break;
        case Mode::Foreign:
        case Mode::Rejected:
            keepSample(c);
            break;
        case Mode::Collecting: {
            m_frame.append(c);
            if (m_frame.size() < 3)
                break;
            if (m_frame.size() == 3) {
                if (!isDigit(m_frame[1]) || !isDigit(m_frame[2])) {
                    m_mode = Mode::Rejected;
                    m_rejectReason = QStringLiteral("no device id");
                } else if (!m_ids.contains(m_frame.mid(1, 2))) {
                    m_mode = Mode::Foreign;
                }
                break;
            }
            // Spares copying and matching the body for every byte of a long command. While the
            // length is still -1, matching is repeated with each byte.
            if (m_expected > 0 && m_frame.size() - 3 < m_expected)
                break; // the length is known: just wait for it
            const QByteArray body = m_frame.mid(3);
            switch (CommandTable::match(body)) {
            case CommandTable::Match::NeedMore:
                m_expected = CommandTable::bodyLength(body);
                break;
            // The last byte completes the frame at once, without waiting for the quiet gap.
            case CommandTable::Match::Complete: {
                Event e;
                e.kind = Event::Frame;
                e.bytes = m_frame;
                events.append(e);
                m_mode = Mode::Idle;
                m_frame.clear();
                m_expected = -1;
                break;
            }
            case CommandTable::Match::Unknown:
                m_mode = Mode::Rejected;
                m_rejectReason = QStringLiteral("unknown command");
                break;
            }
            break;
        }
        }
    }
    // An empty call must not postpone the deadline.
    if (!bytes.isEmpty())
        m_lastByteMs = nowMs;
    return events;
}

void FrameAssembler::keepSample(char c)
{
    if (m_frame.size() < SampleLength)
        m_frame.append(c);
    else
        ++m_frameExtra;
}

void FrameAssembler::closeOpen(QList<Event> &events, const QString &incompleteReason)
{
    Event e;
    switch (m_mode) {
    case Mode::Idle:
        return;
    case Mode::Collecting:
        e.kind = Event::Incomplete;
        e.reason = incompleteReason;
        break;
    case Mode::Foreign:
        e.kind = Event::ForeignFrame;
        break;
    case Mode::Rejected:
        e.kind = Event::Unknown;
        e.reason = m_rejectReason;
        break;
    }
    e.bytes = m_frame;
    e.extra = m_frameExtra;
    events.append(e);
    // m_expected may keep an old value here: it is read only in Collecting, and the "(" that leads
    // there resets it.
    m_mode = Mode::Idle;
    m_frame.clear();
    m_frameExtra = 0;
    m_rejectReason.clear();
}

void FrameAssembler::flushGarbage(QList<Event> &events)
{
    if (m_garbageCount == 0)
        return;
    Event e;
    e.kind = Event::Garbage;
    e.bytes = m_garbage;
    e.extra = m_garbageCount - m_garbage.size();
    events.append(e);
    m_garbage.clear();
    m_garbageCount = 0;
}
