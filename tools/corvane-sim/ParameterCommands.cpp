/*
 * Applies one "$nnn" parameter command to a program image and returns an empty text, or the reason
 * for refusing it. apply() checks the form and length, handles codes 7, 38 and 54 itself and
 * passes 20 to 27 to applyInput() and the rest to applyOutput(). Each reads its values through
 * Fields, in body order, and tests for an error before it writes, so a refused command leaves the
 * image unchanged.
 */
#include "ParameterCommands.h"

#include "CommandTable.h"

#include <optional>

namespace ParameterCommands {

namespace {

// Reads the fixed-width fields of a body one after the other.
class Fields
{
public:
    explicit Fields(const QByteArray &body)
        : m_body(body)
    { }

    // `width` digits holding a value in min..max, named `what` in the error.
    std::optional<quint32> number(int width, quint32 min, quint32 max, const char *what)
    {
        // The first error sticks and later reads do nothing. Callers can therefore read several
        // fields and test ok() once, and the message names the first bad field; no result may be
        // dereferenced before that test.
        if (!m_error.isEmpty())
            return std::nullopt;
        if (m_pos + width > m_body.size()) {
            m_error = QStringLiteral("%1 missing").arg(QLatin1String(what));
            return std::nullopt;
        }
        quint32 value = 0;
        for (int i = 0; i < width; ++i) {
            const char c = m_body[m_pos + i];
            // Checked digit by digit because toInt() would also take signs and spaces. The widths
            // used here are at most six digits, so the value cannot overflow.
            if (c < '0' || c > '9') {
                m_error = QStringLiteral("%1 \"%2\" is not %3 digits")
                              .arg(QLatin1String(what), QString::fromLatin1(m_body.mid(m_pos, width)))
                              .arg(width);
                return std::nullopt;
            }
            value = value * 10 + quint32(c - '0');
        }
        m_pos += width;
        if (value < min || value > max) {
            m_error = QStringLiteral("%1 %2 outside %3..%4").arg(QLatin1String(what)).arg(value).arg(min).arg(max);
            return std::nullopt;
        }
        return value;
    }

    // A whole band: type, frequency step, level and Q.
    std::optional<PeqBand> band()
    {
        // Twelve digits in this order: "002061024010" is type 2, frequency step 61, level 24 and Q
        // 10.
        const auto type = number(3, 0, 5, "band type");
        const auto freq = number(3, 0, 121, "frequency step");
        const auto level = number(3, 0, 48, "level");
        const auto q = number(3, 0, 72, "Q");
        if (!ok())
            return std::nullopt;
        return PeqBand{quint8(*type), quint8(*freq), quint8(*level), quint8(*q)};
    }

    // One field of a band: `which` 0 frequency, 1 level, 2 Q. The value,
    // and the field's byte within the band in `field`.
    std::optional<quint32> bandField(int which, int &field)
    {
        static const struct {
            int field;
            quint32 max;
            const char *what;
        } fields[3] = {{BandField::freqIndex, 121, "frequency step"},
                       {BandField::levelIndex, 48, "level"},
                       {BandField::qIndex, 72, "Q"}};
        // Set even when the number turns out bad, so callers test ok() before using it. `which`
        // indexes the table unchecked and must be 0 to 2.
        field = fields[which].field;
        return number(3, 0, fields[which].max, fields[which].what);
    }

    QString error() const { return m_error; }
    bool ok() const { return m_error.isEmpty(); }

private:
    // A reference, so the body must outlive this object.
    const QByteArray &m_body;
    int m_pos = 4; // after "$" and the code
    QString m_error;
};

// Inputs a channel digit addresses: "0" both, "1" IN-1, "2" IN-2.
QList<int> inputsOf(quint32 channel)
{
    if (channel == 0)
        return {0, 1};
    return {int(channel) - 1};
}

// Makes the other input a copy of `from`, as linking the inputs does.
void copyInput(ProgramImage &image, int from)
{
    // Swaps 0 and 1. Only the bands, the gain and the PEQ switch are copied; the mute and master
    // delay of the other input stay as they are.
    const int to = 1 - from;
    for (int b = 0; b < ProgramImage::InputBandCount; ++b)
        image.setInputBand(to, b, image.inputBand(from, b));
    image.setInGain(to, image.inGain(from));
    image.setPeqOn(to, image.peqOn(from));
}

// The link mask of F is not sent: F belongs with every output whose mask
// holds F's bit.
int maskOfF(const quint32 masks[5])
{
    // F's own bit is always set, so an F linked to nothing still has a valid mask. If the masks of
    // B and D hold F's bit, F gets the bits of B, D and F.
    int mask = ownLinkBit(5);
    for (int k = 0; k < 5; ++k)
        if (masks[k] & quint32(ownLinkBit(5)))
            mask |= ownLinkBit(k);
    return mask;
}

QString applyInput(int code, const QByteArray &body, ProgramImage &image)
{
    Fields f(body);
    // A bad channel is not reported here but by the ok() test of the chosen case, before `channel`
    // is used.
    const auto channel = f.number(1, 0, 2, "input channel");
    switch (code) {
    case 20: {
        const auto on = f.number(3, 0, 1, "link switch");
        if (!f.ok())
            return f.error();
        // Channel "0" names no input to copy from, so it only sets the switch. "1" copies IN-1 to
        // IN-2 and "2" the reverse; unlinking copies nothing.
        if (*on && *channel != 0)
            copyInput(image, int(*channel) - 1);
        image.setInputLink(*on != 0);
        return {};
    }
    case 21: {
        const auto band = f.number(2, 0, ProgramImage::InputBandCount - 1, "band");
        const auto b = f.band();
        if (!f.ok())
            return f.error();
        for (int i : inputsOf(*channel))
            image.setInputBand(i, int(*band), *b);
        return {};
    }
    case 22:
    case 23:
    case 24: {
        const auto band = f.number(2, 0, ProgramImage::InputBandCount - 1, "band");
        int field = 0;
        // The codes follow the order of bandField(): 22 is frequency, 23 level and 24 Q.
        const auto value = f.bandField(code - 22, field);
        if (!f.ok())
            return f.error();
        // Writes a single byte, so the other three fields of the band keep their values.
        for (int i : inputsOf(*channel))
            image.setByte(inputBandOffset(i, int(*band)) + field, quint8(*value));
        return {};
    }
    case 25:
    case 26:
    case 27: {
        const quint32 max = code == 25 ? 205 : 1;
        const auto value = f.number(3, 0, max, code == 25 ? "gain code" : code == 26 ? "PEQ switch" : "mute");
        if (!f.ok())
            return f.error();
        // Each of these settings has one byte per input, side by side, so adding the input number
        // finds the right one.
        const int offset = code == 25 ? ImageOffset::inGain : code == 26 ? ImageOffset::peqOn : ImageOffset::inMute;
        for (int i : inputsOf(*channel))
            image.setByte(offset + i, quint8(*value));
        return {};
    }
    }
    return QStringLiteral("unknown code");
}

QString applyOutput(int code, const QByteArray &body, ProgramImage &image)
{
    Fields f(body);
    const auto output = f.number(1, 0, ProgramImage::OutputCount - 1, "output channel");
    struct Simple {
        int code;
        int field;
        quint32 min, max;
        const char *what;
    };
    // Codes that carry one three-digit value for one byte of the output. The step ranges differ
    // because the open end does: 0 for the high-pass, 122 for the low-pass, which is how
    // MeterModel reads them.
    static const Simple Simples[] = {
        {40, OutputField::source, 0, 2, "source"},
        {41, OutputField::hpType, 0, 11, "high-pass type"},
        {42, OutputField::hpFreqIndex, 0, 121, "high-pass step"},
        {43, OutputField::lpType, 0, 11, "low-pass type"},
        {44, OutputField::lpFreqIndex, 1, 122, "low-pass step"},
        {49, OutputField::outGain, 0, 205, "gain code"},
        {50, OutputField::limiterIndex, 0, 53, "limiter index"},
        {52, OutputField::phaseInverse, 0, 1, "polarity"},
        {53, OutputField::outputOn, 0, 1, "output switch"},
    };
    // Nothing is read from the body until a row matches, so for other codes the switch below
    // continues right after the output digit.
    for (const Simple &s : Simples) {
        if (s.code != code)
            continue;
        const auto value = f.number(3, s.min, s.max, s.what);
        if (!f.ok())
            return f.error();
        image.setOutByte(int(*output), s.field, int(*value));
        return {};
    }
    switch (code) {
    case 45: {
        const auto band = f.number(2, 0, ProgramImage::OutputBandCount - 1, "band");
        const auto b = f.band();
        if (!f.ok())
            return f.error();
        image.setOutputBand(int(*output), int(*band), *b);
        return {};
    }
    case 46:
    case 47:
    case 48: {
        const auto band = f.number(2, 0, ProgramImage::OutputBandCount - 1, "band");
        int field = 0;
        const auto value = f.bandField(code - 46, field);
        if (!f.ok())
            return f.error();
        image.setByte(outputBandOffset(int(*output), int(*band)) + field, quint8(*value));
        return {};
    }
    // Kept out of the table because it has six digits, not three, and its value does not go
    // through setOutByte().
    case 51: {
        const auto steps = f.number(6, 0, MaxDelaySteps, "delay");
        if (!f.ok())
            return f.error();
        image.setDelaySteps(int(*output), *steps);
        return {};
    }
    }
    return QStringLiteral("unknown code");
}

} // namespace

QString apply(const QByteArray &body, ProgramImage &image)
{
    // Four characters are the "$" and the code, which the lines below cut out and Fields skips.
    if (body.size() < 4 || body[0] != '$')
        return QStringLiteral("not a parameter command");
    const int length = CommandTable::bodyLength(body);
    if (length < 0)
        return QStringLiteral("unknown parameter code \"%1\"").arg(QString::fromLatin1(body.mid(1, 3)));
    // Fields does not look at what follows the last value it reads, so surplus characters must be
    // refused here.
    if (body.size() != length)
        return QStringLiteral("%1 characters instead of %2").arg(body.size()).arg(length);

    // Read as decimal despite leading zeros: "038" is 38.
    const int code = body.mid(1, 3).toInt();
    switch (code) {
    case 7: {
        Fields f(body);
        const auto mode = f.number(3, 0, 4, "input select mode");
        if (!f.ok())
            return f.error();
        image.setInputSelectMode(int(*mode));
        return {};
    }
    case 38: {
        Fields f(body);
        // Starts at 1, as there is no "both" here: "$0382000100" sets IN-2 to 100 steps.
        const auto channel = f.number(1, 1, 2, "input channel");
        const auto steps = f.number(6, 0, MaxDelaySteps, "delay");
        if (!f.ok())
            return f.error();
        image.setMasterDelay(int(*channel) - 1, *steps);
        return {};
    }
    case 54: {
        Fields f(body);
        quint32 masks[5] = {};
        static const char *const Names[5]
            = {"link mask of A", "link mask of B", "link mask of C", "link mask of D", "link mask of E"};
        // All five masks are read before the first is stored; otherwise a bad mask of E would
        // leave A to D already changed.
        for (int k = 0; k < 5; ++k) {
            const auto m = f.number(3, 1, 63, Names[k]);
            if (!f.ok())
                return f.error();
            masks[k] = *m;
        }
        for (int k = 0; k < 5; ++k)
            image.setLinkMask(k, int(masks[k]));
        // Derived from the new masks, so that F agrees with the outputs just set.
        image.setLinkMask(5, maskOfF(masks));
        return {};
    }
    }
    if (code >= 20 && code <= 27)
        return applyInput(code, body, image);
    // Also takes the codes no branch handles, which it answers with "unknown code".
    return applyOutput(code, body, image);
}

} // namespace ParameterCommands
