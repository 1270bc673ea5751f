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

// One thousands group and a point: "8.000", "12.000". Texts written with
// decimal commas group their thousands with points.
const QRegularExpression &pointGroupPattern()
{
    static const QRegularExpression re(QStringLiteral("^[+-]?[1-9]\\d{0,2}\\.\\d{3}$"));
    return re;
}

struct Number {
    double value = 0.0;
    QString unit; // upper case, "" when none was glued on
};

// What the digits of a number (without unit) show about the separator.
// "8.000" shows a point only as long as no number shows a decimal comma.
enum class Evidence { None, Point, WeakPoint, Comma };

Evidence evidenceOf(const QString &digits)
{
    const qsizetype commas = digits.count(QLatin1Char(','));
    if (pointGroupPattern().match(digits).hasMatch())
        return Evidence::WeakPoint;
    if (digits.contains(QLatin1Char('.')) || commas > 1)
        return Evidence::Point;
    if (commas == 1 && !ambiguousPattern().match(digits).hasMatch())
        return Evidence::Comma;
    return Evidence::None;
}

// Gathers the evidence of the numbers of a text.
class SeparatorVote
{
public:
    void add(const QString &words)
    {
        for (const QString &word : words.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QRegularExpressionMatch m = numberPattern().match(word);
            if (!m.hasMatch())
                continue;
            const Evidence e = evidenceOf(m.captured(1));
            m_point = m_point || e == Evidence::Point;
            m_weakPoint = m_weakPoint || e == Evidence::WeakPoint;
            m_comma = m_comma || e == Evidence::Comma;
        }
    }
    Separator result() const
    {
        if (m_comma)
            return m_point ? Separator::Unknown : Separator::Comma;
        return m_point || m_weakPoint ? Separator::Point : Separator::Unknown;
    }

private:
    bool m_point = false;
    bool m_weakPoint = false;
    bool m_comma = false;
};

// Reads a number token; on failure `why` says what is wrong with it (the
// caller puts the key before it). Only frequencies reach the thousands: a
// gain or a Q of "1.414" among decimal commas keeps its point.
std::optional<Number> readNumber(const QString &token, Separator separator, QString *why = nullptr,
                                 bool frequency = false)
{
    const QRegularExpressionMatch m = numberPattern().match(token);
    if (!m.hasMatch()) {
        if (why)
            *why = QStringLiteral("\"%1\" is not a number").arg(token);
        return std::nullopt;
    }
    QString digits = m.captured(1);
    const qsizetype commas = digits.count(QLatin1Char(','));
    if (frequency && separator == Separator::Comma && pointGroupPattern().match(digits).hasMatch()) {
        digits.remove(QLatin1Char('.')); // "8.000" among decimal commas is 8000
    } else if (digits.contains(QLatin1Char('.')) || commas > 1) {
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
    QString why; // why it is refused; for a table row switched off, its Enabled value
};

FilterLine refuse(const QString &why)
{
    FilterLine r;
    r.outcome = FilterLine::Outcome::Refused;
    r.why = why;
    return r;
}

// What a type word becomes; a reason instead when the type has no band
// type here.
struct TypeMapping {
    int bandType = 0;
    int shelfOrder = 2;
    bool cornerFrequency = false;
    QString refusal;
};

// `type` is the word in upper case, `written` as the text has it, `slope`
// the dB per octave written after it.
TypeMapping mapType(const QString &type, const QString &written, std::optional<double> slope)
{
    using namespace EqBandType;
    const auto refused = [](const QString &why) { return TypeMapping{0, 2, false, why}; };
    TypeMapping m;
    // LS and HS give the corner of the shelf, LSC and HSC its half-gain
    // frequency, and LSQ and HSQ a second-order shelf of their own Q.
    const auto is
        = [&type](const char *a, const char *b) { return type == QLatin1String(a) || type == QLatin1String(b); };
    if (is("PK", "PEQ"))
        m.bandType = Peaking;
    else if (is("LS", "HS"))
        m = TypeMapping{type.startsWith(QLatin1Char('L')) ? LoShelf : HiShelf, 2, true, {}};
    else if (is("LSC", "HSC") || is("LSQ", "HSQ"))
        m = TypeMapping{type.startsWith(QLatin1Char('L')) ? LoShelf : HiShelf, 2, false, {}};
    else if (type == QLatin1String("NO"))
        m.bandType = Notch;
    else if (type == QLatin1String("BP"))
        m.bandType = Bandpass;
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
        if (!isShelf(m.bandType))
            return refused(QStringLiteral("%1 takes no slope").arg(written));
        if (type.endsWith(QLatin1Char('Q')))
            return refused(QStringLiteral("%1 takes a Q, not a slope").arg(written));
        if (std::abs(*slope - 6.0) < 1e-9)
            m.shelfOrder = 1;
        else if (std::abs(*slope - 12.0) < 1e-9)
            m.shelfOrder = 2;
        else
            return refused(QStringLiteral("a shelf of %1 dB per octave: only shelves of 6 or 12 dB per octave "
                                          "can be imported")
                               .arg(numberText(*slope)));
    }
    return m;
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
    f.shelfOrder = mapping.shelfOrder;
    f.cornerFrequency = mapping.cornerFrequency;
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
        const std::optional<Number> n = readNumber(written, separator, &why, key == QLatin1String("Fc"));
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

// Why a command of an equaliser configuration cannot be imported, or ""
// when it can be passed over: these make filters conditional or shape the
// sound in ways no band can.
QString refusalOf(const QString &word, const QString &written)
{
    QString why;
    if (word == QLatin1String("if") || word == QLatin1String("elseif") || word == QLatin1String("else")
        || word == QLatin1String("endif"))
        why = QStringLiteral("the equaliser cannot make filters depend on a condition");
    else if (word == QLatin1String("stage"))
        why = QStringLiteral("the filters below it act only at one stage of the computer's sound path");
    else if (word == QLatin1String("graphiceq"))
        why = QStringLiteral("a graphic equaliser curve is not a list of filters");
    else if (word == QLatin1String("convolution"))
        why = QStringLiteral("an impulse response is not a list of filters");
    else if (word == QLatin1String("eval"))
        why = QStringLiteral("expressions are not worked out here");
    else if (word == QLatin1String("loudnesscorrection"))
        why = QStringLiteral("a correction that follows the volume has no band");
    else
        return {};
    return QStringLiteral("\"%1:\" cannot be imported: %2").arg(written, why);
}

// A value with its unit, glued on or as the next word: "-3 dB", "2.5ms",
// "120 samples". The unit is in upper case, "" when none is given.
struct Amount {
    double value = 0.0;
    QString unit;
};

std::optional<Amount> amountOf(const QString &rest, Separator separator)
{
    const QStringList parts = rest.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.isEmpty() || parts.size() > 2)
        return std::nullopt;
    const std::optional<Number> n = readNumber(parts[0], separator);
    if (!n || (parts.size() == 2 && !n->unit.isEmpty()))
        return std::nullopt;
    return Amount{n->value, parts.size() == 2 ? parts[1].toUpper() : n->unit};
}

// REW's table export: a header naming the columns ("Number Enabled Control
// Type Frequency(Hz) Gain(dB) Q Bandwidth(Hz) ..."), then a row for each
// filter, its values separated by spaces or tabs, by commas or semicolons.
// Section titles ("Crossover_filters") may stand between the rows.
struct Table {
    QChar separator;   // ' ' for spaces and tabs
    QStringList names; // as the header writes them
    QStringList keys;  // the names in lower case, letters and digits only, without the unit
    QString problem;   // why its rows cannot be read
};

// "Frequency(Hz)" -> "frequency", "Slope_dB/oct" -> "slopedboct", "_Q2_" -> "q2".
QString columnKey(const QString &name)
{
    QString key;
    for (const QChar c : name) {
        if (c == QLatin1Char('('))
            break;
        if (c.isLetterOrNumber())
            key += c.toLower();
    }
    return key;
}

// The values of a line of a table; trailing empty values are dropped.
QStringList tableFields(const QString &line, QChar separator)
{
    if (separator == QLatin1Char(' '))
        return line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QStringList fields = line.split(separator);
    for (QString &field : fields)
        field = field.trimmed();
    while (!fields.isEmpty() && fields.last().isEmpty())
        fields.removeLast();
    return fields;
}

std::optional<Table> tableHeader(const QString &line)
{
    static const QRegularExpression header(QStringLiteral("^number\\s*[,;]?\\s*enabled\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    if (!header.match(line).hasMatch())
        return std::nullopt;
    Table t;
    t.separator = line.contains(QLatin1Char(';'))   ? QLatin1Char(';')
                  : line.contains(QLatin1Char(',')) ? QLatin1Char(',')
                                                    : QLatin1Char(' ');
    t.names = tableFields(line, t.separator);
    for (const QString &name : std::as_const(t.names))
        t.keys.append(columnKey(name));
    if (!t.keys.contains(QLatin1String("type")) || !t.keys.contains(QLatin1String("frequency")))
        t.problem = QStringLiteral("a table of filters without a Type and a Frequency column cannot be read");
    return t;
}

// A row begins with its number and has at least one more value.
bool isRow(const QStringList &fields)
{
    static const QRegularExpression number(QStringLiteral("^\\d+$"));
    return fields.size() >= 2 && number.match(fields[0]).hasMatch();
}

// A slope written after a type: "6dB", or "6" before "dB".
qsizetype slopeWords(const QStringList &fields, qsizetype i, Separator separator)
{
    if (i >= fields.size())
        return 0;
    const std::optional<Number> n = readNumber(fields[i], separator);
    if (n && n->unit == QLatin1String("DB"))
        return 1;
    if (n && n->unit.isEmpty() && i + 1 < fields.size() && fields[i + 1].toUpper() == QLatin1String("DB"))
        return 2;
    return 0;
}

// One row of a table, read as the Filter line it stands for.
FilterLine readRow(const QStringList &fields, const Table &table, Separator separator)
{
    const bool spaced = table.separator == QLatin1Char(' ');
    QString enabled;
    QString type;
    QString frequency;
    QString gain;
    QString q;
    QString slope;
    QString problem; // a value this reader cannot take, told once the row is known to be on
    qsizetype i = 0;
    for (qsizetype c = 0; c < table.keys.size() && i < fields.size(); ++c) {
        const QString &key = table.keys[c];
        QString value = fields[i++];
        if (key == QLatin1String("type")) {
            if (spaced) { // "LS 6dB": the slope is part of the type
                for (qsizetype k = slopeWords(fields, i, separator); k > 0; --k)
                    value += QLatin1Char(' ') + fields[i++];
            }
            type = value;
        } else if (key == QLatin1String("frequency")) {
            if (spaced && leadGroupPattern().match(value).hasMatch()) { // "1 276": thousands groups
                while (i < fields.size()) {
                    const QRegularExpressionMatch g = laterGroupPattern().match(fields[i]);
                    if (!g.hasMatch())
                        break;
                    value += QLatin1Char(' ') + fields[i++];
                    if (g.capturedLength(1) > 0 || g.capturedLength(2) > 0)
                        break;
                }
            }
            frequency = value;
        } else if (key == QLatin1String("enabled")) {
            enabled = value;
        } else if (key == QLatin1String("gain")) {
            gain = value;
        } else if (key == QLatin1String("q")) {
            q = value;
        } else if (key.startsWith(QLatin1String("slope2")) || key == QLatin1String("shape")
                   || key == QLatin1String("frequency2") || key == QLatin1String("q2")) {
            if (!value.isEmpty() && problem.isEmpty())
                problem = QStringLiteral("%1 \"%2\": the column %1 cannot be read").arg(table.names[c], value);
        } else if (key.startsWith(QLatin1String("slope"))) {
            slope = value;
        }
        // Number, Control, Bandwidth and the T60 columns change nothing.
    }
    for (; i < fields.size() && problem.isEmpty(); ++i)
        if (!fields[i].isEmpty())
            problem = QStringLiteral("\"%1\" stands after the table's last column").arg(fields[i]);

    const QString state = enabled.toUpper();
    if (state == QLatin1String("FALSE") || state == QLatin1String("OFF") || state == QLatin1String("NO")
        || state == QLatin1String("0")) {
        FilterLine r;
        r.outcome = FilterLine::Outcome::Off;
        r.why = enabled;
        return r;
    }
    if (state != QLatin1String("TRUE") && state != QLatin1String("ON") && state != QLatin1String("YES")
        && state != QLatin1String("1"))
        return refuse(enabled.isEmpty() ? QStringLiteral("the row has no Enabled value")
                                        : QStringLiteral("Enabled is True or False, not \"%1\"").arg(enabled));
    if (type.isEmpty())
        return refuse(QStringLiteral("the row has no type"));
    if (type.compare(QLatin1String("None"), Qt::CaseInsensitive) == 0) {
        FilterLine r;
        r.outcome = FilterLine::Outcome::Empty;
        return r;
    }
    if (!problem.isEmpty())
        return refuse(problem);

    QString body = QStringLiteral("ON ") + type;
    if (!slope.isEmpty()) {
        if (type.contains(QLatin1Char(' ')))
            return refuse(QStringLiteral("the slope is given twice (\"%1\" and %2)").arg(type, slope));
        const std::optional<Number> n = readNumber(slope, separator);
        if (!n || !(n->unit.isEmpty() || n->unit == QLatin1String("DB")))
            return refuse(QStringLiteral("slope \"%1\" is not understood").arg(slope));
        body += QLatin1Char(' ') + slope + (n->unit.isEmpty() ? QStringLiteral(" dB") : QString());
    }
    if (!frequency.isEmpty())
        body += QStringLiteral(" Fc ") + frequency;
    if (!gain.isEmpty())
        body += QStringLiteral(" Gain ") + gain;
    if (!q.isEmpty())
        body += QStringLiteral(" Q ") + q;
    return readFilter(body, separator);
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

    // Where the tables are, and the decimal separator the numbers of the
    // filter, preamp and delay lines and of the table rows show.
    QList<Table> tables;
    QList<qsizetype> headerOf(lines.size(), -1);
    QList<qsizetype> rowOf(lines.size(), -1);
    SeparatorVote vote;
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QString &line = lines[n];
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (const std::optional<Table> t = tableHeader(line)) {
            tables.append(*t);
            headerOf[n] = tables.size() - 1;
            continue;
        }
        if (!tables.isEmpty()) {
            const QStringList fields = tableFields(line, tables.last().separator);
            if (isRow(fields)) {
                rowOf[n] = tables.size() - 1;
                for (const QString &field : fields)
                    vote.add(field);
                continue;
            }
        }
        const QRegularExpressionMatch f = filterLine.match(line);
        const QRegularExpressionMatch c = f.hasMatch() ? f : command.match(line);
        const QString word = c.captured(1).toLower();
        if (f.hasMatch() || (c.hasMatch() && (word == QLatin1String("preamp") || word == QLatin1String("delay"))))
            vote.add(c.captured(2));
    }
    const Separator separator = vote.result();

    // Adds the filter of a Filter line or a table row.
    const auto take = [&](int lineNumber, const FilterLine &r, const QString &offNote) {
        switch (r.outcome) {
        case FilterLine::Outcome::Filter: {
            EqFilter filter = r.filter;
            filter.line = lineNumber;
            list.filters.append(filter);
            break;
        }
        case FilterLine::Outcome::Off:
            say(lineNumber, Kind::Note, offNote);
            break;
        case FilterLine::Outcome::Empty:
            break;
        case FilterLine::Outcome::Refused:
            say(lineNumber, Kind::Refused, r.why);
            break;
        }
    };

    for (qsizetype n = 0; n < lines.size(); ++n) {
        const int lineNumber = int(n) + 1;
        const QString &line = lines[n];
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;

        if (headerOf[n] >= 0) {
            if (const QString &problem = tables[headerOf[n]].problem; !problem.isEmpty())
                say(lineNumber, Kind::Refused, problem);
            continue;
        }
        if (rowOf[n] >= 0) {
            const Table &table = tables[rowOf[n]];
            if (!table.problem.isEmpty())
                continue; // its header says why
            ++list.filterLines;
            const FilterLine r = readRow(tableFields(line, table.separator), table, separator);
            take(lineNumber, r, QStringLiteral("switched off (Enabled %1): skipped").arg(r.why));
            continue;
        }

        const QRegularExpressionMatch f = filterLine.match(line);
        if (f.hasMatch()) {
            ++list.filterLines;
            take(lineNumber, readFilter(f.captured(2), separator), QStringLiteral("switched off (OFF): skipped"));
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
        const QString written = c.captured(1);
        const QString rest = c.captured(2).trimmed();
        if (word == QLatin1String("preamp")) {
            // Preamps add up, as the configuration applies them one after the other.
            const std::optional<Amount> a = amountOf(rest, separator);
            const bool level = a && (a->unit.isEmpty() || a->unit == QLatin1String("DB"));
            const double sum = list.preampDb.value_or(0.0) + (level ? a->value : 0.0);
            if (!level)
                say(lineNumber, Kind::Ignored,
                    QStringLiteral("Preamp \"%1\" left out: it is not a level such as \"Preamp: -3 dB\"").arg(rest));
            else if (!std::isfinite(sum))
                say(lineNumber, Kind::Ignored, QStringLiteral("Preamp \"%1\" left out: too large").arg(rest));
            else {
                list.preampDb = sum;
                if (list.preampLine == 0)
                    list.preampLine = lineNumber;
            }
            continue;
        }
        if (word == QLatin1String("delay")) {
            // Delays add up like preamps.
            const std::optional<Amount> a = amountOf(rest, separator);
            const QString unit = a ? a->unit : QString();
            if (unit == QLatin1String("MS")) {
                const double sum = list.delayMs.value_or(0.0) + a->value;
                if (a->value < 0.0)
                    say(lineNumber, Kind::Ignored,
                        QStringLiteral("Delay %1 ms not applied: a delay cannot be negative")
                            .arg(numberText(a->value)));
                else if (!std::isfinite(sum))
                    say(lineNumber, Kind::Ignored, QStringLiteral("Delay \"%1\" not applied: too large").arg(rest));
                else {
                    list.delayMs = sum;
                    if (list.delayLine == 0)
                        list.delayLine = lineNumber;
                }
            } else if (unit == QLatin1String("SAMPLES") || unit == QLatin1String("SAMPLE")) {
                say(lineNumber, Kind::Ignored,
                    QStringLiteral("Delay %1 samples not applied: give the delay in ms (the device's sample rate "
                                   "is not known here)")
                        .arg(numberText(a->value)));
            } else {
                say(lineNumber, Kind::Ignored,
                    QStringLiteral("Delay \"%1\" not applied: it is not a time such as \"Delay: 2.5 ms\"").arg(rest));
            }
            continue;
        }
        if (word == QLatin1String("channel") || word == QLatin1String("device")) {
            if (list.filterLines > 0)
                say(lineNumber, Kind::Ignored,
                    QStringLiteral("\"%1: %2\" not applied: the filters of every %3 in the text are imported "
                                   "together into the chosen channel")
                        .arg(written, rest, word));
            else
                say(lineNumber, Kind::Note,
                    QStringLiteral("\"%1: %2\" passed over: every filter below goes into the chosen channel")
                        .arg(written, rest));
            continue;
        }
        if (word == QLatin1String("include")) {
            say(lineNumber, Kind::Ignored,
                QStringLiteral("\"%1: %2\" not applied: only this text's own filters are read").arg(written, rest));
            continue;
        }
        if (word == QLatin1String("copy")) {
            say(lineNumber, Kind::Ignored,
                QStringLiteral("\"%1: %2\" not applied: channels are not mixed here, only the filters are read")
                    .arg(written, rest));
            continue;
        }
        if (const QString why = refusalOf(word, written); !why.isEmpty()) {
            say(lineNumber, Kind::Refused, why);
            continue;
        }
        // Any other command (a title such as "Equaliser: Generic" or
        // "Notes: ...") says nothing about the filters.
    }
    return list;
}

} // namespace EqFilterText
