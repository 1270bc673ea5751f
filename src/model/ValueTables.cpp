#include "ValueTables.h"

#include <cmath>

namespace Tables {

namespace {

QStringList fromLatin1(std::initializer_list<const char *> items)
{
    QStringList list;
    list.reserve(qsizetype(items.size()));
    for (const char *s : items)
        list << QLatin1String(s);
    return list;
}

// Leading decimal number of a table text ("4.33(0.23)" -> 4.33).
double leadingValue(const QString &text)
{
    int end = 0;
    while (end < text.size() && (text[end].isDigit() || text[end] == QLatin1Char('.')))
        ++end;
    return text.left(end).toDouble();
}

} // namespace

const QStringList &frequencyTexts()
{
    static const QStringList texts = fromLatin1({
        "20.0",  "21.2",  "22.4",  "23.7",  "25.0",  "26.5",  "28.0",  "29.5",  "31.5",  "33.5",  "35.5",
        "37.5",  "40.0",  "42.5",  "45.0",  "47.5",  "50.0",  "53.0",  "56.0",  "59.5",  "63.0",  "67.0",
        "71.0",  "75.0",  "80.0",  "85.0",  "90.0",  "95.0",  "100.0", "106.0", "112.0", "118.0", "125.0",
        "132.0", "140.0", "150.0", "160.0", "170.0", "180.0", "190.0", "200.0", "212.0", "224.0", "237.0",
        "250.0", "265.0", "280.0", "295.0", "315.0", "335.0", "355.0", "375.0", "400.0", "425.0", "450.0",
        "475.0", "500.0", "530.0", "560.0", "595.0", "630.0", "670.0", "710.0", "750.0", "800.0", "850.0",
        "900.0", "950.0", "1.00",  "1.06",  "1.12",  "1.18",  "1.25",  "1.32",  "1.40",  "1.50",  "1.60",
        "1.70",  "1.80",  "1.90",  "2.00",  "2.12",  "2.24",  "2.37",  "2.50",  "2.65",  "2.80",  "2.95",
        "3.15",  "3.35",  "3.55",  "3.75",  "4.00",  "4.25",  "4.50",  "4.75",  "5.00",  "5.30",  "5.60",
        "5.95",  "6.30",  "6.70",  "7.10",  "7.50",  "8.00",  "8.50",  "9.00",  "9.50",  "10.0",  "10.6",
        "11.2",  "11.8",  "12.5",  "13.2",  "14.0",  "15.0",  "16.0",  "17.0",  "18.0",  "19.0",  "20.0",
    });
    return texts;
}

double frequencyHz(int entry)
{
    static const std::array<double, FrequencyCount> hz = [] {
        std::array<double, FrequencyCount> a{};
        for (int e = 0; e < FrequencyCount; ++e)
            a[size_t(e)] = frequencyTexts()[e].toDouble() * (e >= FirstKilohertzEntry ? 1000.0 : 1.0);
        return a;
    }();
    if (entry < 0 || entry >= FrequencyCount)
        return 0.0;
    return hz[size_t(entry)];
}

QString frequencyWithUnit(int entry)
{
    if (entry < 0 || entry >= FrequencyCount)
        return QStringLiteral("?");
    return frequencyTexts()[entry] + (entry < FirstKilohertzEntry ? QLatin1String("Hz") : QLatin1String("kHz"));
}

const std::array<double, PlotPointCount> &plotFrequencies()
{
    static const std::array<double, PlotPointCount> f = [] {
        std::array<double, PlotPointCount> a{};
        for (int i = 0; i < FrequencyCount; ++i)
            a[size_t(i)] = frequencyHz(i);
        a[121] = 20700.0;
        return a;
    }();
    return f;
}

const std::array<double, PlotPointCount> &highPassPlotFrequencies()
{
    static const std::array<double, PlotPointCount> f = [] {
        std::array<double, PlotPointCount> a{};
        a[0] = 16.0;
        for (int i = 0; i < FrequencyCount; ++i)
            a[size_t(i) + 1] = frequencyHz(i);
        return a;
    }();
    return f;
}

const QStringList &plotFrequencyTexts()
{
    static const QStringList t = frequencyTexts() + QStringList{QStringLiteral("20.7")};
    return t;
}

const QStringList &highPassPlotFrequencyTexts()
{
    static const QStringList t = QStringList{QStringLiteral("16")} + frequencyTexts();
    return t;
}

const QStringList &qTexts()
{
    static const QStringList texts = fromLatin1({
        "0.31(3.26)",  "0.32(3.08)",  "0.34(2.91)",  "0.36(2.74)",  "0.39(2.59)",  "0.41(2.44)",  "0.43(2.31)",
        "0.46(2.18)",  "0.49(2.06)",  "0.52(1.94)",  "0.55(1.83)",  "0.58(1.73)",  "0.61(1.63)",  "0.65(1.54)",
        "0.69(1.46)",  "0.72(1.37)",  "0.77(1.30)",  "0.82(1.22)",  "0.86(1.16)",  "0.92(1.09)",  "0.97(1.03)",
        "1.03(0.97)",  "1.09(0.92)",  "1.15(0.87)",  "1.22(0.82)",  "1.29(0.77)",  "1.37(0.73)",  "1.45(0.69)",
        "1.54(0.65)",  "1.63(0.61)",  "1.73(0.58)",  "1.83(0.55)",  "1.94(0.52)",  "2.05(0.49)",  "2.17(0.46)",
        "2.30(0.43)",  "2.44(0.41)",  "2.58(0.39)",  "2.73(0.37)",  "2.90(0.35)",  "3.07(0.33)",  "3.25(0.31)",
        "3.44(0.29)",  "3.65(0.27)",  "3.86(0.26)",  "4.09(0.24)",  "4.33(0.23)",  "4.59(0.22)",  "4.86(0.21)",
        "5.15(0.19)",  "5.46(0.18)",  "5.77(0.17)",  "6.12(0.16)",  "6.48(0.15)",  "6.86(0.145)", "7.27(0.137)",
        "7.71(0.130)", "8.16(0.123)", "8.64(0.116)", "9.17(0.109)", "9.72(0.103)", "10.3(0.097)", "10.9(0.092)",
        "11.5(0.087)", "12.2(0.082)", "12.9(0.077)", "13.7(0.073)", "14.5(0.069)", "15.4(0.065)", "16.3(0.061)",
        "17.3(0.058)", "18.3(0.055)", "19.4(0.052)",
    });
    return texts;
}

double qValue(int index)
{
    static const std::array<double, QCount> q = [] {
        std::array<double, QCount> a{};
        for (int j = 0; j < QCount; ++j)
            a[size_t(j)] = leadingValue(qTexts()[j]);
        return a;
    }();
    if (index < 0 || index >= QCount)
        return 0.0;
    return q[size_t(index)];
}

const QStringList &filterTypeTexts()
{
    static const QStringList texts = fromLatin1({
        "-12dB Butterworth",
        "-18dB Butterworth",
        "-24dB Butterworth",
        "-30dB Butterworth",
        "-36dB Butterworth",
        "-12db Bessel",
        "-18dB Bessel",
        "-24dB Bessel",
        "-30dB Bessel",
        "-36dB Bessel",
        "-12dB LinkWitz-Riley",
        "-24dB LinkWitz-Riley",
    });
    return texts;
}

const QStringList &bandTypeTexts()
{
    static const QStringList texts = fromLatin1({" None", " Peaking", " Bandpass", " Hi-Shelf", " Lo-Shelf", " Notch"});
    return texts;
}

const QStringList &sourceTexts()
{
    static const QStringList texts = fromLatin1({"MIX", "IN-1", "IN_2"});
    return texts;
}

const QStringList &limiterTexts()
{
    static const QStringList texts = [] {
        QStringList list{QStringLiteral("  Off")};
        for (int i = 1; i < LimiterCount; ++i)
            list << QString::asprintf(" %5.1f", Units::limiterDbfs(i)) + QLatin1String("  dBFS");
        return list;
    }();
    return texts;
}

const QStringList &inputSelectTexts()
{
    static const QStringList texts = fromLatin1(
        {"Analog  2 Channel", "Digital 2 Channel", "Anolog Mono Mix", "Digital Mono Mix", "Analog+Digital 2 Channel"});
    return texts;
}

QString textAt(const QStringList &list, int index)
{
    return index >= 0 && index < list.size() ? list[index] : QStringLiteral("?");
}

} // namespace Tables

namespace Units {

double gainDb(int code)
{
    return (code - GainZeroDb) / 2.0;
}

QString gainText(int code)
{
    return code == GainOff ? QStringLiteral("Off") : QString::asprintf("%.1f", gainDb(code));
}

double levelDb(int code)
{
    return (code - 24) / 2.0;
}

QString levelText(int code)
{
    return QString::asprintf("%.1f", levelDb(code));
}

double delayMs(quint64 steps)
{
    return double(steps) * MsPerDelayStep;
}

double delayMetres(quint64 steps)
{
    return double(steps) * MetresPerDelayStep;
}

double delayFeet(quint64 steps)
{
    return double(steps) * MetresPerDelayStep / MetresPerFoot;
}

int delayWholeFeet(quint64 steps)
{
    return int(delayFeet(steps));
}

double delayInches(quint64 steps)
{
    const double feet = delayFeet(steps);
    return (feet - std::floor(feet)) * 12.0;
}

quint32 delayStepsFromMs(double ms)
{
    if (!(ms > 0.0))
        return 0;
    const double steps = ms * DelayStepsPerMs;
    return steps >= 4294967295.0 ? 4294967295u : quint32(steps);
}

double limiterDbfs(int index)
{
    return 2.5 - 0.5 * index;
}

} // namespace Units
