#pragma once

#include "FrameAssembler.h"
#include "VirtualDevice.h"

#include <QList>

#include <memory>

// Several virtual devices on one line, as processors sharing an RS-485 bus:
// each has its own id, program, slots and meters, and answers only the
// frames that carry its id. The line is cut into frames once, so answers
// come out in the order of the frames that asked for them. A bus of one
// device is exactly that device on its own.
//
// Notes and complaints of a device are logged as "03: ..." on a bus of
// several; input that no device takes (a frame for an id that is not on the
// bus, bytes outside a frame) is logged once.
class DeviceBus
{
public:
    // `ids`: 1 .. 50, in any order, each once; an empty list is device 01.
    explicit DeviceBus(const QList<int> &ids);

    QList<int> ids() const { return m_ids; }
    int size() const { return int(m_devices.size()); }
    bool has(int id) const { return m_ids.contains(id); }
    // The device with `id`; throws std::out_of_range when it is not on the bus.
    VirtualDevice &device(int id);
    const VirtualDevice &device(int id) const;
    // The first device (the only one of a single device).
    VirtualDevice &first() { return *m_devices.front(); }
    const VirtualDevice &first() const { return *m_devices.front(); }

    // As VirtualDevice: bytes in, the answers out in the order of their frames.
    QList<Answer> receive(const QByteArray &bytes, qint64 nowMs);
    QList<Answer> idle(qint64 nowMs);
    qint64 nextDeadline() const;
    void setQuietGapMs(int ms);
    void restartLine();

    // The log of the bus and of all its devices since the last call, in order.
    QList<LogEntry> takeLog();
    // Complaints about input no device took (on a bus of several).
    qint64 refusedCount() const { return m_refused; }

private:
    bool single() const { return m_devices.size() == 1; }
    void dispatch(const QList<FrameAssembler::Event> &events, qint64 nowMs, QList<Answer> &out);
    void collect(VirtualDevice &device);
    // The device whose id the frame carries, or nullptr.
    VirtualDevice *owner(const QByteArray &frame);
    void append(const LogEntry &entry);

    QList<int> m_ids;
    std::vector<std::unique_ptr<VirtualDevice>> m_devices;
    FrameAssembler m_assembler; // the line of a bus of several
    QList<LogEntry> m_log;
    qint64 m_refused = 0;
};
