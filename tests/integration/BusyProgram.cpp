#include "BusyProgram.h"

namespace BusyProgram {

namespace {

struct Region {
    int offset;
    int length;
    const char *name;
};

// The fields the range check does not name.
constexpr Region Regions[] = {
    {ImageOffset::programId, 1, "programId"},
    {ImageOffset::programValid, 1, "programValid"},
    {ImageOffset::recallLock, 1, "recallLock"},
    {ImageOffset::writeProtect, 1, "writeProtect"},
    {ImageOffset::headerReserved, 6, "headerReserved"},
    {ImageOffset::programName, ProgramImage::NameLength, "programName"},
    {ImageOffset::programInfo, ProgramImage::InfoLength, "programInfo"},
    {ImageOffset::sysReserved, 8, "sysReserved"},
    {ImageOffset::inGain, 2, "inGain"},
    {ImageOffset::inReserved1, 1, "inReserved"},
    {ImageOffset::inMute, 2, "inMute"},
    {ImageOffset::inReserved2, 18, "inReserved"},
    {ImageOffset::masterDelay, 8, "masterDelay"},
    {ImageOffset::imageTrailer, 14, "imageTrailer"},
};

QString fieldAt(int offset)
{
    for (const FieldInfo &f : ProgramImage::rangedFields())
        if (offset >= f.offset && offset < f.offset + f.size)
            return f.label();
    for (const Region &r : Regions)
        if (offset >= r.offset && offset < r.offset + r.length)
            return QString::fromLatin1(r.name);
    if (offset >= ImageOffset::outputs && offset < ImageOffset::imageTrailer) {
        const int output = (offset - ImageOffset::outputs) / OutputField::size;
        return QStringLiteral("outReserved (output %1)").arg(outputLetter(output));
    }
    return QStringLiteral("byte");
}

} // namespace

ProgramImage make()
{
    ProgramImage p;
    p.setProgramId(23);
    p.setByte(ImageOffset::recallLock, 1);
    p.setByte(ImageOffset::writeProtect, 1);
    p.setBytes(ImageOffset::headerReserved, QByteArray("\x01Hdr\x7f\xfe", 6));
    p.setProgramName("Hall 3 / Balcony-Left");
    p.setProgramInfo("Delay towers +4.5 ms; subs cardioid; limiters 6 dB under clip ~ foyer caf\xe9 [stage] "
                     "{rev.7} \"tour\" 100% & <ok>, last edit 12:40");

    p.setByte(ImageOffset::sysFlag0, 1);
    p.setByte(ImageOffset::sysFlag1, 0);
    p.setByte(ImageOffset::sysValueA, 200);
    p.setByte(ImageOffset::sysValueB, 120);
    p.setByte(ImageOffset::sysValueC, 3);
    p.setByte(ImageOffset::sysFlag2, 1);
    p.setInputSelectMode(2);
    p.setBytes(ImageOffset::sysReserved, QByteArray("\x11\x22\x33\x44\x55\x66\x77\x88", 8));

    for (int i = 0; i < ProgramImage::InputCount; ++i) {
        p.setByte(pairedInputOffset(ImageOffset::inFlagA, i), 0);
        p.setByte(pairedInputOffset(ImageOffset::inFlagB, i), 1);
        for (int v = 0; v < 31; ++v)
            p.setByte(inTableOffset(i, v), quint8((v * 5 + i * 11 + 1) % 49));
        for (int b = 0; b < ProgramImage::InputBandCount; ++b)
            p.setInputBand(i, b,
                           PeqBand{quint8((b + i) % 6), quint8((b * 11 + i * 3 + 2) % 122),
                                   quint8((b * 4 + i * 7) % 49), quint8((b * 7 + i * 13) % 73)});
        p.setPeqOn(i, 1);
        p.setInMute(i, 1);
    }
    // the ends of the ranges, and a band frequency of 0 (taken as step 1)
    p.setInputBand(0, 10, PeqBand{5, 121, 48, 72});
    p.setInputBand(1, 10, PeqBand{4, 0, 0, 0});
    p.setByte(pairedInputOffset(ImageOffset::inValueC, 0), 205);
    p.setByte(pairedInputOffset(ImageOffset::inValueC, 1), 7);
    p.setInputLink(true);
    p.setInGain(0, 205);
    p.setInGain(1, 1);
    p.setByte(ImageOffset::inReserved1, 0x5a);
    for (int j = 0; j < 18; ++j)
        p.setByte(ImageOffset::inReserved2 + j, quint8(0xa0 + j));
    p.setMasterDelay(0, MaxDelaySteps);
    p.setMasterDelay(1, 0x89abcdefu); // every hex digit, most significant first

    const int masks[] = {0x30, 0x30, 0x0c, 0x0c, 0x03, 0x03};
    const int sources[] = {0, 2, 0, 1, 0, 1};
    const int gains[] = {0, 205, 150, 151, 152, 1};
    const int limiters[] = {53, 1, 5, 20, 40, 33};
    const quint32 delays[] = {MaxDelaySteps, 1, 64, 77777, 100000, 3};
    for (int k = 0; k < ProgramImage::OutputCount; ++k) {
        p.setLinkMask(k, masks[k]);
        p.setSource(k, sources[k]);
        p.setHpType(k, 1 + 2 * k);
        p.setHpFreqIndex(k, k == 0 ? 121 : k == 1 ? HighPassOff : 10 + 20 * k);
        p.setLpType(k, 11 - k);
        p.setLpFreqIndex(k, k == 0 ? LowPassOff : k == 1 ? 1 : 100 - 7 * k);
        for (int b = 0; b < ProgramImage::OutputBandCount; ++b)
            p.setOutputBand(k, b,
                            PeqBand{quint8((k + b) % 5 + 1), quint8((k * 19 + b * 7) % 121 + 1),
                                    quint8((k * 8 + b * 3) % 49), quint8((k * 11 + b * 5) % 73)});
        p.setOutGain(k, gains[k]);
        p.setLimiterIndex(k, limiters[k]);
        p.setDelaySteps(k, delays[k]);
        p.setPhaseInverse(k, k % 2 == 0 ? 1 : 0);
        p.setOutputOn(k, k == 2 ? 0 : 1);
    }
    p.setPhaseInverse(1, 1);
    markReserved(p, 0xc0);
    return p;
}

void copyReserved(ProgramImage &to, const ProgramImage &from)
{
    to.setBytes(ImageOffset::headerReserved, from.bytes(ImageOffset::headerReserved, 6));
    to.setBytes(ImageOffset::sysReserved, from.bytes(ImageOffset::sysReserved, 8));
    for (int k = 0; k < ProgramImage::OutputCount; ++k) {
        const int at = outputOffset(k) + OutputField::outReserved;
        to.setBytes(at, from.bytes(at, 2));
    }
    to.setBytes(ImageOffset::imageTrailer, from.bytes(ImageOffset::imageTrailer, 14));
}

void markReserved(ProgramImage &image, quint8 seed)
{
    auto fill = [&image, seed](int offset, int length, int salt) {
        for (int j = 0; j < length; ++j)
            image.setByte(offset + j, quint8(seed + salt + j));
    };
    fill(ImageOffset::headerReserved, 6, 0);
    fill(ImageOffset::sysReserved, 8, 6);
    for (int k = 0; k < ProgramImage::OutputCount; ++k)
        fill(outputOffset(k) + OutputField::outReserved, 2, 14 + 2 * k);
    fill(ImageOffset::imageTrailer, 14, 26);
}

QStringList differences(const ProgramImage &actual, const ProgramImage &expected)
{
    QStringList out;
    for (int offset = 0; offset < ProgramImage::Size; ++offset) {
        if (actual.byte(offset) != expected.byte(offset))
            out << QStringLiteral("%1 @%2: %3 / %4")
                       .arg(fieldAt(offset))
                       .arg(offset)
                       .arg(actual.byte(offset))
                       .arg(expected.byte(offset));
    }
    return out;
}

} // namespace BusyProgram
