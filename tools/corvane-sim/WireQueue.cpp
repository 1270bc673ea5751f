/*
 * Releases queued answers in order, no faster than the simulated line would carry them. The caller
 * sends what ready() returns, reports the count to written(), and learns from nextMs() when to try
 * again. m_wireFreeMs carries the end of one answer over to the start of the next.
 */
#include "WireQueue.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double MsPerChar = 1000.0 / WireQueue::CharsPerSecond;

} // namespace

void WireQueue::push(const QByteArray &bytes, qint64 dueMs, bool hangUpAfter)
{
    if (bytes.isEmpty())
        return;
    Item item;
    item.bytes = bytes;
    item.dueMs = dueMs;
    item.hangUpAfter = hangUpAfter;
    m_items.append(item);
}

bool WireQueue::hangUpAfterLast()
{
    if (m_items.isEmpty())
        return false;
    m_items.last().hangUpAfter = true;
    return true;
}

QByteArray WireQueue::ready(qint64 nowMs)
{
    if (m_items.isEmpty())
        return {};
    Item &front = m_items.first();
    if (nowMs < front.dueMs)
        return {};
    const qsizetype left = front.bytes.size() - front.written;
    if (!m_pacing)
        return front.bytes.mid(front.written);
    // The start is fixed once: when the answer is due, or when the line is free again if that is
    // later.
    if (front.startMs < 0)
        front.startMs = std::max(double(front.dueMs), m_wireFreeMs);
    // Character k leaves at start + k character times.
    const double elapsed = double(nowMs) - front.startMs;
    if (elapsed < 0)
        return {};
    // The first character may go at once, hence the + 1; 1e-9 absorbs rounding. After 10 ms, 10 /
    // 0.5208 is 19.2, so 20 characters are allowed in total.
    const qsizetype allowed = std::min<qsizetype>(front.bytes.size(), qsizetype(elapsed / MsPerChar + 1e-9) + 1);
    return front.bytes.mid(front.written, std::min(left, allowed - front.written));
}

QList<WireQueue::Item> WireQueue::written(qsizetype count, qint64 nowMs)
{
    QList<Item> done;
    if (m_items.isEmpty())
        return done;
    Item &front = m_items.first();
    front.written += std::max<qsizetype>(0, count);
    if (front.written >= front.bytes.size()) {
        if (m_pacing) {
            const double start = front.startMs < 0 ? double(nowMs) : front.startMs;
            m_wireFreeMs = start + double(front.bytes.size()) * MsPerChar;
        }
        done.append(m_items.takeFirst());
    }
    return done;
}

qint64 WireQueue::nextMs(qint64 nowMs) const
{
    if (m_items.isEmpty())
        return -1;
    const Item &front = m_items.first();
    if (nowMs < front.dueMs)
        return front.dueMs;
    if (!m_pacing || front.written >= front.bytes.size())
        return nowMs;
    const double start = front.startMs < 0 ? std::max(double(front.dueMs), m_wireFreeMs) : front.startMs;
    const double next = start + double(front.written) * MsPerChar;
    return std::max(nowMs, qint64(std::ceil(next)));
}

qsizetype WireQueue::pendingBytes() const
{
    qsizetype n = 0;
    for (const Item &i : m_items)
        n += i.bytes.size() - i.written;
    return n;
}

qint64 WireQueue::arrived(qsizetype count, qint64 nowMs)
{
    if (!m_pacing || count <= 0)
        return nowMs;
    const double start = std::max(double(nowMs), m_inboundFreeMs);
    // Frames that arrive close together queue up: 52 characters at time 0 end at 27.08 ms,
    // returned as 28, and the next frame starts from 27.08.
    m_inboundFreeMs = start + double(count) * MsPerChar;
    return qint64(std::ceil(m_inboundFreeMs));
}

void WireQueue::clear()
{
    m_items.clear();
    // Far before any clock value, so std::max() ignores it.
    m_wireFreeMs = -1e18;
    m_inboundFreeMs = -1e18;
}
