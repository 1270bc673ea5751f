#include "CommandBodies.h"

#include <QString>

namespace CommandBody {

namespace {

QByteArray format(const char *pattern, long long v)
{
    return QString::asprintf(pattern, v).toLatin1();
}

QByteArray onOff(bool on)
{
    return on ? QByteArrayLiteral("001") : QByteArrayLiteral("000");
}

QByteArray code(int c)
{
    return '$' + format("%03lld", c);
}

QByteArray bandBody(int c, char channel, int b, const PeqBand &p)
{
    return code(c) + channel + band(b) + value(p.type) + value(p.freqIndex) + value(p.levelIndex) + value(p.qIndex);
}

QByteArray bandField(int c, char channel, int b, int v)
{
    return code(c) + channel + band(b) + value(v);
}

} // namespace

QByteArray value(int v)
{
    return format("%03lld", v);
}
QByteArray delay(quint32 steps)
{
    return format("%06lld", steps);
}
QByteArray band(int b)
{
    return format("%02lld", b);
}
QByteArray slot(int s)
{
    return format("%03lld", s);
}

char outputDigit(int output)
{
    return char('0' + output);
}
char inputDigit(int input)
{
    return char('1' + input);
}
char inputDigit(int input, bool linked)
{
    return linked ? '0' : inputDigit(input);
}

QByteArray hello()
{
    return QByteArrayLiteral("hello");
}
QByteArray bye()
{
    return QByteArrayLiteral("bye");
}
QByteArray meterRequest()
{
    return QByteArrayLiteral("ME");
}
QByteArray upload()
{
    return QByteArrayLiteral("Q000");
}

QByteArray parameter(int c, char channel, std::initializer_list<int> values)
{
    QByteArray body = code(c) + channel;
    for (const int v : values)
        body += value(v);
    return body;
}

QByteArray inputSelectMode(int mode)
{
    return code(7) + value(mode);
}
QByteArray inputLink(char channel, bool on)
{
    return code(20) + channel + onOff(on);
}
QByteArray inputBand(char channel, int b, const PeqBand &p)
{
    return bandBody(21, channel, b, p);
}
QByteArray inputBandFrequency(char channel, int b, int freqIndex)
{
    return bandField(22, channel, b, freqIndex);
}
QByteArray inputBandLevel(char channel, int b, int levelIndex)
{
    return bandField(23, channel, b, levelIndex);
}
QByteArray inputBandQ(char channel, int b, int qIndex)
{
    return bandField(24, channel, b, qIndex);
}
QByteArray inputGain(char channel, int gain)
{
    return parameter(25, channel, {gain});
}
QByteArray inputPeqOn(char channel, bool on)
{
    return code(26) + channel + onOff(on);
}
QByteArray inputMute(char channel, bool muted)
{
    return code(27) + channel + onOff(muted);
}
QByteArray masterDelay(int input, quint32 steps)
{
    return code(38) + inputDigit(input) + delay(steps);
}

QByteArray outputSource(int output, int source)
{
    return parameter(40, outputDigit(output), {source});
}
QByteArray outputHighPassType(int output, int type)
{
    return parameter(41, outputDigit(output), {type});
}
QByteArray outputHighPassFrequency(int output, int f)
{
    return parameter(42, outputDigit(output), {f});
}
QByteArray outputLowPassType(int output, int type)
{
    return parameter(43, outputDigit(output), {type});
}
QByteArray outputLowPassFrequency(int output, int f)
{
    return parameter(44, outputDigit(output), {f});
}
QByteArray outputBand(int output, int b, const PeqBand &p)
{
    return bandBody(45, outputDigit(output), b, p);
}
QByteArray outputBandFrequency(int output, int b, int f)
{
    return bandField(46, outputDigit(output), b, f);
}
QByteArray outputBandLevel(int output, int b, int level)
{
    return bandField(47, outputDigit(output), b, level);
}
QByteArray outputBandQ(int output, int b, int q)
{
    return bandField(48, outputDigit(output), b, q);
}
QByteArray outputGain(int output, int gain)
{
    return parameter(49, outputDigit(output), {gain});
}
QByteArray outputLimiter(int output, int limiterIndex)
{
    return parameter(50, outputDigit(output), {limiterIndex});
}
QByteArray outputDelay(int output, quint32 steps)
{
    return code(51) + outputDigit(output) + delay(steps);
}
QByteArray outputPolarity(int output, bool inverse)
{
    return code(52) + outputDigit(output) + onOff(inverse);
}
QByteArray outputOn(int output, bool on)
{
    return code(53) + outputDigit(output) + onOff(on);
}

QByteArray linkMasks(const ProgramImage &image)
{
    QByteArray body = code(54);
    for (int k = 0; k < 5; ++k)
        body += value(image.linkMask(k));
    return body;
}

QByteArray describeSlot(int s)
{
    return 'I' + slot(s);
}
QByteArray recallSlot(int s)
{
    return 'R' + slot(s);
}
QByteArray deleteSlot(int s)
{
    return 'G' + slot(s);
}
QByteArray slotRecallLock(int s, char letter)
{
    return 'L' + slot(s) + letter;
}
QByteArray slotWriteProtect(int s, char letter)
{
    return 'W' + slot(s) + letter;
}
QByteArray storeSlot(int s)
{
    return 'S' + slot(s);
}
QByteArray paddedProgramName(const QByteArray &name)
{
    return padText(name, ProgramNameLength);
}
QByteArray paddedProgramInfo(const QByteArray &info)
{
    return padText(info, ProgramInfoLength);
}
QByteArray paddedDeviceInfo(const QByteArray &text)
{
    return padText(text, DeviceInfoLength);
}

QByteArray programName(const QByteArray &name)
{
    return "J0002" + paddedProgramName(name);
}
QByteArray programInfo(const QByteArray &info)
{
    return "J0003" + paddedProgramInfo(info);
}
QByteArray readDeviceInfo()
{
    return QByteArrayLiteral("X");
}
QByteArray writeDeviceInfo(const QByteArray &text)
{
    return 'Y' + paddedDeviceInfo(text);
}

QByteArray panelUnlock()
{
    return QByteArrayLiteral("CE");
}
QByteArray panelLock()
{
    return QByteArrayLiteral("CD");
}
QByteArray panelLockState()
{
    return QByteArrayLiteral("K");
}

} // namespace CommandBody
