/*
 * Turns the bytes of one line into the answers of one simulated device. The assembler cuts the
 * input into events, handle() logs each of them and passes complete frames to reply(), which reads
 * or changes m_state and builds the answer. deliver() then applies the answer faults and appends
 * the result to the caller's list, so a fault spoils what is sent but not what was stored. Callers
 * collect two things afterwards: the log through takeLog(), and through takeStateChanged() whether
 * the state needs saving.
 */
#include "VirtualDevice.h"

#include "DeviceFrames.h"
#include "MeterModel.h"
#include "ParameterCommands.h"

#include <algorithm>

namespace {

// Slot numbers travel as three digits, so slot 7 becomes "007".
QByteArray slotText(int slot)
{
    return QByteArray::number(slot).rightJustified(3, '0');
}

// Three digits naming a slot 000 .. 050 at `pos`, or -1.
int slotAt(const QByteArray &frame, int pos)
{
    // The length is checked before any indexing, so a frame that ends inside the number gives -1.
    if (pos + 3 > frame.size())
        return -1;
    int n = 0;
    for (int i = 0; i < 3; ++i) {
        const char c = frame[pos + i];
        if (c < '0' || c > '9')
            return -1;
        n = n * 10 + (c - '0');
    }
    // Three digits can spell up to 999, so the range is checked here: "050" gives 50, while "051"
    // gives -1.
    return n < DeviceState::SlotCount ? n : -1;
}

} // namespace

QString LogEntry::format() const
{
    switch (kind) {
    case Received:
        return QLatin1String("<- ") + VirtualDevice::escaped(frame);
    case Sent:
        return QLatin1String("-> ") + VirtualDevice::escaped(frame);
    case Note:
        return QLatin1String("   ") + text;
    case Complaint:
        return QLatin1String("!! ") + text;
    }
    return text;
}

VirtualDevice::VirtualDevice(int deviceId)
    : m_deviceId(deviceId)
    , m_id(QByteArray::number(deviceId).rightJustified(2, '0'))
    , m_assembler(m_id)
    , m_state(DeviceState::factory())
{ }

QString VirtualDevice::escaped(const QByteArray &bytes, int limit)
{
    QString text;
    // A negative limit shows everything; a limit above the size is cut down to the size, so the
    // loop stays inside the array.
    const qsizetype shown = limit >= 0 ? std::min<qsizetype>(limit, bytes.size()) : bytes.size();
    text.reserve(shown);
    for (qsizetype i = 0; i < shown; ++i) {
        // Without the unsigned cast a byte such as 0xE9 could turn negative and print as a long
        // run of f digits.
        const auto c = static_cast<unsigned char>(bytes[i]);
        // The backslash is escaped as well (as \x5c), so a backslash in the data cannot be
        // mistaken for the start of an escape.
        if (c >= 0x20 && c < 0x7F && c != '\\')
            text += QLatin1Char(char(c));
        else
            text += QStringLiteral("\\x%1").arg(uint(c), 2, 16, QLatin1Char('0'));
    }
    if (shown < bytes.size())
        text += QLatin1String("...");
    return text;
}

void VirtualDevice::setState(const DeviceState &state)
{
    m_state = state;
    // The "X" reply sends this text just as it is stored, so it is brought to the device's field
    // length here.
    m_state.deviceInfo = padText(m_state.deviceInfo, DeviceState::InfoLength);
    changed();
}

// Reading clears the flag, so several changes between two calls are reported as one.
bool VirtualDevice::takeStateChanged()
{
    const bool was = m_changed;
    m_changed = false;
    return was;
}

void VirtualDevice::setFaults(const Faults &faults)
{
    // A counter starts over only when its own setting changes; switching another fault on does not
    // shift which frame is dropped or which answer hangs up.
    if (faults.dropEvery != m_faults.dropEvery)
        m_framesSeen = 0;
    if (faults.hangUpAfter != m_faults.hangUpAfter)
        m_answersOnLine = 0;
    m_faults = faults;
}

// The drop fault's frame count runs on across a hang-up; only the partial input and the answer
// count belong to the line.
void VirtualDevice::restartLine()
{
    m_assembler.reset();
    m_answersOnLine = 0;
}

QList<LogEntry> VirtualDevice::takeLog()
{
    QList<LogEntry> out;
    out.swap(m_log);
    return out;
}

void VirtualDevice::log(LogEntry::Kind kind, const QString &text, const QByteArray &frame)
{
    // Counting here, before the log is trimmed, keeps refusedCount() right after old entries have
    // gone.
    if (kind == LogEntry::Complaint)
        ++m_refused;
    if (m_log.size() >= MaxLogEntries)
        m_log.removeFirst();
    m_log.append(LogEntry{kind, frame, text});
}

// One chunk of bytes may complete no frame, one or several, hence the list; its order is that of
// the events.
QList<Answer> VirtualDevice::receive(const QByteArray &bytes, qint64 nowMs)
{
    QList<Answer> out;
    for (const FrameAssembler::Event &e : m_assembler.feed(bytes, nowMs))
        handle(e, nowMs, out);
    return out;
}

QList<Answer> VirtualDevice::idle(qint64 nowMs)
{
    QList<Answer> out;
    for (const FrameAssembler::Event &e : m_assembler.expire(nowMs))
        handle(e, nowMs, out);
    return out;
}

// The device's own assembler is bypassed here, because the caller has already cut the line into
// frames.
QList<Answer> VirtualDevice::take(const FrameAssembler::Event &event, qint64 nowMs)
{
    QList<Answer> out;
    handle(event, nowMs, out);
    return out;
}

bool VirtualDevice::ignoredInput(const FrameAssembler::Event &event, LogEntry *entry)
{
    // event.bytes holds a sample and event.extra the number of further bytes that were not kept
    // with it.
    const QString shown = escaped(event.bytes, FrameAssembler::SampleLength)
                          + (event.extra > 0 ? QStringLiteral(" (and %1 more bytes)").arg(event.extra) : QString());
    switch (event.kind) {
    case FrameAssembler::Event::Frame:
    case FrameAssembler::Event::Incomplete:
        return false;
    case FrameAssembler::Event::ForeignFrame:
        *entry = LogEntry{
            LogEntry::Note,
            {},
            QStringLiteral("frame for device %1 ignored: %2").arg(QString::fromLatin1(event.bytes.mid(1, 2)), shown)};
        return true;
    case FrameAssembler::Event::Unknown:
        *entry = LogEntry{LogEntry::Complaint, {}, QStringLiteral("%1, ignored: %2").arg(event.reason, shown)};
        return true;
    // The count covers kept and unkept bytes: a sample of 40 with 10 extra reports 50. It is
    // filled in before the sample, so a percent sign in the sample is not taken for a placeholder.
    case FrameAssembler::Event::Garbage:
        *entry = LogEntry{LogEntry::Complaint,
                          {},
                          QStringLiteral("%1 bytes outside a frame ignored: %2")
                              .arg(event.bytes.size() + event.extra)
                              .arg(escaped(event.bytes, FrameAssembler::SampleLength))};
        return true;
    }
    return false;
}

void VirtualDevice::handle(const FrameAssembler::Event &event, qint64 nowMs, QList<Answer> &out)
{
    LogEntry ignored;
    // Input that no device answers leaves before m_framesSeen is touched, so noise and frames for
    // other ids do not shift the drop fault.
    if (ignoredInput(event, &ignored)) {
        log(ignored.kind, ignored.text);
        return;
    }
    // An incomplete frame is a complaint and is not counted as a frame either. mid(3) below skips
    // "(" and the two id digits to reach the command.
    if (event.kind == FrameAssembler::Event::Incomplete) {
        const QString shown = escaped(event.bytes, FrameAssembler::SampleLength)
                              + (event.extra > 0 ? QStringLiteral(" (and %1 more bytes)").arg(event.extra) : QString());
        log(LogEntry::Complaint, QStringLiteral("incomplete frame dropped (%1): %2").arg(event.reason, shown));
        // A download that never arrived whole is asked for again.
        if (event.bytes.mid(3).startsWith("P000"))
            deliver(QByteArray("(") + m_id + "P000", out);
        return;
    }

    log(LogEntry::Received, QString(), event.bytes);
    // This comes before reply(), so the command has no effect on the state, and before the drop
    // count. The answer is appended directly because deliver() discards empty ones. With hangUpOn
    // "I010", the frame "(01I010" matches.
    if (!m_faults.hangUpOn.isEmpty() && event.bytes.mid(3).startsWith(m_faults.hangUpOn)) {
        log(LogEntry::Note, QStringLiteral("hangs up instead of answering (hang-up-on fault)"));
        Answer a;
        a.hangUpAfter = true;
        out.append(a);
        return;
    }
    ++m_framesSeen;
    // With dropEvery 3, frames 3, 6 and 9 are ignored. A dropped frame does not reach reply(), so
    // it changes nothing in the state.
    if (m_faults.dropEvery > 0 && m_framesSeen % m_faults.dropEvery == 0) {
        log(LogEntry::Note, QStringLiteral("frame ignored on purpose (drop fault)"));
        return;
    }
    // The command is carried out before the answer faults apply, so a silent device still stores
    // what it was sent.
    deliver(reply(event.bytes, nowMs), out);
}

void VirtualDevice::deliver(QByteArray bytes, QList<Answer> &out)
{
    if (bytes.isEmpty())
        return;
    if (m_faults.silent) {
        log(LogEntry::Note, QStringLiteral("not answered on purpose (silent fault)"));
        return;
    }
    // Truncation goes first, so the garbled byte is picked from what is really sent and is not cut
    // off again.
    if (m_faults.truncate)
        bytes.chop(1);
    if (m_faults.garble && !bytes.isEmpty()) {
        // A position beyond the end falls on the last byte: 10 in a 5-byte answer changes byte 4.
        // A byte that is already '?' becomes '!', so the answer differs in every case.
        const qsizetype at = std::clamp<qsizetype>(m_faults.garbleAt, 0, bytes.size() - 1);
        bytes[at] = bytes[at] == '?' ? '!' : '?';
    }
    Answer a;
    a.bytes = bytes;
    a.delayMs = std::max(0, m_faults.lateMs);
    // The count advances only while this fault is on, and equality marks a single answer: with
    // hangUpAfter 2 it is the second one. restartLine() starts the count again. Requests to repeat
    // a download count too, as they also pass through here.
    if (m_faults.hangUpAfter > 0 && ++m_answersOnLine == m_faults.hangUpAfter)
        a.hangUpAfter = true;
    out.append(a);
}

// A refused frame gets no answer on the line; the complaint, with at most 80 bytes of the frame,
// is its only trace.
void VirtualDevice::refuse(const QByteArray &frame, const QString &why)
{
    log(LogEntry::Complaint, QStringLiteral("not answered: %1 (%2)").arg(escaped(frame, 80), why));
}

// An empty result means silence. Exact commands and the longer prefixes are tested first, and
// whatever is left is tried as a slot command, which refuses what it does not know.
QByteArray VirtualDevice::reply(const QByteArray &frame, qint64 nowMs)
{
    const QByteArray body = frame.mid(3);
    const QByteArray head = QByteArray("(") + m_id;

    if (body == "hello" || body == "bye")
        return frame;
    // Dividing by 1000.0 keeps the milliseconds as a fraction of a second, so frames close
    // together still get different times.
    if (body == "ME")
        return MeterModel::frame(MeterModel::levels(m_state.current, double(nowMs) / 1000.0), m_id);
    if (body == "Q000")
        return DeviceFrames::uploadReply(m_state.current, m_id);
    if (body.startsWith("P000")) {
        QString problem;
        // On failure the reply is the request "P000" itself, which asks for the download again,
        // and the state is not reported as changed.
        if (!DeviceFrames::readDownload(frame, &m_state.current, &problem)) {
            log(LogEntry::Complaint, QStringLiteral("download refused, asking for it again: %1").arg(problem));
            return head + "P000";
        }
        // The fault alters the program after it was read in, so a later "Q000" upload shows the
        // altered one.
        if (m_storeFault) {
            m_storeFault(m_state.current);
            log(LogEntry::Note, QStringLiteral("downloaded program changed on purpose (store fault)"));
        }
        changed();
        return {}; // a good download is taken in silence
    }
    if (body.startsWith('$')) {
        // apply() works on the current program and returns the reason when it does not take the
        // command; an empty string means it was taken, and the frame is echoed.
        const QString problem = ParameterCommands::apply(body, m_state.current);
        if (!problem.isEmpty()) {
            refuse(frame, problem);
            return {};
        }
        if (m_parameterFault) {
            m_parameterFault(m_state.current);
            log(LogEntry::Note, QStringLiteral("parameter stored otherwise on purpose (store fault)"));
        }
        changed();
        return frame;
    }
    // D stands for locked and E for unlocked, as in the commands: after "CD", "K" is answered with
    // "KD".
    if (body == "K")
        return head + (m_state.panelLocked ? "KD" : "KE");
    if (body == "CD" || body == "CE") {
        m_state.panelLocked = body == "CD";
        changed();
        return frame;
    }
    if (body.startsWith('J') || body.startsWith('X') || body.startsWith('Y'))
        return textCommand(frame);
    return slotCommand(frame);
}

QByteArray VirtualDevice::textCommand(const QByteArray &frame)
{
    const QByteArray body = frame.mid(3);
    const QByteArray head = QByteArray("(") + m_id;
    // The name starts after the five characters "J0002". The answer repeats only the command, not
    // the text.
    if (body.startsWith("J0002")) {
        m_state.current.setProgramName(body.mid(5));
        changed();
        return head + "J0002";
    }
    if (body.startsWith("J0003")) {
        m_state.current.setProgramInfo(body.mid(5));
        changed();
        return head + "J0003";
    }
    if (body == "X")
        return head + "X" + m_state.deviceInfo;
    // "Y" + 256 characters
    m_state.deviceInfo = body.mid(1);
    changed();
    return head + "Y";
}

QByteArray VirtualDevice::slotCommand(const QByteArray &frame)
{
    const char letter = frame[3];
    const int slot = slotAt(frame, 4);
    if (slot < 0) {
        refuse(frame, QStringLiteral("no slot 000..050"));
        return {};
    }
    const QByteArray head = QByteArray("(") + m_id;
    // A reference, so writes through it change the device's state directly.
    ProgramSlot &s = m_state.programSlots[size_t(slot)];

    switch (letter) {
    case 'I':
        // An empty slot is answered with the code e11 here, whereas recalling one below is refused
        // in silence.
        if (!s.used)
            return head + "e11";
        return DeviceFrames::slotDescription(slot, s.image, m_id);

    case 'R':
        if (!s.used) {
            refuse(frame, QStringLiteral("slot %1 is empty").arg(slot));
            return {};
        }
        m_state.current = s.image;
        // The id ties the current program to its slot; the 'L' and 'W' commands compare it to
        // decide whether the current program changes too.
        m_state.current.setProgramId(slot);
        changed();
        return frame;

    case 'S': {
        int target = slot;
        // Storing to the reserved slot means "pick a free one". When none is left the device
        // answers e12, and this is logged as a note, so refusedCount() does not rise.
        if (target == DeviceState::ReservedSlot) {
            target = m_state.firstFreeSlot();
            if (target < 0) {
                log(LogEntry::Note, QStringLiteral("no free slot for a new program"));
                return head + "e12";
            }
        }
        ProgramSlot &t = m_state.programSlots[size_t(target)];
        // The check is made on the slot finally chosen, not on the one named in the frame.
        if (target == DeviceState::FactorySlot || t.isProtected()) {
            refuse(frame, QStringLiteral("slot %1 is protected").arg(target));
            return {};
        }
        // The stored copy keeps the slot's recall lock and is not protected.
        const quint8 lock = t.used ? t.image.byte(ImageOffset::recallLock) : 0;
        ProgramImage stored = m_state.current;
        stored.setProgramId(target);
        stored.setByte(ImageOffset::programValid, 1);
        stored.setByte(ImageOffset::recallLock, lock);
        stored.setByte(ImageOffset::writeProtect, 0);
        t.used = true;
        t.image = stored;
        // The current program takes over the stored copy, so its id and flags agree with the slot
        // at once.
        m_state.current = stored;
        changed();
        // The answer names the slot really used: if firstFreeSlot() gave 7, device 01 answers
        // "(01S007".
        return head + "S" + slotText(target);
    }

    case 'G':
        if (slot == DeviceState::ReservedSlot || slot == DeviceState::FactorySlot || s.isProtected()) {
            refuse(frame, QStringLiteral("slot %1 is protected").arg(slot));
            return {};
        }
        // Only the slot is emptied; a current program recalled from it stays as it is.
        s = ProgramSlot{};
        changed();
        return frame;

    case 'L':
    case 'W': {
        const char change = frame[7];
        if (change != 'D' && change != 'E') {
            refuse(frame, QStringLiteral("neither D nor E"));
            return {};
        }
        if (slot == DeviceState::ReservedSlot || slot == DeviceState::FactorySlot || !s.used) {
            refuse(frame, QStringLiteral("slot %1 cannot be changed").arg(slot));
            return {};
        }
        // The letter picks the flag and the last character its value: "(01W010D" sets the write
        // protection of slot 10 to 1, and "(01L010E" sets its recall lock to 0.
        const int offset = letter == 'L' ? ImageOffset::recallLock : ImageOffset::writeProtect;
        const quint8 value = change == 'D' ? 1 : 0;
        s.image.setByte(offset, value);
        // The current program carries its own copy of the flag, which would otherwise disagree
        // with its slot.
        if (m_state.current.programId() == slot)
            m_state.current.setByte(offset, value);
        changed();
        return frame;
    }
    }
    refuse(frame, QStringLiteral("unknown command"));
    return {};
}
