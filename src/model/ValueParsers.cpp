#include "ValueParsers.h"

#include "ProgramImage.h"
#include "ValueTables.h"

#include <cmath>
#include <limits>

namespace Parse {

namespace {

QString trimmedLeft(const QString &text)
{
    int i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    return text.mid(i);
}

bool beginsWithOffLetter(const QString &text)
{
    const QString t = trimmedLeft(text);
    if (t.isEmpty())
        return false;
    const QChar c = t[0].toUpper();
    return c == QLatin1Char('O') || c == QLatin1Char('F');
}

// Index of the nearest of `count` ascending values to v: the first value at
// or above v, or the one below it when v is strictly closer to that one.
template <typename ValueAt> int nearestIndex(double v, int count, ValueAt value)
{
    int e = 0;
    while (e < count - 1 && value(e) < v)
        ++e;
    if (v < value(e) && e > 0 && v - value(e - 1) < value(e) - v)
        --e;
    return e;
}

} // namespace

std::optional<double> leadingNumber(const QString &text)
{
    const QString t = trimmedLeft(text);
    int i = 0;
    QString digits;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+')))
        digits += t[i++];
    bool any = false;
    while (i < t.size() && t[i].isDigit() && t[i].unicode() < 128) {
        digits += t[i++];
        any = true;
    }
    if (i < t.size() && t[i] == QLatin1Char('.')) {
        digits += t[i++];
        while (i < t.size() && t[i].isDigit() && t[i].unicode() < 128) {
            digits += t[i++];
            any = true;
        }
    }
    if (!any)
        return std::nullopt;
    bool ok = false;
    double v = digits.toDouble(&ok);
    if (!ok) {
        // Only overflow can get here (hundreds of digits): keep the sign.
        v = digits.startsWith(QLatin1Char('-')) ? -std::numeric_limits<double>::max()
                                                : std::numeric_limits<double>::max();
    }
    return v;
}

double typedHz(const QString &text)
{
    double v = leadingNumber(text).value_or(0.0);
    const QString upper = text.trimmed().toUpper();
    if (upper.endsWith(QLatin1String("KHZ")) || upper.endsWith(QLatin1String("K"))
        || upper.endsWith(QLatin1String("KH")) || upper.endsWith(QLatin1String("KZ")))
        v *= 1000.0;
    return v;
}

int nearestFrequencyEntry(double hz)
{
    if (!(hz < 20000.0))
        hz = 20000.0;
    return nearestIndex(hz, Tables::FrequencyCount, [](int e) { return Tables::frequencyHz(e); });
}

int frequencyEntry(const QString &text)
{
    const double v = typedHz(text);
    if (!(v > 0.0))
        return 0;
    return nearestFrequencyEntry(v);
}

int highPassFreqIndex(const QString &text)
{
    const double v = typedHz(text);
    const int e = nearestFrequencyEntry(v);
    if (beginsWithOffLetter(text) || (e == 0 && v < 20.0))
        return HighPassOff;
    return e + 1;
}

int lowPassFreqIndex(const QString &text)
{
    const double v = typedHz(text);
    if (beginsWithOffLetter(text) || v > 20000.0)
        return LowPassOff;
    return nearestFrequencyEntry(v) + 1;
}

int qIndex(const QString &text)
{
    double v = leadingNumber(text.left(4)).value_or(0.0);
    if (v > 19.4)
        v = 19.4;
    return nearestIndex(v, Tables::QCount, [](int j) { return Tables::qValue(j); });
}

int levelIndex(const QString &text)
{
    double v = leadingNumber(text).value_or(0.0);
    if (v > 12.0)
        v = 12.0;
    if (v < -12.0)
        return 0;
    return nearestIndex(v, 49, [](int n) { return 0.5 * n - 12.0; });
}

quint32 delaySteps(const QString &text)
{
    const double v = leadingNumber(text).value_or(0.0);
    if (v >= Units::MaxDelayMs)
        return MaxDelaySteps;
    if (!(v > 0.0))
        return 0;
    return Units::delayStepsFromMs(v);
}

} // namespace Parse
