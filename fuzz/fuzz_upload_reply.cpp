// Fuzzes the reply to "Q000" (the whole-program upload, also read after a
// program recall): its decoding into the program image, over two different
// images.

#include "link/ProgramFrameLayout.h"
#include "link/ProgramFrames.h"
#include "model/ProgramImage.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void broken(const char *what)
{
    std::fprintf(stderr, "fuzz_upload_reply: %s\n", what);
    std::abort();
}

// The bytes no reply may change.
QByteArray keptBytes(const ProgramImage &image)
{
    QByteArray kept = image.bytes(ImageOffset::headerReserved, 6) + image.bytes(ImageOffset::sysReserved, 8)
                      + image.bytes(ImageOffset::imageTrailer, 14);
    for (int k = 0; k < ProgramImage::OutputCount; ++k)
        kept += image.bytes(outputOffset(k) + OutputField::outReserved, 2);
    return kept;
}

void decodeOver(const QByteArray &reply, ProgramImage image)
{
    const QByteArray kept = keptBytes(image);
    const UploadDecode decode = decodeUpload(reply, image);
    if (keptBytes(image) != kept)
        broken("a reply changed bytes it does not carry");
    if (decode.dataError != !decode.issues.isEmpty())
        broken("data error and issues disagree");

    // Every field the reply carries went through its range: the image's own
    // range check finds nothing left to correct. Two exceptions: a programId
    // above 50 is only ever reported, and sysValueB arrives one higher than
    // it is kept, so a received 1 is kept as 0, below the range of a file.
    QList<RangeCorrection> left;
    image.checkRanges(&left);
    for (const RangeCorrection &c : left) {
        if (c.kept || (c.field.offset == ImageOffset::sysValueB && c.found == 0))
            continue;
        std::fprintf(stderr, "%s: %u\n", qPrintable(c.field.label()), unsigned(c.found));
        broken("the decoder left a field out of range");
    }

    // What the program would send back is always a well-formed frame.
    const QByteArray frame = buildDownloadFrame(image, "01");
    if (frame.size() != ProgramFrameLayout::DownloadLength)
        broken("download frame of the wrong length");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray reply(reinterpret_cast<const char *>(data), qsizetype(size));

    // The connect sequence hands over only replies of exactly 1030
    // characters; the decoder promises to take any text, so it gets all.
    ProgramImage startUp;
    startUp.resetToDefaults();
    decodeOver(reply, startUp);

    ProgramImage filled;
    filled.assign(QByteArray(ProgramImage::Size, '\xA5'));
    decodeOver(reply, filled);
    return 0;
}
