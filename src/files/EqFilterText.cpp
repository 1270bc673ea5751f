#include "EqFilterText.h"

#include <QRegularExpression>
#include <QStringConverter>
#include <QStringDecoder>

#include <cmath>
#include <optional>
#include <utility>

namespace EqFilterText {

namespace {

using Kind = EqMessage::Kind;

// Wider than any equaliser band: 100 octaves already give a Q of 1e-15.
constexpr int MaxBandwidthOct = 100;

// Which decimal separator the numbers of a text use, as far as the text
// shows it: "63.0" and "1,276.5" show a point, "63,5" and "0,707" a comma.
// "1,276" alone shows nothing: a thousands group or three decimals.
enum class Separator { Unknown, Point, Comma };

// A number as written in filter texts: optional sign, digits with a point
// or a comma as decimal separator, thousands grouped with commas, and a
// unit glued to it ("63Hz", "-5dB").
const QRegularExpression &numberPattern()
{
    static const QRegularExpression re(
        QStringLiteral("^([+-]?(?:\\d{1,3}(?:,\\d{3})+(?:\\.\\d*)?|\\d+(?:[.,]\\d*)?|[.,]\\d+))([a-z]*)$"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

// One thousands group and a comma: "1,276", "-12,500".
const QRegularExpression &ambiguousPattern()
{
    static const QRegularExpression re(QStringLiteral("^[+-]?[1-9]\\d{0,2},\\d{3}$"));
    return re;
}

struct Number {
    double value = 0.0;
    QString unit; // upper case, "" when none was glued on
};

// What the digits of a number (without unit) show about the separator.
Separator evidenceOf(const QString &digits)
{
    const qsizetype commas = digits.count(QLatin1Char(','));
    if (digits.contains(QLatin1Char('.')) || commas > 1)
        return Separator::Point;
    if (commas == 1 && !ambiguousPattern().match(digits).hasMatch())
        return Separator::Comma;
    return Separator::Unknown;
}

// Reads a number token; on failure `why` says what is wrong with it (the
// caller puts the key before it).
std::optional<Number> readNumber(const QString &token, Separator separator, QString *why = nullptr)
{
    const QRegularExpressionMatch m = numberPattern().match(token);
    if (!m.hasMatch()) {
        if (why)
            *why = QStringLiteral("\"%1\" is not a number").arg(token);
        return std::nullopt;
    }
    QString digits = m.captured(1);
    const qsizetype commas = digits.count(QLatin1Char(','));
    if (digits.contains(QLatin1Char('.')) || commas > 1) {
        digits.remove(QLatin1Char(',')); // thousands groups before a decimal point
    } else if (commas == 1) {
        if (ambiguousPattern().match(digits).hasMatch()) {
            if (separator == Separator::Unknown) {
                if (why) {
                    QString grouped = digits;
                    grouped.remove(QLatin1Char(','));
                    QString decimal = digits;
                    decimal.replace(QLatin1Char(','), QLatin1Char('.'));
                    *why = QStringLiteral("\"%1\" may be %2 or %3 (the text shows no decimal separator "
                                          "elsewhere): write it without the comma or with a decimal point")
                               .arg(token, grouped, decimal);
                }
                return std::nullopt;
            }
            if (separator == Separator::Point)
                digits.remove(QLatin1Char(','));
        }
        digits.replace(QLatin1Char(','), QLatin1Char('.'));
    }
    bool ok = false;
    const double v = digits.toDouble(&ok);
    if (!ok || !std::isfinite(v)) {
        if (why)
            *why = std::isinf(v) ? QStringLiteral("\"%1\" is too large a number").arg(token)
                                 : QStringLiteral("\"%1\" is not a number").arg(token);
        return std::nullopt;
    }
    return Number{v, m.captured(2).toUpper()};
}

// Counts every kind of space as a space: no-break, narrow, thin, ideographic
// and zero-width spaces are what word processors and some locales put
// between words and thousands groups.
QString plainSpaces(const QString &line)
{
    QString out = line;
    for (QChar &c : out) {
        const char16_t u = c.unicode();
        if (u != u' ' && (c.isSpace() || u == 0x200B || u == 0x2060 || u == 0xFEFF || u == 0x180E))
            c = QLatin1Char(' ');
    }
    return out;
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

// A number written in thousands groups separated by spaces ("1 276",
// "12 500,5 Hz"): its first group, and each later group of exactly three
// digits; only the last may carry decimals or a unit.
const QRegularExpression &leadGroupPattern()
{
    static const QRegularExpression re(QStringLiteral("^[+-]?\\d{1,3}$"));
    return re;
}

const QRegularExpression &laterGroupPattern()
{
    static const QRegularExpression re(QStringLiteral("^\\d{3}([.,]\\d*)?([a-z]*)$"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

FilterLine readFilter(const QString &body, Separator separator)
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
        const std::optional<Number> n = readNumber(t[i], separator);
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
        QString written = t[i];
        ++i;
        if (leadGroupPattern().match(written).hasMatch()) {
            while (i < t.size()) {
                const QRegularExpressionMatch g = laterGroupPattern().match(t[i]);
                if (!g.hasMatch())
                    break;
                written += t[i];
                ++i;
                if (g.capturedLength(1) > 0 || g.capturedLength(2) > 0)
                    break;
            }
        }
        QString why;
        const std::optional<Number> n = readNumber(written, separator, &why);
        if (!n) {
            problem = key + QLatin1Char(' ') + why;
            return std::nullopt;
        }
        QString unit = n->unit;
        if (unit.isEmpty() && i < t.size() && !units.isEmpty() && units.contains(t[i].toUpper())) {
            unit = t[i].toUpper();
            ++i;
        }
        if (!unit.isEmpty() && !units.contains(unit)) {
            problem = QStringLiteral("%1 in \"%2\" is not understood").arg(key, unit);
            return std::nullopt;
        }
        const double v = unit == QLatin1String("KHZ") ? n->value * 1000.0 : n->value;
        if (!std::isfinite(v)) {
            problem = QStringLiteral("%1 \"%2\" is too large a number").arg(key, written);
            return std::nullopt;
        }
        return v;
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
        const double octaves = *f.bandwidthOct;
        if (!(octaves > 0.0))
            return refuse(QStringLiteral("BW Oct %1: a bandwidth is above 0 octaves").arg(numberText(octaves)));
        if (octaves > MaxBandwidthOct)
            return refuse(QStringLiteral("BW Oct %1: the bandwidth is too large (at most %2 octaves)")
                              .arg(numberText(octaves))
                              .arg(MaxBandwidthOct));
        f.q = qOfBandwidth(octaves);
        if (!std::isfinite(*f.q))
            return refuse(QStringLiteral("BW Oct %1: the bandwidth is too small to give a Q").arg(numberText(octaves)));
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

namespace {

// Whether the bytes hold at least one well-formed UTF-8 sequence of more
// than one byte: then they were written as UTF-8, and bytes that do not
// decode are damage rather than another encoding.
bool hasUtf8Sequence(const QByteArray &bytes)
{
    const auto continuation = [&bytes](qsizetype i) { return i < bytes.size() && (uchar(bytes[i]) & 0xC0) == 0x80; };
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uchar b = uchar(bytes[i]);
        const int more = b >= 0xC2 && b <= 0xDF ? 1 : b >= 0xE0 && b <= 0xEF ? 2 : b >= 0xF0 && b <= 0xF4 ? 3 : 0;
        if (more == 0)
            continue;
        bool whole = true;
        for (int k = 1; k <= more; ++k)
            whole = whole && continuation(i + k);
        if (whole)
            return true;
    }
    return false;
}

// UTF-16 without a byte order mark: text that is mostly ASCII has a zero
// in every other byte, all on the same side.
std::optional<QStringConverter::Encoding> utf16ByZeros(const QByteArray &bytes)
{
    if (bytes.size() < 2 || bytes.size() % 2 != 0)
        return std::nullopt;
    qsizetype evenZeros = 0;
    qsizetype oddZeros = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\0')
            ++(i % 2 == 0 ? evenZeros : oddZeros);
    const qsizetype units = bytes.size() / 2;
    if (evenZeros == 0 && oddZeros * 2 >= units)
        return QStringConverter::Utf16LE;
    if (oddZeros == 0 && evenZeros * 2 >= units)
        return QStringConverter::Utf16BE;
    return std::nullopt;
}

QString encodingName(QStringConverter::Encoding e)
{
    return QString::fromLatin1(QStringConverter::nameForEncoding(e));
}

} // namespace

TextDecoding::Text decode(const QByteArray &bytes)
{
    if (const std::optional<QStringConverter::Encoding> bom = QStringConverter::encodingForData(bytes))
        return TextDecoding::decode(bytes, *bom, encodingName(*bom));
    if (const std::optional<QStringConverter::Encoding> utf16 = utf16ByZeros(bytes))
        return TextDecoding::decode(bytes, *utf16, QStringLiteral("UTF-16"));
    TextDecoding::Text utf8 = TextDecoding::decode(bytes, QStringConverter::Utf8, QStringLiteral("UTF-8"));
    if (utf8.ok() || hasUtf8Sequence(bytes) || bytes.contains('\0'))
        return utf8;
    return TextDecoding::decode(bytes, QStringConverter::Latin1, QStringLiteral("Latin-1"));
}

EqFilterList read(const QByteArray &bytes)
{
    const TextDecoding::Text text = decode(bytes);
    if (text.ok())
        return parse(text.text);
    EqFilterList refused;
    refused.messages.append(EqMessage{text.badLine, Kind::Refused, text.problem});
    return refused;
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

    QStringList lines = text.split(lineBreak);
    if (!lines.isEmpty() && lines[0].startsWith(QChar(0xFEFF)))
        lines[0].remove(0, 1);
    for (QString &line : lines)
        line = plainSpaces(line).trimmed();

    // The decimal separator the numbers of the filter and preamp lines show.
    bool point = false;
    bool comma = false;
    for (const QString &line : std::as_const(lines)) {
        const QRegularExpressionMatch f = filterLine.match(line);
        const QRegularExpressionMatch c = f.hasMatch() ? f : command.match(line);
        if (!c.hasMatch() || (!f.hasMatch() && c.captured(1).toLower() != QLatin1String("preamp")))
            continue;
        const QStringList words = c.captured(2).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (const QString &word : words) {
            const QRegularExpressionMatch m = numberPattern().match(word);
            const Separator e = m.hasMatch() ? evidenceOf(m.captured(1)) : Separator::Unknown;
            point = point || e == Separator::Point;
            comma = comma || e == Separator::Comma;
        }
    }
    const Separator separator = point == comma ? Separator::Unknown : point ? Separator::Point : Separator::Comma;

    for (qsizetype n = 0; n < lines.size(); ++n) {
        const int lineNumber = int(n) + 1;
        const QString &line = lines[n];
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;

        const QRegularExpressionMatch f = filterLine.match(line);
        if (f.hasMatch()) {
            ++list.filterLines;
            const FilterLine r = readFilter(f.captured(2), separator);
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
            std::optional<Number> v = parts.isEmpty() ? std::nullopt : readNumber(parts[0], separator);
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
