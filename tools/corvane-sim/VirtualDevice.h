#pragma once

#include "DeviceState.h"
#include "Faults.h"
#include "FrameAssembler.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

// One answer of the device, ready for the line.
struct Answer {
    QByteArray bytes;
    int delayMs = 0;          // send this long after the frame arrived
    bool hangUpAfter = false; // close the terminal once this answer is out (no bytes: at once)

    bool operator==(const Answer &) const = default;
};

// One line of the device's log.
struct LogEntry {
    enum Kind {
        Received,  // a complete frame for this device
        Sent,      // an answer that went out (written by the transport)
        Note,      // something worth knowing (ignored foreign frame, fault at work, terminal events)
        Complaint, // input the device refused or could not use
    };
    Kind kind = Note;
    QByteArray frame; // Received, Sent
    QString text;     // Note, Complaint

    // "<- (01hello", "-> (01hello", "   ...", "!! ..."; bytes outside
    // printable ASCII are shown as \xNN.
    QString format() const;
};

// The virtual loudspeaker processor: bytes from the line in, answers out.
// It knows nothing of terminals or threads; time is whatever millisecond
// clock the caller passes, so tests can drive it without waiting.
class VirtualDevice
{
public:
    static constexpr int MaxLogEntries = 2000;

    explicit VirtualDevice(int deviceId = 1);

    int deviceId() const { return m_deviceId; }
    QByteArray idText() const { return m_id; }

    // Bytes that arrived at `nowMs`; returns the answers, in order.
    QList<Answer> receive(const QByteArray &bytes, qint64 nowMs);
    // Call when nothing arrived: a frame that stopped short is dropped after
    // a quiet gap (a download that stopped short is asked for again).
    QList<Answer> idle(qint64 nowMs);
    // One event of a line cut into frames elsewhere (a bus of devices shares
    // one FrameAssembler): a frame, or the input around it, as receive()
    // would have met it.
    QList<Answer> take(const FrameAssembler::Event &event, qint64 nowMs);
    // The log line of input that no device answers (a frame for another id,
    // an unknown frame, bytes outside a frame); false for a frame or an
    // incomplete frame, which a device handles itself.
    static bool ignoredInput(const FrameAssembler::Event &event, LogEntry *entry);
    // When idle() next has work, or -1.
    qint64 nextDeadline() const { return m_assembler.deadline(); }
    void setQuietGapMs(int ms) { m_assembler.setQuietGapMs(ms); }

    // A new line (the terminal came back): partial input is forgotten and
    // answers are counted afresh for the hang-up fault.
    void restartLine();

    const DeviceState &state() const { return m_state; }
    void setState(const DeviceState &state);
    // True once after every change of the state (for saving it).
    bool takeStateChanged();

    const Faults &faults() const { return m_faults; }
    void setFaults(const Faults &faults);

    // Test hook: a device that stores some field differently from what it
    // was sent. Every downloaded program goes through `fault` before the
    // device keeps it; an empty function (the default) keeps it as sent.
    using StoreFault = std::function<void(ProgramImage &)>;
    void setStoreFault(StoreFault fault) { m_storeFault = std::move(fault); }
    // The same for parameter commands: the program goes through `fault`
    // after each "$" command the device takes.
    void setParameterFault(StoreFault fault) { m_parameterFault = std::move(fault); }

    // The log since the last call (at most MaxLogEntries, oldest dropped).
    QList<LogEntry> takeLog();
    // Everything the device refused or could not use since it was made: the
    // complaints of its log (bytes outside a frame, unknown or incomplete
    // frames, commands it did not take), however many the log has dropped.
    qint64 refusedCount() const { return m_refused; }

    // Bytes as text, with \xNN for bytes outside printable ASCII; at most
    // `limit` bytes shown ("..." after them) when limit >= 0.
    static QString escaped(const QByteArray &bytes, int limit = -1);

private:
    void handle(const FrameAssembler::Event &event, qint64 nowMs, QList<Answer> &out);
    // The device's reply to one complete frame (empty: no reply).
    QByteArray reply(const QByteArray &frame, qint64 nowMs);
    QByteArray slotCommand(const QByteArray &frame);
    QByteArray textCommand(const QByteArray &frame);
    void deliver(QByteArray bytes, QList<Answer> &out);
    void refuse(const QByteArray &frame, const QString &why);
    void log(LogEntry::Kind kind, const QString &text, const QByteArray &frame = {});
    void changed() { m_changed = true; }

    int m_deviceId;
    QByteArray m_id;
    FrameAssembler m_assembler;
    DeviceState m_state;
    Faults m_faults;
    StoreFault m_storeFault;
    StoreFault m_parameterFault;
    bool m_changed = false;
    qint64 m_framesSeen = 0; // complete frames, for the drop fault
    int m_answersOnLine = 0; // for the hang-up fault
    qint64 m_refused = 0;    // complaints logged
    QList<LogEntry> m_log;
};
