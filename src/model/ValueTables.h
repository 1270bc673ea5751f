#pragma once

#include <QString>
#include <QStringList>

#include <array>

// Fixed tables that turn stored codes into texts and physical values. All
// are built once and never change.
namespace Tables {

constexpr int FrequencyCount = 121;     // entries 0 .. 120
constexpr int FirstKilohertzEntry = 68; // entries from here on are written in kHz
constexpr int PlotPointCount = 122;
constexpr int QCount = 73;
constexpr int FilterTypeCount = 12;
constexpr int BandTypeCount = 6;
constexpr int LimiterCount = 54;

// 121 texts, 20 Hz .. 20 kHz in twelfths of an octave, without unit.
const QStringList &frequencyTexts();
// Hz value written in entry e's text (kHz entries multiplied by 1000).
double frequencyHz(int entry);
// Entry text with its unit, "950.0Hz" / "1.00kHz".
QString frequencyWithUnit(int entry);
// Frequency step n (1 .. 121) is entry n - 1.
inline int entryOfStep(int step)
{
    return step - 1;
}

// Frequencies of the 122 plot points in Hz: the 121 entries then 20 700 Hz,
// and 16 Hz followed by the 121 entries for the high-pass.
const std::array<double, PlotPointCount> &plotFrequencies();
const std::array<double, PlotPointCount> &highPassPlotFrequencies();
// The same as texts, in the units of the table ("20.7" kHz, "16" Hz).
const QStringList &plotFrequencyTexts();
const QStringList &highPassPlotFrequencyTexts();

// 73 texts "Q(bandwidth)"; qValue is the leading number.
const QStringList &qTexts();
double qValue(int index);

// Filter types 0 .. 11, band types 0 .. 5 (each begins with a blank),
// output sources 0 .. 2, limiter list entries 0 .. 53, input select modes 0 .. 4.
const QStringList &filterTypeTexts();
const QStringList &bandTypeTexts();
const QStringList &sourceTexts();
const QStringList &limiterTexts();
const QStringList &inputSelectTexts();

// Text of entry `index` of one of the lists above, or "?" when out of range.
QString textAt(const QStringList &list, int index);

} // namespace Tables

// Conversions between stored codes and physical values.
namespace Units {

constexpr int GainOff = 0;
constexpr int GainZeroDb = 181;
constexpr int GainMax = 205;
constexpr double DelayStepsPerMs = 64.453125;
constexpr double MsPerDelayStep = 0.015515151515151515;
constexpr double MetresPerDelayStep = 0.0053;
constexpr double MetresPerFoot = 0.3048;
constexpr double MaxDelayMs = 2033.5864242424243;

// Gain code: 0 is "Off", otherwise (code - 181) / 2 dB.
double gainDb(int code);
QString gainText(int code); // "Off" or "%.1f"
inline int gainCodeFromSlider(int position)
{
    return GainMax - position;
}
inline int gainSliderFromCode(int code)
{
    return GainMax - code;
}

// Band level: (code - 24) / 2 dB, -12 .. +12.
double levelDb(int code);
QString levelText(int code); // "%.1f"
inline int levelCodeFromSlider(int position)
{
    return 48 - position;
}

// Delays in steps of 1/64.453125 ms.
double delayMs(quint64 steps);
double delayMetres(quint64 steps);
double delayFeet(quint64 steps);
int delayWholeFeet(quint64 steps);
double delayInches(quint64 steps);   // fraction of the feet times 12
quint32 delayStepsFromMs(double ms); // truncated, no clamping

// Limiter threshold of index 1 .. 53 in dBFS.
double limiterDbfs(int index);

} // namespace Units
