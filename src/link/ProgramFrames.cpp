/*
 * Builds the whole-program download text from an image and reads an upload reply back into one.
 * Decoding runs on a rule table with one entry per image byte, which tells how a received value is
 * checked or converted and what is stored when it is wrong. UploadDecoder walks the shared layout
 * tables, looks up a field's rule by its image offset, and collects an issue for a bad value. Bad
 * fields do not stop the decoding, so the caller has to look at the returned issues.
 */
#include "ProgramFrames.h"

#include "LinkGuard.h"
#include "ProgramFrameLayout.h"

#include "model/ProgramImage.h"

#include <algorithm>

#include <array>
#include <optional>

using namespace ProgramFrameLayout;

namespace {

// How the upload treats one transferred byte (or delay) of the image.
struct FieldRule {
    enum class Kind {
        Ranged,   // min..max, else reset
        Free,     // no range; start-up value when not hex
        Reserved, // not received: keeps its value
        ValueA,   // 205 - r, r above 205 replaced by 0
        ValueB,   // r - 1, r 0 or above 121 replaced by 1
        ValueC,   // 181 - r, r above 181 replaced by 0
    };
    Kind kind = Kind::Free;
    quint32 min = 0;
    quint32 max = 0;
    quint32 reset = 0;
    QString label;
};

// Names fields for the issues where fieldRules() has no ranged label to put in its place. A master
// delay takes four bytes, so an offset 4 past the first one gives input index 1.
QString freeFieldLabel(int offset)
{
    auto at = [](const char *name, const QString &where) {
        return QLatin1String(name) + QLatin1String(" (") + where + QLatin1Char(')');
    };
    if (offset == ImageOffset::inGain || offset == ImageOffset::inGain + 1)
        return at("inGain", inputName(offset - ImageOffset::inGain));
    if (offset == ImageOffset::inMute || offset == ImageOffset::inMute + 1)
        return at("inMute", inputName(offset - ImageOffset::inMute));
    if (offset == ImageOffset::inReserved1)
        return QStringLiteral("inReserved");
    if (offset >= ImageOffset::inReserved2 && offset < ImageOffset::masterDelay)
        return at("inReserved", QStringLiteral("byte %1").arg(offset - ImageOffset::inReserved2 + 1));
    if (offset == masterDelayOffset(0) || offset == masterDelayOffset(1))
        return at("masterDelay", inputName((offset - ImageOffset::masterDelay) / 4));
    return QStringLiteral("image byte %1").arg(offset);
}

// Built once, in layers that must stay in this order: start-up values for all bytes, then the
// ranges, then the resets and kinds that replace what the ranges set.
const std::array<FieldRule, ProgramImage::Size> &fieldRules()
{
    static const std::array<FieldRule, ProgramImage::Size> rules = [] {
        std::array<FieldRule, ProgramImage::Size> r{};
        const ProgramImage startUp;
        for (int offset = 0; offset < ProgramImage::Size; ++offset) {
            r[size_t(offset)].reset = startUp.byte(offset);
            r[size_t(offset)].label = freeFieldLabel(offset);
        }
        // A delay is stored whole from the rule at its first byte, so that rule needs the full
        // 32-bit start-up value and not just the one byte set above.
        for (const int input : {0, 1})
            r[size_t(masterDelayOffset(input))].reset = startUp.masterDelay(input);

        for (const FieldInfo &f : ProgramImage::rangedFields()) {
            FieldRule &rule = r[size_t(f.offset)];
            rule.kind = FieldRule::Kind::Ranged;
            rule.min = f.min;
            rule.max = f.max;
            rule.reset = f.reset;
            rule.label = f.label();
        }
        // Band frequencies start again at step 1, not at 0.
        for (int i = 0; i < ProgramImage::InputCount; ++i)
            for (int b = 0; b < ProgramImage::InputBandCount; ++b)
                r[size_t(inputBandOffset(i, b) + BandField::freqIndex)].reset = 1;
        for (int k = 0; k < ProgramImage::OutputCount; ++k)
            for (int b = 0; b < ProgramImage::OutputBandCount; ++b)
                r[size_t(outputBandOffset(k, b) + BandField::freqIndex)].reset = 1;

        r[ImageOffset::sysValueA].kind = FieldRule::Kind::ValueA;
        r[ImageOffset::sysValueB].kind = FieldRule::Kind::ValueB;
        r[ImageOffset::sysValueC].kind = FieldRule::Kind::ValueC;
        for (int offset = ImageOffset::sysReserved; offset < ImageOffset::sysReserved + 8; ++offset)
            r[size_t(offset)].kind = FieldRule::Kind::Reserved;
        return r;
    }();
    return rules;
}

// The converted system values: the received number r first replaced when
// out of its range (or not hex), then turned into the stored value.
quint32 convertSystemValue(FieldRule::Kind kind, std::optional<quint32> r, bool &bad)
{
    switch (kind) {
    case FieldRule::Kind::ValueA:
        // 200 is stored as 5; 210 is out of range, counts as 0 and is stored as 205.
        if (!r || *r > 205) {
            bad = true;
            r = 0;
        }
        return 205 - *r;
    case FieldRule::Kind::ValueB:
        // 121 is stored as 120. A 0 has to be replaced before the subtraction, which would
        // otherwise wrap around to a huge unsigned number.
        if (!r || *r == 0 || *r > 121) {
            bad = true;
            r = 1;
        }
        return *r - 1;
    default:
        if (!r || *r > 181) {
            bad = true;
            r = 0;
        }
        return 181 - *r;
    }
}

// Works one reply into one image. An object serves for a single run(), since issues pile up in
// m_result; the image is held by reference and must outlive it.
class UploadDecoder
{
public:
    UploadDecoder(const QByteArray &reply, ProgramImage &image)
        : m_reply(reply.left(UploadLength))
        , m_image(image)
    { }

    UploadDecode run()
    {
        decodeHeader();
        for (const ByteRun &run : byteRuns())
            for (int i = 0; i < run.count; ++i)
                decodeByte(run.position + UploadShift + 2 * i, run.offset + i * run.stride);
        for (const WordField &word : wordFields())
            decodeWord(word.position + UploadShift, word.offset);
        return m_result;
    }

private:
    // received is 0 when the text was not hex, so notHex is what tells that case from a real 0.
    // The text may be short or empty where the reply ends early.
    void report(const QString &field, int position, int digits, std::optional<quint32> received, quint32 stored,
                bool kept = false)
    {
        UploadIssue issue;
        issue.field = field;
        issue.position = position;
        issue.text = m_reply.mid(position, digits);
        issue.received = received.value_or(0);
        issue.stored = stored;
        issue.notHex = !received.has_value();
        issue.kept = kept;
        m_result.issues.append(issue);
        m_result.dataError = true;
    }

    QByteArray textAt(int position, int length) const { return m_reply.mid(position, length); }

    // An id that is not hex becomes 0xFF; one above MaxProgramId is stored as received and only
    // reported, with kept set.
    void decodeHeader()
    {
        const std::optional<quint32> id = readHex(m_reply, UploadProgramId, 2);
        if (!id) {
            m_image.setProgramId(0xFF);
            report(QStringLiteral("programId"), UploadProgramId, 2, id, 0xFF);
        } else {
            m_image.setProgramId(int(*id));
            if (*id > quint32(MaxProgramId))
                report(QStringLiteral("programId"), UploadProgramId, 2, id, *id, true);
        }
        // Anything but "00" counts as the other state, a missing field too, and raises no issue: a
        // reply that ends before these fields leaves the program marked not valid, recall-locked
        // and not write-protected.
        const bool validZero = textAt(UploadProgramValid, 2) == "00";
        const bool lockZero = textAt(UploadRecallLock, 2) == "00";
        const bool protectZero = textAt(UploadWriteProtect, 2) == "00";
        m_image.setByte(ImageOffset::programValid, validZero ? 1 : 0);
        m_image.setByte(ImageOffset::recallLock, lockZero ? 0 : 1);
        m_image.setByte(ImageOffset::writeProtect, protectZero ? 1 : 0);
        copyText(UploadName, ImageOffset::programName, ProgramImage::NameLength);
        copyText(UploadInfo, ImageOffset::programInfo, ProgramImage::InfoLength);
    }

    void copyText(int position, int offset, int length)
    {
        const QByteArray text = textAt(position, length);
        m_image.setBytes(offset, text); // a short reply leaves the rest as it was
    }

    void decodeByte(int position, int offset)
    {
        const FieldRule &rule = fieldRules()[size_t(offset)];
        // Returns before reading, so reserved bytes keep what the caller's image held and cannot
        // raise an issue.
        if (rule.kind == FieldRule::Kind::Reserved)
            return;
        const std::optional<quint32> r = readHex(m_reply, position, 2);
        bool bad = false;
        quint32 stored = 0;
        switch (rule.kind) {
        case FieldRule::Kind::ValueA:
        case FieldRule::Kind::ValueB:
        case FieldRule::Kind::ValueC:
            stored = convertSystemValue(rule.kind, r, bad);
            break;
        case FieldRule::Kind::Ranged:
            // The missing value is tested first, since *r must not be read without one. In a range
            // of 0 to 10, for example, "0C" is 12 and the reset value is stored.
            bad = !r || *r < rule.min || *r > rule.max;
            stored = bad ? rule.reset : *r;
            break;
        default:
            bad = !r;
            stored = bad ? rule.reset : *r;
            break;
        }
        m_image.setByte(offset, quint8(stored));
        if (bad)
            report(rule.label, position, 2, r, stored);
    }

    void decodeWord(int position, int offset)
    {
        const FieldRule &rule = fieldRules()[size_t(offset)];
        const std::optional<quint32> r = readHex(m_reply, position, 8);
        bool bad = !r;
        if (r && rule.kind == FieldRule::Kind::Ranged)
            bad = *r < rule.min || *r > rule.max;
        const quint32 stored = bad ? rule.reset : *r;
        m_image.setU32(offset, stored);
        if (bad)
            report(rule.label, position, 8, r, stored);
    }

    const QByteArray m_reply;
    ProgramImage &m_image;
    UploadDecode m_result;
};

} // namespace

// The id is made exactly two characters: "7" gives "07", "123" gives "12" and an empty one "00".
// The header has no separators, so the name has to fill positions 23 to 43 and the info 44 to 299,
// or all that follows would shift.
QByteArray buildDownloadFrame(const ProgramImage &image, const QByteArray &deviceId)
{
    QByteArray frame;
    frame.reserve(DownloadLength);
    frame += deviceFrame(deviceId.left(2).rightJustified(2, '0'), "P000");
    frame += image.byte(ImageOffset::recallLock) != 0 ? "FF" : "00";
    frame += image.byte(ImageOffset::writeProtect) != 0 ? "00" : "FF";
    for (int i = 0; i < 6; ++i)
        frame += hex(image.byte(ImageOffset::headerReserved + i), 2);
    frame += image.programName();
    frame += image.programInfo();
    Q_ASSERT(frame.size() == SharedStart);

    frame += sharedPart(image);
    Q_ASSERT(frame.size() == DownloadLength);
    return frame;
}

// The image is also an input: what the reply does not carry keeps its earlier value. In a short
// reply the ranged and free fields past the end read as not hex, get their reset values and are
// reported, whereas name and info keep their old text there.
UploadDecode decodeUpload(const QByteArray &reply, ProgramImage &image)
{
    return UploadDecoder(reply, image).run();
}
