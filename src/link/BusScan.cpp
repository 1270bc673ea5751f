#include "BusScan.h"

#include "CommandBodies.h"
#include "DeviceSession.h"
#include "DisconnectSequence.h"
#include "LinkGuard.h"
#include "ProgramTransfer.h"
#include "SerialLink.h"
#include "Waiter.h"

#include <QStringList>

#include <algorithm>

QList<int> BusScan::Result::ids() const
{
    QList<int> out;
    for (const Found &f : answering)
        out.append(f.id);
    return out;
}

BusScan::BusScan(LinkContext context)
    : m_context(context)
{ }

int BusScan::waitsFor(int silent, int answering)
{
    return silent * ProgramTransfer::HandshakeReads * ProgramTransfer::HandshakeWaitMs
           + answering * (ProgramTransfer::HandshakeWaitMs + DisconnectSequence::ReplyWaitMs);
}

bool BusScan::awaitEcho(const QByteArray &expected, int reads, int waitMs)
{
    SerialLink &link = m_context.link;
    // An answer may be split over two reads; what came in before the frame
    // was written has been thrown away.
    QByteArray received;
    for (int i = 0; i < reads && link.isOpen(); ++i) {
        m_context.waiter.wait(waitMs);
        received += link.read();
        if (received.contains(expected))
            return true;
    }
    return false;
}

BusScan::Result BusScan::run(const QList<int> &ids, const Progress &progress)
{
    SerialLink &link = m_context.link;
    Result result;
    if (!link.isOpen()) {
        result.portLost = true;
        return result;
    }
    // The meter poll, if a session runs, waits; a flag that was down stays down.
    LinkGuard busy(m_context, m_context.session.linkIdle ? LinkGuard::Idle::SetAgain : LinkGuard::Idle::Untouched);
    busy.limitReads(ProgramTransfer::HandshakeReadLength);

    for (const int id : ids) {
        if (!link.isOpen())
            break;
        const QByteArray idText = DeviceSession::deviceIdText(id);
        const QByteArray greeting = deviceFrame(idText, CommandBody::hello());
        discardPending(link);
        link.write(greeting);
        const bool answers = awaitEcho(greeting, ProgramTransfer::HandshakeReads, ProgramTransfer::HandshakeWaitMs);
        ++result.scanned;
        bool saidBye = false;
        if (answers) {
            const QByteArray farewell = deviceFrame(idText, CommandBody::bye());
            discardPending(link);
            link.write(farewell);
            saidBye = awaitEcho(farewell, DisconnectSequence::ReplyReads, DisconnectSequence::ReplyWaitMs);
            result.answering.append(Found{id, saidBye});
        }
        if (progress)
            progress(id, answers, saidBye);
    }
    // The scan itself never closes the port.
    result.portLost = !link.isOpen();
    return result;
}

bool BusScan::parseIds(const QString &text, QList<int> *ids, QString *problem)
{
    const auto fail = [problem](const QString &why) {
        if (problem)
            *problem = why;
        return false;
    };
    const auto number = [](const QString &part, int *value) {
        const QString t = part.trimmed();
        if (t.isEmpty() || t.size() > 2 || !std::all_of(t.cbegin(), t.cend(), [](QChar c) { return c.isDigit(); }))
            return false;
        *value = t.toInt();
        return *value >= FirstId && *value <= LastId;
    };
    const QString notAnId = QStringLiteral("\"%1\" is not a device id from 01 to 50");
    QList<int> out;
    if (text.trimmed().isEmpty())
        return fail(QStringLiteral("no device ids given (e.g. 1,3,7 or 1-5,9)"));
    for (const QString &part : text.split(QLatin1Char(','))) {
        const QStringList ends = part.split(QLatin1Char('-'));
        int low = 0;
        int high = 0;
        if (ends.size() == 1) {
            if (!number(part, &low))
                return fail(notAnId.arg(part.trimmed()));
            high = low;
        } else if (ends.size() == 2) {
            if (!number(ends[0], &low))
                return fail(notAnId.arg(ends[0].trimmed()));
            if (!number(ends[1], &high))
                return fail(notAnId.arg(ends[1].trimmed()));
            if (low > high)
                return fail(QStringLiteral("\"%1\": a range runs from the lower id to the higher").arg(part.trimmed()));
        } else {
            return fail(QStringLiteral("\"%1\" is neither an id nor a range of ids").arg(part.trimmed()));
        }
        for (int id = low; id <= high; ++id)
            out.append(id);
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    *ids = out;
    return true;
}

QString BusScan::idList(const QList<int> &ids)
{
    QStringList parts;
    for (const int id : ids)
        parts << QString::fromLatin1(DeviceSession::deviceIdText(id));
    return parts.join(QLatin1Char(' '));
}

QString BusScan::summary(const QList<int> &found, qsizetype scanned)
{
    QString text = QStringLiteral("%1 of %2 ids answer").arg(found.size()).arg(scanned);
    if (!found.isEmpty())
        text += QStringLiteral(": ") + idList(found);
    return text;
}
