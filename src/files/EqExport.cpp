#include "EqExport.h"

#include "EqBandSnap.h"
#include "EqFilter.h"

#include "model/ValueTables.h"

#include <QStringList>

namespace EqExport {

namespace {

QString typeWord(int type)
{
    switch (type) {
    case EqBandType::Peaking:
        return QStringLiteral("PK");
    case EqBandType::Bandpass:
        return QStringLiteral("BP");
    case EqBandType::HiShelf:
        return QStringLiteral("HSC");
    case EqBandType::LoShelf:
        return QStringLiteral("LSC");
    case EqBandType::Notch:
        return QStringLiteral("NO");
    default:
        return QStringLiteral("None");
    }
}

// Names from outside (file names) go into one comment line: no line breaks
// or other control characters.
QString oneLine(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char('?');
    return out;
}

QString crossoverText(const ProgramImage &image, int output, bool highPass)
{
    const int index = highPass ? image.hpFreqIndex(output) : image.lpFreqIndex(output);
    const bool off = highPass ? index == HighPassOff : index == LowPassOff;
    if (off)
        return QStringLiteral("Off");
    const int type = highPass ? image.hpType(output) : image.lpType(output);
    return Tables::textAt(Tables::filterTypeTexts(), type) + QLatin1String(" at ") + EqBandSnap::frequencyText(index);
}

} // namespace

std::optional<EqFormat> formatFromText(const QString &text)
{
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("rew"))
        return EqFormat::Rew;
    if (t == QLatin1String("apo"))
        return EqFormat::Apo;
    return std::nullopt;
}

QString hertzText(int freqIndex)
{
    const int e = freqIndex <= 0 ? 0 : qMin(freqIndex, Tables::FrequencyCount) - 1;
    if (e < Tables::FirstKilohertzEntry)
        return Tables::frequencyTexts()[e];
    return QString::number(qRound(Tables::frequencyHz(e)));
}

QString filterLine(int number, const PeqBand &band, EqFormat format)
{
    const int type = band.type;
    const QString fc = hertzText(band.freqIndex);
    const QString gain = QString::asprintf("%.1f", Units::levelDb(band.levelIndex));
    const QString q
        = EqBandType::isShelf(type) ? QString::number(EqBandSnap::ShelfQ, 'f', 2) : EqBandSnap::qText(band.qIndex);
    const bool withGain = EqBandType::usesLevel(type);
    if (format == EqFormat::Apo) {
        QString line = QStringLiteral("Filter %1: ON %2 Fc %3 Hz").arg(number).arg(typeWord(type), fc);
        if (withGain)
            line += QStringLiteral(" Gain %1 dB").arg(gain);
        return line + QStringLiteral(" Q %1").arg(q);
    }
    QString line
        = QString::asprintf("Filter %2d: ON  %-8s Fc %7s Hz", number, qPrintable(typeWord(type)), qPrintable(fc));
    if (withGain)
        line += QString::asprintf("  Gain %5s dB", qPrintable(gain));
    return line + QString::asprintf("  Q %5s", qPrintable(q));
}

QString text(const ProgramImage &image, const EqChannel &channel, EqFormat format, const QString &source)
{
    QStringList lines;
    const QString title
        = source.isEmpty() ? channel.name() : QStringLiteral("%1 of %2").arg(channel.name(), oneLine(source));
    if (format == EqFormat::Rew) {
        lines << QStringLiteral("Filter Settings file") << QString() << QStringLiteral("Corvane equaliser settings")
              << QStringLiteral("Notes:") + title << QString() << QStringLiteral("Equaliser: Generic");
    } else {
        lines << QStringLiteral("# Corvane equaliser settings: ") + title;
    }

    const QString link = channel.linkNote(image);
    if (!link.isEmpty())
        lines << QStringLiteral("# ") + link;
    if (channel.equaliserOff(image))
        lines << QStringLiteral("# PEQ OFF: the equaliser of %1 is switched off; the bands below sound only after "
                                "PEQ ON")
                     .arg(channel.name());
    if (channel.isOutput()) {
        const int owner = channel.owner(image);
        lines << QStringLiteral("# crossover high-pass: ") + crossoverText(image, owner, true)
              << QStringLiteral("# crossover low-pass: ") + crossoverText(image, owner, false);
    }

    int number = 0;
    for (int b = 0; b < channel.bandCount(); ++b) {
        const PeqBand band = channel.band(image, b);
        if (band.type == EqBandType::None)
            continue;
        lines << filterLine(++number, band, format);
    }
    if (number == 0)
        lines << QStringLiteral("# no band of %1 is switched on").arg(channel.name());
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace EqExport
