#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <cstdint>

// Byte offsets of the fields of one device program (the 674-byte block that
// the device, the configuration files and every panel share). Two-element
// input fields hold IN-1 at the listed offset and IN-2 at the next one.
namespace ImageOffset {
constexpr int programId = 0;
constexpr int programValid = 1;
constexpr int recallLock = 2;
constexpr int writeProtect = 3;
constexpr int headerReserved = 4; // 6 bytes
constexpr int programName = 10;   // 21 characters
constexpr int programInfo = 31;   // 256 characters

constexpr int systemBlock = 287; // 15 bytes
constexpr int sysFlag0 = 287;
constexpr int sysFlag1 = 288;
constexpr int sysValueA = 289;
constexpr int sysValueB = 290;
constexpr int sysValueC = 291;
constexpr int sysFlag2 = 292;
constexpr int inputSelectMode = 293;
constexpr int sysReserved = 294; // 8 bytes

constexpr int inFlagA = 302;     // paired
constexpr int inFlagB = 304;     // paired
constexpr int inTable = 306;     // 2 x 31, interleaved
constexpr int inValueC = 368;    // paired
constexpr int inputLink = 370;   // one byte for both inputs
constexpr int peqOn = 371;       // paired
constexpr int inPeq = 373;       // 22 bands, interleaved
constexpr int inGain = 461;      // paired
constexpr int inReserved1 = 463; // 1 byte
constexpr int inMute = 464;      // paired
constexpr int inReserved2 = 466; // 18 bytes
constexpr int masterDelay = 484; // 2 x 32 bit, little-endian

constexpr int outputs = 492;      // 6 x 28
constexpr int imageTrailer = 660; // 14 bytes
} // namespace ImageOffset

// Byte offsets inside one 28-byte output record.
namespace OutputField {
constexpr int linkMask = 0;
constexpr int source = 1;
constexpr int hpType = 2;
constexpr int hpFreqIndex = 3;
constexpr int lpType = 4;
constexpr int lpFreqIndex = 5;
constexpr int peq = 6; // 3 bands of 4 bytes
constexpr int outGain = 18;
constexpr int limiterIndex = 19;
constexpr int delaySteps = 20; // 32 bit, little-endian
constexpr int phaseInverse = 24;
constexpr int outputOn = 25;
constexpr int outReserved = 26; // 2 bytes
constexpr int size = 28;
} // namespace OutputField

// Byte offsets inside one 4-byte equaliser band.
namespace BandField {
constexpr int type = 0;
constexpr int freqIndex = 1;
constexpr int levelIndex = 2;
constexpr int qIndex = 3;
} // namespace BandField

// Location rules. Bands count from 0 (band 0 is the first band), inputs are
// 0 = IN-1 and 1 = IN-2, outputs 0 = A .. 5 = F.
constexpr int inputBandOffset(int input, int band)
{
    return ImageOffset::inPeq + 8 * band + 4 * input;
}
constexpr int outputOffset(int output)
{
    return ImageOffset::outputs + OutputField::size * output;
}
constexpr int outputBandOffset(int output, int band)
{
    return outputOffset(output) + OutputField::peq + 4 * band;
}
constexpr int pairedInputOffset(int firstOffset, int input)
{
    return firstOffset + input;
}
// value v = 0 .. 30 of the opaque input table
constexpr int inTableOffset(int input, int value)
{
    return ImageOffset::inTable + 2 * value + input;
}
constexpr int masterDelayOffset(int input)
{
    return ImageOffset::masterDelay + 4 * input;
}

struct PeqBand {
    quint8 type = 0;
    quint8 freqIndex = 69;
    quint8 levelIndex = 24;
    quint8 qIndex = 46;
    bool operator==(const PeqBand &) const = default;
};

// Frequency step codes with a special meaning.
constexpr int HighPassOff = 0;
constexpr int LowPassOff = 122;
constexpr quint32 MaxDelaySteps = 131071;
constexpr int MaxProgramId = 50;

// One field that the range check looks at, with where it lies and what it is
// reset to. `location` names the channel / band it belongs to ("" for
// device-wide fields, "IN-1", "output C", "IN-2 band 4", "IN-1 value 7").
struct FieldInfo {
    QString name;
    QString location;
    int offset = 0;
    int size = 1; // 1 or 4 bytes
    quint32 min = 0;
    quint32 max = 0;
    quint32 reset = 0;
    bool correctable = true; // false for programId: reported, never changed
    QString label() const
    {
        return location.isEmpty() ? name : name + QLatin1String(" (") + location + QLatin1Char(')');
    }
};

struct RangeCorrection {
    FieldInfo field;
    quint32 found = 0;
    quint32 resetTo = 0; // equal to found when the field is only reported
    bool kept = false;   // true for programId above 50
};

class ProgramImage
{
public:
    static constexpr int Size = 674;
    static constexpr int InputCount = 2;
    static constexpr int OutputCount = 6;
    static constexpr int InputBandCount = 11;
    static constexpr int OutputBandCount = 3;
    static constexpr int NameLength = 21;
    static constexpr int InfoLength = 256;

    ProgramImage() { resetToDefaults(); }

    // Every field to its start-up value; the trailer and every unlisted byte zero.
    void resetToDefaults();

    // Checks every field that has a range, resets each bad one to its reset
    // value (programId only reported), and returns true when any was bad.
    bool checkRanges(QList<RangeCorrection> *corrections = nullptr);

    // The fields the range check covers, in offset order.
    static const QList<FieldInfo> &rangedFields();

    // Raw bytes, for files and the whole-program frames.
    const quint8 *data() const { return m_bytes.data(); }
    QByteArray toByteArray() const;
    // Replaces all 674 bytes; false (image unchanged) unless exactly 674 given.
    bool assign(const QByteArray &bytes);
    bool operator==(const ProgramImage &) const = default;

    quint8 byte(int offset) const { return m_bytes[static_cast<size_t>(offset)]; }
    void setByte(int offset, quint8 value) { m_bytes[static_cast<size_t>(offset)] = value; }
    quint32 u32(int offset) const;
    void setU32(int offset, quint32 value);
    QByteArray bytes(int offset, int length) const;
    void setBytes(int offset, const QByteArray &value); // copies value.size() bytes

    // Header
    int programId() const { return byte(ImageOffset::programId); }
    void setProgramId(int id) { setByte(ImageOffset::programId, quint8(id)); }
    // "%02d" of programId, or "XX" when it is above 50
    QString programIdText() const;
    QByteArray programName() const { return bytes(ImageOffset::programName, NameLength); }
    QByteArray programInfo() const { return bytes(ImageOffset::programInfo, InfoLength); }
    // Stores the text padded with "." (or cut) to the field's full length.
    void setProgramName(const QByteArray &name);
    void setProgramInfo(const QByteArray &info);

    // System block
    int inputSelectMode() const { return byte(ImageOffset::inputSelectMode); }
    void setInputSelectMode(int mode) { setByte(ImageOffset::inputSelectMode, quint8(mode)); }

    // Inputs (0 = IN-1, 1 = IN-2)
    bool inputLink() const { return byte(ImageOffset::inputLink) != 0; }
    void setInputLink(bool on) { setByte(ImageOffset::inputLink, on ? 1 : 0); }
    int peqOn(int input) const { return byte(ImageOffset::peqOn + input); }
    void setPeqOn(int input, int on) { setByte(ImageOffset::peqOn + input, quint8(on)); }
    int inGain(int input) const { return byte(ImageOffset::inGain + input); }
    void setInGain(int input, int code) { setByte(ImageOffset::inGain + input, quint8(code)); }
    int inMute(int input) const { return byte(ImageOffset::inMute + input); }
    void setInMute(int input, int muted) { setByte(ImageOffset::inMute + input, quint8(muted)); }
    quint32 masterDelay(int input) const { return u32(masterDelayOffset(input)); }
    void setMasterDelay(int input, quint32 steps) { setU32(masterDelayOffset(input), steps); }
    PeqBand inputBand(int input, int band) const { return bandAt(inputBandOffset(input, band)); }
    void setInputBand(int input, int band, const PeqBand &b) { setBandAt(inputBandOffset(input, band), b); }

    // Outputs (0 = A .. 5 = F)
    int outByte(int output, int field) const { return byte(outputOffset(output) + field); }
    void setOutByte(int output, int field, int value) { setByte(outputOffset(output) + field, quint8(value)); }
    int linkMask(int output) const { return outByte(output, OutputField::linkMask); }
    void setLinkMask(int output, int mask) { setOutByte(output, OutputField::linkMask, mask); }
    int source(int output) const { return outByte(output, OutputField::source); }
    void setSource(int output, int source) { setOutByte(output, OutputField::source, source); }
    int hpType(int output) const { return outByte(output, OutputField::hpType); }
    void setHpType(int output, int type) { setOutByte(output, OutputField::hpType, type); }
    int hpFreqIndex(int output) const { return outByte(output, OutputField::hpFreqIndex); }
    void setHpFreqIndex(int output, int index) { setOutByte(output, OutputField::hpFreqIndex, index); }
    int lpType(int output) const { return outByte(output, OutputField::lpType); }
    void setLpType(int output, int type) { setOutByte(output, OutputField::lpType, type); }
    int lpFreqIndex(int output) const { return outByte(output, OutputField::lpFreqIndex); }
    void setLpFreqIndex(int output, int index) { setOutByte(output, OutputField::lpFreqIndex, index); }
    int outGain(int output) const { return outByte(output, OutputField::outGain); }
    void setOutGain(int output, int code) { setOutByte(output, OutputField::outGain, code); }
    int limiterIndex(int output) const { return outByte(output, OutputField::limiterIndex); }
    void setLimiterIndex(int output, int index) { setOutByte(output, OutputField::limiterIndex, index); }
    quint32 delaySteps(int output) const { return u32(outputOffset(output) + OutputField::delaySteps); }
    void setDelaySteps(int output, quint32 steps) { setU32(outputOffset(output) + OutputField::delaySteps, steps); }
    int phaseInverse(int output) const { return outByte(output, OutputField::phaseInverse); }
    void setPhaseInverse(int output, int inverse) { setOutByte(output, OutputField::phaseInverse, inverse); }
    int outputOn(int output) const { return outByte(output, OutputField::outputOn); }
    void setOutputOn(int output, int on) { setOutByte(output, OutputField::outputOn, on); }
    PeqBand outputBand(int output, int band) const { return bandAt(outputBandOffset(output, band)); }
    void setOutputBand(int output, int band, const PeqBand &b) { setBandAt(outputBandOffset(output, band), b); }

private:
    PeqBand bandAt(int offset) const;
    void setBandAt(int offset, const PeqBand &b);

    std::array<quint8, Size> m_bytes{};
};

// The own bit of an output in a link mask: A 0x20 .. F 0x01.
constexpr int ownLinkBit(int output)
{
    return 0x20 >> output;
}
// "A" .. "F"
QString outputLetter(int output);
// "IN-1", "IN-2"
QString inputName(int input);
// Pads with "." or cuts to exactly `length` characters.
QByteArray padText(const QByteArray &text, int length, char fill = '.');
