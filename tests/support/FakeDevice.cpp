/*
 * Plays the device's side of the protocol on a fake link. The constructor installs answer() as the
 * link's responder, which picks a reply by the frame's body and queues it on the link. Both
 * program directions lean on the real frame code: uploadReply() takes its tail from a download
 * frame, and takeDownload() rewrites a download as an upload reply for decodeUpload(). The
 * responder holds a pointer to this object, so the object must live as long as the link may be
 * written to.
 */
#include "FakeDevice.h"

#include "FakeSerialLink.h"

#include "link/ProgramFrameLayout.h"
#include "link/ProgramFrames.h"

namespace {

// Keeps the low eight bits: 10 gives "0A" and -1 gives "FF".
QByteArray hex2(int v)
{
    return QByteArray::number(v & 0xFF, 16).toUpper().rightJustified(2, '0');
}

// Text that is not hex, or lies past the end, reads as 0.
int hexAt(const QByteArray &text, int position)
{
    bool ok = false;
    const int v = text.mid(position, 2).toInt(&ok, 16);
    return ok ? v : 0;
}

// The system values in the device's own form, and back.
void toDeviceForm(QByteArray &reply)
{
    // For example "0A" is 10, and 205 - 10 = 195 gives "C3". Each replacement is two digits for
    // two, so the later positions hold.
    reply.replace(312, 2, hex2(205 - hexAt(reply, 312)));
    reply.replace(314, 2, hex2(hexAt(reply, 314) + 1));
    reply.replace(316, 2, hex2(181 - hexAt(reply, 316)));
}

} // namespace

FakeDevice::FakeDevice(FakeSerialLink &link, const QByteArray &deviceId)
    : id(deviceId)
{
    meterFrame = meterFrameText(id, {50, 50, 50, 50, 50, 50, 50, 50});
    link.setResponder([this](FakeSerialLink &l, const QByteArray &frame) { answer(l, frame); });
}

QByteArray FakeDevice::uploadReply(const ProgramImage &image, const QByteArray &deviceId, int programId)
{
    const QByteArray download = buildDownloadFrame(image, deviceId);
    QByteArray reply = '(' + deviceId + 'Q' + "0000000" + hex2(programId);
    // The flags differ in sense: a set programValid or writeProtect is "00", a set recallLock is
    // "01".
    reply += image.byte(ImageOffset::programValid) ? "00" : "01";
    reply += image.byte(ImageOffset::recallLock) ? "01" : "00";
    reply += image.byte(ImageOffset::writeProtect) ? "00" : "01";
    reply += "000000000000";
    reply += image.programName() + image.programInfo();
    reply += download.mid(ProgramFrameLayout::SharedStart);
    toDeviceForm(reply);
    return reply;
}

void FakeDevice::takeDownload(const QByteArray &frame, ProgramImage &into)
{
    if (frame.size() != ProgramFrameLayout::DownloadLength)
        return;
    // Read it through the upload decoder: same fields, eight places further.
    QByteArray reply = frame.left(3) + 'Q' + "0000000" + hex2(into.programId());
    reply += "00";
    // A download marks the lock with "FF", the upload form with "01"; any other text counts as
    // unlocked.
    reply += frame.mid(ProgramFrameLayout::DownloadRecallLock, 2) == "FF" ? "01" : "00";
    reply += frame.mid(ProgramFrameLayout::DownloadWriteProtect, 2) == "00" ? "00" : "01";
    reply += "000000000000";
    reply += frame.mid(ProgramFrameLayout::DownloadName, ProgramImage::NameLength + ProgramImage::InfoLength);
    reply += frame.mid(ProgramFrameLayout::SharedStart);
    // The download holds plain values, so they are converted here for decodeUpload() to convert
    // back.
    toDeviceForm(reply);
    const QByteArray reserved = frame.mid(ProgramFrameLayout::DownloadHeaderReserved, 12);
    decodeUpload(reply, into);
    // The reply built above has zeros in place of these digits, so they are copied separately,
    // after decoding.
    for (int i = 0; i < 6; ++i)
        into.setByte(ImageOffset::headerReserved + i, quint8(hexAt(reserved, 2 * i)));
    // Two digits make a byte: i = 3 reads places 320 and 321.
    for (int i = 0; i < 8; ++i)
        into.setByte(ImageOffset::sysReserved + i, quint8(hexAt(frame, 314 + 2 * i)));
}

QByteArray FakeDevice::meterFrameText(const QByteArray &deviceId, const std::array<int, 8> &levels,
                                      const std::array<int, 6> &flags)
{
    QByteArray frame = '(' + deviceId + 'M';
    for (const int level : levels)
        frame += QByteArray::number(level).rightJustified(3, '0');
    // With a two-character id and levels of at most three digits, the frame is 4 + 24 + 18 + 6 =
    // 52 characters.
    frame += QByteArray(18, '0');
    for (const int flag : flags)
        frame += char('0' + flag);
    return frame;
}

void FakeDevice::answer(FakeSerialLink &link, const QByteArray &frame)
{
    if (silent || !frame.startsWith('(' + id))
        return;
    // Cutting three characters assumes a two-character id after the bracket.
    const QByteArray body = frame.mid(3);
    if (body == "hello" || body == "bye") {
        link.queueReply(frame, replyDelayMs);
    } else if (body.startsWith("P000")) {
        takeDownload(frame, program);
        ++downloads;
        link.queueReply(frame.left(3) + "P001", replyDelayMs);
    } else if (body == "Q000") {
        link.queueReply(uploadReply(program, id, programId), replyDelayMs);
    } else if (body == "ME") {
        link.queueReply(meterFrame, replyDelayMs);
    } else {
        link.queueReply(frame, replyDelayMs);
    }
}
