// Fuzzes the replies of the program-memory exchanges: the description of a
// slot ("I" nnn: 308 characters or "e11"), the device information ("X":
// 260 characters) and the store reply ("S" nnn: 7 characters or "e12"),
// each collected from random chunks as the port hands them over. The
// exchanges themselves run, on a port whose reads return the chunks one
// after the other, with waits that take no time.
//
// The reply kind, the device id, the slot and the chunk lengths are single
// bytes taken from the end of an input, the received bytes come from its
// front (see SeedCorpus.cpp).

#include "link/DeviceInfoExchange.h"
#include "link/DeviceSession.h"
#include "link/LinkObserver.h"
#include "link/SerialLink.h"
#include "link/SlotDescription.h"
#include "link/SlotStatus.h"
#include "link/SlotStore.h"
#include "link/Waiter.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

namespace Adapter {

// A port whose reads hand out the chunks in order (each cut to the read
// length, the rest kept for the next read), then nothing.
class ChunkLink : public SerialLink
{
public:
    explicit ChunkLink(QList<QByteArray> chunks)
        : m_chunks(std::move(chunks))
    { }

    void setPortName(const QString &) override { }
    QString portName() const override { return QStringLiteral("chunks"); }
    bool open() override { return true; }
    void close() override { }
    bool isOpen() const override { return true; }
    void setReadLength(int length) override { m_readLength = length; }
    int readLength() const override { return m_readLength; }
    void write(const QByteArray &) override { ++m_writes; }
    QByteArray read() override
    {
        if (m_chunks.isEmpty())
            return {};
        QByteArray chunk = m_chunks.takeFirst();
        if (m_readLength > 0 && chunk.size() > m_readLength) {
            m_chunks.prepend(chunk.mid(m_readLength));
            chunk.truncate(m_readLength);
        }
        return chunk;
    }
    int bytesAvailable() override { return m_chunks.isEmpty() ? 0 : int(m_chunks.first().size()); }
    void discard() override { } // the chunks are what arrives after the write
    QString errorText() const override { return {}; }

private:
    QList<QByteArray> m_chunks;
    int m_readLength = 0;
    int m_writes = 0;
};

class NoWait : public Waiter
{
public:
    void wait(int) override { }
};

void check(bool condition)
{
    if (!condition)
        std::abort();
}

void slotDescription(const QByteArray &id, int slot, const QList<QByteArray> &chunks)
{
    ReplyText text;
    const auto complete = [&](const QByteArray &t) { return SlotDescription::isComplete(t, id, slot); };
    bool done = false;
    for (const QByteArray &chunk : chunks) {
        check(text.text().size() <= ReplyText::Capacity);
        if (text.feed(chunk, complete)) {
            done = true;
            break;
        }
    }
    if (!done)
        return;
    const SlotDescription d = SlotDescription::parse(text.text(), id, slot);
    check(d.slot == slot);
    if (d.used) {
        check(d.name.size() == 21);
        check(d.info.size() == 256);
    } else {
        check(SlotDescription::isEmptyReply(text.text(), id));
    }
}

void deviceInformation(const QByteArray &id, const QList<QByteArray> &chunks)
{
    ChunkLink link(chunks);
    NoWait waiter;
    DeviceSession session;
    session.deviceId = id;
    LinkObserver observer;
    const std::optional<QByteArray> text = DeviceInfoExchange({link, waiter, session, observer}).read();
    if (text)
        check(text->size() == 256);
}

void storeReply(const QByteArray &id, int slot, const QByteArray &reply)
{
    ChunkLink link({reply});
    NoWait waiter;
    DeviceSession session;
    session.deviceId = id;
    LinkObserver observer;
    const SlotStore::Result result = SlotStore({link, waiter, session, observer}).store(slot);
    if (result.outcome == SlotStore::Outcome::Stored)
        check(ProgramSlots::isSlot(result.slot));
    else
        check(result.slot == -1);
    check(link.readLength() == 0);
}

} // namespace Adapter

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider in(data, size);
    const int kind = in.ConsumeIntegralInRange(0, 2);
    const QByteArray id = DeviceSession::deviceIdText(in.ConsumeIntegralInRange(1, 50));
    const int slot = in.ConsumeIntegralInRange(0, 50);
    QList<QByteArray> chunks;
    while (in.remaining_bytes() > 0) {
        const std::string chunk = in.ConsumeBytesAsString(in.ConsumeIntegralInRange<size_t>(0, 255));
        chunks.append(QByteArray(chunk.data(), qsizetype(chunk.size())));
    }
    switch (kind) {
    case 0:
        Adapter::slotDescription(id, slot, chunks);
        break;
    case 1:
        Adapter::deviceInformation(id, chunks);
        break;
    default:
        Adapter::storeReply(id, slot, chunks.isEmpty() ? QByteArray() : chunks.first().left(8));
        break;
    }
    return 0;
}
