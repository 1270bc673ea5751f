/*
 * Shares one line among several devices and gathers their answers and logs in the order of the
 * frames. On a bus of several, the bus's own assembler cuts the bytes into events, dispatch()
 * hands each event to the device whose id it carries, and collect() moves that device's log into
 * the bus log. With a single device the calls go straight to it, and the bus's assembler, log and
 * refusal count play no part.
 */
#include "DeviceBus.h"

#include <stdexcept>

DeviceBus::DeviceBus(const QList<int> &ids)
    : m_ids(ids.isEmpty() ? QList<int>{1} : ids)
{
    QList<QByteArray> idTexts;
    for (const int id : m_ids) {
        m_devices.push_back(std::make_unique<VirtualDevice>(id));
        idTexts.append(m_devices.back()->idText());
    }
    m_assembler.setIds(idTexts);
}

VirtualDevice &DeviceBus::device(int id)
{
    // The constructor fills m_devices in the order of m_ids, so an index into one is an index into
    // the other.
    const qsizetype at = m_ids.indexOf(id);
    if (at < 0)
        throw std::out_of_range("no such device on the bus");
    return *m_devices[size_t(at)];
}

const VirtualDevice &DeviceBus::device(int id) const
{
    // The other overload only looks the device up, so nothing is modified through the cast.
    return const_cast<DeviceBus *>(this)->device(id);
}

QList<Answer> DeviceBus::receive(const QByteArray &bytes, qint64 nowMs)
{
    if (single())
        return first().receive(bytes, nowMs);
    QList<Answer> out;
    dispatch(m_assembler.feed(bytes, nowMs), nowMs, out);
    return out;
}

QList<Answer> DeviceBus::idle(qint64 nowMs)
{
    if (single())
        return first().idle(nowMs);
    QList<Answer> out;
    dispatch(m_assembler.expire(nowMs), nowMs, out);
    return out;
}

qint64 DeviceBus::nextDeadline() const
{
    return single() ? first().nextDeadline() : m_assembler.deadline();
}

void DeviceBus::setQuietGapMs(int ms)
{
    m_assembler.setQuietGapMs(ms);
    for (auto &d : m_devices)
        d->setQuietGapMs(ms);
}

void DeviceBus::restartLine()
{
    m_assembler.reset();
    for (auto &d : m_devices)
        d->restartLine();
}

void DeviceBus::dispatch(const QList<FrameAssembler::Event> &events, qint64 nowMs, QList<Answer> &out)
{
    for (const FrameAssembler::Event &e : events) {
        // Frames, cut short or whole, carry a device's id; an unknown
        // command with one of our ids is that device's complaint.
        VirtualDevice *d = e.kind == FrameAssembler::Event::ForeignFrame || e.kind == FrameAssembler::Event::Garbage
                               ? nullptr
                               : owner(e.bytes);
        if (d) {
            out += d->take(e, nowMs);
            // Collected after each event, not once at the end, so that entries of different
            // devices land in the bus log in frame order.
            collect(*d);
            continue;
        }
        LogEntry entry;
        if (VirtualDevice::ignoredInput(e, &entry)) {
            if (entry.kind == LogEntry::Complaint)
                ++m_refused;
            append(entry);
        }
    }
}

void DeviceBus::collect(VirtualDevice &device)
{
    const QString prefix = QString::fromLatin1(device.idText()) + QLatin1String(": ");
    for (LogEntry &e : device.takeLog()) {
        if (e.kind == LogEntry::Note || e.kind == LogEntry::Complaint)
            e.text.prepend(prefix);
        append(e);
    }
}

VirtualDevice *DeviceBus::owner(const QByteArray &frame)
{
    // A frame cut short can be just "(" or "(0"; it has no whole id and so no owner, and
    // dispatch() logs it for the bus.
    if (frame.size() < 3)
        return nullptr;
    const QByteArray id = frame.mid(1, 2);
    for (auto &d : m_devices)
        if (d->idText() == id)
            return d.get();
    return nullptr;
}

void DeviceBus::append(const LogEntry &entry)
{
    if (m_log.size() >= VirtualDevice::MaxLogEntries)
        m_log.removeFirst();
    m_log.append(entry);
}

QList<LogEntry> DeviceBus::takeLog()
{
    if (single())
        return first().takeLog();
    // What a device logged outside the line (none today) comes last.
    for (auto &d : m_devices)
        collect(*d);
    QList<LogEntry> out;
    out.swap(m_log);
    return out;
}
