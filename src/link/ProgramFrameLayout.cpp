/*
 * Holds the map between program image and frame text as two tables, one of bytes and one of 32-bit
 * delays, with the hex helpers to write and read them. sharedPart() writes by walking both tables;
 * a reader can walk the same ones with the reply's shift added, so that a changed position moves
 * both directions together. The tables are built on first use and then stay as they are.
 */
#include "ProgramFrameLayout.h"

#include "model/ProgramImage.h"

namespace ProgramFrameLayout {

namespace {

// An output's block fills 52 characters: 36 for 18 bytes, 4 for two, 8 for the delay at 40 and 4
// for two more. From 710 on the frame has room for (1022 - 710) / 52 = 6 blocks.
constexpr int OutputStart = 710;
constexpr int OutputLength = 52;

} // namespace

const QList<ByteRun> &byteRuns()
{
    static const QList<ByteRun> runs = [] {
        // The two input tables alternate byte by byte in the image but follow one another in the
        // frame, hence the stride of 2.
        QList<ByteRun> r{
            {300, ImageOffset::systemBlock, 15, 1}, {330, ImageOffset::inFlagA, 4, 1},
            {338, ImageOffset::inTable, 31, 2},     // IN-1 values
            {400, ImageOffset::inTable + 1, 31, 2}, // IN-2 values
            {462, ImageOffset::inValueC, 5, 1},     {472, ImageOffset::inPeq, 88, 1},
            {648, ImageOffset::inGain, 23, 1},
        };
        for (int k = 0; k < ProgramImage::OutputCount; ++k) {
            const int pos = OutputStart + OutputLength * k;
            const int base = outputOffset(k);
            r.append({pos, base, 18, 1});                                 // link mask .. third band
            r.append({pos + 36, base + OutputField::outGain, 2, 1});      // gain, limiter
            r.append({pos + 48, base + OutputField::phaseInverse, 2, 1}); // polarity, on
        }
        return r;
    }();
    return runs;
}

const QList<WordField> &wordFields()
{
    static const QList<WordField> words = [] {
        QList<WordField> w{
            {694, masterDelayOffset(0)},
            {702, masterDelayOffset(1)},
        };
        for (int k = 0; k < ProgramImage::OutputCount; ++k)
            w.append({OutputStart + OutputLength * k + 40, outputOffset(k) + OutputField::delaySteps});
        return w;
    }();
    return words;
}

QByteArray hex(quint32 value, int digits)
{
    QByteArray text(digits, '0');
    writeHex(text, 0, value, digits);
    return text;
}

// Fills from the last digit backwards and drops what does not fit: 0x123 in two digits becomes
// "23".
void writeHex(QByteArray &text, int position, quint32 value, int digits)
{
    static const char Digits[] = "0123456789ABCDEF";
    for (int i = digits - 1; i >= 0; --i) {
        text[position + i] = Digits[value & 0xF];
        value >>= 4;
    }
}

std::optional<quint32> readHex(const QByteArray &text, int position, int digits)
{
    if (position < 0 || position + digits > text.size())
        return std::nullopt;
    quint32 value = 0;
    for (int i = 0; i < digits; ++i) {
        const char c = text[position + i];
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else
            return std::nullopt;
        // "1A" gives 1, then 1 * 16 + 10 = 26.
        value = value << 4 | quint32(d);
    }
    return value;
}

QByteArray sharedPart(const ProgramImage &image)
{
    // This text starts at frame position 300, so that much is taken off: the byte for 338 lands at
    // 38.
    QByteArray part(DownloadLength - SharedStart, '0');
    for (const ByteRun &run : byteRuns())
        for (int j = 0; j < run.count; ++j)
            writeHex(part, run.position - SharedStart + 2 * j, image.byte(run.offset + run.stride * j), 2);
    for (const WordField &w : wordFields())
        writeHex(part, w.position - SharedStart, image.u32(w.offset), 8);
    return part;
}

} // namespace ProgramFrameLayout
