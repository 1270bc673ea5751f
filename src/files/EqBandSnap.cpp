#include "EqBandSnap.h"

#include "EqFit.h"

#include "model/ValueParsers.h"
#include "model/ValueTables.h"

#include <cmath>

namespace EqBandSnap {

namespace {

using Kind = EqMessage::Kind;

constexpr int MaxLevelIndex = 48;
constexpr int StartLevelIndex = 24;

// Index of the nearest of `count` ascending values; midpoints go up.
template <typename ValueAt> int nearest(double v, int count, ValueAt value)
{
    int e = 0;
    while (e < count - 1 && value(e) < v)
        ++e;
    if (v < value(e) && e > 0 && v - value(e - 1) < value(e) - v)
        --e;
    return e;
}

QString number(double v)
{
    return QString::number(v, 'g', 6);
}

// A value as the text gave it, with its sign.
QString givenDb(double db)
{
    return (db > 0.0 ? QLatin1String("+") : QLatin1String("")) + number(db);
}

QString dbText(double db)
{
    QString t = QString::asprintf("%+.1f", db);
    if (t == QLatin1String("-0.0") || t == QLatin1String("+0.0"))
        t = QStringLiteral("0.0");
    return t;
}

bool beyond(double given, double stored, double relative)
{
    return std::abs(stored - given) > relative * std::abs(given);
}

QString typeName(int type)
{
    return Tables::textAt(Tables::bandTypeTexts(), type).trimmed().toLower();
}

} // namespace

int nearestQIndex(double q)
{
    return nearest(q, Tables::QCount, [](int j) { return Tables::qValue(j); });
}

int nearestLevelIndex(double db)
{
    if (db > 12.0)
        db = 12.0;
    if (!(db >= -12.0))
        return 0;
    return nearest(db, MaxLevelIndex + 1, [](int n) { return 0.5 * n - 12.0; });
}

QString frequencyText(int freqIndex)
{
    const int e = freqIndex <= 0 ? 0 : qMin(freqIndex, Tables::FrequencyCount) - 1;
    return Tables::frequencyTexts()[e]
           + (e < Tables::FirstKilohertzEntry ? QLatin1String(" Hz") : QLatin1String(" kHz"));
}

QString qText(int qIndex)
{
    const QString t = Tables::textAt(Tables::qTexts(), qIndex);
    const int paren = int(t.indexOf(QLatin1Char('(')));
    return paren < 0 ? t : t.left(paren);
}

QString bandText(const PeqBand &band)
{
    const int type = band.type;
    QString text = Tables::textAt(Tables::bandTypeTexts(), type).trimmed();
    if (type == EqBandType::None)
        return text;
    text += QLatin1Char(' ') + frequencyText(band.freqIndex);
    if (EqBandType::usesLevel(type))
        text += QLatin1Char(' ') + Units::levelText(band.levelIndex) + QLatin1String(" dB");
    if (EqBandType::usesQ(type))
        text += QLatin1String(" Q ") + qText(band.qIndex);
    return text;
}

PeqBand snap(const EqFilter &filter, const PeqBand &previous, QList<EqMessage> *messages)
{
    QList<EqMessage> said;
    const auto say = [&](Kind kind, const QString &text) { said.append(EqMessage{filter.line, kind, text}); };
    const int type = filter.bandType;

    PeqBand band;
    band.type = quint8(type);

    // Frequency: every type has one. A shelf given by its corner sits at
    // its half-gain frequency on the device.
    const double hz = EqFit::halfGainFrequency(filter);
    const int entry = Parse::nearestFrequencyEntry(hz);
    band.freqIndex = quint8(entry + 1);
    if (beyond(hz, Tables::frequencyHz(entry), FrequencyTolerance)) {
        const QString given = hz == filter.frequencyHz ? QStringLiteral("Fc %1 Hz").arg(number(hz))
                                                       : QStringLiteral("Fc %1 Hz (the corner; half gain at %2 Hz)")
                                                             .arg(number(filter.frequencyHz), number(hz));
        QString text = QStringLiteral("%1 set to %2").arg(given, frequencyText(band.freqIndex));
        if (entry == 0 && hz < Tables::frequencyHz(0))
            text += QLatin1String(", the lowest step");
        else if (entry == Tables::FrequencyCount - 1 && hz > Tables::frequencyHz(entry))
            text += QLatin1String(", the highest step");
        say(Kind::Snapped, text);
    }

    // Level.
    if (EqBandType::usesLevel(type)) {
        const double db = filter.gainDb.value_or(0.0);
        band.levelIndex = quint8(nearestLevelIndex(db));
        const double stored = Units::levelDb(band.levelIndex);
        if (std::abs(db) > 12.0)
            say(Kind::Snapped, QStringLiteral("gain %1 dB limited to %2 dB").arg(givenDb(db), dbText(stored)));
        else if (std::abs(stored - db) > GainToleranceDb)
            say(Kind::Snapped, QStringLiteral("gain %1 dB set to %2 dB").arg(givenDb(db), dbText(stored)));
    } else {
        band.levelIndex = previous.levelIndex <= MaxLevelIndex ? previous.levelIndex : quint8(StartLevelIndex);
        if (filter.gainDb && std::abs(*filter.gainDb) > GainToleranceDb)
            say(Kind::Ignored, QStringLiteral("gain %1 dB ignored: a %2 band has no gain")
                                   .arg(givenDb(*filter.gainDb), typeName(type)));
    }

    // Q.
    if (EqBandType::usesQ(type)) {
        if (!filter.q) {
            band.qIndex = DefaultQIndex;
            say(Kind::Snapped, QStringLiteral("no Q given: Q %1 used, the device's default").arg(qText(DefaultQIndex)));
        } else {
            const double q = *filter.q;
            const int j = nearestQIndex(q);
            band.qIndex = quint8(j);
            if (beyond(q, Tables::qValue(j), QTolerance)) {
                const QString given = filter.bandwidthOct
                                          ? QStringLiteral("BW Oct %1 (Q %2)")
                                                .arg(number(*filter.bandwidthOct), QString::number(q, 'f', 3))
                                          : QStringLiteral("Q %1").arg(number(q));
                QString text = QStringLiteral("%1 set to Q %2").arg(given, qText(j));
                if (j == 0 && q < Tables::qValue(0))
                    text += QLatin1String(", the lowest Q");
                else if (j == Tables::QCount - 1 && q > Tables::qValue(j))
                    text += QLatin1String(", the highest Q");
                say(Kind::Snapped, text);
            }
        }
    } else {
        band.qIndex = previous.qIndex < Tables::QCount ? previous.qIndex : quint8(DefaultQIndex);
        if (filter.shelfOrder == 1)
            say(Kind::Snapped, QStringLiteral("a shelf of 6 dB per octave set to the device's 12 dB per octave"));
        if (filter.q && beyond(*filter.q, ShelfQ, QTolerance))
            say(Kind::Ignored, QStringLiteral("Q %1 ignored: the device's shelves have the fixed slope of Q %2")
                                   .arg(number(*filter.q), QString::number(ShelfQ, 'f', 2)));
    }

    if (messages)
        messages->append(said);
    return band;
}

} // namespace EqBandSnap
