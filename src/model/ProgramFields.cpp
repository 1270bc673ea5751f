#include "ProgramFields.h"

#include "ProgramImage.h"
#include "ValueTables.h"

#include <QHash>
#include <QStringList>

QString ProgramFieldValue::valueText() const
{
    if (!meaningDependsOnValue || meaning.isEmpty())
        return code;
    return code + QLatin1String(" (") + meaning + QLatin1Char(')');
}

namespace ProgramFields {

namespace {

// Walks the program in show's order and collects one entry per field.
class Lister
{
public:
    explicit Lister(const ProgramImage &image)
        : m_image(image)
    {
        ProgramImage copy = image;
        QList<RangeCorrection> corrections;
        copy.checkRanges(&corrections);
        for (const RangeCorrection &c : corrections)
            m_bad.insert(c.field.offset, c);
    }

    QList<ProgramFieldValue> run()
    {
        program();
        system();
        inputs();
        outputs();
        add(QStringLiteral("imageTrailer"), hex(ImageOffset::imageTrailer, 14), QStringLiteral("kept in files only"),
            false, false);
        return m_fields;
    }

private:
    // Opens a group of keys for the fields added until the matching close().
    void open(const QString &key) { m_path.append(key); }
    void close() { m_path.removeLast(); }

    void add(const QString &key, const QString &code, const QString &meaning, bool dependsOnValue = true,
             bool carried = true)
    {
        ProgramFieldValue v;
        v.name = (m_path + QStringList{key}).join(QLatin1Char('/'));
        v.code = code;
        v.meaning = meaning;
        v.meaningDependsOnValue = dependsOnValue;
        v.carriedByDevice = carried;
        m_fields.append(v);
    }

    // A one- or four-byte field; an out-of-range value says so instead.
    void field(const QString &key, int offset, const QString &meaning, int size = 1, bool dependsOnValue = true,
               bool carried = true)
    {
        const quint32 value = size == 4 ? m_image.u32(offset) : m_image.byte(offset);
        QString text = meaning;
        const auto bad = m_bad.constFind(offset);
        if (bad != m_bad.constEnd()) {
            text = bad->kept ? QStringLiteral("out of range (0 .. 50), shown as XX")
                             : QStringLiteral("out of range (%1 .. %2), reset to %3 on loading")
                                   .arg(bad->field.min)
                                   .arg(bad->field.max)
                                   .arg(bad->resetTo);
            dependsOnValue = true;
        }
        add(key, QString::number(value), text, dependsOnValue, carried);
    }

    void opaque(const QString &key, int offset) { field(key, offset, QStringLiteral("opaque"), 1, false); }

    QString hex(int offset, int length) const
    {
        return quoted(QString::fromLatin1(m_image.bytes(offset, length).toHex(' ').toUpper()));
    }

    static QString quoted(const QString &text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

    static QString yesNo(int v, const char *one, const char *zero) { return QLatin1String(v ? one : zero); }

    static QString frequency(int entry) { return ProgramFields::frequencyText(entry); }
    static QString delayText(quint32 steps) { return ProgramFields::delayText(steps); }
    static QString gain(int code) { return ProgramFields::gainText(code); }

    void band(int offset, int number)
    {
        open(QStringLiteral("band %1").arg(number));
        const int type = m_image.byte(offset + BandField::type);
        const int freq = m_image.byte(offset + BandField::freqIndex);
        const int level = m_image.byte(offset + BandField::levelIndex);
        const int q = m_image.byte(offset + BandField::qIndex);
        field(QStringLiteral("bandType"), offset + BandField::type,
              Tables::textAt(Tables::bandTypeTexts(), type).trimmed());
        field(QStringLiteral("freqIndex"), offset + BandField::freqIndex, frequency(freq == 0 ? 0 : freq - 1));
        field(QStringLiteral("levelIndex"), offset + BandField::levelIndex,
              Units::levelText(level) + QLatin1String(" dB"));
        field(QStringLiteral("qIndex"), offset + BandField::qIndex,
              QLatin1String("Q ") + Tables::textAt(Tables::qTexts(), q));
        close();
    }

    void program()
    {
        open(QStringLiteral("program"));
        field(QStringLiteral("programId"), ImageOffset::programId, m_image.programIdText(), 1, true, false);
        field(QStringLiteral("programValid"), ImageOffset::programValid,
              yesNo(m_image.byte(ImageOffset::programValid), "valid", "not valid"), 1, true, false);
        field(QStringLiteral("recallLock"), ImageOffset::recallLock,
              yesNo(m_image.byte(ImageOffset::recallLock), "locked", "not locked"));
        field(QStringLiteral("writeProtect"), ImageOffset::writeProtect,
              yesNo(m_image.byte(ImageOffset::writeProtect), "protected", "not protected"));
        add(QStringLiteral("headerReserved"), hex(ImageOffset::headerReserved, 6), QStringLiteral("opaque"), false,
            false);
        add(QStringLiteral("programName"),
            quoted(QString::fromLatin1(m_image.bytes(ImageOffset::programName, ProgramImage::NameLength))),
            QStringLiteral("program name"), false);
        add(QStringLiteral("programInfo"),
            quoted(QString::fromLatin1(m_image.bytes(ImageOffset::programInfo, ProgramImage::InfoLength))),
            QStringLiteral("program information"), false);
        close();
    }

    void system()
    {
        open(QStringLiteral("system"));
        opaque(QStringLiteral("sysFlag0"), ImageOffset::sysFlag0);
        opaque(QStringLiteral("sysFlag1"), ImageOffset::sysFlag1);
        opaque(QStringLiteral("sysValueA"), ImageOffset::sysValueA);
        opaque(QStringLiteral("sysValueB"), ImageOffset::sysValueB);
        opaque(QStringLiteral("sysValueC"), ImageOffset::sysValueC);
        opaque(QStringLiteral("sysFlag2"), ImageOffset::sysFlag2);
        field(QStringLiteral("inputSelectMode"), ImageOffset::inputSelectMode,
              Tables::textAt(Tables::inputSelectTexts(), m_image.inputSelectMode()));
        add(QStringLiteral("sysReserved"), hex(ImageOffset::sysReserved, 8), QStringLiteral("opaque"), false, false);
        close();
    }

    void inputs()
    {
        open(QStringLiteral("inputs"));
        field(QStringLiteral("inputLink"), ImageOffset::inputLink,
              yesNo(m_image.inputLink(), "IN-1 and IN-2 linked", "not linked"));
        add(QStringLiteral("inReserved"),
            quoted(QString::fromLatin1(m_image.bytes(ImageOffset::inReserved1, 1).toHex().toUpper()) + QLatin1Char(' ')
                   + QString::fromLatin1(m_image.bytes(ImageOffset::inReserved2, 18).toHex(' ').toUpper())),
            QStringLiteral("opaque"), false);
        for (int i = 0; i < ProgramImage::InputCount; ++i) {
            open(inputName(i));
            opaque(QStringLiteral("inFlagA"), ImageOffset::inFlagA + i);
            opaque(QStringLiteral("inFlagB"), ImageOffset::inFlagB + i);
            open(QStringLiteral("inTable"));
            for (int v = 0; v < 31; ++v)
                opaque(QStringLiteral("value %1").arg(v + 1), inTableOffset(i, v));
            close();
            opaque(QStringLiteral("inValueC"), ImageOffset::inValueC + i);
            field(QStringLiteral("peqOn"), ImageOffset::peqOn + i, yesNo(m_image.peqOn(i), "PEQ ON", "PEQ OFF"));
            field(QStringLiteral("inGain"), ImageOffset::inGain + i, gain(m_image.inGain(i)));
            field(QStringLiteral("inMute"), ImageOffset::inMute + i, yesNo(m_image.inMute(i), "muted", "not muted"));
            field(QStringLiteral("masterDelay"), masterDelayOffset(i), delayText(m_image.masterDelay(i)), 4);
            open(QStringLiteral("bands"));
            for (int b = 0; b < ProgramImage::InputBandCount; ++b)
                band(inputBandOffset(i, b), b + 1);
            close();
            close();
        }
        close();
    }

    void outputs()
    {
        open(QStringLiteral("outputs"));
        for (int k = 0; k < ProgramImage::OutputCount; ++k) {
            const int base = outputOffset(k);
            open(QLatin1String("Output-") + outputLetter(k));
            QStringList group;
            for (int x = 0; x < ProgramImage::OutputCount; ++x)
                if (m_image.linkMask(k) & ownLinkBit(x))
                    group << outputLetter(x);
            const int hp = m_image.hpFreqIndex(k);
            const int lp = m_image.lpFreqIndex(k);
            field(QStringLiteral("linkMask"), base + OutputField::linkMask,
                  QLatin1String("link group ")
                      + (group.isEmpty() ? QStringLiteral("none") : group.join(QLatin1String(", "))));
            field(QStringLiteral("source"), base + OutputField::source,
                  Tables::textAt(Tables::sourceTexts(), m_image.source(k)));
            field(QStringLiteral("hpType"), base + OutputField::hpType,
                  Tables::textAt(Tables::filterTypeTexts(), m_image.hpType(k)));
            field(QStringLiteral("hpFreqIndex"), base + OutputField::hpFreqIndex,
                  hp == HighPassOff ? QStringLiteral("Off") : frequency(hp - 1));
            field(QStringLiteral("lpType"), base + OutputField::lpType,
                  Tables::textAt(Tables::filterTypeTexts(), m_image.lpType(k)));
            field(QStringLiteral("lpFreqIndex"), base + OutputField::lpFreqIndex,
                  lp == LowPassOff ? QStringLiteral("Off") : frequency(lp - 1));
            open(QStringLiteral("bands"));
            for (int b = 0; b < ProgramImage::OutputBandCount; ++b)
                band(outputBandOffset(k, b), b + 1);
            close();
            field(QStringLiteral("outGain"), base + OutputField::outGain, gain(m_image.outGain(k)));
            field(QStringLiteral("limiterIndex"), base + OutputField::limiterIndex,
                  Tables::textAt(Tables::limiterTexts(), m_image.limiterIndex(k)).simplified());
            field(QStringLiteral("delaySteps"), base + OutputField::delaySteps, delayText(m_image.delaySteps(k)), 4);
            field(QStringLiteral("phaseInverse"), base + OutputField::phaseInverse,
                  yesNo(m_image.phaseInverse(k), "Inverse", "Normal"));
            field(QStringLiteral("outputOn"), base + OutputField::outputOn, yesNo(m_image.outputOn(k), "on", "muted"));
            add(QStringLiteral("outReserved"), hex(base + OutputField::outReserved, 2), QStringLiteral("opaque"), false,
                false);
            close();
        }
        close();
    }

    const ProgramImage &m_image;
    QHash<int, RangeCorrection> m_bad;
    QStringList m_path;
    QList<ProgramFieldValue> m_fields;
};

} // namespace

QList<ProgramFieldValue> list(const ProgramImage &image)
{
    return Lister(image).run();
}

} // namespace ProgramFields

QString ProgramFields::frequencyText(int entry)
{
    if (entry < 0 || entry >= Tables::FrequencyCount)
        return QStringLiteral("?");
    return Tables::frequencyTexts()[entry]
           + (entry < Tables::FirstKilohertzEntry ? QLatin1String(" Hz") : QLatin1String(" kHz"));
}

QString ProgramFields::delayText(quint32 steps)
{
    return QStringLiteral("%1 ms, %2 m, %3 ft %4 in")
        .arg(QString::asprintf("%.4f", Units::delayMs(steps)))
        .arg(QString::asprintf("%.4f", Units::delayMetres(steps)))
        .arg(QString::asprintf("%04d", Units::delayWholeFeet(steps)))
        .arg(QString::asprintf("%.2f", Units::delayInches(steps)));
}

QString ProgramFields::gainText(int code)
{
    return code == 0 ? QStringLiteral("Off") : Units::gainText(code) + QLatin1String(" dB");
}
