#include "ProgramImage.h"

#include <algorithm>

namespace {

FieldInfo field(const char *name, const QString &location, int offset, quint32 min, quint32 max, quint32 reset,
                int size = 1)
{
    FieldInfo f;
    f.name = QLatin1String(name);
    f.location = location;
    f.offset = offset;
    f.size = size;
    f.min = min;
    f.max = max;
    f.reset = reset;
    return f;
}

void addBand(QList<FieldInfo> &list, const QString &where, int offset)
{
    list << field("bandType", where, offset + BandField::type, 0, 5, 0)
         << field("freqIndex", where, offset + BandField::freqIndex, 0, 121, 0)
         << field("levelIndex", where, offset + BandField::levelIndex, 0, 48, 0)
         << field("qIndex", where, offset + BandField::qIndex, 0, 72, 0);
}

QList<FieldInfo> buildRangedFields()
{
    QList<FieldInfo> list;
    FieldInfo id = field("programId", QString(), ImageOffset::programId, 0, MaxProgramId, 0);
    id.correctable = false;
    list << id;

    list << field("sysFlag0", QString(), ImageOffset::sysFlag0, 0, 1, 0)
         << field("sysFlag1", QString(), ImageOffset::sysFlag1, 0, 1, 0)
         << field("sysValueA", QString(), ImageOffset::sysValueA, 0, 205, 0)
         << field("sysValueB", QString(), ImageOffset::sysValueB, 1, 121, 1)
         << field("sysValueC", QString(), ImageOffset::sysValueC, 0, 181, 0)
         << field("sysFlag2", QString(), ImageOffset::sysFlag2, 0, 1, 0)
         << field("inputSelectMode", QString(), ImageOffset::inputSelectMode, 0, 4, 0);

    for (int i = 0; i < ProgramImage::InputCount; ++i) {
        const QString in = inputName(i);
        list << field("inFlagA", in, ImageOffset::inFlagA + i, 0, 1, 0)
             << field("inFlagB", in, ImageOffset::inFlagB + i, 0, 1, 0);
        for (int v = 0; v < 31; ++v)
            list << field("inTable", in + QLatin1String(" value ") + QString::number(v + 1), inTableOffset(i, v), 0, 48,
                          0);
        list << field("inValueC", in, ImageOffset::inValueC + i, 0, 205, 181)
             << field("peqOn", in, ImageOffset::peqOn + i, 0, 1, 0);
        for (int b = 0; b < ProgramImage::InputBandCount; ++b)
            addBand(list, in + QLatin1String(" band ") + QString::number(b + 1), inputBandOffset(i, b));
    }
    list << field("inputLink", QString(), ImageOffset::inputLink, 0, 1, 0);

    for (int k = 0; k < ProgramImage::OutputCount; ++k) {
        const QString out = QLatin1String("output ") + outputLetter(k);
        const int base = outputOffset(k);
        list << field("linkMask", out, base + OutputField::linkMask, 1, 63, 1)
             << field("source", out, base + OutputField::source, 0, 2, 0)
             << field("hpType", out, base + OutputField::hpType, 0, 11, 0)
             << field("hpFreqIndex", out, base + OutputField::hpFreqIndex, 0, 121, 0)
             << field("lpType", out, base + OutputField::lpType, 0, 11, 0)
             << field("lpFreqIndex", out, base + OutputField::lpFreqIndex, 1, 122, 1);
        for (int b = 0; b < ProgramImage::OutputBandCount; ++b)
            addBand(list, out + QLatin1String(" band ") + QString::number(b + 1), outputBandOffset(k, b));
        list << field("outGain", out, base + OutputField::outGain, 0, 205, 0)
             << field("limiterIndex", out, base + OutputField::limiterIndex, 0, 53, 0)
             << field("delaySteps", out, base + OutputField::delaySteps, 0, MaxDelaySteps, 0, 4)
             << field("phaseInverse", out, base + OutputField::phaseInverse, 0, 1, 0)
             << field("outputOn", out, base + OutputField::outputOn, 0, 1, 0);
    }
    std::stable_sort(list.begin(), list.end(),
                     [](const FieldInfo &a, const FieldInfo &b) { return a.offset < b.offset; });
    return list;
}

} // namespace

QString outputLetter(int output)
{
    return QString(QChar(QLatin1Char('A').unicode() + output));
}

QString inputName(int input)
{
    return QStringLiteral("IN-%1").arg(input + 1);
}

QByteArray padText(const QByteArray &text, int length, char fill)
{
    QByteArray out = text.left(length);
    if (out.size() < length)
        out.append(length - out.size(), fill);
    return out;
}

void ProgramImage::resetToDefaults()
{
    m_bytes.fill(0);
    setByte(ImageOffset::programId, 0);
    setByte(ImageOffset::programValid, 1);
    for (int i = 0; i < 6; ++i)
        setByte(ImageOffset::headerReserved + i, 0x20);
    setBytes(ImageOffset::programName, QByteArray(NameLength, '.'));
    setBytes(ImageOffset::programInfo, QByteArray(InfoLength, '.'));

    setByte(ImageOffset::sysFlag1, 1);
    setByte(ImageOffset::sysValueA, 24);
    setByte(ImageOffset::sysValueB, 68);
    setByte(ImageOffset::sysValueC, 40);
    setByte(ImageOffset::inputSelectMode, 4);

    for (int i = 0; i < InputCount; ++i) {
        setByte(ImageOffset::inFlagA + i, 1);
        setInGain(i, 181);
        for (int b = 0; b < InputBandCount; ++b)
            setInputBand(i, b, PeqBand{});
    }

    for (int k = 0; k < OutputCount; ++k) {
        setLinkMask(k, ownLinkBit(k));
        setSource(k, k < 3 ? 1 : 2);
        setHpFreqIndex(k, 1);
        setLpFreqIndex(k, 69);
        for (int b = 0; b < OutputBandCount; ++b)
            setOutputBand(k, b, PeqBand{});
        setOutGain(k, 181);
        setOutputOn(k, 1);
    }
}

const QList<FieldInfo> &ProgramImage::rangedFields()
{
    static const QList<FieldInfo> fields = buildRangedFields();
    return fields;
}

bool ProgramImage::checkRanges(QList<RangeCorrection> *corrections)
{
    bool dataError = false;
    for (const FieldInfo &f : rangedFields()) {
        const quint32 value = f.size == 4 ? u32(f.offset) : byte(f.offset);
        if (value >= f.min && value <= f.max)
            continue;
        dataError = true;
        RangeCorrection c;
        c.field = f;
        c.found = value;
        if (f.correctable) {
            c.resetTo = f.reset;
            if (f.size == 4)
                setU32(f.offset, f.reset);
            else
                setByte(f.offset, quint8(f.reset));
        } else {
            c.resetTo = value;
            c.kept = true;
        }
        if (corrections)
            corrections->append(c);
    }
    return dataError;
}

QByteArray ProgramImage::toByteArray() const
{
    return QByteArray(reinterpret_cast<const char *>(m_bytes.data()), Size);
}

bool ProgramImage::assign(const QByteArray &bytes)
{
    if (bytes.size() != Size)
        return false;
    std::copy(bytes.cbegin(), bytes.cend(), m_bytes.begin());
    return true;
}

quint32 ProgramImage::u32(int offset) const
{
    return quint32(byte(offset)) | quint32(byte(offset + 1)) << 8 | quint32(byte(offset + 2)) << 16
           | quint32(byte(offset + 3)) << 24;
}

void ProgramImage::setU32(int offset, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        setByte(offset + i, quint8(value >> (8 * i)));
}

QByteArray ProgramImage::bytes(int offset, int length) const
{
    return QByteArray(reinterpret_cast<const char *>(m_bytes.data()) + offset, length);
}

void ProgramImage::setBytes(int offset, const QByteArray &value)
{
    const int n = std::min<int>(int(value.size()), Size - offset);
    for (int i = 0; i < n; ++i)
        setByte(offset + i, quint8(value[i]));
}

QString ProgramImage::programIdText() const
{
    const int id = programId();
    return id > MaxProgramId ? QStringLiteral("XX") : QStringLiteral("%1").arg(id, 2, 10, QLatin1Char('0'));
}

void ProgramImage::setProgramName(const QByteArray &name)
{
    setBytes(ImageOffset::programName, padText(name, NameLength));
}

void ProgramImage::setProgramInfo(const QByteArray &info)
{
    setBytes(ImageOffset::programInfo, padText(info, InfoLength));
}

PeqBand ProgramImage::bandAt(int offset) const
{
    return PeqBand{byte(offset + BandField::type), byte(offset + BandField::freqIndex),
                   byte(offset + BandField::levelIndex), byte(offset + BandField::qIndex)};
}

void ProgramImage::setBandAt(int offset, const PeqBand &b)
{
    setByte(offset + BandField::type, b.type);
    setByte(offset + BandField::freqIndex, b.freqIndex);
    setByte(offset + BandField::levelIndex, b.levelIndex);
    setByte(offset + BandField::qIndex, b.qIndex);
}
