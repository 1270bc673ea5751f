#include "EqFilterText.h"

#include <QRegularExpression>
#include <QStringConverter>
#include <QStringDecoder>

#include <cmath>

namespace EqFilterText {

namespace {

using Kind = EqMessage::Kind;

// A number as written in filter texts: optional sign, digits with a point
// or a comma as decimal separator, and a unit glued to it ("63Hz", "-5dB").
const QRegularExpression &numberPattern()
{
    static const QRegularExpression re(QStringLiteral("^([+-]?(?:\\d+(?:[.,]\\d*)?|[.,]\\d+))([a-z]*)$"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

struct Number {
    double value = 0.0;
    QString unit; // upper case, "" when none was glued on
};

std::optional<Number> readNumber(const QString &token)
{
    const QRegularExpressionMatch m = numberPattern().match(token);
    if (!m.hasMatch())
        return std::nullopt;
    QString digits = m.captured(1);
    digits.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = digits.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return Number{v, m.captured(2).toUpper()};
}

QString numberText(double v)
{
    return QString::number(v, 'g', 6);
}

// The result of one "Filter" line.
struct FilterLine {
    enum class Outcome { Filter, Off, Empty, Refused };
    Outcome outcome = Outcome::Refused;
    EqFilter filter;
    QString why;
};

FilterLine refuse(const QString &why)
{
    FilterLine r;
    r.outcome = FilterLine::Outcome::Refused;
    r.why = why;
    return r;
}

// What a type word becomes; an empty optional with a reason when the type
// has no band type here.
struct TypeMapping {
    int bandType = 0;
    QString refusal;
};

// `type` is the word in upper case, `written` as the text has it.
TypeMapping mapType(const QString &type, const QString &written, std::optional<double> slope)
{
    using namespace EqBandType;
    const auto refused = [](const QString &why) { return TypeMapping{0, why}; };
    int bandType = 0;
    if (type == QLatin1String("PK") || type == QLatin1String("PEQ"))
        bandType = Peaking;
    else if (type == QLatin1String("LS") || type == QLatin1String("LSC") || type == QLatin1String("LSQ"))
        bandType = LoShelf;
    else if (type == QLatin1String("HS") || type == QLatin1String("HSC") || type == QLatin1String("HSQ"))
        bandType = HiShelf;
    else if (type == QLatin1String("NO"))
        bandType = Notch;
    else if (type == QLatin1String("BP"))
        bandType = Bandpass;
    else if (type.startsWith(QLatin1String("LP")) || type.startsWith(QLatin1String("HP")))
        return refused(QStringLiteral("%1 is a low-pass or high-pass filter: the equaliser has no such band "
                                      "(an output's crossover sets them)")
                           .arg(written));
    else if (type == QLatin1String("AP"))
        return refused(QStringLiteral("AP (all-pass) is not a band type of the device"));
    else
        return refused(QStringLiteral("filter type \"%1\" is not a band type of the device "
                                      "(it has PK, LSC, HSC, NO and BP)")
                           .arg(written));

    if (slope) {
        if (!isShelf(bandType))
            return refused(QStringLiteral("%1 takes no slope").arg(written));
        if (std::abs(*slope - 12.0) > 1e-9)
            return refused(QStringLiteral("a shelf of %1 dB per octave: the device's shelves have 12 dB per octave")
                               .arg(numberText(*slope)));
    }
    return TypeMapping{bandType, {}};
}

FilterLine readFilter(const QString &body)
{
    const QStringList t = body.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (t.isEmpty())
        return refuse(QStringLiteral("\"Filter:\" is followed by nothing"));
    const QString state = t[0].toUpper();
    if (state == QLatin1String("OFF")) {
        FilterLine r;
        r.outcome = FilterLine::Outcome::Off;
        return r;
    }
    if (state != QLatin1String("ON"))
        return refuse(QStringLiteral("\"Filter:\" is followed by ON or OFF, not \"%1\"").arg(t[0]));
    if (t.size() < 2)
        return refuse(QStringLiteral("the filter has no type"));

    const QString type = t[1].toUpper();
    if (type == QLatin1String("NONE")) {
        FilterLine r;
        r.outcome = FilterLine::Outcome::Empty;
        return r;
    }

    qsizetype i = 2;
    QString typeText = t[1];
    // A slope after the type: "LS 6dB", "LSC 12 dB".
    std::optional<double> slope;
    if (i < t.size()) {
        const std::optional<Number> n = readNumber(t[i]);
        if (n && n->unit == QLatin1String("DB")) {
            slope = n->value;
            typeText += QLatin1Char(' ') + t[i];
            ++i;
        } else if (n && n->unit.isEmpty() && i + 1 < t.size() && t[i + 1].toUpper() == QLatin1String("DB")) {
            slope = n->value;
            typeText += QLatin1Char(' ') + t[i] + QLatin1Char(' ') + t[i + 1];
            i += 2;
        }
    }
    const TypeMapping mapping = mapType(type, t[1], slope);
    if (!mapping.refusal.isEmpty())
        return refuse(mapping.refusal);

    EqFilter f;
    f.bandType = mapping.bandType;
    f.typeText = typeText;
    std::optional<double> frequency;

    // Reads the value of `key`: a number with an optional unit, glued on or
    // as the next word; `units` are the units it may carry ("" = none).
    QString problem;
    const auto value = [&](const QString &key, const QStringList &units) -> std::optional<double> {
        if (i >= t.size()) {
            problem = QStringLiteral("%1 has no value").arg(key);
            return std::nullopt;
        }
        const std::optional<Number> n = readNumber(t[i]);
        if (!n) {
            problem = QStringLiteral("%1 \"%2\" is not a number").arg(key, t[i]);
            return std::nullopt;
        }
        ++i;
        QString unit = n->unit;
        if (unit.isEmpty() && i < t.size() && !units.isEmpty() && units.contains(t[i].toUpper())) {
            unit = t[i].toUpper();
            ++i;
        }
        if (!unit.isEmpty() && !units.contains(unit)) {
            problem = QStringLiteral("%1 in \"%2\" is not understood").arg(key, unit);
            return std::nullopt;
        }
        return unit == QLatin1String("KHZ") ? n->value * 1000.0 : n->value;
    };

    while (i < t.size()) {
        const QString keyWord = t[i];
        const QString key = keyWord.toUpper();
        ++i;
        std::optional<double> *target = nullptr;
        std::optional<double> v;
        if (key == QLatin1String("FC")) {
            target = &frequency;
            v = value(QStringLiteral("Fc"), {QStringLiteral("HZ"), QStringLiteral("KHZ")});
        } else if (key == QLatin1String("GAIN")) {
            target = &f.gainDb;
            v = value(QStringLiteral("Gain"), {QStringLiteral("DB")});
        } else if (key == QLatin1String("Q")) {
            target = &f.q;
            v = value(QStringLiteral("Q"), {});
        } else if (key == QLatin1String("BW")) {
            if (i >= t.size() || t[i].toUpper() != QLatin1String("OCT"))
                return refuse(QStringLiteral("only a bandwidth in octaves (\"BW Oct\") can be read"));
            ++i;
            target = &f.bandwidthOct;
            v = value(QStringLiteral("BW Oct"), {});
        } else {
            return refuse(QStringLiteral("\"%1\" is not understood").arg(keyWord));
        }
        if (!v)
            return refuse(problem);
        if (target->has_value())
            return refuse(QStringLiteral("%1 is given twice").arg(keyWord));
        *target = v;
    }

    if (!frequency)
        return refuse(QStringLiteral("the filter has no frequency (Fc)"));
    if (!(*frequency > 0.0))
        return refuse(QStringLiteral("Fc %1 Hz: a frequency is above 0 Hz").arg(numberText(*frequency)));
    f.frequencyHz = *frequency;
    if (EqBandType::usesLevel(f.bandType) && !f.gainDb)
        return refuse(QStringLiteral("the %1 filter has no gain").arg(t[1]));
    if (f.q && f.bandwidthOct)
        return refuse(QStringLiteral("give either Q or BW Oct, not both"));
    if (f.q && !(*f.q > 0.0))
        return refuse(QStringLiteral("Q %1: a Q is above 0").arg(numberText(*f.q)));
    if (f.bandwidthOct) {
        if (!(*f.bandwidthOct > 0.0) || *f.bandwidthOct > 100.0)
            return refuse(QStringLiteral("BW Oct %1: a bandwidth is above 0 octaves").arg(numberText(*f.bandwidthOct)));
        f.q = qOfBandwidth(*f.bandwidthOct);
    }

    FilterLine r;
    r.outcome = FilterLine::Outcome::Filter;
    r.filter = f;
    return r;
}

// Commands of equaliser configurations that the filters of one channel
// cannot be read past: they pick channels or devices, read other files,
// make filters conditional, or shape the sound in ways no band can.
const QStringList &refusedCommands()
{
    static const QStringList words = {
        QStringLiteral("include"),   QStringLiteral("if"),          QStringLiteral("elseif"),
        QStringLiteral("else"),      QStringLiteral("endif"),       QStringLiteral("stage"),
        QStringLiteral("graphiceq"), QStringLiteral("convolution"), QStringLiteral("delay"),
        QStringLiteral("copy"),      QStringLiteral("eval"),        QStringLiteral("loudnesscorrection"),
    };
    return words;
}

} // namespace

double qOfBandwidth(double octaves)
{
    const double p = std::pow(2.0, octaves);
    return std::sqrt(p) / (p - 1.0);
}

QString decode(const QByteArray &bytes)
{
    const std::optional<QStringConverter::Encoding> bom = QStringConverter::encodingForData(bytes);
    if (bom) {
        QStringDecoder decoder(*bom);
        QString text = decoder.decode(bytes);
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        return text;
    }
    QStringDecoder utf8(QStringConverter::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    return text;
}

EqFilterList parse(const QString &text)
{
    static const QRegularExpression lineBreak(QStringLiteral("\\r\\n|\\r|\\n"));
    static const QRegularExpression filterLine(QStringLiteral("^filter\\s*(\\d+)?\\s*:(.*)$"),
                                               QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression numberedWithoutColon(QStringLiteral("^filter\\s*\\d+\\b"),
                                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression command(QStringLiteral("^([a-z][a-z0-9]*)\\s*:(.*)$"),
                                            QRegularExpression::CaseInsensitiveOption);

    EqFilterList list;
    const auto say = [&list](int line, Kind kind, const QString &message) {
        list.messages.append(EqMessage{line, kind, message});
    };

    const QStringList lines = text.split(lineBreak);
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const int lineNumber = int(n) + 1;
        QString line = lines[n];
        if (n == 0 && line.startsWith(QChar(0xFEFF)))
            line.remove(0, 1);
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;

        const QRegularExpressionMatch f = filterLine.match(line);
        if (f.hasMatch()) {
            ++list.filterLines;
            const FilterLine r = readFilter(f.captured(2));
            switch (r.outcome) {
            case FilterLine::Outcome::Filter: {
                EqFilter filter = r.filter;
                filter.line = lineNumber;
                list.filters.append(filter);
                break;
            }
            case FilterLine::Outcome::Off:
                say(lineNumber, Kind::Note, QStringLiteral("switched off (OFF): skipped"));
                break;
            case FilterLine::Outcome::Empty:
                break;
            case FilterLine::Outcome::Refused:
                say(lineNumber, Kind::Refused, r.why);
                break;
            }
            continue;
        }
        if (numberedWithoutColon.match(line).hasMatch()) {
            ++list.filterLines;
            say(lineNumber, Kind::Refused, QStringLiteral("a Filter line without \":\" after its number"));
            continue;
        }

        const QRegularExpressionMatch c = command.match(line);
        if (!c.hasMatch())
            continue; // a title or a note: not a command
        const QString word = c.captured(1).toLower();
        const QString rest = c.captured(2).trimmed();
        if (word == QLatin1String("preamp")) {
            const QStringList parts = rest.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            std::optional<Number> v = parts.isEmpty() ? std::nullopt : readNumber(parts[0]);
            const bool unitOk
                = v && (v->unit.isEmpty() || v->unit == QLatin1String("DB"))
                  && (parts.size() == 1
                      || (parts.size() == 2 && v->unit.isEmpty() && parts[1].toUpper() == QLatin1String("DB")));
            if (!v || !unitOk)
                say(lineNumber, Kind::Ignored,
                    QStringLiteral("Preamp \"%1\" ignored: the channel has no preamp").arg(rest));
            else if (v->value != 0.0)
                say(lineNumber, Kind::Ignored,
                    QStringLiteral("Preamp %1 dB ignored: the channel has no preamp (set its gain by hand if needed)")
                        .arg(QString::asprintf("%.1f", v->value)));
            continue;
        }
        if (word == QLatin1String("channel") || word == QLatin1String("device")) {
            if (list.filterLines > 0)
                say(lineNumber, Kind::Refused,
                    QStringLiteral("\"%1:\" after the first filter: the text holds filters of several channels "
                                   "or devices; give the filters of one channel only")
                        .arg(c.captured(1)));
            else
                say(lineNumber, Kind::Note,
                    QStringLiteral("\"%1: %2\" passed over: every filter below goes into the chosen channel")
                        .arg(c.captured(1), rest));
            continue;
        }
        if (refusedCommands().contains(word)) {
            say(lineNumber, Kind::Refused,
                QStringLiteral("\"%1:\" cannot be imported: only Filter and Preamp lines are read").arg(c.captured(1)));
            continue;
        }
        // Any other command (a title such as "Equaliser: Generic" or
        // "Notes: ...") says nothing about the filters.
    }
    return list;
}

} // namespace EqFilterText
