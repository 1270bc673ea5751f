/*
 * Imitates a serial port in memory, with time taken from the test's clock. write() records the
 * frame and lets the first matching rule answer, or else the responder; replies go through
 * queueReply(), which files them by arrival time. read() and discard() both use take(), which
 * hands over only what is due. A queued reply raises no signal when its time comes; only arrive()
 * emits dataReceived().
 */
#include "FakeSerialLink.h"

#include "FakeWaiter.h"
#include "Transcript.h"

#include <limits>

FakeSerialLink::FakeSerialLink(FakeWaiter *clock, Transcript *transcript, QObject *parent)
    : SerialLink(parent)
    , m_clock(clock)
    , m_transcript(transcript)
{ }

FakeSerialLink::~FakeSerialLink() = default;

// Without a clock the time stays 0, so a reply with a positive delay never becomes due.
qint64 FakeSerialLink::now() const
{
    return m_clock ? m_clock->now() : 0;
}

void FakeSerialLink::log(const QString &line)
{
    if (m_transcript)
        m_transcript->add(line);
}

void FakeSerialLink::setPortName(const QString &path)
{
    m_path = path;
}

QString FakeSerialLink::portName() const
{
    return m_path;
}

bool FakeSerialLink::open()
{
    if (m_open)
        return true;
    // Failed attempts count too, but a call on an open link does not.
    ++m_opens;
    m_open = m_openSucceeds && !m_path.isEmpty();
    log(QLatin1String("open ") + m_path + (m_open ? QString() : QStringLiteral(" failed")));
    return m_open;
}

void FakeSerialLink::close()
{
    if (!m_open)
        return;
    m_open = false;
    ++m_closes;
    // Unread replies are lost on closing, while rules, responder and read length stay for the next
    // open().
    m_pending.clear();
    log(QStringLiteral("close"));
}

bool FakeSerialLink::isOpen() const
{
    return m_open;
}

void FakeSerialLink::setReadLength(int length)
{
    // 0 means no limit in take(), and negative lengths become 0.
    m_readLength = qMax(0, length);
    log(QStringLiteral("readlen %1").arg(m_readLength));
}

int FakeSerialLink::readLength() const
{
    return m_readLength;
}

void FakeSerialLink::write(const QByteArray &bytes)
{
    if (!m_open)
        return;
    m_writes.append(bytes);
    log(QLatin1String("write ") + Transcript::show(bytes));
    for (Rule &rule : m_rules) {
        // A rule at 0 is used up and lets later rules match; a negative count is never lowered, so
        // it lasts for good.
        if (rule.timesLeft == 0 || !bytes.startsWith(rule.prefix))
            continue;
        if (rule.timesLeft > 0)
            --rule.timesLeft;
        queueReply(rule.reply, rule.afterMs);
        // The responder is passed over even when the rule's reply is empty, so such a rule leaves
        // a frame unanswered.
        return;
    }
    if (m_responder)
        m_responder(*this, bytes);
}

QByteArray FakeSerialLink::take(bool logAs, const char *what)
{
    QByteArray out;
    if (m_open) {
        const qint64 t = now();
        const int limit = m_readLength > 0 ? m_readLength : std::numeric_limits<int>::max();
        // A read may join replies or split one: with a limit of 4 and due replies of 3 and 5
        // bytes, it returns 3 + 1 and leaves 4 for the next read.
        while (!m_pending.isEmpty() && m_pending.first().at <= t && out.size() < limit) {
            Pending &p = m_pending.first();
            const int n = qMin(int(p.bytes.size()), limit - int(out.size()));
            out += p.bytes.left(n);
            p.bytes.remove(0, n);
            if (p.bytes.isEmpty())
                m_pending.removeFirst();
        }
    }
    if (logAs)
        log(QLatin1String(what) + (out.isEmpty() ? QString() : QLatin1Char(' ') + Transcript::show(out)));
    return out;
}

QByteArray FakeSerialLink::read()
{
    return take(true, "read");
}

void FakeSerialLink::discard()
{
    take(true, "discard");
}

int FakeSerialLink::bytesAvailable()
{
    if (!m_open)
        return 0;
    int n = 0;
    // Counts all due bytes regardless of the read length, so one read() may return fewer.
    for (const Pending &p : m_pending)
        if (p.at <= now())
            n += int(p.bytes.size());
    return n;
}

QString FakeSerialLink::errorText() const
{
    return m_open || m_openSucceeds ? QString() : QStringLiteral("cannot open");
}

void FakeSerialLink::addRule(const QByteArray &prefix, const QByteArray &reply, int afterMs, int times)
{
    m_rules.append({prefix, reply, afterMs, times});
}

void FakeSerialLink::setResponder(Responder responder)
{
    m_responder = std::move(responder);
}

void FakeSerialLink::queueReply(const QByteArray &bytes, int afterMs)
{
    if (bytes.isEmpty())
        return;
    const Pending p{now() + afterMs, bytes};
    // Keep arrival order.
    qsizetype i = m_pending.size();
    // take() stops at the first reply not yet due, so the list must stay sorted. Equal times keep
    // their queueing order: with replies at 10 and 30, a new one at 10 goes between them.
    while (i > 0 && m_pending[i - 1].at > p.at)
        --i;
    m_pending.insert(i, p);
}

void FakeSerialLink::arrive(const QByteArray &bytes)
{
    if (!m_open)
        return;
    queueReply(bytes, 0);
    // The bytes are queued first, so a handler can read them at once.
    Q_EMIT dataReceived();
}

void FakeSerialLink::loseDevice(const QString &reason)
{
    if (!m_open)
        return;
    // Closed before the signal, so a handler finds the link shut and may open it again.
    close();
    Q_EMIT deviceLost(reason);
}
