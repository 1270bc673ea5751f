/*
 * Converts a program image to and from the device's text frames, in which numbers travel as pairs
 * of hex digits. The offsets and positions come from the tables of ProgramFrameLayout, so reading
 * and writing follow one description. readDownload() works on a copy that replaces the caller's
 * image only after the last check, while the two reply builders append their parts strictly in
 * frame order, since nothing but that order fixes the positions.
 */
#include "DeviceFrames.h"

#include "link/ProgramFrameLayout.h"

#include <algorithm>

namespace DeviceFrames {

namespace L = ProgramFrameLayout;

namespace {

QString badHex(int pos)
{
    return QStringLiteral("no hex digit at position %1").arg(pos);
}

// The status pairs differ in polarity: with `zeroMeansSet`, a set flag is sent as "00", otherwise
// as "FF". A protected program thus gives "00", but a recall-locked one "FF".
QByteArray statusHex(bool zeroMeansSet, bool set)
{
    return (set == zeroMeansSet) ? QByteArrayLiteral("00") : QByteArrayLiteral("FF");
}

} // namespace

int hexByte(const QByteArray &text, int pos)
{
    const std::optional<quint32> v = L::readHex(text, pos, 2);
    return v ? int(*v) : -1;
}

bool readDownload(const QByteArray &frame, ProgramImage *image, QString *problem)
{
    auto fail = [problem](const QString &why) {
        if (problem)
            *problem = why;
        return false;
    };
    if (frame.size() != L::DownloadLength)
        return fail(QStringLiteral("%1 characters instead of %2").arg(frame.size()).arg(L::DownloadLength));

    ProgramImage next = *image;
    next.setByte(ImageOffset::programValid, 1);

    // Any nonzero pair locks, while only "00" protects, so "01" in both places means locked and
    // unprotected.
    const int lock = hexByte(frame, L::DownloadRecallLock);
    if (lock < 0)
        return fail(badHex(L::DownloadRecallLock));
    next.setByte(ImageOffset::recallLock, lock != 0 ? 1 : 0); // "FF" locked
    const int protect = hexByte(frame, L::DownloadWriteProtect);
    if (protect < 0)
        return fail(badHex(L::DownloadWriteProtect));
    next.setByte(ImageOffset::writeProtect, protect == 0 ? 1 : 0); // "00" protected
    for (int i = 0; i < 6; ++i) {
        const int v = hexByte(frame, L::DownloadHeaderReserved + 2 * i);
        if (v < 0)
            return fail(badHex(L::DownloadHeaderReserved + 2 * i));
        next.setByte(ImageOffset::headerReserved + i, quint8(v));
    }
    next.setBytes(ImageOffset::programName, frame.mid(L::DownloadName, ProgramImage::NameLength));
    next.setBytes(ImageOffset::programInfo, frame.mid(L::DownloadInfo, ProgramImage::InfoLength));

    // The pairs of a run are adjacent in the frame but `stride` bytes apart in the image: the
    // third pair (j = 2) is read at position + 4 and stored at offset + 2 * stride.
    for (const L::ByteRun &run : L::byteRuns()) {
        for (int j = 0; j < run.count; ++j) {
            const int pos = run.position + 2 * j;
            const int v = hexByte(frame, pos);
            if (v < 0)
                return fail(badHex(pos));
            next.setByte(run.offset + run.stride * j, quint8(v));
        }
    }
    // Four pairs, most significant first: "0000012C" becomes 300.
    for (const L::WordField &w : L::wordFields()) {
        quint32 value = 0;
        for (int i = 0; i < 4; ++i) {
            const int v = hexByte(frame, w.position + 2 * i);
            if (v < 0)
                return fail(badHex(w.position + 2 * i));
            value = value << 8 | quint32(v);
        }
        next.setU32(w.offset, value);
    }

    // Hex pairs can hold values the image must not, so the ranges are checked once all fields are
    // in the copy.
    for (const FieldInfo &f : ProgramImage::rangedFields()) {
        if (!f.correctable)
            continue; // the program number is not part of a download
        const quint32 value = f.size == 4 ? next.u32(f.offset) : next.byte(f.offset);
        if (value < f.min || value > f.max)
            return fail(QStringLiteral("%1 is %2, outside %3..%4").arg(f.label()).arg(value).arg(f.min).arg(f.max));
    }
    *image = next;
    return true;
}

QByteArray uploadReply(const ProgramImage &image, const QByteArray &id)
{
    QByteArray reply;
    reply.reserve(L::UploadLength);
    reply += '(';
    reply += id;
    reply += 'Q';
    reply += "0000000"; // 4 .. 10, not read by the program
    // Characters 11 and 12, in hex: program 50 is sent as "32".
    QByteArray number(2, '0');
    L::writeHex(number, 0, image.programId(), 2);
    reply += number;
    reply += statusHex(true, image.byte(ImageOffset::programValid) != 0); // "00" valid
    reply += statusHex(false, image.byte(ImageOffset::recallLock) != 0);  // "00" not locked
    reply += statusHex(true, image.byte(ImageOffset::writeProtect) != 0); // "00" protected
    reply += "000000000000";                                              // 19 .. 30, not read by the program
    reply += image.programName();
    reply += image.programInfo();

    // Converted in a copy, since the caller's image must keep the stored values. A stored A of 5
    // is sent as 200, B of 7 as 8 and C of 1 as 180. The limits keep each result within a byte, at
    // the price that a B of 255 comes back as 254.
    ProgramImage sent = image;
    const int a = image.byte(ImageOffset::sysValueA);
    const int b = image.byte(ImageOffset::sysValueB);
    const int c = image.byte(ImageOffset::sysValueC);
    sent.setByte(ImageOffset::sysValueA, quint8(std::max(0, 205 - a)));
    sent.setByte(ImageOffset::sysValueB, quint8(std::min(255, b + 1)));
    sent.setByte(ImageOffset::sysValueC, quint8(std::max(0, 181 - c)));
    reply += L::sharedPart(sent);
    return reply;
}

QByteArray slotDescription(int slot, const ProgramImage &image, const QByteArray &id)
{
    QByteArray text;
    text.reserve(DescriptionLength);
    text += '(';
    text += id;
    text += 'I';
    // Decimal, unlike the program number of the upload reply: slot 7 becomes "007".
    text += QByteArray::number(slot).rightJustified(3, '0');
    text += "000000"; // 7 .. 12, not read by the program
    text += statusHex(true, image.byte(ImageOffset::programValid) != 0);
    text += statusHex(false, image.byte(ImageOffset::recallLock) != 0);
    text += statusHex(true, image.byte(ImageOffset::writeProtect) != 0);
    text += "000000000000"; // 19 .. 30
    text += image.programName();
    text += image.programInfo();
    return text;
}

} // namespace DeviceFrames
