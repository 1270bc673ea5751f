/*
 * Encodes a program image as a download frame, decodes an upload reply into an image, and makes
 * random images. Encoder and decoder walk the same byteRuns() and wordFields() tables, with
 * positions moved by UploadShift in a reply. They are not each other's inverse on one text: the
 * decoder also converts three system values that the encoder writes as they are.
 */
#include "ProgramSide.h"

#include "link/ProgramFrameLayout.h"

namespace ProgramSide {

namespace L = ProgramFrameLayout;

namespace {

QByteArray hex(quint32 value, int digits)
{
    return QByteArray::number(value, 16).toUpper().rightJustified(digits, '0');
}

// A failed read clears ok and returns 0, a good one leaves ok alone, so a run of calls can share
// one flag.
int readHex(const QByteArray &text, int pos, int digits, bool *ok)
{
    bool good = false;
    const int v = int(text.mid(pos, digits).toUInt(&good, 16));
    if (!good)
        *ok = false;
    return v;
}

} // namespace

QByteArray downloadFrame(const ProgramImage &image, const QByteArray &id)
{
    // A position that nothing writes stays "?", which is no hex digit. Each later replace must put
    // in as many characters as it takes out, or all positions behind it shift.
    QByteArray f(L::DownloadLength, '?');
    f.replace(0, 7, "(" + id + "P000");
    f.replace(L::DownloadRecallLock, 2, image.byte(ImageOffset::recallLock) == 1 ? "FF" : "00");
    // The senses are opposite: a set recall lock is "FF", a set write protection "00".
    f.replace(L::DownloadWriteProtect, 2, image.byte(ImageOffset::writeProtect) == 1 ? "00" : "FF");
    for (int i = 0; i < 6; ++i)
        f.replace(L::DownloadHeaderReserved + 2 * i, 2, hex(image.byte(ImageOffset::headerReserved + i), 2));
    f.replace(L::DownloadName, ProgramImage::NameLength, image.programName());
    f.replace(L::DownloadInfo, ProgramImage::InfoLength, image.programInfo());
    // A run's bytes lie stride apart in the image but side by side in the frame: j = 2 reads
    // offset + 2 * stride and writes at position + 4.
    for (const L::ByteRun &run : L::byteRuns())
        for (int j = 0; j < run.count; ++j)
            f.replace(run.position + 2 * j, 2, hex(image.byte(run.offset + run.stride * j), 2));
    for (const L::WordField &w : L::wordFields())
        f.replace(w.position, 8, hex(image.u32(w.offset), 8));
    return f;
}

// Fields are stored as they are read, so a false return after the length check leaves the image
// partly overwritten.
bool decodeUpload(const QByteArray &reply, ProgramImage *image)
{
    if (reply.size() != L::UploadLength)
        return false;
    bool ok = true;
    image->setProgramId(readHex(reply, L::UploadProgramId, 2, &ok));
    image->setByte(ImageOffset::programValid, reply.mid(L::UploadProgramValid, 2) == "00" ? 1 : 0);
    image->setByte(ImageOffset::recallLock, reply.mid(L::UploadRecallLock, 2) == "00" ? 0 : 1);
    image->setByte(ImageOffset::writeProtect, reply.mid(L::UploadWriteProtect, 2) == "00" ? 1 : 0);
    image->setBytes(ImageOffset::programName, reply.mid(L::UploadName, ProgramImage::NameLength));
    image->setBytes(ImageOffset::programInfo, reply.mid(L::UploadInfo, ProgramImage::InfoLength));
    for (const L::ByteRun &run : L::byteRuns()) {
        for (int j = 0; j < run.count; ++j) {
            const int pos = run.position + 2 * j + L::UploadShift;
            if (pos >= L::UploadSysReservedStart && pos <= L::UploadSysReservedEnd)
                continue;
            const int offset = run.offset + run.stride * j;
            int v = readHex(reply, pos, 2, &ok);
            // A reply byte of 18 hex is 24, so sysValueA becomes 205 - 24 = 181. A result below
            // zero wraps in quint8: 0 for sysValueB is stored as 255.
            if (offset == ImageOffset::sysValueA)
                v = 205 - v;
            else if (offset == ImageOffset::sysValueB)
                v = v - 1;
            else if (offset == ImageOffset::sysValueC)
                v = 181 - v;
            image->setByte(offset, quint8(v));
        }
    }
    for (const L::WordField &w : L::wordFields())
        image->setU32(w.offset, quint32(reply.mid(w.position + L::UploadShift, 8).toUInt(&ok, 16)));
    // The check runs on a copy, so nothing it may change reaches the caller's image.
    ProgramImage checked = *image;
    return ok && !checked.checkRanges();
}

ProgramImage randomImage(QRandomGenerator &random)
{
    ProgramImage image;
    for (const FieldInfo &f : ProgramImage::rangedFields()) {
        quint32 max = f.max;
        if (f.offset == ImageOffset::sysValueB)
            max = 120; // 121 cannot come back through the upload conversion
        // bounded() leaves out its upper end, hence the + 1; it is done in 64 bits because a span
        // of 0xFFFFFFFF would wrap to 0 in quint32.
        const quint32 v = f.min + quint32(random.bounded(qint64(max - f.min) + 1));
        if (f.size == 4)
            image.setU32(f.offset, v);
        else
            image.setByte(f.offset, quint8(v));
    }
    image.setProgramId(1);
    auto text = [&random](int length) {
        QByteArray t;
        while (t.size() < length) {
            const char c = char(0x20 + random.bounded(0xE0));
            if (c != '(')
                t.append(c);
        }
        return t;
    };
    image.setProgramName(text(ProgramImage::NameLength));
    image.setProgramInfo(text(ProgramImage::InfoLength));
    image.setByte(ImageOffset::recallLock, quint8(random.bounded(2)));
    image.setByte(ImageOffset::writeProtect, quint8(random.bounded(2)));
    for (int i = 0; i < 6; ++i)
        image.setByte(ImageOffset::headerReserved + i, quint8(random.bounded(256)));
    for (int i = 0; i < 8; ++i)
        image.setByte(ImageOffset::sysReserved + i, quint8(random.bounded(256)));
    for (int i = 0; i < 2; ++i) {
        image.setInGain(i, random.bounded(256));
        image.setInMute(i, random.bounded(256));
        image.setMasterDelay(i, random.generate());
    }
    image.setByte(ImageOffset::inReserved1, quint8(random.bounded(256)));
    for (int i = 0; i < 18; ++i)
        image.setByte(ImageOffset::inReserved2 + i, quint8(random.bounded(256)));
    return image;
}

} // namespace ProgramSide
