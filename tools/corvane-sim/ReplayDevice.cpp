/*
 * Turns a recorded serial session into steps, one per written frame, and plays the recorded
 * answers back to a program that sends those frames again. Incoming bytes collect in m_buffer;
 * process() cuts frames from its front, matches them against the script around m_next and returns
 * the answers with their delays. The caller passes each read to receive() and calls idle() once
 * nextDeadline() is reached, because some frames can be told to be whole only by the silence after
 * them.
 */
#include "ReplayDevice.h"

#include <QFile>

#include <algorithm>

using LineRecordFormat::Direction;

bool ReplayScript::fromRecord(const LineRecordFormat::Record &record, ReplayScript *script, QString *problem)
{
    ReplayScript out;
    out.writer = record.writer;
    qint64 frameMs = 0;
    qint64 previousMs = 0; // the last write or read of the step
    int lastDelay = 0;
    for (const LineRecordFormat::Entry &e : record.entries) {
        if (e.direction == Direction::Sent) {
            if (e.bytes.isEmpty())
                continue;
            out.steps.append(ReplayStep{e.bytes, e.lineNumber, {}});
            frameMs = previousMs = e.elapsedMs;
            lastDelay = 0;
        } else if (e.direction == Direction::Received && !e.bytes.isEmpty()) {
            // Chunks read before the first frame have no step to belong to, so they are just
            // counted.
            if (out.steps.isEmpty()) {
                ++out.answersBeforeFirstFrame;
                continue;
            }
            // Halfway between the read before and the read that took it;
            // never before an earlier chunk (a damaged clock goes backwards).
            const qint64 readMs = std::max(e.elapsedMs, previousMs);
            // For a frame at 1000 ms with reads at 1040 and 1100, the first chunk gets (1000 +
            // 1040) / 2 - 1000 = 20 ms and the second (1040 + 1100) / 2 - 1000 = 70 ms.
            const qint64 at = (previousMs + readMs) / 2 - frameMs;
            // The limit of one hour keeps the value within an int, and the outer max keeps the
            // chunks of a step in their recorded order.
            lastDelay = std::max(lastDelay, int(std::clamp<qint64>(at, 0, 3600000)));
            out.steps.last().answers.append(Answer{e.bytes, lastDelay, false});
            previousMs = readMs;
        }
    }
    if (out.steps.isEmpty()) {
        *problem = QStringLiteral("the record holds no frame written to the device");
        return false;
    }
    *script = out;
    return true;
}

bool ReplayScript::load(const QString &path, ReplayScript *script, QString *problem)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *problem = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    if (file.size() > MaxFileBytes) {
        *problem = QStringLiteral("%1: too large for a record (%2 bytes)").arg(path).arg(file.size());
        return false;
    }
    // The read has its own limit, so a file that grows after the size check is still not read
    // without end.
    const QByteArray text = file.read(MaxFileBytes + 1);
    LineRecordFormat::Record record;
    QString why;
    if (!LineRecordFormat::parse(text, &record, &why) || !fromRecord(record, script, &why)) {
        *problem = QStringLiteral("%1: %2").arg(path, why);
        return false;
    }
    script->source = path;
    return true;
}

ReplayDevice::ReplayDevice(const ReplayScript &script)
    : m_script(script)
{ }

QList<Answer> ReplayDevice::receive(const QByteArray &bytes, qint64 nowMs)
{
    if (bytes.isEmpty())
        return {};
    m_buffer += bytes;
    m_lastByteMs = nowMs;
    return process(false);
}

QList<Answer> ReplayDevice::idle(qint64 nowMs)
{
    if (m_buffer.isEmpty() || nowMs - m_lastByteMs < QuietGapMs)
        return {};
    return process(true);
}

qint64 ReplayDevice::nextDeadline() const
{
    // -1 means that no bytes are waiting, so there is no silence to time.
    return m_buffer.isEmpty() ? -1 : m_lastByteMs + QuietGapMs;
}

void ReplayDevice::restartLine()
{
    m_buffer.clear();
}

QList<LogEntry> ReplayDevice::takeLog()
{
    QList<LogEntry> out;
    out.swap(m_log);
    return out;
}

void ReplayDevice::log(LogEntry::Kind kind, const QString &text, const QByteArray &frame)
{
    if (m_log.size() >= VirtualDevice::MaxLogEntries)
        m_log.removeFirst();
    m_log.append(LogEntry{kind, frame, text});
}

// Searches backwards, so of several equal frames the latest answered one wins. With m_next at 100
// it looks at steps 99 down to 36.
int ReplayDevice::findBack(const QByteArray &frame) const
{
    for (int i = m_next - 1; i >= 0 && i >= m_next - LookBack; --i)
        if (m_script.steps[i].frame == frame)
            return i;
    return -1;
}

int ReplayDevice::findAhead(const QByteArray &frame) const
{
    for (int i = m_next; i < m_script.steps.size(); ++i)
        if (m_script.steps[i].frame == frame)
            return i;
    return -1;
}

// Tells whether a longer frame of the script begins with these bytes. If so, a match found now may
// be too short, and process() waits for more or for the quiet gap.
bool ReplayDevice::couldGrow(const QByteArray &frame) const
{
    for (int i = std::max(0, m_next - LookBack); i < m_script.steps.size(); ++i) {
        const QByteArray &f = m_script.steps[i].frame;
        if (f.size() > frame.size() && f.startsWith(frame))
            return true;
    }
    return false;
}

void ReplayDevice::answer(int step, QList<Answer> &out)
{
    out += m_script.steps[step].answers;
}

QList<Answer> ReplayDevice::process(bool quiet)
{
    QList<Answer> out;
    while (!m_buffer.isEmpty()) {
        const ReplayStep *next = m_next < m_script.steps.size() ? &m_script.steps[m_next] : nullptr;
        // Just the frame's own length is removed; bytes behind it stay for the next round.
        if (next && m_buffer.startsWith(next->frame)) {
            log(LogEntry::Received, {}, next->frame);
            m_buffer.remove(0, next->frame.size());
            answer(m_next++, out);
            continue;
        }
        if (next && next->frame.startsWith(m_buffer) && !quiet)
            break; // the rest of it is on its way

        // Another frame than the record's next: it ends where the next
        // one begins, or once the line has gone quiet.
        const qsizetype cut = m_buffer.indexOf('(', 1);
        // The search for "(" starts at index 1 to pass over the frame's own bracket: "(0A(0B" is
        // cut at 3 and gives "(0A".
        const QByteArray frame = cut > 0 ? m_buffer.left(cut) : m_buffer;
        const int back = findBack(frame);
        const int ahead = back < 0 ? findAhead(frame) : -1;
        // A following "(" or a quiet line proves the frame whole. Without either, it is handled
        // now only if it is known and no longer recorded frame starts with it.
        if (cut < 0 && !quiet && ((back < 0 && ahead < 0) || couldGrow(frame)))
            break;
        // The frame holds at least one byte here, so each round shortens the buffer and the loop
        // ends.
        m_buffer.remove(0, frame.size());

        if (back >= 0) {
            log(LogEntry::Received, {}, frame);
            log(LogEntry::Note, QStringLiteral("not the record's next frame; answered as on line %1 again")
                                    .arg(m_script.steps[back].lineNumber));
            // m_next stays where it is, so a repeated frame does not disturb the place in the
            // record.
            answer(back, out);
        } else if (ahead >= 0) {
            log(LogEntry::Received, {}, frame);
            log(LogEntry::Note, QStringLiteral("skipped %1 recorded frame(s), from line %2 on")
                                    .arg(ahead - m_next)
                                    .arg(m_script.steps[m_next].lineNumber));
            answer(ahead, out);
            m_next = ahead + 1;
        } else if (next) {
            log(LogEntry::Complaint, QStringLiteral("not in the record, not answered: %1 (next on line %2: %3)")
                                         .arg(VirtualDevice::escaped(frame, 80))
                                         .arg(next->lineNumber)
                                         .arg(VirtualDevice::escaped(next->frame, 80)));
        } else {
            log(LogEntry::Complaint,
                QStringLiteral("not in the record, not answered: %1").arg(VirtualDevice::escaped(frame, 80)));
        }
    }
    if (m_next >= m_script.steps.size() && !m_endNoted) {
        m_endNoted = true;
        log(LogEntry::Note, QStringLiteral("the record ends here: a frame from now on is answered only when it "
                                           "repeats one of the last %1")
                                .arg(LookBack));
    }
    return out;
}
